// Editing zones in the window: areas typed into the grids, the related rows, invalid cells,
// row deletion, the catalog menus, and zones added, renamed, folded and deleted.
#include "ui_fixture.h"

#include <QScrollArea>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>

#include "core/result_captions.h"
#include "ui/BalloonHint.h"
#include "ui/ZoneNameEditor.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

QStringList selectorItems(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QAction *actionTagged(QMenu *menu, int tag)
{
    for (QAction *action : menu->actions())
        if (action->data().toInt() == tag && !action->isSeparator())
            return action;
    return nullptr;
}

TEST_F(MainWindowTest, StartsWithOneZoneOfTheDefaultSurfacesAndItsResults)
{
    ZonePanel *z = zone(1);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(window->zoneCount(), 1);
    EXPECT_EQ(named<QLabel>(z, "Label_CalcAreaName")->text(), u"(1)第1汇水分区"_s);
    EXPECT_EQ(window->windowTitle(), u"未命名工程[*] - Drellow 海绵城市设计计算"_s);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(named<QTableWidget>(z, "StringGrid_RunoffRate")->columnWidth(RunoffDelete), 26);
    EXPECT_EQ(named<QTableWidget>(z, "StringGrid_LID")->columnWidth(LidDepth), 40);
    // The default configuration's six default kinds, in kind order.
    QStringList kinds;
    for (int r = 0; r < named<QTableWidget>(z, "StringGrid_RunoffRate")->rowCount(); ++r)
        kinds << cellText(named<QTableWidget>(z, "StringGrid_RunoffRate"), r, 0);
    EXPECT_EQ(kinds, (QStringList{u"硬屋面"_s, u"绿色屋顶"_s, u"混凝土或沥青路面及广场"_s,
                                  u"透水铺装"_s, u"绿地"_s, u"下沉式绿地"_s}));
    // Automatic relation gave each kind with a facility of the same name its LID row.
    for (const QString &related : {u"绿色屋顶"_s, u"透水铺装"_s, u"下沉式绿地"_s})
        EXPECT_GE(rowOf(named<QTableWidget>(z, "StringGrid_LID"), related), 0) << related.toStdString();
    EXPECT_LT(rowOf(named<QTableWidget>(z, "StringGrid_LID"), u"硬屋面"_s), 0);

    EXPECT_FALSE(window->isModified());
    EXPECT_TRUE(named<QLabel>(window.get(), "Label_Location")->text().startsWith(u"项目地区："_s));
    EXPECT_NE(named<QLabel>(window.get(), "Label_Location")->text(), u"项目地区：---"_s);
    EXPECT_EQ(selectorItems(named<QComboBox>(window.get(), "Combobox_Result")), (QStringList{u"整个地块"_s, u"第1汇水分区"_s}));
    // The captions are the shared list; the target rate comes from the control-rate table.
    QTableWidget *grid = named<QTableWidget>(window.get(), "StringGrid_Result");
    ASSERT_EQ(grid->rowCount(), resultGridCaptions().size());
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_EQ(cellText(grid, r, 0), resultGridCaptions().at(r));
    EXPECT_EQ(result(u"目标年径流总量控制率(%)"_s), cellText(named<QTableWidget>(window.get(), "StringGrid_ControlRate"), 0, 1));
}

TEST_F(MainWindowTest, TypingAnAreaRecalculatesAndTheRelatedLidRowFollows)
{
    ZonePanel *z = zone(1);
    const int roof = rowOf(named<QTableWidget>(z, "StringGrid_RunoffRate"), u"绿色屋顶"_s);
    const int paving = rowOf(named<QTableWidget>(z, "StringGrid_RunoffRate"), u"透水铺装"_s);
    ASSERT_GE(roof, 0);
    typeIntoCell(named<QTableWidget>(z, "StringGrid_RunoffRate"), roof, RunoffArea, u"120"_s);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_RunoffRate"), roof, RunoffArea), u"120"_s);
    const int lidRoof = rowOf(named<QTableWidget>(z, "StringGrid_LID"), u"绿色屋顶"_s);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), lidRoof, LidArea), u"120"_s);
    EXPECT_EQ(number(u"占地面积(m2)"_s), 120.0);
    EXPECT_TRUE(window->isModified());

    typeIntoCell(named<QTableWidget>(z, "StringGrid_RunoffRate"), paving, RunoffArea, u"80"_s);
    EXPECT_EQ(number(u"占地面积(m2)"_s), 200.0);
    EXPECT_EQ(number(u"绿色屋顶率(%)"_s), 100.0);   // the only roof is green

    // The other direction: an LID area typed copies into the surface.
    typeIntoCell(named<QTableWidget>(z, "StringGrid_LID"), lidRoof, LidArea, u"60"_s);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_RunoffRate"), roof, RunoffArea), u"60"_s);
    EXPECT_EQ(number(u"占地面积(m2)"_s), 140.0);

    // A depth gives the facility a storage volume, written back into the grid.
    typeIntoCell(named<QTableWidget>(z, "StringGrid_LID"), lidRoof, LidDepth, u"0.5"_s);
    EXPECT_EQ(parseNumber(cellText(named<QTableWidget>(z, "StringGrid_LID"), lidRoof, LidStorage)), 60 * 0.5 * 0.30);
    // The zone's own values are shown when it is selected.
    named<QComboBox>(window.get(), "Combobox_Result")->setCurrentIndex(1);
    EXPECT_EQ(number(u"占地面积(m2)"_s), 140.0);
}

