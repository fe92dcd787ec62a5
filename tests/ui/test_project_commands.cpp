// Project commands of the window: save, open, new and exit with the unsaved-work question.
#include "ui_fixture.h"

#include <QComboBox>
#include <QUndoStack>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include "core/textfile.h"
#include "data/options.h"
#include "data/project_file.h"
#include "ui/EditHistory.h"
#include "ui/NameInputDialog.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

// Runs the project commands on a real main window, with the answers to its dialogs set beforehand,
// and checks what the user would see and what lands on disk. An answer has to be set before the
// command that asks for it, because the command runs to its end inside trigger(), close() or the
// direct call. Most checks turn on three pieces of shared state: the project's file name, the
// modified flag and the number of zones. The round trip through a file is judged by reading the
// window's grids and boxes into a Snapshot before saving and again after opening, then comparing
// the two.
struct Snapshot {
    QList<QStringList> runoff, lid;
    QStringList names, results;
    QString target, safeRate, province, city;
};

// Reads the visible texts rather than the project data, so a value that was loaded but not shown
// counts as a difference. Rows of all zones go into one list in zone order, so comparing two
// snapshots also compares the number and order of rows. It moves the selection of the result box,
// so the window is not left quite as it was.
Snapshot snapshot(MainWindow &w)
{
    Snapshot s;
    // Zones are numbered from 1, so the last one is zoneCount() itself.
    for (qsizetype z = 1; z <= w.zoneCount(); ++z) {
        ZonePanel *panel = w.zonePanel(z);
        s.names << named<QLabel>(panel, "Label_CalcAreaName")->text();
        for (int r = 0; r < named<QTableWidget>(panel, "StringGrid_RunoffRate")->rowCount(); ++r)
            s.runoff << rowCells(named<QTableWidget>(panel, "StringGrid_RunoffRate"), r);
        for (int r = 0; r < named<QTableWidget>(panel, "StringGrid_LID")->rowCount(); ++r)
            s.lid << rowCells(named<QTableWidget>(panel, "StringGrid_LID"), r);
    }
    // The result grid is read once for each entry of the box, since its contents follow the
    // selected entry. Column 1 of every row is appended, and the results of entry 0 come first.
    for (int i = 0; i < named<QComboBox>(&w, "Combobox_Result")->count(); ++i) {
        named<QComboBox>(&w, "Combobox_Result")->setCurrentIndex(i);
        for (int r = 0; r < named<QTableWidget>(&w, "StringGrid_Result")->rowCount(); ++r)
            s.results << cellText(named<QTableWidget>(&w, "StringGrid_Result"), r, 1);
    }
    // Goes back to the first entry, so the window is left at the same selection after each
    // snapshot.
    named<QComboBox>(&w, "Combobox_Result")->setCurrentIndex(0);
    // The target is kept as the rate's text from row 0, not as a column number, so it is the
    // chosen rate itself that has to survive the file.
    s.target = cellText(named<QTableWidget>(&w, "StringGrid_ControlRate"), 0, named<QTableWidget>(&w, "StringGrid_ControlRate")->currentColumn());
    s.safeRate = named<QLineEdit>(&w, "Edit_SafeRate")->text();
    s.province = named<RegionComboBox>(&w, "ComboBox_Province")->currentText();
    s.city = named<RegionComboBox>(&w, "ComboBox_City")->currentText();
    return s;
}

