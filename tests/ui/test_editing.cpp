// Editing as spreadsheet users expect: blocks pasted into the zone grids, ranges copied out of
// every grid, and undo and redo of each kind of edit returning the exact grids and results.
#include "ui_fixture.h"

#include <functional>
#include <numeric>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QUndoStack>

#include "core/cell_block.h"
#include "data/options.h"
#include "ui/EditCommands.h"
#include "ui/EditHistory.h"
#include "ui/ZoneNameEditor.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

// Everything an edit may change and the user sees: every zone's title and grid cells, the
// settings, and the results grid of every entry of the result selector.
struct ShownProject {
    QStringList zones;
    QStringList settings;
    QStringList results;
    bool operator==(const ShownProject &) const = default;
};

void PrintTo(const ShownProject &shown, std::ostream *out)
{
    *out << (shown.zones + shown.settings + shown.results).join(u"\n"_s).toStdString();
}

QString gridText(const QTableWidget *grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows << rowCells(grid, r).join(u'|');
    return rows.join(u'\n');
}

class EditingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // A second runoff configuration whose default rainfall coefficient of the first kind
        // differs, so that switching to it changes the catalog.
        const QString folder = QDir(programDir.path()).filePath(u"汇水面种类和径流系数"_s);
        QDir().mkpath(folder);
        QFile original(QStringLiteral(DRELLOW_PROGRAM_FOLDER) + u"/汇水面种类和径流系数/默认.txt"_s);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        const qsizetype at = bytes.indexOf("=0.9|0.7|0.4|0.9");
        ASSERT_GE(at, 0);
        bytes.replace(at, 5, "=0.85");
        QFile other(QDir(folder).filePath(u"我的配置.txt"_s));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(bytes);
        other.close();
        MainWindowTest::SetUp();
    }

    QTableWidget *runoff(qsizetype z = 1) const { return zone(z)->grid(GridTable::Runoff); }
    QTableWidget *lid(qsizetype z = 1) const { return zone(z)->grid(GridTable::Lid); }
    QUndoStack *stack() const { return window->history().stack(); }

    ShownProject shown() const
    {
        ShownProject s;
        for (qsizetype z = 1; z <= window->zoneCount(); ++z)
            s.zones << named<QLabel>(zone(z), "Label_CalcAreaName")->text() << gridText(runoff(z)) << gridText(lid(z));
        auto *province = named<QComboBox>(window.get(), "ComboBox_Province");
        auto *city = named<QComboBox>(window.get(), "ComboBox_City");
        auto *rates = named<QTableWidget>(window.get(), "StringGrid_ControlRate");
        s.settings << province->currentText() << city->currentText() << gridText(rates)
                   << QString::number(rates->currentColumn())
                   << named<QLineEdit>(window.get(), "Edit_SafeRate")->text()
                   << named<QComboBox>(window.get(), "ComboBox_RunoffRateDefine")->currentText()
                   << QString::number(window->appliedConfigIndex());
        auto *selector = named<QComboBox>(window.get(), "Combobox_Result");
        const int selected = selector->currentIndex();
        for (int i = 0; i < selector->count(); ++i) {
            selector->setCurrentIndex(i);
            s.results << selector->itemText(i) + u'\n' + gridText(named<QTableWidget>(window.get(), "StringGrid_Result"));
        }
        selector->setCurrentIndex(selected);
        return s;
    }

    // A typed cell edit, ended by Enter as users end one.
    void typeAndCommit(QTableWidget *grid, int row, int column, const QString &text)
    {
        typeIntoCell(grid, row, column, text);
        QTest::keyClick(grid->viewport()->focusWidget() ? grid->viewport()->focusWidget() : grid, Qt::Key_Return);
        QApplication::processEvents();
        grid->setCurrentCell(-1, -1);   // the next edit of this cell opens a new editor
        QApplication::processEvents();    }

    void renameZone(qsizetype z, const QString &name)
    {
        QTest::mouseClick(named<QLabel>(zone(z), "Label_CalcAreaName"), Qt::LeftButton);
        QLineEdit *edit = named<QLineEdit>(window->nameEditor(), "Edit_CalcAreaName");
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void trigger(const char *name)
    {
        QAction *action = named<QAction>(window.get(), name);
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        QApplication::processEvents();
    }

    void paste(QTableWidget *grid, int row, int column, const QString &text)
    {
        grid->setFocus();
        grid->setCurrentCell(row, column);
        QApplication::clipboard()->setText(text);
        trigger("Menu_Paste");
    }

    void chooseItem(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
        QApplication::processEvents();
    }
};