TEST_F(MainWindowTest, NumberedLidRowIsNotRelatedAndAutoRelateOffStopsRecalculation)
{
    ZonePanel *z = zone(1);
    // The catalog's 绿色屋顶 a second time gets a number and is not related.
    QAction *roofFacility = nullptr;
    for (QAction *a : named<QMenu>(z, "PopupMenuLID")->actions())
        if (a->text().startsWith(u"绿色屋顶 "_s))
            roofFacility = a;
    ASSERT_NE(roofFacility, nullptr);
    roofFacility->trigger();
    roofFacility->trigger();
    const int numbered = rowOf(named<QTableWidget>(z, "StringGrid_LID"), u"绿色屋顶1"_s);
    ASSERT_GE(numbered, 0);
    EXPECT_GE(rowOf(named<QTableWidget>(z, "StringGrid_LID"), u"绿色屋顶2"_s), 0);
    const int roof = rowOf(named<QTableWidget>(z, "StringGrid_RunoffRate"), u"绿色屋顶"_s);
    typeIntoCell(named<QTableWidget>(z, "StringGrid_RunoffRate"), roof, RunoffArea, u"75"_s);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), rowOf(named<QTableWidget>(z, "StringGrid_LID"), u"绿色屋顶"_s), LidArea), u"75"_s);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), numbered, LidArea), u"0"_s);

    named<QAction>(window.get(), "Menu_AutoRelateAddLid")->setChecked(false);
    window->setModified(false);
    typeIntoCell(named<QTableWidget>(z, "StringGrid_RunoffRate"), roof, RunoffArea, u"90"_s);
    EXPECT_TRUE(window->isModified());   // an edit, though no run follows the key release
    EXPECT_EQ(number(u"占地面积(m2)"_s), 75.0);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), rowOf(named<QTableWidget>(z, "StringGrid_LID"), u"绿色屋顶"_s), LidArea), u"75"_s);
}