// A test that does not call buildProject() starts with the single zone of a new window, which is
// why one addZone() is later checked as a count of 2.
class ProjectCommandsTest : public MainWindowTest {
protected:
    // Two zones with areas, a renamed zone with a blank in its name, a facility with a
    // blank, a second target column and a safety factor of 90.
    void buildProject()
    {
        window->addZone();
        zone(2)->rename(u"商业 区"_s);
        typeIntoCell(named<QTableWidget>(zone(1), "StringGrid_RunoffRate"), 0, RunoffArea, u"5000"_s);
        typeIntoCell(named<QTableWidget>(zone(1), "StringGrid_RunoffRate"), rowOf(named<QTableWidget>(zone(1), "StringGrid_RunoffRate"), u"下沉式绿地"_s),
                     RunoffArea, u"700"_s);
        typeIntoCell(named<QTableWidget>(zone(1), "StringGrid_LID"), rowOf(named<QTableWidget>(zone(1), "StringGrid_LID"), u"下沉式绿地"_s), LidDepth,
                     u"0.2"_s);
        typeIntoCell(named<QTableWidget>(zone(2), "StringGrid_RunoffRate"), 2, RunoffArea, u"3000"_s);
        zone(2)->addLidRow(99);
        // The added facility is taken to be the last row of the grid, so its index is rowCount() -
        // 1.
        typeIntoCell(named<QTableWidget>(zone(2), "StringGrid_LID"), named<QTableWidget>(zone(2), "StringGrid_LID")->rowCount() - 1, LidName,
                     u"雨水 罐"_s);
        typeIntoCell(named<QTableWidget>(zone(2), "StringGrid_LID"), named<QTableWidget>(zone(2), "StringGrid_LID")->rowCount() - 1, LidArea, u"20"_s);
        // setText() sends textChanged but not textEdited, so the factor gets in without simulated
        // keys.
        named<QLineEdit>(window.get(), "Edit_SafeRate")->setText(u"90"_s);
        QTableWidget *rates = named<QTableWidget>(window.get(), "StringGrid_ControlRate");
        // Column 0 holds the captions, so column 3 is the third rate and exists only when there
        // are at least four columns. With a smaller table the target stays where it was, and the
        // round trip is still checked with that one.
        if (rates->columnCount() > 3) {
            rates->setCurrentCell(1, 3);
            // The column was set from code, without the mouse click that would start a
            // calculation, so the results are brought up to date here before a snapshot reads
            // them.
            window->recalculate();
        }
    }
};

TEST_F(ProjectCommandsTest, SavedProjectReopensWithTheSameGridsAndResults)
{
    buildProject();
    const Snapshot before = snapshot(*window);
    ASSERT_EQ(before.names.size(), 2);

    // "工程另存为..." with another extension writes the ".txt" file and remembers it.
    const QString chosen = QDir(userDir.path()).filePath(u"项目.dat"_s);
    const QString written = QDir(userDir.path()).filePath(u"项目.txt"_s);
    FileDialog::setNextFileName(chosen);
    named<QAction>(window.get(), "Menu_SaveAs")->trigger();
    ASSERT_TRUE(QFile::exists(written));
    // The extension is replaced, not ignored or added to: choosing 项目.dat gives 项目.txt and no file
    // under the chosen name.
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_EQ(window->projectFileName(), written);
    EXPECT_FALSE(window->isModified());
    TextLines lines;
    ASSERT_TRUE(readTextFile(written, lines));
    // Eight lines describe the whole project and three each zone (name, runoff rows, LID rows), so
    // two zones give 8 + 2 * 3 = 14. This project was given no name, so there is no 工程名称 line.
    EXPECT_EQ(lines.lines.size(), 8 + 2 * 3);
    EXPECT_EQ(keyValue(lines.lines, u"2-分区名称"), u"商业 区"_s);

    // A new project, then the file opened again.
    named<QAction>(window.get(), "Menu_New")->trigger();
    EXPECT_TRUE(MessageBox::shown().isEmpty());   // nothing unsaved: no question
    ASSERT_EQ(window->zoneCount(), 1);
    EXPECT_TRUE(window->projectFileName().isEmpty());
    FileDialog::setNextFileName(written);
    named<QAction>(window.get(), "Menu_Open")->trigger();
    // Objects handed to deleteLater() live until their DeferredDelete event is handled. Delivering
    // it now keeps leftovers of the replaced project out of the snapshot that follows.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const Snapshot after = snapshot(*window);
    EXPECT_EQ(after.names, before.names);
    EXPECT_EQ(after.runoff, before.runoff);
    EXPECT_EQ(after.lid, before.lid);
    EXPECT_EQ(after.results, before.results);
    EXPECT_EQ(after.target, before.target);
    // Compared with the typed value itself, so a factor that was lost before the first snapshot
    // would be noticed too.
    EXPECT_EQ(after.safeRate, u"90"_s);
    EXPECT_EQ(after.province, before.province);
    EXPECT_EQ(after.city, before.city);
    EXPECT_EQ(window->projectFileName(), written);
    EXPECT_FALSE(window->isModified());   // opened as saved: no edit since

    // "保存工程" writes to the same file without a dialog.
    const int dialogs = FileDialog::callCount();
    QTest::mouseClick(named<QPushButton>(window.get(), "Button_Save"), Qt::LeftButton);
    // The counter also holds the dialogs of the earlier save and open, so it is compared with its
    // value just before the click.
    EXPECT_EQ(FileDialog::callCount(), dialogs);
    EXPECT_FALSE(window->isModified());
}

