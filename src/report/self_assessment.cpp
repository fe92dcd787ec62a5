// The project self-assessment form: a project head, a 20-row block per zone and the overall
// assessment. Its layout is fixed; only the figures come from the results.
#include "report/content_common.h"
#include "report/report_content.h"
#include "report/verdicts.h"

#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

using content::Across;
using content::Both;
using content::centre;
using content::newTable;
using content::storedValue;
using content::UpDown;

namespace {

// These add up to the table's size, 5 + 20 × n + 12 rows. Two zones give 57: the head in rows 1 to
// 5, the zones in 6 to 25 and 26 to 45, the assessment in 46 to 57. A row added to one part needs
// its count raised here and the start rows in buildSelfAssessmentTable adjusted.
constexpr int HeadRows = 5;
constexpr int ZoneRows = 20;
constexpr int AssessmentRows = 12;

// What only the designer knows: marked and highlighted for filling in.
const QString &fillIn()
{
    static const QString text = u"待填"_s;
    return text;
}

void putFillIn(DocTable &table, int row, int column, const QString &after = QString())
{
    // The text alone would look like any other content; the fillIn flag set with it marks the
    // cell. after holds a unit that stays behind the marker, as in "待填%".
    table.setText(row, column, fillIn() + after);
    table.cell(row, column).fillIn = true;
}

// The storage of the zone's facilities whose name holds one of the words, m³.
QString storageOfFacilities(const ZoneRecord &zone, std::initializer_list<const char16_t *> words)
{
    double total = 0;
    for (const QStringList &row : zone.lidRows) {
        const QStringList cells = rowCells(row, LidCellCount);
        for (const char16_t *word : words)
            if (cells[LidName].contains(QStringView(word))) {
                // The first matching word ends the search, so a facility whose name holds two of
                // the words is counted once. A storage text that is not a number adds 0 instead of
                // ending the report.
                total += numberOr(cells[LidStorage], 0);
                break;
            }
    }
    return formatFloat(u"###0.##", total);
}

// Text into the block (row1, column1)..(row2, column2), merged when it spans more than one cell.
void put(DocTable &table, int row1, int column1, int row2, int column2, const QString &text,
         int centring = 0)
{
    // The text goes into the top-left cell, which is also the one that gets centred. A block of
    // one cell is not merged, so the short overload below can pass the same cell as both corners.
    table.setText(row1, column1, text);
    if (row2 != row1 || column2 != column1)
        table.merge(row1, column1, row2, column2);
    if (centring)
        centre(table, row1, column1, centring);
}

void put(DocTable &table, int row, int column, const QString &text, int centring = 0)
{
    put(table, row, column, row, column, text, centring);
}

void writeHead(DocTable &table, const ZoneList &zones)
{
    const ZoneRecord &site = zones.site();
    put(table, 1, 1, 1, 4, u"年径流总量控制率目标（%）"_s, Across);
    put(table, 1, 5, storedValue(site, Indicator::TargetRate), Across);
    put(table, 2, 1, 2, 4, u"年径流总量控制率目标对应设计降雨量（mm）"_s, Across);
    put(table, 2, 5, storedValue(site, Indicator::TargetRainfall), Across);
    put(table, 3, 1, 3, 4, u"指标"_s, Across);
    put(table, 3, 5, u"备注"_s, Across);
    put(table, 4, 1, 5, 1, u"排水分区划分"_s, Both);
    put(table, 4, 2, u"排水分区个数"_s, Across);
    put(table, 4, 3, 4, 4, QString::number(zones.zoneCount()), Across);
    put(table, 5, 2, u"排水口个数"_s, Across);
    // The block is merged while still empty; putFillIn then writes into its top-left cell (5, 3),
    // which stands for both columns.
    put(table, 5, 3, 5, 4, QString(), Across);
    putFillIn(table, 5, 3);
}

void writeZoneBlock(DocTable &table, const ZoneRecord &zone, int r)
{
    // The offsets from r are fixed, so a line inserted below shifts all later offsets and changes
    // ZoneRows. The name takes row r, and the three merged captions of column 1 take 12, 4 and 3
    // rows after it, which together make the 20 rows r to r + 19.
    const auto value = [&](Indicator name) { return storedValue(zone, name); };
    const QString totalArea = u"总面积（m²）"_s;

    put(table, r, 1, r, 5, zone.name, Across);

    put(table, r + 1, 1, r + 12, 1, u"下垫面解析"_s, Both);
    put(table, r + 1, 2, r + 2, 2, u"汇水区"_s, UpDown);
    put(table, r + 1, 3, u"汇水区名称"_s);
    put(table, r + 1, 4, r + 1, 5, zone.name);
    put(table, r + 2, 3, u"汇水区面积（m²）"_s);
    put(table, r + 2, 4, value(Indicator::SiteArea));
    put(table, r + 3, 2, r + 3, 3, u"汇水区项目用地面积（m²）"_s);
    put(table, r + 3, 4, value(Indicator::SiteArea));
    put(table, r + 4, 2, r + 6, 2, u"屋顶"_s, UpDown);
    put(table, r + 4, 3, totalArea);
    put(table, r + 4, 4, value(Indicator::RoofArea));
    put(table, r + 5, 3, u"屋顶绿化面积（m²）"_s);
    put(table, r + 5, 4, value(Indicator::GreenRoofArea));
    put(table, r + 6, 3, u"其他软化屋顶面积（m²）"_s);
    putFillIn(table, r + 6, 4);
    put(table, r + 7, 2, r + 8, 2, u"绿化"_s, UpDown);
    put(table, r + 7, 3, totalArea);
    put(table, r + 7, 4, value(Indicator::GreenArea));
    put(table, r + 8, 3, u"水体面积（m²）"_s);
    putFillIn(table, r + 8, 4);
    put(table, r + 9, 2, r + 10, 2, u"铺装面积"_s, UpDown);
    put(table, r + 9, 3, totalArea);
    put(table, r + 9, 4, value(Indicator::HardArea));
    put(table, r + 10, 3, u"渗透铺装面积（m²）"_s);
    put(table, r + 10, 4, value(Indicator::PavingArea));
    put(table, r + 11, 2, r + 11, 3, u"综合雨量径流系数"_s);
    put(table, r + 11, 4, value(Indicator::RainfallCoefficient));
    put(table, r + 12, 2, r + 12, 3, u"需要控制容积（m³）"_s);
    put(table, r + 12, 4, value(Indicator::ControlVolume));

    put(table, r + 13, 1, r + 16, 1, u"专门设施核算"_s, Both);
    put(table, r + 13, 2, r + 15, 2, u"具有控制容积的设施"_s);
    put(table, r + 13, 3, u"总容积（m³）"_s);
    put(table, r + 13, 4, value(Indicator::Storage));
    put(table, r + 14, 3, u"下凹式绿地容积（m³）"_s);
    // Either name of this facility counts. A facility that matches neither these words nor those
    // of the next row has no line of its own, so the two parts need not add up to the total above.
    put(table, r + 14, 4, storageOfFacilities(zone, {u"下沉式绿地", u"下凹式绿地"}));
    put(table, r + 15, 3, u"雨水花园容积（m³）"_s);
    put(table, r + 15, 4, storageOfFacilities(zone, {u"雨水花园"}));
    put(table, r + 16, 2, u"排水设施"_s);
    put(table, r + 16, 3, u"污水管网收集率（%）"_s);
    putFillIn(table, r + 16, 4, u"%"_s);

    put(table, r + 17, 1, r + 19, 1, u"竖向用地控制"_s, Both);
    put(table, r + 17, 2, u"地下建筑"_s);
    put(table, r + 17, 3, u"户外出入口挡水设施高度（m）"_s);
    putFillIn(table, r + 17, 4);
    put(table, r + 18, 2, u"内部场平"_s);
    put(table, r + 18, 3, u"高出相邻城市道路高度（m）"_s);
    putFillIn(table, r + 18, 4);
    put(table, r + 19, 2, u"地面建筑"_s);
    put(table, r + 19, 3, u"室内外正负零高差（m）"_s);
    putFillIn(table, r + 19, 4);
}

void writeAssessment(DocTable &table, const ZoneList &zones, int f)
{
    const ZoneRecord &site = zones.site();
    const auto value = [&](Indicator name) { return storedValue(site, name); };
    const QString achieved = u"完成值"_s;

    // Each entry fills columns 3 to 5 of one row. An empty text means that the designer fills the
    // cell in, and a result stored as an empty text is treated the same way.
    const QStringList rows[] = {
        {u"控制目标评价"_s, u"目标值"_s, achieved},
        {u"年径流总量控制率（%）"_s, value(Indicator::TargetRate), value(Indicator::AchievedRate)},
        {u"污染物削减率（以TSS计）（%）"_s, QString(), value(Indicator::PollutionRemoval)},
        {u"雨水管网设计重现期（年）"_s, QString(), QString()},
        {u"引导性指标"_s, u"要求值"_s, achieved},
        {u"绿色屋顶率（%）"_s, QString(), value(Indicator::GreenRoofShare)},
        {u"绿地生物滞留设施比例（%）"_s, QString(), QString()},
        {u"透水铺装率（%）"_s, QString(), value(Indicator::PavingShare)},
        {u"不透水下垫面径流控制比例（%）"_s, QString(), QString()},
    };
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c) {
            // The percent sign follows the marker except in entry 3 (counted from 0), the return
            // period in years: the empty target of entry 2 becomes "待填%", both empty cells of
            // entry 3 become "待填".
            if (rows[i][c].isEmpty())
                putFillIn(table, f + i, c + 3, c == 0 || i == 3 ? QString() : u"%"_s);
            else
                table.setText(f + i, c + 3, rows[i][c]);
        }