TEST_F(MainWindowTest, InvalidCellShowsTheBalloonMarksTheCellAndClearsEveryResult)
{
    ZonePanel *z = zone(1);
    const int roof = rowOf(named<QTableWidget>(z, "StringGrid_RunoffRate"), u"硬屋面"_s);
    typeIntoCell(named<QTableWidget>(z, "StringGrid_RunoffRate"), roof, RunoffArea, u"100"_s);
    ASSERT_EQ(number(u"占地面积(m2)"_s), 100.0);

    typeIntoCell(named<QTableWidget>(z, "StringGrid_RunoffRate"), roof, RunoffArea, u"100a"_s);
    // The run itself lets no event through: the cell is pointed at once it is over.
    EXPECT_FALSE(window->balloon()->isVisible());
    ASSERT_TRUE(window->lastInvalidCell().has_value());
    QApplication::processEvents();
    EXPECT_TRUE(window->balloon()->isVisible());
    EXPECT_EQ(window->balloon()->text(), u"出错：数值有误，计算终止，请检查！"_s);
    {
        // Its shape is cut by a mask on an opaque window, so a desktop without a compositor
        // shows no black corners: the corners and the arrow's sides are outside the window.
        BalloonHint *balloon = window->balloon();
        EXPECT_FALSE(balloon->testAttribute(Qt::WA_TranslucentBackground));
        const QRegion shape = balloon->mask();
        const QRect r = balloon->rect();
        for (const QPoint corner : {QPoint(0, 0), QPoint(r.right(), 9), QPoint(0, r.bottom()),
                                    QPoint(r.right(), r.bottom()), QPoint(r.right(), 0)})
            EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
        EXPECT_TRUE(shape.contains(r.center()));
        EXPECT_TRUE(shape.contains(QPoint(16, 3))) << "the arrow";
    }
    QTableWidgetItem *cell = named<QTableWidget>(z, "StringGrid_RunoffRate")->item(roof, RunoffArea);
    EXPECT_EQ(cell->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(named<QTableWidget>(z, "StringGrid_RunoffRate")->currentRow(), roof);
    EXPECT_EQ(named<QTableWidget>(z, "StringGrid_RunoffRate")->currentColumn(), int(RunoffArea));
    for (int r = 0; r < named<QTableWidget>(window.get(), "StringGrid_Result")->rowCount(); ++r)
        EXPECT_EQ(cellText(named<QTableWidget>(window.get(), "StringGrid_Result"), r, 1), u"-"_s) << r;
    for (int i = 0; i < named<QComboBox>(window.get(), "Combobox_Result")->count(); ++i) {
        named<QComboBox>(window.get(), "Combobox_Result")->setCurrentIndex(i);
        EXPECT_EQ(result(u"控制容积(m3)"_s), u"-"_s);
    }
    named<QComboBox>(window.get(), "Combobox_Result")->setCurrentIndex(0);

    // A blank LID name stops the run with the other message.
    typeIntoCell(named<QTableWidget>(z, "StringGrid_RunoffRate"), roof, RunoffArea, u" 100 "_s);   // blanks are fine
    EXPECT_FALSE(window->balloon()->isVisible());
    EXPECT_FALSE(cell->background().style() != Qt::NoBrush
                 && cell->background().color() == QColor(255, 0, 0));
    EXPECT_EQ(number(u"占地面积(m2)"_s), 100.0);
    typeIntoCell(named<QTableWidget>(z, "StringGrid_LID"), 0, LidName, u" "_s);
    QApplication::processEvents();
    EXPECT_EQ(window->balloon()->text(), u"出错：名称不能为空，计算终止，请检查！"_s);
    ASSERT_TRUE(window->lastInvalidCell().has_value());
    EXPECT_EQ(window->lastInvalidCell()->table, GridTable::Lid);
}

TEST_F(MainWindowTest, DeleteColumnAsksAndTakesTheRelatedRowAlong)
{
    ZonePanel *z = zone(1);
    QTableWidget *runoff = named<QTableWidget>(z, "StringGrid_RunoffRate");
    const int rows = runoff->rowCount();
    const int roof = rowOf(runoff, u"绿色屋顶"_s);

    MessageBox::setNextAnswer(QMessageBox::Cancel);
    QTest::mouseClick(runoff->viewport(), Qt::LeftButton, {},
                      runoff->visualItemRect(runoff->item(roof, RunoffDelete)).center());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constLast().caption, u"确认"_s);
    EXPECT_EQ(MessageBox::shown().constLast().text, u"确定删除汇水面[绿色屋顶]吗？"_s);
    EXPECT_EQ(runoff->rowCount(), rows);

    MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(runoff->viewport(), Qt::LeftButton, {},
                      runoff->visualItemRect(runoff->item(roof, RunoffDelete)).center());
    EXPECT_EQ(runoff->rowCount(), rows - 1);
    EXPECT_LT(rowOf(runoff, u"绿色屋顶"_s), 0);
    EXPECT_LT(rowOf(named<QTableWidget>(z, "StringGrid_LID"), u"绿色屋顶"_s), 0);
    EXPECT_EQ(MessageBox::shown().size(), 2);

    // The deleted kind is offered again by the add-surface menu; present kinds are hidden.
    z->showRunoffMenu();
    for (QAction *action : named<QMenu>(z, "PopupMenu_Runoff")->actions()) {
        const bool present = rowOf(runoff, action->text()) >= 0;
        EXPECT_EQ(action->isVisible(), !present) << action->text().toStdString();
    }
    named<QMenu>(z, "PopupMenu_Runoff")->hide();

    // The keyboard moving into the delete column of the LID grid asks too; with the relation
    // off only that row goes.
    named<QAction>(window.get(), "Menu_AutoRelateAddLid")->setChecked(false);
    QTableWidget *lid = named<QTableWidget>(z, "StringGrid_LID");
    const int paving = rowOf(lid, u"透水铺装"_s);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    lid->setFocus();
    lid->setCurrentCell(paving, LidDelete - 1);
    QTest::keyClick(lid, Qt::Key_Escape);
    QTest::keyClick(lid, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(MessageBox::shown().constLast().text, u"确定删除LID设施[透水铺装]吗？"_s);
    EXPECT_LT(rowOf(lid, u"透水铺装"_s), 0);
    EXPECT_GE(rowOf(runoff, u"透水铺装"_s), 0);
}

TEST_F(MainWindowTest, LidMenuOffersTheCatalogAndNumbersRepeatedFacilities)
{
    ZonePanel *z = zone(1);
    const QList<QAction *> actions = named<QMenu>(z, "PopupMenuLID")->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions.at(0)->text(), u"默认LID设施"_s);
    EXPECT_EQ(actions.at(0)->data().toInt(), 99);
    EXPECT_TRUE(actions.at(1)->isSeparator());
    // Two comment lines come first in the catalog: its first facility is line 2, tag 102.
    QAction *first = actionTagged(named<QMenu>(z, "PopupMenuLID"), 102);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), u"下沉式绿地   污染物去除率%:—"_s);
    EXPECT_TRUE(first->toolTip().startsWith(u"名称：下沉式绿地\r\n默认孔隙率%：100%"_s));

    named<QLineEdit>(window.get(), "Edit_SafeRate")->setText(u"90"_s);
    const int before = named<QTableWidget>(z, "StringGrid_LID")->rowCount();
    for (int i = 0; i < 3; ++i)
        actions.at(0)->trigger();
    ASSERT_EQ(named<QTableWidget>(z, "StringGrid_LID")->rowCount(), before + 3);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), before, LidName), u"LID设施"_s);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), before + 1, LidName), u"LID设施1"_s);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), before + 2, LidName), u"LID设施2"_s);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), before + 2, LidSafety), u"90"_s);
}

