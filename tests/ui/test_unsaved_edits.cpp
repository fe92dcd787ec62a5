// No edit is lost: every change of the project marks it modified, so that 新建工程, 打开工程 and
// 退出 ask before dropping it; and a project named on the command line is opened at start.
#include "ui_fixture.h"

#include <QFileInfo>

#include "data/project_file.h"
#include "ui/ZoneNameEditor.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

// Zones are numbered from 1. The tables are looked up again at each call rather than kept, so a
// helper does not hold a pointer to a widget that an earlier edit replaced.
class UnsavedEditsTest : public MainWindowTest {
protected:
    QTableWidget *runoff() const { return named<QTableWidget>(zone(1), "StringGrid_RunoffRate"); }
    QTableWidget *lid() const { return named<QTableWidget>(zone(1), "StringGrid_LID"); }

    // Takes the user's path through the in-place editor: the click on the label opens it, and
    // Return commits the text. setText() alone would leave the name uncommitted.
    void renameFirstZone(const QString &name)
    {
        QTest::mouseClick(named<QLabel>(zone(1), "Label_CalcAreaName"), Qt::LeftButton);
        QLineEdit *edit = named<QLineEdit>(window->nameEditor(), "Edit_CalcAreaName");
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Matches only the start of the text, so an item may carry a longer caption. Gives null when
    // nothing matches.
    QAction *menuItem(QMenu *menu, const QString &textStart) const
    {
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->text().startsWith(textStart))
                return action;
        return nullptr;
    }
};