    // The conclusion rows: a narrow column-3 cell, its width given to the statement cell, so
    // the rows keep the table's total width. The statement that holds is ticked: whether the
    // guiding indicators reach their required values the designer confirms, as those values
    // are the designer's.
    const ProjectVerdict verdict = judgeProject(zones);
    const int first = f + 9;
    const int last = f + 11;
    constexpr double NarrowWidth = 25;
    // With column widths of 160, 50 and 50 this is 160 - 25 + 50 + 50 = 235, so the narrow cell
    // and the statement together keep the 260 of the rows above.
    const double statementWidth =
        table.columnWidth(3) - NarrowWidth + table.columnWidth(4) + table.columnWidth(5);
    for (int row = first; row <= last; ++row) {
        table.setCellWidth(row, 3, NarrowWidth);
        table.setCellWidth(row, 4, table.columnWidth(4) + table.columnWidth(3) - NarrowWidth);
    }
    const QString tick = u"✔"_s;
    double missing = 0;
    // Shortfalls are added zone by zone, and max keeps a negative one from lowering the sum: zones
    // short by 12.5 and 3 give 15.5 m³, whatever surplus another zone has. The site's own
    // shortfall is used only when no zone is listed as short.
    for (const qsizetype k : verdict.shortZones)
        missing += std::max(0.0, judgeRecord(zones.record(k)).shortfall);
    if (verdict.shortZones.isEmpty())
        missing = std::max(0.0, verdict.site.shortfall);
    put(table, first, 4, first, 5, (verdict.met() ? tick : QString()) + u"1、本项目目标达标，引导性指标达标。"_s);
    put(table, first + 1, 4, first + 1, 5, u"2、本项目目标达标，部分引导性指标不达标，详见计算书和数学模型。"_s);
    // A project that falls short with no storage figure to give (a rate short, a safety
    // fraction of 0) is not said to need 0 m³.
    const bool noFigure = !verdict.met() && !(missing > 0);
    put(table, last, 4, last, 5,
        (verdict.met() ? QString() : tick) + u"3、本项目目标未达标，"_s
            + (noFigure ? QString() : u"尚需调蓄容积"_s + formatFloat(u"###0.##", missing) + u" m³，"_s)
            + u"详见计算书。"_s);
    put(table, first, 3, last, 3, u"结论"_s, Both);
    // Set after the merge, because the cell in column 4 now spans column 5 as well and takes the
    // full 235.
    for (int row = first; row <= last; ++row)
        table.setCellWidth(row, 4, statementWidth);
    table.setCellWidth(first, 3, NarrowWidth);

    put(table, f, 1, last, 2, u"综合自评"_s, Both);
}

} // namespace

DocTable buildSelfAssessmentTable(const ZoneList &zones)
{
    const auto n = int(zones.zoneCount());
    DocTable table = newTable(HeadRows + ZoneRows * n + AssessmentRows, {75, 75, 160, 50, 50},
                              {}, false);
    table.headerRows = 0;
    writeHead(table, zones);
    // 20 × k - 14 puts zone 1 at row 6, right after the head, and each later zone 20 rows lower.
    // With no zones the assessment itself starts at row 6.
    for (int k = 1; k <= n; ++k)
        writeZoneBlock(table, zones.record(k), ZoneRows * k - 14);
    writeAssessment(table, zones, ZoneRows * n + 6);
    return table;
}

} // namespace drellow