TEST_F(MainWindowTest, ZonesAreAddedRenamedFoldedAndDeleted)
{
    QTest::mouseClick(named<QPushButton>(window.get(), "Button_AddNewCalcArea"), Qt::LeftButton);
    window->addZone();
    ASSERT_EQ(window->zoneCount(), 3);
    EXPECT_EQ(named<QLabel>(zone(3), "Label_CalcAreaName")->text(), u"(3)第3汇水分区"_s);

    // Rename zone 2 in place: Enter commits; a blank text keeps the name.
    QTest::mouseClick(named<QLabel>(zone(2), "Label_CalcAreaName"), Qt::LeftButton);
    ZoneNameEditor *editor = window->nameEditor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(named<QLineEdit>(editor, "Edit_CalcAreaName")->text(), u"第2汇水分区"_s);
    named<QLineEdit>(editor, "Edit_CalcAreaName")->setText(u"商业区"_s);
    QTest::keyClick(named<QLineEdit>(editor, "Edit_CalcAreaName"), Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(named<QLabel>(zone(2), "Label_CalcAreaName")->text(), u"(2)商业区"_s);
    zone(1)->startRenaming();
    named<QLineEdit>(editor, "Edit_CalcAreaName")->setText(u"   "_s);
    QTest::keyClick(named<QLineEdit>(editor, "Edit_CalcAreaName"), Qt::Key_Return);
    EXPECT_EQ(named<QLabel>(zone(1), "Label_CalcAreaName")->text(), u"(1)第1汇水分区"_s);
    EXPECT_EQ(selectorItems(named<QComboBox>(window.get(), "Combobox_Result")),
              (QStringList{u"整个地块"_s, u"第1汇水分区"_s, u"商业区"_s, u"第3汇水分区"_s}));

    // Folding: all, then one title click unfolds just that panel.
    named<QAction>(window.get(), "Menu_FoldAll")->trigger();
    for (qsizetype i = 1; i <= 3; ++i)
        EXPECT_EQ(zone(i)->height(), ZonePanel::FoldedHeight);
    QTest::mouseClick(named<QFrame>(zone(2), "Panel_CalcAreaTitle"), Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(zone(2)->height(), ZonePanel::UnfoldedHeight);
    EXPECT_EQ(zone(1)->height(), ZonePanel::FoldedHeight);
    named<QAction>(window.get(), "Menu_UnfoldAll")->trigger();
    EXPECT_EQ(zone(3)->height(), ZonePanel::UnfoldedHeight);

    // Deleting the zone on show falls back to the site; cancelling still calculates.
    named<QComboBox>(window.get(), "Combobox_Result")->setCurrentIndex(2);
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    window->setModified(false);
    QSignalSpy runs(window.get(), &MainWindow::recalculated);
    QTest::mouseClick(named<QToolButton>(zone(2), "SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(window->zoneCount(), 3);
    EXPECT_EQ(runs.count(), 1);
    EXPECT_FALSE(window->isModified());   // nothing changed
    EXPECT_EQ(MessageBox::shown().constLast().text,
              u"您正准备删除名称为“(2)商业区”的汇水分区\r\n确认吗？"_s);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(named<QToolButton>(zone(2), "SpeedButton1"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->zoneCount(), 2);
    EXPECT_EQ(named<QComboBox>(window.get(), "Combobox_Result")->currentIndex(), 0);
    EXPECT_EQ(selectorItems(named<QComboBox>(window.get(), "Combobox_Result")),
              (QStringList{u"整个地块"_s, u"第1汇水分区"_s, u"第3汇水分区"_s}));
    // Titles keep their numbers until the next rename closes them up.
    EXPECT_EQ(named<QLabel>(zone(2), "Label_CalcAreaName")->text(), u"(3)第3汇水分区"_s);
    zone(2)->rename(u"公园"_s);
    EXPECT_EQ(named<QLabel>(zone(2), "Label_CalcAreaName")->text(), u"(2)公园"_s);
    // The deleted zone's generated name is free again; renamed zones keep theirs.
    window->addZone();
    EXPECT_EQ(zone(3)->record()->name, u"第2汇水分区"_s);
    window->addZone();
    EXPECT_EQ(zone(4)->record()->name, u"第4汇水分区"_s);
}

// A panel knows its zone by the zone's key, not by its place: a deletion before it does not
// move it to another record, and a panel whose zone is gone reaches no record at all.
// 添加新汇水分区 at the default size and at 1024 x 700: the new zone is scrolled into view and
// the keyboard is in its first area cell, so typing fills the new zone.
TEST_F(MainWindowTest, ANewZoneIsScrolledIntoViewWithItsFirstAreaCellFocused)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *area = named<QScrollArea>(window.get(), "ScrollBox1");
    for (const QSize size : {window->size(), QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QApplication::processEvents();
        for (int added = 0; added < 3; ++added) {
            named<QPushButton>(window.get(), "Button_AddNewCalcArea")->click();
            QApplication::processEvents();
            ZonePanel *panel = zone(window->zoneCount());
            const QPoint top = panel->mapTo(area->viewport(), QPoint(0, 0));
            EXPECT_GE(top.y(), 0);
            EXPECT_LT(top.y() + 100, area->viewport()->height()) << "title and first rows in sight";
            QTableWidget *runoff = named<QTableWidget>(panel, "StringGrid_RunoffRate");
            EXPECT_TRUE(runoff->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == runoff);
            EXPECT_EQ(runoff->currentRow(), 0);
            EXPECT_EQ(runoff->currentColumn(), int(RunoffArea));
        }
    }
}

// At the default size and at 1024 x 700 every caption and value of the results grid and every
// output button's caption is shown whole.
TEST_F(MainWindowTest, NoResultTextIsCutAtTheDefaultSizeOrAt1024By700)
{
    typeIntoCell(named<QTableWidget>(zone(1), "StringGrid_RunoffRate"), 0, RunoffArea, u"123456.789"_s);
    QApplication::processEvents();
    QTableWidget *grid = named<QTableWidget>(window.get(), "StringGrid_Result");
    for (const QSize size : {window->size(), QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QApplication::processEvents();
        const QFontMetrics metrics = grid->fontMetrics();
        const int shown = grid->viewport()->width();
        EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), shown + 1) << "values in sight";
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < 2; ++c) {
                const QString text = cellText(grid, r, c);
                SCOPED_TRACE(text.toStdString());
                // The text and the cell's margins (the style's, 3 pixels each side) fit.
                EXPECT_LE(metrics.horizontalAdvance(text) + 6, grid->columnWidth(c));
            }
        QTableWidget *rates = named<QTableWidget>(window.get(), "StringGrid_ControlRate");
        for (int r = 0; r < rates->rowCount(); ++r)
            for (int c = 0; c < rates->columnCount(); ++c)
                EXPECT_LE(rates->fontMetrics().horizontalAdvance(cellText(rates, r, c)) + 6, rates->columnWidth(c))
                    << cellText(rates, r, c).toStdString();
        for (const char *button : {"Button_CheckUpdate", "Button_GenTables", "Button_Save", "Button_GenCalcBook"}) {
            auto *b = named<QPushButton>(window.get(), button);
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 6, b->width()) << button;
        }
    }
}

TEST_F(MainWindowTest, ANameTypedForADeletedZoneReachesNoOtherZone)
{
    window->addZone();
    window->addZone();
    ZonePanel *second = zone(2);
    ZonePanel *third = zone(3);
    ZoneList &zones = window->project().zones;
    ASSERT_EQ(third->record(), &zones.record(3));

    // The name editor is open on zone 2 when the zone goes; its panel lingers until the event
    // loop deletes it, and the editor commits then.
    second->startRenaming();
    auto *edit = named<QLineEdit>(window->nameEditor(), "Edit_CalcAreaName");
    ASSERT_TRUE(edit->isVisible());
    edit->setText(u"迟到的名称"_s);
    window->deleteZone(second);
    EXPECT_EQ(second->record(), nullptr);
    EXPECT_EQ(second->zoneIndex(), -1);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(zones.zoneCount(), 2);
    EXPECT_EQ(zones.record(1).name, u"第1汇水分区"_s);
    EXPECT_EQ(zones.record(2).name, u"第3汇水分区"_s);

    EXPECT_EQ(third->record(), &zones.record(2));
    EXPECT_EQ(third->zoneIndex(), 2);
    third->rename(u"公园"_s);
    EXPECT_EQ(zones.record(2).name, u"公园"_s);
    EXPECT_EQ(third->zoneKey(), u"第3汇水分区"_s);
    EXPECT_EQ(named<QLabel>(third, "Label_CalcAreaName")->text(), u"(2)公园"_s);
}

TEST_F(MainWindowTest, PsiColumnFollowsTheViewOptionAndOptionsAreSavedAtOnce)
{
    const QString optionsFile = window->optionsFile();
    EXPECT_FALSE(QFile::exists(optionsFile));   // nothing written before a toggle
    EXPECT_TRUE(QDir(userDir.path()).exists());
    EXPECT_FALSE(named<QAction>(window.get(), "Menu_ShowLLJLXS")->isVisible());

    named<QAction>(window.get(), "Menu_ShowLLJLXS")->setChecked(false);
    EXPECT_TRUE(named<QTableWidget>(zone(1), "StringGrid_RunoffRate")->isColumnHidden(RunoffPsi));
    EXPECT_TRUE(QFile::exists(optionsFile));
    named<QAction>(window.get(), "Menu_AutoRelateAddLid")->setChecked(false);

    // A new window reads both options back; new zones hide the column at once.
    MainWindow second(StartupFolders{programDir.path(), userDir.path()});
    EXPECT_FALSE(named<QAction>(&second, "Menu_ShowLLJLXS")->isChecked());
    EXPECT_FALSE(named<QAction>(&second, "Menu_AutoRelateAddLid")->isChecked());
    EXPECT_TRUE(named<QTableWidget>(second.zonePanel(1), "StringGrid_RunoffRate")->isColumnHidden(RunoffPsi));
    // Without the relation, the first zone has no LID rows.
    EXPECT_EQ(named<QTableWidget>(second.zonePanel(1), "StringGrid_LID")->rowCount(), 0);

    named<QAction>(window.get(), "Menu_ShowLLJLXS")->setChecked(true);
    EXPECT_FALSE(named<QTableWidget>(zone(1), "StringGrid_RunoffRate")->isColumnHidden(RunoffPsi));
    EXPECT_EQ(named<QTableWidget>(zone(1), "StringGrid_RunoffRate")->columnWidth(RunoffPsi), 88);
}

TEST_F(MainWindowTest, SafetyFactorRecalculatesOrComplains)
{
    ZonePanel *z = zone(1);
    const int lid = rowOf(named<QTableWidget>(z, "StringGrid_LID"), u"下沉式绿地"_s);
    typeIntoCell(named<QTableWidget>(z, "StringGrid_LID"), lid, LidArea, u"100"_s);
    typeIntoCell(named<QTableWidget>(z, "StringGrid_LID"), lid, LidDepth, u"0.2"_s);
    const QString before = result(u"实际控制容积(m3)"_s);
    named<QLineEdit>(window.get(), "Edit_SafeRate")->setText(u"50"_s);
    // The field is the site's factor; rows keep the factor they were added with.
    EXPECT_EQ(parseNumber(window->siteRecord().results.value(Indicator::SafetyFactor)), 0.5);
    EXPECT_EQ(cellText(named<QTableWidget>(z, "StringGrid_LID"), lid, LidSafety), u"100"_s);
    EXPECT_EQ(result(u"实际控制容积(m3)"_s), before);
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    named<QLineEdit>(window.get(), "Edit_SafeRate")->setText(QString());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constLast().caption, u"错误"_s);
    EXPECT_EQ(MessageBox::shown().constLast().text, u"错误：输入有误，请检查~"_s);
}

TEST_F(MainWindowTest, DoubleClickCopiesAResultValue)
{
    QTableWidget *grid = named<QTableWidget>(window.get(), "StringGrid_Result");
    const QRect cell = grid->visualItemRect(grid->item(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(QApplication::clipboard()->text(), cellText(grid, 0, 1));
}

TEST_F(MainWindowTest, CoefficientCellsHintTheirReferenceRanges)
{
    ZonePanel *z = zone(1);
    QTableWidget *grid = named<QTableWidget>(z, "StringGrid_RunoffRate");
    const int paving = rowOf(grid, u"透水铺装"_s);
    auto hintAt = [&](int row, int column) {
        QToolTip::hideText();   // hides after a short delay
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QPoint pos = grid->visualItemRect(grid->item(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hintAt(paving, RunoffPhi), u"透水铺装\n雨量径流系数参考值：0.08~0.45"_s);
    EXPECT_EQ(hintAt(paving, RunoffPsi), u"透水铺装\n流量径流系数参考值：0.08~0.45"_s);
    EXPECT_EQ(hintAt(paving, RunoffArea), QString());
    EXPECT_EQ(hintAt(paving, RunoffKind), QString());   // the name fits its column
}

TEST_F(MainWindowTest, DraggingTheBottomEdgeResizesThePanel)
{
    ZonePanel *z = zone(1);
    const int before = z->height();
    const QPoint edge(z->width() / 2, before - 2);
    QTest::mousePress(z, Qt::LeftButton, {}, edge);
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(0, 60)),
                     QPointF(z->mapToGlobal(edge + QPoint(0, 60))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(z, &move);
    QTest::mouseRelease(z, Qt::LeftButton, {}, edge + QPoint(0, 60));
    EXPECT_EQ(z->height(), before + 60);
    // A press away from the edge does not size the panel.
    QTest::mousePress(z, Qt::LeftButton, {}, QPoint(z->width() / 2, before / 2));
    QApplication::sendEvent(z, &move);
    QTest::mouseRelease(z, Qt::LeftButton, {}, edge);
    EXPECT_EQ(z->height(), before + 60);
}

} // namespace
} // namespace drellow::ui::test