TEST_F(EditingTest, ABlockPastedAtAnAreaCellFillsItsCellsMovesTheRelatedAreasAndRunsOnce)
{
    ASSERT_GE(lid()->rowCount(), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names << cellText(lid(), r, LidName);
    QSignalSpy runs(window.get(), &MainWindow::recalculated);

    // 3 rows x 4 columns from a spreadsheet: area, depth, porosity, SS removal.
    paste(lid(), 0, LidArea, u"100\t0.2\t30\t60\r\n200\t0.3\t31\t61\r\n300\t0.4\t32\t62\r\n"_s);

    EXPECT_EQ(runs.count(), 1);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(cellText(lid(), r, LidName), names.at(r));
        EXPECT_EQ(cellText(lid(), r, LidArea), QString::number(100 * (r + 1)));
        EXPECT_EQ(cellText(lid(), r, LidDepth), u"0.%1"_s.arg(r + 2));
        EXPECT_EQ(cellText(lid(), r, LidPorosity), QString::number(30 + r));
        EXPECT_EQ(cellText(lid(), r, LidSsRemoval), QString::number(60 + r));
        // The surface of the same name follows, as it follows a typed area.
        const int surface = rowOf(runoff(), names.at(r));
        ASSERT_GE(surface, 0);
        EXPECT_EQ(cellText(runoff(), surface, RunoffArea), QString::number(100 * (r + 1)));
    }
    EXPECT_EQ(number(u"占地面积(m2)"_s), 600.0);
    EXPECT_NE(cellText(lid(), 0, LidStorage), u"0"_s);   // the run computed the storage
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->undoText(), u"粘贴"_s);
    EXPECT_EQ(window->statusBar()->currentMessage(), u"已粘贴 12 个单元格。"_s);
}

TEST_F(EditingTest, ABlockPastTheGridsEndIsCutAndTheCellsLeftOutAreCounted)
{
    const int rows = runoff()->rowCount();
    const QString kindBelow = cellText(runoff(), rows - 1, RunoffKind);
    // Four rows of phi, psi, area and one more column, from the second-to-last row: two rows
    // fit, and the fourth column meets the fixed delete column.
    paste(runoff(), rows - 2, RunoffPhi, u"0.5\t0.6\t10\tx\n0.5\t0.6\t20\tx\n0.5\t0.6\t30\tx\n0.5\t0.6\t40\tx\n"_s);
    EXPECT_EQ(runoff()->rowCount(), rows);
    EXPECT_EQ(cellText(runoff(), rows - 2, RunoffArea), u"10"_s);
    EXPECT_EQ(cellText(runoff(), rows - 1, RunoffArea), u"20"_s);
    EXPECT_EQ(cellText(runoff(), rows - 1, RunoffKind), kindBelow);
    EXPECT_EQ(cellText(runoff(), rows - 1, RunoffDelete), QString());
    EXPECT_EQ(window->statusBar()->currentMessage(), u"已粘贴 6 个单元格；10 个单元格超出表格或不可编辑，未粘贴。"_s);

    // One value fills every selected cell; the fixed kind column keeps its names.
    runoff()->setFocus();
    runoff()->setCurrentCell(0, RunoffKind);
    runoff()->setRangeSelected(QTableWidgetSelectionRange(0, RunoffKind, 2, RunoffArea), true);
    QApplication::clipboard()->setText(u"5\n"_s);
    trigger("Menu_Paste");
    for (int r = 0; r <= 2; ++r) {
        EXPECT_NE(cellText(runoff(), r, RunoffKind), u"5"_s);
        EXPECT_EQ(cellText(runoff(), r, RunoffPhi), u"5"_s);
        EXPECT_EQ(cellText(runoff(), r, RunoffArea), u"5"_s);
    }
    EXPECT_EQ(window->statusBar()->currentMessage(), u"已粘贴 9 个单元格；3 个单元格超出表格或不可编辑，未粘贴。"_s);
}

