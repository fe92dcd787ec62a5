// Editing a grid cell with the mouse and the keyboard as a user does, in every kind of grid of
// the program: clicks and keys go through the window (so a click on an open editor reaches the
// editor), keys follow clicks without any pause, and Enter is watched for what else it does.
#include "ui_fixture.h"

#include <functional>

#include <QDialog>

#include "core/zone_records.h"
#include "data/lid_catalog.h"
#include "ui/CustomControlRateDialog.h"
#include "ui/LidCatalogEditor.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

QPoint cellPoint(QTableWidget *grid, int row, int column, bool rightEnd = false)
{
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    const QPoint inViewport = rightEnd ? QPoint(rect.right() - 3, rect.center().y()) : rect.center();
    return grid->viewport()->mapTo(grid->window(), inViewport);
}

QWindow *windowOf(QWidget *widget)
{
    return widget->window()->windowHandle();
}

void click(QTableWidget *grid, int row, int column)
{
    QTest::mouseClick(windowOf(grid), Qt::LeftButton, {}, cellPoint(grid, row, column));
}

// Closes the current cell's editor, if one is open, the way a user does.
void closeEditor(QTableWidget *grid)
{
    QApplication::processEvents();
    if (grid->indexWidget(grid->currentIndex()))
        QTest::keyClick(windowOf(grid), Qt::Key_Escape);
    QApplication::processEvents();
}

void typeDigits(QWidget *widget, const char *digits)
{
    for (const char *c = digits; *c; ++c)
        QTest::keyClick(windowOf(widget), *c);
}

// What the user does before typing, on a cell that holds "3500".
struct Gesture {
    const char *name;
    bool cellAlreadyCurrent;
    std::function<void(QTableWidget *, int, int)> act;
    const char *typed;
    QString expected;
};

const Gesture gestures[] = {
    {"one click", false, [](QTableWidget *g, int r, int c) { click(g, r, c); }, "4000", u"4000"_s},
    {"a click on the current cell", true, [](QTableWidget *g, int r, int c) { click(g, r, c); }, "58",
     u"58"_s},
    {"a second click on the open editor", false,
     [](QTableWidget *g, int r, int c) {
         click(g, r, c);
         click(g, r, c);
     },
     "4000", u"4000"_s},
    {"three clicks", true,
     [](QTableWidget *g, int r, int c) {
         for (int i = 0; i < 3; ++i)
             click(g, r, c);
     },
     "4000", u"4000"_s},
    {"a double click edits in place", false,
     [](QTableWidget *g, int r, int c) {
         click(g, r, c);
         QTest::mouseDClick(windowOf(g), Qt::LeftButton, {}, cellPoint(g, r, c, true));
     },
     "1", u"35001"_s},
    {"F2 edits in place", false,
     [](QTableWidget *g, int r, int c) {
         click(g, r, c);
         QTest::keyClick(windowOf(g), Qt::Key_F2);
     },
     "1", u"35001"_s},
};

// Runs every gesture on one cell of grid; dialog, when the grid is in one, must stay open.
void checkGestures(QTableWidget *grid, int row, int column, QDialog *dialog)
{
    QWidget *top = grid->window();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    ASSERT_GT(grid->rowCount(), row + 1);
    for (const Gesture &g : gestures) {
        SCOPED_TRACE(g.name);
        grid->setCurrentCell(row + 1, column);
        closeEditor(grid);
        setCellText(grid, row, column, u"3500"_s);
        if (g.cellAlreadyCurrent) {
            grid->setCurrentCell(row, column);
            closeEditor(grid);
        }
        g.act(grid, row, column);
        typeDigits(grid, g.typed);
        QTest::keyClick(windowOf(grid), Qt::Key_Return);
        // Long enough for anything the view defers behind a click (it waits a double-click
        // interval before editing a clicked current cell).
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(cellText(grid, row, column), g.expected);
        EXPECT_EQ(grid->currentRow(), row + 1) << "Enter moves one row down";
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible()) << "Enter reached the dialog";
            EXPECT_NE(dialog->result(), QDialog::Accepted);
        }
    }
}

TEST_F(MainWindowTest, EveryZoneGridGestureReplacesOrEditsTheCellAsShown)
{
    ZonePanel *z = zone(1);
    {
        SCOPED_TRACE("surface areas");
        checkGestures(named<QTableWidget>(z, "StringGrid_RunoffRate"), 0, RunoffArea, nullptr);
    }
    {
        SCOPED_TRACE("facility areas");
        checkGestures(named<QTableWidget>(z, "StringGrid_LID"), 0, LidArea, nullptr);
    }
    // The run saw the last number typed, not a number made of both.
    QTableWidget *runoff = named<QTableWidget>(z, "StringGrid_RunoffRate");
    double sum = 0;
    for (int r = 0; r < runoff->rowCount(); ++r)
        sum += parseNumber(cellText(runoff, r, RunoffArea)).value_or(0);
    EXPECT_EQ(number(u"占地面积(m2)"_s), sum);
}

TEST_F(MainWindowTest, TheCustomRateEditorKeepsFastTypingAndEnterNeverConfirmsIt)
{
    CustomControlRateDialog editor(window.get());
    editor.prepare({u"60%"_s, u"70%"_s}, {u"10"_s, u"15"_s}, u"浙江"_s, u"杭州"_s);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    checkGestures(named<QTableWidget>(&editor, "StringGrid_CustomControlRate"), 0, 1, &editor);
    // Enter on the grid with no editor open stays in the grid too.
    QTableWidget *grid = named<QTableWidget>(&editor, "StringGrid_CustomControlRate");
    grid->setCurrentCell(0, 2);
    closeEditor(grid);
    QTest::keyClick(windowOf(grid), Qt::Key_Enter);
    QApplication::processEvents();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_TRUE(MessageBox::shown().isEmpty());
}

TEST(CatalogEditorGridTest, AClickThenTypingReplacesAndEnterStaysInTheEditor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MessageBoxTestMode messageBoxes;
    QStringList catalog = {u"透水铺装|10|70|60-80"_s, u"雨水花园|20|75|70-90"_s, u"植草沟|5|60|50-70"_s};
    ASSERT_TRUE(writeTextFile(lidCatalogPath(dir.path()), catalog));
    LidCatalogEditor editor(dir.path(), catalog);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    checkGestures(named<QTableWidget>(&editor, "StringGrid_LID"), 0, 1, &editor);
}

} // namespace
} // namespace drellow::ui::test