TEST_F(UnsavedEditsTest, EveryEditMarksTheProjectModified)
{
    // The text is both the trace label and the selector: the branches below compare its beginning,
    // and whatever matches none of them falls through to deleting the last zone. A new kind of
    // edit therefore needs its own branch. The flag is the state of automatic relation during the
    // edit.
    const std::vector<std::pair<const char *, bool>> edits = {
        {"area typed with automatic relation off", false},
        {"area typed with automatic relation on", true},
        {"zone renamed in place", true},
        {"surface added from the add-surface menu", false},
        {"facility added from the facility menu", false},
        {"row deleted through the delete column", true},
        {"zone deleted", true},
    };
    window->addZone();   // the one the last edit deletes
    for (const auto &[what, autoRelate] : edits) {
        SCOPED_TRACE(what);
        // The switch is set before the modified mark is cleared, so neither it nor the zone added
        // above can pass for the edit under test.
        named<QAction>(window.get(), "Menu_AutoRelateAddLid")->setChecked(autoRelate);
        window->setModified(false);
        const QString edit = QString::fromUtf8(what);
        if (edit.startsWith(u"zone renamed"_s)) {
            renameFirstZone(u"改名"_s);
            ASSERT_EQ(window->zonePanel(1)->record()->name, u"改名"_s);
        } else if (edit.startsWith(u"surface added"_s)) {
            QMenu *menu = named<QMenu>(zone(1), "PopupMenu_Runoff");
            const int before = runoff()->rowCount();
            QAction *item = nullptr;
            // Looks for a surface that has no row in the table yet. The loop does not stop at a
            // match, so the last such entry of the menu is taken.
            for (QAction *action : menu->actions())
                if (rowOf(runoff(), action->text()) < 0)
                    item = action;
            ASSERT_NE(item, nullptr);
            item->trigger();
            ASSERT_EQ(runoff()->rowCount(), before + 1);
        } else if (edit.startsWith(u"facility added"_s)) {
            const int before = lid()->rowCount();
            QAction *item = menuItem(named<QMenu>(zone(1), "PopupMenuLID"), u"默认LID设施"_s);
            ASSERT_NE(item, nullptr);
            item->trigger();
            ASSERT_EQ(lid()->rowCount(), before + 1);
        } else if (edit.startsWith(u"area typed"_s)) {
            // A value the cell does not hold yet: typing the same value again changes nothing.
            const QString area = autoRelate ? u"2345"_s : u"1234"_s;
            typeIntoCell(runoff(), 0, RunoffArea, area);
            ASSERT_EQ(cellText(runoff(), 0, RunoffArea), area);
        } else if (edit.startsWith(u"row deleted"_s)) {
            // The answer is queued first because the deletion asks for confirmation while the call
            // is running.
            MessageBox::setNextAnswer(QMessageBox::Ok);
            const int before = runoff()->rowCount();
            zone(1)->askDeleteRow(GridTable::Runoff, 0);
            ASSERT_EQ(runoff()->rowCount(), before - 1);
        } else {
            MessageBox::setNextAnswer(QMessageBox::Ok);
            const qsizetype before = window->zoneCount();
            // With numbering from 1, the count is also the number of the last zone: with two
            // zones, panel 2 goes and one remains.
            window->zonePanel(before)->askDeleteZone();
            ASSERT_EQ(window->zoneCount(), before - 1);
        }
        // Each branch has already asserted its own effect, so a failure here means that the edit
        // happened but was not marked.
        EXPECT_TRUE(window->isModified());
        // Widgets dropped by this edit are really destroyed now, so the lookups by name in the
        // next pass cannot find them.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(UnsavedEditsTest, TypingWithAutomaticRelationOffRunsNoCalculationButIsKept)
{
    named<QAction>(window.get(), "Menu_AutoRelateAddLid")->setChecked(false);
    typeIntoCell(runoff(), 0, RunoffArea, u"100"_s);
    // An explicit run gives the baseline for an area of 100. The mark is cleared after it, so only
    // the later change to 250 can set it again, while the displayed result must still be the one
    // for 100.
    window->recalculate();
    const QString siteArea = result(u"占地面积(m2)"_s);
    window->setModified(false);

    typeIntoCell(runoff(), 0, RunoffArea, u"250"_s);
    EXPECT_EQ(result(u"占地面积(m2)"_s), siteArea);   // no run on the keystrokes
    EXPECT_TRUE(window->isModified());
}

TEST_F(UnsavedEditsTest, ARenamedZoneIsNotDroppedByTheNewProjectCommand)
{
    ASSERT_FALSE(window->isModified());
    renameFirstZone(u"商业区"_s);
    MessageBox::clearShown();
    // Cancel has to stop the whole command, which is why the renamed zone is looked for
    // afterwards: a fresh project would not carry that name.
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    named<QAction>(window.get(), "Menu_New")->trigger();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().text, u"工程还未保存，是否需要保存？"_s);
    EXPECT_EQ(window->zonePanel(1)->record()->name, u"商业区"_s);

    // Nothing changed after a save: no question.
    const QString path = QDir(userDir.path()).filePath(u"renamed.txt"_s);
    // Saving has to clear the modified mark by itself; the test does not call setModified(false)
    // here.
    ASSERT_TRUE(window->projectCommands().saveProject(path));
    MessageBox::clearShown();
    named<QAction>(window.get(), "Menu_New")->trigger();
    EXPECT_TRUE(MessageBox::shown().isEmpty());
}

TEST_F(UnsavedEditsTest, ProjectNamedOnTheCommandLine)
{
    const QString sample = QStringLiteral(DRELLOW_SOURCE_DIR "/samples/三分区示例.txt");
    const QString missing = QDir(userDir.path()).filePath(u"没有这个工程.txt"_s);
    const QString foreign = QDir(userDir.path()).filePath(u"foreign.txt"_s);
    {
        // The inner block closes the file, so its content is on disk before the program reads it.
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a project\r\n");
    }

    // Nothing named: the new project stays and nothing is said.
    EXPECT_FALSE(window->projectCommands().openFromCommandLine({}));
    EXPECT_TRUE(MessageBox::shown().isEmpty());

    // Unreadable files: the same message as 打开工程 gives for them, and the new project stays.
    for (const QString &path : {missing, foreign}) {
        // Each path is opened twice, first through the menu and then as an argument, and the first
        // message serves as the expected text for the second. No wording is fixed here except the
        // caption.
        SCOPED_TRACE(path.toStdString());
        MessageBox::clearShown();
        FileDialog::setNextFileName(path);
        named<QAction>(window.get(), "Menu_Open")->trigger();
        ASSERT_EQ(MessageBox::shown().size(), 1);
        // Copied, because clearing the list below would leave a reference dangling.
        const MessageBox::Shown fromMenu = MessageBox::shown().constFirst();

        MessageBox::clearShown();
        EXPECT_FALSE(window->projectCommands().openFromCommandLine({path}));
        ASSERT_EQ(MessageBox::shown().size(), 1);
        EXPECT_EQ(MessageBox::shown().constFirst().caption, u"错误"_s);
        EXPECT_EQ(MessageBox::shown().constFirst().text, fromMenu.text);
        // One zone, no file name and no modified mark together describe the untouched new project,
        // so a failed load must not leave half of its work behind.
        EXPECT_EQ(window->zoneCount(), 1);
        EXPECT_TRUE(window->projectFileName().isEmpty());
        EXPECT_FALSE(window->isModified());
    }
    // The list still holds the message of the last pass, so this checks the foreign file. Swapping
    // the two paths in the loop would break it.
    EXPECT_EQ(MessageBox::shown().constFirst().text, wrongProjectFormatMessage());

    // The sample: its zones, under its absolute name.
    MessageBox::clearShown();
    ASSERT_TRUE(window->projectCommands().openFromCommandLine({sample}));
    // Lets go of the widgets of the replaced project before the new state is examined.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->zoneCount(), 3);
    EXPECT_EQ(window->projectFileName(), QFileInfo(sample).absoluteFilePath());
}

} // namespace
} // namespace drellow::ui::test
