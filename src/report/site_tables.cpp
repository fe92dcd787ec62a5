// The summary tables of the whole site: one row (or a group of rows) per zone and a total.
#include "report/content_common.h"
#include "report/report_content.h"

#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

using content::centre;
using content::newTable;
using content::storedValue;
using content::toNumber;

namespace {

QString zoneNameHeader() { return u"分区名称"_s; }
QString totalCaption() { return u"合计"_s; }

// Rows of the zone tables whose cells are all centred: one per zone, then the site total.
void fillZoneRows(DocTable &table, const ZoneList &zones, std::initializer_list<Indicator> indicators)
{
    const auto n = int(zones.zoneCount());
    // Counting back from the end works for one heading row or two, provided the table has exactly
    // one row per zone and one total row after the headings. With three zones, 5 rows give a first
    // zone row of 2, and 6 rows give 3.
    const int first = table.rowCount() - n;   // the first zone's row
    for (int k = 1; k <= n + 1; ++k) {
        const bool total = k == n + 1;
        // The last pass takes the site record, so the totals are the site's own results and not
        // sums of the rows above.
        const ZoneRecord &record = total ? zones.site() : zones.record(k);
        const int row = first + k - 1;
        table.setText(row, 1, total ? totalCaption() : record.name);
        int column = 2;
        for (const Indicator indicator : indicators)
            table.setText(row, column++, storedValue(record, indicator));
    }
}

void centreAll(DocTable &table)
{
    for (int r = 1; r <= table.rowCount(); ++r)
        for (int c = 1; c <= table.columnCount(); ++c)
            centre(table, r, c);
}

// The rows one zone contributes to a grouped table (surfaces or facilities).
struct ZoneGroup {
    // Points into the ZoneList the groups were made from, so that list must outlive them and stay
    // unchanged meanwhile.
    const ZoneRecord *zone = nullptr;
    std::vector<QStringList> rows;
};

// Every zone's group of rows from one of its lists, keeping the rows whose keep column holds
// a positive number; rowCount gets the rows kept in all groups.
std::vector<ZoneGroup> zoneGroups(const ZoneList &zones, QList<QStringList> ZoneRecord::*list, int cellCount,
                                  int keepColumn, int *rowCount)
{
    std::vector<ZoneGroup> groups;
    *rowCount = 0;
    for (qsizetype k = 1; k <= zones.zoneCount(); ++k) {
        ZoneGroup group{&zones.record(k), {}};
        for (const QStringList &row : zones.record(k).*list) {
            QStringList cells = rowCells(row, cellCount);
            // The cell is read as a number in every row, so a text that is not one ends the
            // builder with ReportConversionError even if the row has nothing else to show. Rows of
            // 0 or less are left out of the group, while the record keeps them.
            if (toNumber(cells[keepColumn]) > 0)
                group.rows.push_back(std::move(cells));
        }
        *rowCount += int(group.rows.size());
        // A zone with no kept rows still gets a group, which is why the builders skip the empty
        // ones.
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

DocTable buildCompositeCoefficientTable(const ZoneList &zones)
{
    int surfaceRows = 0;
    const std::vector<ZoneGroup> groups =
        zoneGroups(zones, &ZoneRecord::runoffRows, RunoffCellCount, RunoffArea, &surfaceRows);

    // One heading row, the kept surfaces and a total row: zones with 3 and 2 surfaces give 7 rows,
    // the first zone in 2 to 4, the second in 5 and 6. The size fits only because the loop below
    // walks the same groups that were counted.
    DocTable table = newTable(2 + surfaceRows, {75, 150, 35, 55, 50, 55},
                              {zoneNameHeader(), u"汇水面种类"_s, u"编号"_s, u"面积(m²)"_s,
                               u"雨量径流系数φ"_s, u"综合雨量径流系数φ"_s});
    centre(table, 1, 1);
    centre(table, 1, 3);

    int row = 2;
    for (const ZoneGroup &group : groups) {
        if (group.rows.empty())
            continue;
        const int first = row;
        table.setText(first, 1, group.zone->name);
        table.setText(first, 6, storedValue(*group.zone, Indicator::RainfallCoefficient));
        for (const QStringList &cells : group.rows) {
            table.setText(row, 2, cells[RunoffKind]);
            // The number runs on through the zones instead of restarting: row 2 is number 1, and
            // row 5 is number 4 even where a new zone begins there.
            table.setText(row, 3, QString::number(row - 1));
            table.setText(row, 4, cells[RunoffArea]);
            table.setText(row, 5, cells[RunoffPhi]);
            centre(table, row, 1);
            centre(table, row, 3);
            ++row;
        }
        // row is already one past the group here, so the test holds from two rows on; a single row
        // has nothing to merge.
        if (row - 1 > first) {
            table.merge(first, 1, row - 1, 1);
            table.merge(first, 6, row - 1, 6);
        }
    }

    table.setText(row, 1, totalCaption());
    // Area and coefficient come from the site's results, not from adding up or averaging the rows.
    table.setText(row, 4, storedValue(zones.site(), Indicator::SiteArea));
    table.setText(row, 6, storedValue(zones.site(), Indicator::RainfallCoefficient));
    table.merge(row, 1, row, 2);
    centre(table, row, 1);
    return table;
}

DocTable buildDesignVolumeTable(const ZoneList &zones)
{
    const auto n = int(zones.zoneCount());
    DocTable table = newTable(n + 3, {75, 65, 65, 65, 60, 90},
                              {zoneNameHeader(), u"总面积(m²)"_s, u"径流系数"_s,
                               resultName(Indicator::TargetRate), resultName(Indicator::TargetRainfall),
                               u"调蓄容积(m³)"_s});
    // The symbols of the formula in the last column.
    const QStringList symbols{QString(), u"a"_s, u"c"_s, u"d"_s, u"e"_s, u"V=10×e×c×a÷10000"_s};
    for (int c = 1; c <= 6; ++c)
        table.setText(2, c, symbols[c - 1]);
    table.headerRows = 2;   // the symbols repeat with the captions
    // The indicators fill columns 2 to 6 in this order, so it must match the captions. The volume
    // is the stored result and is not computed here; the formula explains it: a = 20000 m², c =
    // 0.6 and e = 30 mm give 10 × 30 × 0.6 × 20000 ÷ 10000 = 360 m³.
    fillZoneRows(table, zones,
                 {Indicator::SiteArea, Indicator::RainfallCoefficient, Indicator::TargetRate,
                  Indicator::TargetRainfall, Indicator::ControlVolume});
    centreAll(table);
    return table;
}

DocTable buildZoneStorageTable(const ZoneList &zones)
{
    DocTable table = newTable(int(zones.zoneCount()) + 2, {75, 115, 115, 115},
                              {zoneNameHeader(), u"汇水面积(m²)"_s, u"设计调蓄容积(m³)"_s,
                               u"实际调蓄容积(m³)"_s});
    fillZoneRows(table, zones,
                 {Indicator::SiteArea, Indicator::ControlVolume, Indicator::Storage});
    centreAll(table);
    return table;
}

DocTable buildLidSummaryTable(const ZoneList &zones)
{
    int facilityRows = 0;
    // Facilities are kept by their LidSafety cell, not by area or storage: one with 0 there is not
    // listed, even if it has an area.
    const std::vector<ZoneGroup> groups =
        zoneGroups(zones, &ZoneRecord::lidRows, LidCellCount, LidSafety, &facilityRows);

    DocTable table = newTable(2 + facilityRows, {75, 95, 60, 95, 95},
                              {zoneNameHeader(), u"设施类型"_s, u"编号"_s, u"面积(m²)"_s,
                               u"调蓄容积(m³)"_s});
    centre(table, 1, 1);
    centre(table, 1, 3);

    int row = 2;
    for (const ZoneGroup &group : groups) {
        if (group.rows.empty())
            continue;
        const int first = row;
        table.setText(first, 1, group.zone->name);
        for (const QStringList &cells : group.rows) {
            table.setText(row, 2, cells[LidName]);
            table.setText(row, 3, QString::number(row - 1));
            table.setText(row, 4, cells[LidArea]);
            table.setText(row, 5, cells[LidStorage]);
            centre(table, row, 1);
            centre(table, row, 3);
            ++row;
        }
        if (row - 1 > first)
            table.merge(first, 1, row - 1, 1);
    }

    table.setText(row, 1, totalCaption());
    // The total is the site's Storage result, and it stands in the last column so that columns 1
    // to 4 can merge into the caption.
    table.setText(row, 5, storedValue(zones.site(), Indicator::Storage));
    table.merge(row, 1, row, 4);
    centre(table, row, 1);
    return table;
}

DocTable buildZoneControlTable(const ZoneList &zones)
{
    const auto n = int(zones.zoneCount());
    DocTable table = newTable(n + 2, {75, 85, 65, 65, 65, 65},
                              {zoneNameHeader(), u"汇水面积(m²)"_s, u"综合径流系数φ"_s,
                               u"需控制容积(m³)"_s, u"海绵城市设施调蓄容积(m³)"_s,
                               u"调蓄容积-需控制容积(m³)"_s});
    fillZoneRows(table, zones,
                 {Indicator::SiteArea, Indicator::RainfallCoefficient, Indicator::ControlVolume,
                  Indicator::Storage});
    // The surplus (or, negative, the shortfall) of storage against the requirement.
    for (int k = 1; k <= n + 1; ++k) {
        const ZoneRecord &record = k == n + 1 ? zones.site() : zones.record(k);
        // Column 6 needs numbers, so a stored text that is not one ends this builder with
        // ReportConversionError.
        const double actual = toNumber(storedValue(record, Indicator::Storage));
        const double required = toNumber(storedValue(record, Indicator::ControlVolume));
        // Each figure is rounded to two decimals before the subtraction, so the column agrees with
        // the amounts at that precision: 12.344 and 10.006 give 12.34 - 10.01 = 2.33, where the
        // raw difference would show 2.34.
        table.setText(k + 1, 6,
                      formatFloat(u"###0.##", roundHalfUp(actual, 2) - roundHalfUp(required, 2)));
    }
    centreAll(table);
    return table;
}

} // namespace drellow