TEST_F(ProjectCommandsTest, TheProjectsNameIsEditedSavedReopenedAndUndone)
{
    // Lives as long as the test, so that the name dialog is answered from here.
    NameInputTestMode names;
    // Starts from an unmodified project, so the flag checked below can only come from the new
    // name.
    window->setModified(false);
    // The blanks around the answer are there to be trimmed: the project keeps 东湖学校 without them.
    NameInputDialog::setNextAnswer(u" 东湖学校 "_s);
    named<QAction>(window.get(), "Menu_ProjectName")->trigger();
    ASSERT_EQ(NameInputDialog::asked().size(), 1);
    EXPECT_EQ(NameInputDialog::asked().constFirst().caption, u"工程名称"_s);
    EXPECT_TRUE(NameInputDialog::asked().constFirst().initialText.isEmpty());
    EXPECT_EQ(window->project().projectName, u"东湖学校"_s);
    EXPECT_TRUE(window->isModified());

    const QString path = QDir(userDir.path()).filePath(u"名称.txt"_s);
    FileDialog::setNextFileName(path);
    named<QAction>(window.get(), "Menu_SaveAs")->trigger();
    TextLines lines;
    ASSERT_TRUE(readTextFile(path, lines));
    // The name is written after the zones' lines, as the last line of the file.
    EXPECT_EQ(lines.lines.last(), u"工程名称=东湖学校"_s);

    // A new project has no name; the file brings it back.
    named<QAction>(window.get(), "Menu_New")->trigger();
    EXPECT_TRUE(window->project().displayName().isEmpty());
    FileDialog::setNextFileName(path);
    named<QAction>(window.get(), "Menu_Open")->trigger();
    EXPECT_EQ(window->project().displayName(), u"东湖学校"_s);

    // Cancelled: nothing changes. Emptied: the file's name is used, in one undo step.
    named<QAction>(window.get(), "Menu_ProjectName")->trigger();
    // No answer was set for this dialog, which counts as cancelling it. The dialog still records
    // the name it offered.
    EXPECT_EQ(NameInputDialog::asked().last().initialText, u"东湖学校"_s);
    EXPECT_EQ(window->project().projectName, u"东湖学校"_s);
    // An empty answer that is set differs from no answer at all: it is accepted and clears the
    // name.
    NameInputDialog::setNextAnswer(QString());
    named<QAction>(window.get(), "Menu_ProjectName")->trigger();
    QApplication::processEvents();
    // With no name of its own the project shows its file's base name, here 名称 from 名称.txt.
    // projectName is the stored name, displayName() the one with this fallback.
    EXPECT_EQ(window->project().displayName(), u"名称"_s);
    ASSERT_TRUE(window->history().stack()->canUndo());
    EXPECT_EQ(window->history().stack()->undoText(), u"修改工程名称"_s);
    window->history().stack()->undo();
    EXPECT_EQ(window->project().projectName, u"东湖学校"_s);
}

TEST_F(ProjectCommandsTest, WrongSignatureAndOldFormat)
{
    const QString bad = QDir(userDir.path()).filePath(u"bad.txt"_s);
    ASSERT_TRUE(writeTextFile(bad, {u"SIGN=something else"_s, u"汇水分区个数=0"_s}));
    // With two zones a refused file can be told from a loaded one: neither the file's count of 0
    // nor a new project's 1 would pass the check for 2.
    window->addZone();
    // An added zone counts as unsaved work. Without this the question about saving would appear
    // first and spoil the count of one message.
    window->setModified(false);
    FileDialog::setNextFileName(bad);
    window->projectCommands().openProject();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constLast().caption, u"错误"_s);
    EXPECT_EQ(MessageBox::shown().constLast().text, u"该文件不包含正确的数据格式，请确认后重试~"_s);
    // Opening shows a busy cursor while it works, never over a message, and never leaves it.
    EXPECT_FALSE(MessageBox::shown().constLast().underBusyCursor);
    // overrideCursor() is null only when no override is left, so the busy cursor has to be taken
    // back on the failing path as well.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->zoneCount(), 2);   // nothing changed

    // An old file: no DATA_VERSION and LID rows without the safety factor.
    const QString old = QDir(userDir.path()).filePath(u"old.txt"_s);
    // Province and city are taken from the boxes, so the file names a place the window knows. The
    // project is still unmodified after the refused file, so opening this one asks nothing about
    // saving.
    ASSERT_TRUE(writeTextFile(old, {
        u"SIGN="_s + projectSignature(), u"省="_s + named<RegionComboBox>(window.get(), "ComboBox_Province")->currentText(),
        u"市="_s + named<RegionComboBox>(window.get(), "ComboBox_City")->currentText(), u"径流系数配置文件=默认"_s,
        u"安全系数=100"_s, u"年径流总量控制率=不存在%"_s, u"汇水分区个数=1"_s,
        u"1-分区名称=旧分区"_s, u"1-径流系数=\"绿地|0.15|0.25|400|\""_s,
        u"1-LID设施=\"下沉式绿地|400|100|0.2|100|60|20|\""_s}));
    // Drops the error message of the first file, so that the count of one below refers to this
    // opening alone.
    MessageBox::clearShown();
    FileDialog::setNextFileName(old);
    window->projectCommands().openProject();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constLast().caption, u"信息"_s);
    EXPECT_EQ(MessageBox::shown().constLast().text, oldProjectFormatMessage());
    EXPECT_FALSE(MessageBox::shown().constLast().underBusyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(window->zoneCount(), 1);
    // The file's row has seven values: the name, 400, 100, 0.2, 100, 60 and 20. The safety factor
    // missing from it is filled in as 100 between 60 and 20, which moves 20 one cell to the right,
    // and the ninth cell stays empty.
    EXPECT_EQ(rowCells(named<QTableWidget>(zone(1), "StringGrid_LID"), 0),
              (QStringList{u"下沉式绿地"_s, u"400"_s, u"100"_s, u"0.2"_s, u"100"_s, u"60"_s,
                           u"100"_s, u"20"_s, QString()}));
    // The stored rate is not in the table: the first rate column.
    EXPECT_EQ(named<QTableWidget>(window.get(), "StringGrid_ControlRate")->currentColumn(), 1);
}