TEST_F(EditingTest, CopiedRangesReadBackAsTheSameTextFromEveryGrid)
{
    typeAndCommit(runoff(), 1, RunoffArea, u"120"_s);
    // A range of the surface grid, the hidden psi column left out as the user does not see it.
    named<QAction>(window.get(), "Menu_ShowLLJLXS")->setChecked(false);
    runoff()->setFocus();
    runoff()->clearSelection();
    runoff()->setRangeSelected(QTableWidgetSelectionRange(0, RunoffKind, 1, RunoffArea), true);
    trigger("Menu_Copy");
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const CellBlock expected = {{cellText(runoff(), 0, RunoffKind), cellText(runoff(), 0, RunoffPhi), cellText(runoff(), 0, RunoffArea)},
                                {cellText(runoff(), 1, RunoffKind), cellText(runoff(), 1, RunoffPhi), u"120"_s}};
    EXPECT_EQ(parseCellBlock(data->text()), expected);
    EXPECT_EQ(data->text(), expected.at(0).join(u'\t') + u'\n' + expected.at(1).join(u'\t') + u'\n');
    EXPECT_TRUE(data->html().contains(u"<td>120</td>"_s)) << data->html().toStdString();

    // The results grid: a range of captions and values; pasting there changes nothing.
    auto *results = named<QTableWidget>(window.get(), "StringGrid_Result");
    results->setFocus();
    results->clearSelection();
    results->setRangeSelected(QTableWidgetSelectionRange(0, 0, 3, 1), true);
    trigger("Menu_Copy");
    CellBlock resultBlock;
    for (int r = 0; r <= 3; ++r)
        resultBlock << QStringList{cellText(results, r, 0), cellText(results, r, 1)};
    EXPECT_EQ(parseCellBlock(QApplication::clipboard()->text()), resultBlock);
    EXPECT_FALSE(named<QAction>(window.get(), "Menu_Paste")->isEnabled());
    const ShownProject before = shown();
    window->editCommands().paste();
    EXPECT_EQ(shown(), before);

    // The control-rate table: the chosen column.
    auto *rates = named<QTableWidget>(window.get(), "StringGrid_ControlRate");
    rates->setFocus();
    trigger("Menu_Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), cellText(rates, rates->currentRow(), rates->currentColumn()) + u'\n');
}

struct EditCase {
    const char *what;
    std::function<void()> edit;
};

TEST_F(EditingTest, UndoAndRedoOfEveryKindOfEditReturnTheExactGridsAndResults)
{
    // Some input first, so that each edit changes results.
    paste(runoff(), 0, RunoffArea, u"500\n300\n200\n150\n400\n100\n"_s);
    window->addZone();
    paste(runoff(2), 0, RunoffArea, u"50\n60\n70\n"_s);
    const std::vector<EditCase> cases = {
        {"cell edit", [this] { typeAndCommit(runoff(), 1, RunoffArea, u"345"_s); }},
        {"paste", [this] { paste(lid(), 0, LidDepth, u"0.3\n0.25\n"_s); }},
        {"surface row added with its facility",
         [this] {
             QAction *item = nullptr;
             for (QAction *action : named<QMenu>(zone(1), "PopupMenu_Runoff")->actions())
                 if (action->text() == u"水面"_s)
                     item = action;
             ASSERT_NE(item, nullptr);
             item->trigger();
         }},
        {"row deleted with its related row",
         [this] {
             MessageBox::setNextAnswer(QMessageBox::Ok);
             zone(1)->askDeleteRow(GridTable::Runoff, rowOf(runoff(), u"绿色屋顶"_s));
         }},
        {"zone added", [this] { QTest::mouseClick(named<QPushButton>(window.get(), "Button_AddNewCalcArea"), Qt::LeftButton); }},
        {"zone deleted from the middle",
         [this] {
             MessageBox::setNextAnswer(QMessageBox::Ok);
             zone(2)->askDeleteZone();
         }},
        {"zone renamed", [this] { renameZone(1, u"商业区"_s); }},
        {"target column chosen",
         [this] {
             auto *grid = named<QTableWidget>(window.get(), "StringGrid_ControlRate");
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 2)).center());
         }},
        {"safety factor typed",
         [this] {
             auto *edit = named<QLineEdit>(window.get(), "Edit_SafeRate");
             edit->setFocus();
             edit->selectAll();
             typeKeys(edit, u"85"_s);
         }},
        {"province chosen (with its first city)",
         [this] {
             auto *box = named<RegionComboBox>(window.get(), "ComboBox_Province");
             emit box->dropDown();
             chooseItem(box, box->currentIndex() == 1 ? 0 : 1);
         }},
        {"runoff configuration switched, the zones kept",
         [this] { named<QComboBox>(window.get(), "ComboBox_RunoffRateDefine")->setCurrentIndex(1); }},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::processEvents();
        const int steps = stack()->index();
        const ShownProject before = shown();
        c.edit();
        QApplication::processEvents();
        QApplication::processEvents();   // what the edit queued
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const ShownProject after = shown();
        ASSERT_NE(after, before) << "the edit changed nothing";
        ASSERT_EQ(stack()->index(), steps + 1) << "one edit, one step";
        ASSERT_TRUE(window->isModified());

        trigger("Menu_Undo");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shown(), before);
        trigger("Menu_Redo");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shown(), after);
        EXPECT_EQ(stack()->index(), steps + 1);
    }
    // Down the whole history and back up again.
    const ShownProject last = shown();
    while (stack()->canUndo())
        window->history().undo();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->zoneCount(), 1);
    while (stack()->canRedo())
        window->history().redo();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown(), last);
}

