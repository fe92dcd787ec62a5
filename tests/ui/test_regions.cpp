// The region boxes: pinyin-initial filtering while typing, choosing a city, and the
// control-rate table as the design target.
#include "ui_fixture.h"

#include <QSignalSpy>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "data/pinyin.h"
#include "ui/RegionComboBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

QStringList items(QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

void typeInto(QComboBox *box, const QString &text)
{
    box->lineEdit()->setFocus();
    box->lineEdit()->clear();
    typeKeys(box->lineEdit(), text);
}

// Chooses an item as a click in the open list does.
void choose(QComboBox *box, const QString &name)
{
    const int index = box->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

TEST_F(MainWindowTest, ProvinceBoxNarrowsByInitialsOrCharacters)
{
    const RegionList &provinces = window->regions().provinces();
    ASSERT_GE(provinces.count(), 2);
    const QString name = provinces.name(provinces.count() - 1);
    const QString initials = pinyinInitials(name);

    for (const QString &typed : {initials.left(1).toLower(), initials.toUpper(), name.left(1)}) {
        typeInto(named<RegionComboBox>(window.get(), "ComboBox_Province"), typed);
        const QStringList shown = items(named<RegionComboBox>(window.get(), "ComboBox_Province"));
        EXPECT_TRUE(shown.contains(name)) << typed.toStdString();
        const QString key = pinyinInitials(typed.toUpper());
        for (const QString &item : shown)
            EXPECT_TRUE(pinyinInitials(item).startsWith(key)) << item.toStdString();
        // The typed text stays, with the caret after it and nothing chosen.
        EXPECT_EQ(named<RegionComboBox>(window.get(), "ComboBox_Province")->currentText(), typed);
        EXPECT_EQ(named<RegionComboBox>(window.get(), "ComboBox_Province")->lineEdit()->cursorPosition(), typed.size());
        EXPECT_EQ(named<RegionComboBox>(window.get(), "ComboBox_Province")->currentIndex(), -1);
    }
    // A key longer than the name's initials excludes it.
    typeInto(named<RegionComboBox>(window.get(), "ComboBox_Province"), initials + u"ZZ"_s);
    EXPECT_FALSE(items(named<RegionComboBox>(window.get(), "ComboBox_Province")).contains(name));
    // A blank text lists everything again.
    typeInto(named<RegionComboBox>(window.get(), "ComboBox_Province"), u" "_s);
    EXPECT_EQ(items(named<RegionComboBox>(window.get(), "ComboBox_Province")), provinces.names());
    // Typing empties the selection: results are not computed for an unknown place.
    EXPECT_TRUE(window->regions().selectedProvince().isEmpty());
}

TEST_F(MainWindowTest, ChoosingAProvinceAndFilteringItsCities)
{
    const RegionList &provinces = window->regions().provinces();
    // A province with at least two cities shows the city filter at work.
    QString province;
    for (qsizetype i = 0; i < provinces.count() && province.isEmpty(); ++i) {
        RegionSelection probe(window->regions().database(), window->programFolder());
        ASSERT_TRUE(probe.loadProvinces());
        ASSERT_TRUE(probe.loadCities(provinces.name(i)));
        if (probe.cities().count() >= 2)
            province = provinces.name(i);
    }
    if (province.isEmpty())
        GTEST_SKIP() << "no province with two cities in the database";

    typeInto(named<RegionComboBox>(window.get(), "ComboBox_Province"), pinyinInitials(province).toLower());
    choose(named<RegionComboBox>(window.get(), "ComboBox_Province"), province);
    EXPECT_EQ(window->regions().selectedProvince(), province);
    const QStringList cities = window->regions().cities().names();
    EXPECT_EQ(items(named<RegionComboBox>(window.get(), "ComboBox_City")), cities);
    EXPECT_EQ(named<RegionComboBox>(window.get(), "ComboBox_City")->currentText(), cities.first());

    const QString last = cities.last();
    typeInto(named<RegionComboBox>(window.get(), "ComboBox_City"), pinyinInitials(last).toLower());
    EXPECT_TRUE(items(named<RegionComboBox>(window.get(), "ComboBox_City")).contains(last));
    for (const QString &item : items(named<RegionComboBox>(window.get(), "ComboBox_City")))
        EXPECT_TRUE(pinyinInitials(item).startsWith(pinyinInitials(last))) << item.toStdString();
    choose(named<RegionComboBox>(window.get(), "ComboBox_City"), last);
    EXPECT_EQ(window->regions().selectedCity(), last);
    if (!window->regions().controlRateTable().isEmpty()) {
        EXPECT_EQ(named<QLabel>(window.get(), "Label_Location")->text(), u"项目地区："_s + province + u'-' + last);
        EXPECT_EQ(named<QTableWidget>(window.get(), "StringGrid_ControlRate")->toolTip(), window->regions().controlRateSource());
    }
    // Opening the list of a chosen box makes it whole again.
    typeInto(named<RegionComboBox>(window.get(), "ComboBox_City"), pinyinInitials(last));
    choose(named<RegionComboBox>(window.get(), "ComboBox_City"), last);
    emit named<RegionComboBox>(window.get(), "ComboBox_City")->dropDown();
    EXPECT_EQ(items(named<RegionComboBox>(window.get(), "ComboBox_City")), cities);
}

TEST_F(MainWindowTest, ControlRateTableIsTheDesignTarget)
{
    QTableWidget *grid = named<QTableWidget>(window.get(), "StringGrid_ControlRate");
    ASSERT_GE(grid->columnCount(), 3);
    EXPECT_EQ(cellText(grid, 0, 0), u"目标年径流总量控制率(%)"_s);
    EXPECT_EQ(cellText(grid, 1, 0), u"目标设计降雨量(mm)"_s);
    // The headers whole (120 pixels at least), and every data column as wide as the widest rate
    // or rainfall (35 at least).
    const QFontMetrics metrics = grid->fontMetrics();
    EXPECT_EQ(grid->columnWidth(0), std::max({120, metrics.horizontalAdvance(cellText(grid, 0, 0)) + 8,
                                              metrics.horizontalAdvance(cellText(grid, 1, 0)) + 8}));
    int widest = 35;
    for (int c = 1; c < grid->columnCount(); ++c)
        for (int r = 0; r < 2; ++r)
            widest = std::max(widest, metrics.horizontalAdvance(cellText(grid, r, c)) + 8);
    for (int c = 1; c < grid->columnCount(); ++c)
        EXPECT_EQ(grid->columnWidth(c), widest);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(grid->currentRow(), 1);

    // A click on another column makes it the target once the button is released.
    window->setModified(false);
    const QRect third = grid->visualItemRect(grid->item(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    QApplication::processEvents();
    EXPECT_TRUE(window->isModified());
    EXPECT_EQ(result(u"目标年径流总量控制率(%)"_s), cellText(grid, 0, 2));
    EXPECT_EQ(result(u"目标设计降雨量(mm)"_s), cellText(grid, 1, 2));
    // Even a click on the column already chosen runs a calculation; the project stays as it
    // was, so it is not modified by it.
    window->setModified(false);
    QSignalSpy runs(window.get(), &MainWindow::recalculated);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    QApplication::processEvents();
    EXPECT_EQ(runs.count(), 1);
    EXPECT_FALSE(window->isModified());

    // The settings area is as tall as the two rows and the bar, plus room for a scroll bar
    // when the columns do not fit.
    int columns = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        columns += grid->columnWidth(c);
    const int expected = grid->rowHeight(0) + 44 + 9 + grid->rowHeight(1)
                         + (columns > grid->contentsRect().width() - 6 ? 18 : 0);
    EXPECT_EQ(named<QWidget>(window.get(), "Panel_LeftTop")->height(), expected);
}

} // namespace
} // namespace drellow::ui::test