TEST_F(ProjectCommandsTest, UnsavedWorkQuestionHasThreeAnswers)
{
    window->addZone();
    ASSERT_TRUE(window->isModified());

    // 取消: the command stops.
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    named<QAction>(window.get(), "Menu_New")->trigger();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constLast().caption, u"询问"_s);
    EXPECT_EQ(MessageBox::shown().constLast().text, u"工程还未保存，是否需要保存？"_s);
    // A new project would have one zone, so a count of 2 shows that the old one is still there.
    EXPECT_EQ(window->zoneCount(), 2);

    // 是 without a file name: the save dialog; cancelling it stops the command as well.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    // A null file name stands for a cancelled file dialog.
    FileDialog::setNextFileName(QString());
    named<QAction>(window.get(), "Menu_New")->trigger();
    EXPECT_EQ(window->zoneCount(), 2);
    EXPECT_TRUE(window->isModified());

    // 是 with a name: saved, then the new project.
    const QString path = QDir(userDir.path()).filePath(u"saved.txt"_s);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    FileDialog::setNextFileName(path);
    named<QAction>(window.get(), "Menu_New")->trigger();
    EXPECT_TRUE(QFile::exists(path));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->zoneCount(), 1);
    EXPECT_FALSE(window->isModified());

    // 否: no file, the command goes on; "退出" closes the window.
    window->addZone();
    MessageBox::setNextAnswer(QMessageBox::No);
    const int dialogs = FileDialog::callCount();
    named<QAction>(window.get(), "Menu_Exit")->trigger();
    // The new project has no file yet, so saving it would have needed a dialog. An unchanged count
    // shows that no save was tried.
    EXPECT_EQ(FileDialog::callCount(), dialogs);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ProjectCommandsTest, AFailedSaveKeepsTheProjectModified)
{
    window->addZone();
    const QString missingFolder = QDir(userDir.path()).filePath(u"no/such/folder/p.txt"_s);
    FileDialog::setNextFileName(missingFolder);
    // An empty name makes saveProject() ask for one, and the answer lies in a folder that does not
    // exist. The folder is not created for it: the save returns false, shows one error and leaves
    // the modified flag set.
    EXPECT_FALSE(window->projectCommands().saveProject(QString()));
    EXPECT_TRUE(window->isModified());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constLast().caption, u"错误"_s);
}