TEST_F(EditingTest, UndoingBackToTheSavedProjectMakesItUnmodified)
{
    typeAndCommit(runoff(), 0, RunoffArea, u"100"_s);
    const QString path = QDir(userDir.path()).filePath(u"saved.txt"_s);
    ASSERT_TRUE(window->projectCommands().saveProject(path));
    EXPECT_FALSE(window->isModified());

    typeAndCommit(runoff(), 0, RunoffArea, u"200"_s);
    EXPECT_TRUE(window->isModified());
    trigger("Menu_Undo");
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(cellText(runoff(), 0, RunoffArea), u"100"_s);
    trigger("Menu_Undo");   // before the save
    EXPECT_TRUE(window->isModified());
    trigger("Menu_Redo");
    EXPECT_FALSE(window->isModified());

    // No question when the project is back where it was saved.
    MessageBox::clearShown();
    trigger("Menu_New");
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    // A new project has no history.
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_FALSE(named<QAction>(window.get(), "Menu_Undo")->isEnabled());
    EXPECT_FALSE(window->isModified());

    // Opening clears it as well.
    typeAndCommit(runoff(), 0, RunoffArea, u"300"_s);
    ASSERT_EQ(cellText(runoff(), 0, RunoffArea), u"300"_s);
    ASSERT_EQ(stack()->count(), 1) << window->isModified();
    MessageBox::setNextAnswer(QMessageBox::No);
    FileDialog::setNextFileName(path);
    trigger("Menu_Open");
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(cellText(runoff(), 0, RunoffArea), u"100"_s);
}