// Closing the window (×, Alt+F4, 退出) asks as 新建工程 does; only 是 with a written file and 否
// let it go, and the box belongs to the window it asks about.
TEST_F(ProjectCommandsTest, ClosingTheWindowWithUnsavedEditsAsks)
{
    struct Case {
        const char *name;
        bool modified;
        // NoButton marks the case in which no question is expected, so no answer is set for it.
        QMessageBox::StandardButton answer;
        bool saveDialogAnswered;   // the file dialog of 是 gives a name
        bool closes;
        bool written;
    };
    const Case cases[] = {
        {"unmodified: no question", false, QMessageBox::NoButton, false, true, false},
        {"取消 keeps the window", true, QMessageBox::Cancel, false, false, false},
        {"否 closes without saving", true, QMessageBox::No, false, true, false},
        {"是, save dialog cancelled", true, QMessageBox::Yes, false, false, false},
        {"是, saved", true, QMessageBox::Yes, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window. A close that went through has hidden it and a refused one
        // leaves its edits behind, so each round shows it again and starts the project over.
        window->show();
        window->initProject();
        if (c.modified)
            window->addZone();
        ASSERT_EQ(window->isModified(), c.modified);
        MessageBox::clearShown();
        const QString path = QDir(userDir.path()).filePath(QString::fromUtf8(c.name) + u".txt"_s);
        if (c.answer != QMessageBox::NoButton)
            MessageBox::setNextAnswer(c.answer);
        // Only 是 leads to the file dialog, so a name is set for that answer alone and none is left
        // over for a later case. For "是, save dialog cancelled" the name is null: nothing is
        // saved, close() returns false and the window stays visible.
        if (c.answer == QMessageBox::Yes)
            FileDialog::setNextFileName(c.saveDialogAnswered ? path : QString());
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(QFile::exists(path), c.written);
        if (!c.modified) {
            EXPECT_TRUE(MessageBox::shown().isEmpty());
            continue;
        }
        ASSERT_EQ(MessageBox::shown().size(), 1);
        const MessageBox::Shown &box = MessageBox::shown().constFirst();
        EXPECT_EQ(box.caption, u"询问"_s);
        EXPECT_EQ(box.text, u"工程还未保存，是否需要保存？"_s);
        EXPECT_EQ(box.parentWindow, window.get());
        EXPECT_TRUE(box.overVisibleWindow);
    }
    // 退出 asks once, not once for the command and again for the closing.
    window->show();
    window->addZone();
    MessageBox::clearShown();
    // The menu command and the closing it causes both have reason to ask about the added zone. The
    // single message counted below shows that they share one question.
    MessageBox::setNextAnswer(QMessageBox::No);
    named<QAction>(window.get(), "Menu_Exit")->trigger();
    EXPECT_EQ(MessageBox::shown().size(), 1);
    EXPECT_FALSE(window->isVisible());
}

// Open and save dialogs start in the project's folder, else in the folder last chosen (kept in
// options.ini, so a new start finds it too), else in the documents folder.
TEST_F(ProjectCommandsTest, FileDialogsStartWhereTheProjectOrTheLastChoiceIs)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folderA = QDir(userDir.path()).filePath(u"甲"_s);
    const QString folderB = QDir(userDir.path()).filePath(u"乙"_s);
    ASSERT_TRUE(QDir().mkpath(folderA) && QDir().mkpath(folderB));
    const QString inA = QDir(folderA).filePath(u"p.txt"_s);
    const QString inB = QDir(folderB).filePath(u"q.txt"_s);
    // Opens and cancels the file dialog just to learn where it would start. The project has to be
    // unmodified at each call, or the question about saving would come first.
    const auto startOfOpen = [this] {
        FileDialog::setNextFileName(QString());
        window->projectCommands().openProject();
        return FileDialog::lastStartPath();
    };

    EXPECT_EQ(startOfOpen(), documents);
    ASSERT_TRUE(window->projectCommands().saveProject(inA));   // no dialog: nothing remembered
    EXPECT_EQ(startOfOpen(), folderA) << "the project's folder";
    named<QAction>(window.get(), "Menu_New")->trigger();
    // The new project has no file, so the start falls back to the documents folder. Neither the
    // save by name into folderA nor the cancelled dialog that started there was remembered as a
    // choice.
    EXPECT_EQ(startOfOpen(), documents);

    FileDialog::setNextFileName(inA);
    window->projectCommands().openProject();
    ASSERT_EQ(window->projectFileName(), inA);
    named<QAction>(window.get(), "Menu_New")->trigger();
    // The file name is gone again, but this time folderA was chosen through the dialog, so it
    // outlives the project.
    EXPECT_EQ(startOfOpen(), folderA) << "the folder last chosen";
    FileDialog::setNextFileName(inB);
    ASSERT_TRUE(window->projectCommands().saveProjectAs());
    EXPECT_EQ(loadLastFolder(window->optionsFile()), folderB);

    // A new start over the same user folder.
    window.reset();
    window = std::make_unique<MainWindow>(StartupFolders{programDir.path(), userDir.path()});
    EXPECT_EQ(startOfOpen(), folderB);
}

} // namespace
} // namespace drellow::ui::test