// The title names the project's file and marks unsaved edits, following the history step by
// step: an undo back to the saved state clears the mark, as it clears the question.
TEST_F(EditingTest, TheTitleNamesTheFileAndMarksUnsavedEditsAsTheHistoryDoes)
{
    const QString path = QDir(userDir.path()).filePath(u"工地.txt"_s);
    struct Step {
        const char *name;
        std::function<void()> act;
        QString title;
        bool marked;
    };
    const QString untitled = u"未命名工程[*] - Drellow 海绵城市设计计算"_s;
    const QString saved = u"工地.txt[*] - Drellow 海绵城市设计计算"_s;
    const Step steps[] = {
        {"start", [] {}, untitled, false},
        {"typing", [&] { typeAndCommit(runoff(), 0, RunoffArea, u"100"_s); }, untitled, true},
        {"save as", [&] { ASSERT_TRUE(window->projectCommands().saveProject(path)); }, saved, false},
        {"typing again", [&] { typeAndCommit(runoff(), 0, RunoffArea, u"200"_s); }, saved, true},
        {"undo to the saved state", [&] { trigger("Menu_Undo"); }, saved, false},
        {"undo before it", [&] { trigger("Menu_Undo"); }, saved, true},
        {"redo to it", [&] { trigger("Menu_Redo"); }, saved, false},
        {"a zone added", [&] { window->addZone(); QApplication::processEvents(); }, saved, true},
        {"its undo", [&] { trigger("Menu_Undo"); }, saved, false},
        {"new project", [&] { trigger("Menu_New"); }, untitled, false},
        {"open", [&] { FileDialog::setNextFileName(path); trigger("Menu_Open"); }, saved, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        QApplication::processEvents();
        EXPECT_EQ(window->windowTitle(), s.title);
        EXPECT_EQ(window->isWindowModified(), s.marked);
        EXPECT_EQ(window->isModified(), s.marked);
    }
    // A failed 另存为 keeps the name of the file the project still is.
    typeAndCommit(runoff(), 0, RunoffArea, u"300"_s);
    FileDialog::setNextFileName(QDir(userDir.path()).filePath(u"no/such/folder/x.txt"_s));
    EXPECT_FALSE(window->projectCommands().saveProjectAs());
    EXPECT_EQ(window->windowTitle(), saved);
    EXPECT_TRUE(window->isWindowModified());
}

// As a new user: four areas copied from a spreadsheet column, pasted with Ctrl+V into the area
// column; Ctrl+Z brings back the old values and results, Ctrl+Y the paste.
TEST_F(EditingTest, KeysOfTheEditMenuWorkInsideAGridCell)
{
    typeAndCommit(runoff(), 0, RunoffArea, u"10"_s);
    const ShownProject before = shown();
    const QString siteArea = result(u"占地面积(m2)"_s);

    QApplication::clipboard()->setText(u"1200\r\n800\r\n450\r\n300\r\n"_s);
    runoff()->setFocus();
    runoff()->setCurrentCell(0, RunoffArea);   // the cell's editor opens
    QApplication::processEvents();
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(cellText(runoff(), r, RunoffArea), (QStringList{u"1200"_s, u"800"_s, u"450"_s, u"300"_s}.at(r)));
    EXPECT_EQ(number(u"占地面积(m2)"_s), 2750.0 + cellText(runoff(), 4, RunoffArea).toDouble() + cellText(runoff(), 5, RunoffArea).toDouble());
    const ShownProject pasted = shown();

    QTest::keyClick(runoff(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(result(u"占地面积(m2)"_s), siteArea);
    QTest::keyClick(runoff(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(shown(), pasted);

    // Typing in a cell and pressing Ctrl+Z in its editor undoes that cell edit as one step.
    typeIntoCell(runoff(), 2, RunoffArea, u"77"_s);
    editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), pasted);
    QTest::keyClick(runoff(), Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(cellText(runoff(), 2, RunoffArea), u"77"_s);
}


// The window opens at the size, place and splits it was left at; a place no screen shows is
// not used.
TEST_F(EditingTest, TheWindowOpensAsItWasLeft)
{
    auto reopen = [this](const std::function<void()> &whileClosed = {}) {
        window->close();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (whileClosed)
            whileClosed();
        window = std::make_unique<MainWindow>(StartupFolders{programDir.path(), userDir.path()});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    };
    // The offscreen screen is 800 x 800: a size is shown fitted to it, but never below the
    // window's own minimum.
    window->resize(900, 560);
    window->move(40, 30);
    const QSize shown = QSize(900, 560).boundedTo(QSize(800, 800)).expandedTo(window->minimumSizeHint());
    auto *splitter = named<QSplitter>(window.get(), "Splitter_Main");
    splitter->setSizes({470, 290});
    zone(1)->setFixedHeight(380);
    named<QSplitter>(zone(1), "Splitter1")->setSizes({200, 150});
    QApplication::processEvents();
    const QList<int> sizes = splitter->sizes();
    const QList<int> zoneSizes = named<QSplitter>(zone(1), "Splitter1")->sizes();

    reopen();
    EXPECT_EQ(window->size(), shown);
    EXPECT_EQ(window->pos(), QPoint(40, 30));
    const QList<int> restored = named<QSplitter>(window.get(), "Splitter_Main")->sizes();
    if (shown.width() >= 900) {
        EXPECT_EQ(restored, sizes);
    } else {   // narrower than it was left: the split keeps its proportions within the window
        ASSERT_EQ(restored.size(), 2);
        EXPECT_LE(restored[0] + restored[1], window->width());
        EXPECT_NEAR(double(restored[0]) / (restored[0] + restored[1]), double(sizes[0]) / (sizes[0] + sizes[1]), 0.05);
    }
    EXPECT_EQ(zone(1)->height(), 380);
    EXPECT_EQ(named<QSplitter>(zone(1), "Splitter1")->sizes(), zoneSizes);

    window->move(6000, 5000);
    reopen();
    EXPECT_EQ(window->size(), shown);
    EXPECT_LT(window->pos().x(), 800);
    EXPECT_LT(window->pos().y(), 600);

    // Sizes in options.ini beyond the screen (a window of 100000 x 100000 pixels would take
    // gigabytes) are fitted to it, and the splits to the window.
    reopen([this] {
        const WindowGeometry huge{QRect(40, 30, 100000, 100000), false, {60000, 40000}, 90000, {50000, 50000}};
        ASSERT_TRUE(saveWindowGeometry(optionsFilePath(userDir.path()), huge));
    });
    EXPECT_LE(window->width(), std::max(800, window->minimumSizeHint().width()));
    EXPECT_LE(window->height(), std::max(800, window->minimumSizeHint().height()));
    const QList<int> fitted = named<QSplitter>(window.get(), "Splitter_Main")->sizes();
    EXPECT_LE(std::accumulate(fitted.begin(), fitted.end(), 0), window->width());
    EXPECT_LE(zone(1)->height(), 800);
}

} // namespace
} // namespace drellow::ui::test
