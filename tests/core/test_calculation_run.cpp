// The calculation run: validation, storage volumes and the merge of the zones into the site.
#include "calc_test_support.h"

#include <vector>

#include "core/numbers.h"

using namespace drellow;
using namespace drellow::testing;
using namespace Qt::StringLiterals;

// Calls validateCell directly, one cell at a time, without a project. No value means the cell is
// accepted; otherwise the returned text must equal the message given in the case.
TEST(validateCell, NamesMustNotBeBlankAndNumbersMustParseWithinTheirRange)
{
    // The same column number means different things in the two tables: column 1 is a coefficient
    // in a runoff row but an area in a facility row, so 1.5 passes in one and 1.001 fails in the
    // coefficient range of the other.
    constexpr GridTable R = GridTable::Runoff, L = GridTable::Lid;
    // Both ends of a range belong to it. Depth and safety share 0 to 1000, so their messages are
    // the same text and cannot tell the two columns apart.
    const QString coefficient = outOfRangeMessage(0, 1), area = outOfRangeMessage(-1e9, 1e9),
                  depth = outOfRangeMessage(0, 1000), percent = outOfRangeMessage(0, 100),
                  safety = outOfRangeMessage(0, 1000);
    struct Case {
        QString text;
        int column;
        GridTable table;
        std::optional<QString> message;
    };
    // Column 0 of the facility table is a name, so "12" is fine there while tabs and blanks alone
    // count as empty. An empty number cell is a bad number, not a zero, and a decimal comma does
    // not parse.
    const Case cases[] = {
        {u"雨水花园"_s, 0, L, std::nullopt},
        {u" \t "_s, 0, L, emptyNameMessage()},
        {QString(), 0, L, emptyNameMessage()},
        {u"12"_s, 0, L, std::nullopt},
        {u"12.5"_s, 3, R, std::nullopt},
        {u" 12.5 "_s, 3, R, std::nullopt},
        {u"0.5"_s, 1, R, std::nullopt},
        {u"12a"_s, 3, R, badNumberMessage()},
        {QString(), 2, R, badNumberMessage()},
        {u"1,5"_s, 6, L, badNumberMessage()},
        {u"abc"_s, 1, R, badNumberMessage()},
        // Each range at both ends, just inside and just outside; column 1 of the facility
        // table is an area, not a coefficient.
        {u"0"_s, RunoffPhi, R, std::nullopt},
        {u"1"_s, RunoffPsi, R, std::nullopt},
        {u"-0.5"_s, RunoffPhi, R, coefficient},
        {u"1.001"_s, RunoffPsi, R, coefficient},
        {u"1e9"_s, RunoffArea, R, std::nullopt},
        {u"1e308"_s, RunoffArea, R, area},
        {u"-1"_s, RunoffArea, R, std::nullopt},
        {u"-1e9"_s, RunoffArea, R, std::nullopt},
        {u"-1.5e9"_s, RunoffArea, R, area},
        {u"1.5"_s, LidCatchment, L, std::nullopt},
        {u"1000000001"_s, LidArea, L, area},
        {u"1000"_s, LidDepth, L, std::nullopt},
        {u"1000.01"_s, LidDepth, L, depth},
        {u"-0.1"_s, LidDepth, L, depth},
        {u"101"_s, LidPorosity, L, percent},
        {u"-3"_s, LidSsRemoval, L, percent},
        {u"1000"_s, LidSafety, L, std::nullopt},
        {u"1e4"_s, LidSafety, L, safety},
        {u"1e308"_s, LidStorage, L, std::nullopt},   // computed by the run, not read
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " column " + std::to_string(c.column));
        EXPECT_EQ(validateCell(c.text, c.column, c.table), c.message);
    }
    // The wording is pinned here once. The cases above compare against these same functions and
    // would pass with other text.
    EXPECT_EQ(emptyNameMessage(), u"出错：名称不能为空，计算终止，请检查！"_s);
    EXPECT_EQ(badNumberMessage(), u"出错：数值有误，计算终止，请检查！"_s);
    // The bounds must appear as plain digits, -1000000000 and not -1e+09.
    EXPECT_EQ(outOfRangeMessage(-1e9, 1e9), u"出错：数值超出合理范围（-1000000000～1000000000），计算终止，请检查！"_s);
}

// Zones are merged in order, and each runoff row either adds its area to a site row with the same
// kind, φ and ψ or becomes a row of its own.
TEST(RunMerge, RunoffRowsSumByKindAndCoefficientsAndGroupByKind)
{
    struct Case {
        const char *name;
        // The outer list is the zones in order, the inner one the rows of that zone; an empty
        // inner list is a zone without runoff rows.
        std::vector<QStringList> zones;   // runoff rows per zone
        QStringList site;
    };
    // In the insertion case, zone 2's green space with φ 0.1 goes before the one with 0.15, the
    // roof with 0.8 before the one with 0.9, and the next roof row adds 5 to the existing 100. The
    // paving is a kind not seen before and goes to the end.
    const Case cases[] = {
        {"same kind and coefficients sum",
         {{runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s)}, {runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"50"_s)}},
         {u"绿地|0.15|0.2|150|"_s}},
        {"other phi stays apart, newest first within the kind",
         {{runoffLine(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"100"_s)}, {runoffLine(u"屋面"_s, u"0.85"_s, u"0.85"_s, u"50"_s)}},
         {u"屋面|0.85|0.85|50|"_s, u"屋面|0.9|0.85|100|"_s}},
        {"inserted before the first row of its kind, not at the end",
         {{runoffLine(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"100"_s), runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"10"_s)},
          {runoffLine(u"绿地"_s, u"0.1"_s, u"0.2"_s, u"20"_s), runoffLine(u"屋面"_s, u"0.8"_s, u"0.85"_s, u"30"_s),
           runoffLine(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"5"_s), runoffLine(u"透水铺装"_s, u"0.3"_s, u"0.4"_s, u"7"_s)}},
         {u"屋面|0.8|0.85|30|"_s, u"屋面|0.9|0.85|105|"_s, u"绿地|0.1|0.2|20|"_s, u"绿地|0.15|0.2|10|"_s,
          u"透水铺装|0.3|0.4|7|"_s}},
        {"equality is textual: 0.5 and 0.50 differ",
         {{runoffLine(u"绿地"_s, u"0.5"_s, u"0.2"_s, u"1"_s)}, {runoffLine(u"绿地"_s, u"0.50"_s, u"0.2"_s, u"2"_s)}},
         {u"绿地|0.50|0.2|2|"_s, u"绿地|0.5|0.2|1|"_s}},
        {"sums are written in the general format",
         {{runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"0.1"_s)}, {runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u" 0.2 "_s)}},
         {u"绿地|0.15|0.2|0.3|"_s}},
        // Each sum is written as text and read back by the next one, so small parts that each
        // vanish at 15 significant digits never add up (one final rounding would give
        // 1.00000000000001).
        {"every partial sum is rounded to 15 digits",
         {{runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"1"_s)}, {runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"4e-15"_s)},
          {runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"4e-15"_s)}},
         {u"绿地|0.15|0.2|1|"_s}},
        {"an unmerged row keeps its area text; an empty kind is accepted",
         {{runoffLine(QString(), u"0.15"_s, u"0.2"_s, u" 8 "_s)}, {}},
         {u"|0.15|0.2| 8 |"_s}},
        {"a kind with a blank",
         {{u"\"透水 铺装\"|0.3|0.4|10|"_s}, {u"\"透水 铺装\"|0.3|0.4|5|"_s}},
         {u"透水 铺装|0.3|0.4|15|"_s}},
        {"same kind and phi but another psi stays apart (psi is part of the key)",
         {{runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s)}, {runoffLine(u"绿地"_s, u"0.15"_s, u"0.25"_s, u"50"_s)},
          {runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"7"_s)}},
         {u"绿地|0.15|0.25|50|"_s, u"绿地|0.15|0.2|107|"_s}},
        {"rows with equal cells merge, also with '|' in the kind",
         {{u"\"透水 铺装\"|0.3|0.4|10|"_s}, {u"透水 铺装|0.3|0.4|5|"_s}, {u"\"a|b\"|0.3|0.4|1|"_s}},
         {u"透水 铺装|0.3|0.4|15|"_s, u"\"a|b\"|0.3|0.4|1|"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectModel p = makeProject(int(c.zones.size()));
        // Zones are numbered from 1 while the case's vector counts from 0, hence the shift by one.
        for (size_t z = 0; z < c.zones.size(); ++z)
            p.zones.record(qsizetype(z) + 1).runoffRows = rowsOf(c.zones[z]);
        const RunOutcome outcome = runCalculation(p);
        EXPECT_FALSE(outcome.stopped.has_value());
        // Row order and cell text both count: a sum must be written exactly as expected, and an
        // area that was never summed keeps its blanks.
        EXPECT_EQ(p.zones.site().runoffRows, rowsOf(c.site));
    }
}

// Facility rows merge when name, depth, porosity, SS removal and safety agree; catchment and area
// are then summed. Here 300 + 200 + 0.1 gives the catchment 500.1, and 20 + 10.5 + 0.2 the area
// 30.7.
TEST(RunMerge, LidRowsSumByNameDepthPorositySsAndSafety)
{
    ProjectModel p = makeProject(3);
    p.zones.record(1).lidRows = rowsOf({lidLine(u"雨水花园"_s, u"300"_s, u"20"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s)});
    p.zones.record(2).lidRows = rowsOf({
        lidLine(u"雨水花园"_s, u"200"_s, u"10.5"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s),
        lidLine(u"雨水花园"_s, u"100"_s, u"10"_s, u"0.5"_s, u"40"_s, u"80"_s, u"100"_s),   // other depth
    });
    // The second row must find its match although a row with another depth already follows that
    // match in the site. The expected rows stand in the order they were first met, unlike runoff
    // rows of one kind, where the newest comes first.
    p.zones.record(3).lidRows = rowsOf({
        lidLine(u"雨水花园"_s, u"50"_s, u"5"_s, u"0.3"_s, u"40"_s, u"80"_s, u"90"_s),      // other safety
        lidLine(u"雨水花园"_s, u"0.1"_s, u"0.2"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s),
    });
    ASSERT_FALSE(runCalculation(p).stopped);
    // The merged row's storage is recomputed by the site's indicators from the summed area:
    // 30.7 × 0.3 × 40 % = 3.684.
    EXPECT_EQ(p.zones.site().lidRows,
              rowsOf({u"雨水花园|500.1|30.7|0.3|40|80|100|3.68|"_s, u"雨水花园|100|10|0.5|40|80|100|2|"_s,
                           u"雨水花园|50|5|0.3|40|80|90|0.54|"_s}));
}

// The stored volume is area × depth × porosity % × safety %, written with at most two decimals:
// 200 × 0.3 × 40 % × 100 % = 24. Catchment and SS removal do not enter, so an SS removal of 0
// still leaves a volume of 10.
TEST(RunStorage, VolumeIsWrittenIntoCellSeven)
{
    struct Case {
        QString row;
        QString stored;
    };
    const Case cases[] = {
        {lidLine(u"雨水花园"_s, u"500"_s, u"200"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s),
         u"雨水花园|500|200|0.3|40|80|100|24|"_s},
        {lidLine(u"雨水花园"_s, u"500"_s, u"33.3"_s, u"0.35"_s, u"30"_s, u"80"_s, u"95"_s),
         u"雨水花园|500|33.3|0.35|30|80|95|3.32|"_s},   // 3.321675
        // A name with a blank; the delete cell is never validated.
        {u"\"下沉 绿地\"|10|10|0.1|100|70|100|0|x"_s, u"下沉 绿地|10|10|0.1|100|70|100|1|x"_s},
        // A name holding '|' stays quoted.
        {u"\"池|A\"|10|10|1|100|0|100|0|"_s, u"\"池|A\"|10|10|1|100|0|100|10|"_s},
        // A row without its last two cells gets them.
        {u"调蓄池|10|10|1|100|0|100"_s, u"调蓄池|10|10|1|100|0|100|10|"_s},
    };
    // The text already in the storage cell, "0" in most of these rows, is replaced by the computed
    // value, while the other cells come back unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        ProjectModel p = makeProject(1);
        p.zones.record(1).lidRows = rowsOf({c.row});
        ASSERT_FALSE(runCalculation(p).stopped);
        EXPECT_EQ(p.zones.record(1).lidRows, rowsOf({c.stored}));
    }
}

// Only zone 2 is made invalid, with a valid zone on either side, so the test sees both what was
// merged before the stop and what happens to a zone after it.
TEST(RunValidation, FirstInvalidCellStopsTheRunAndClearsEveryResult)
{
    struct Case {
        const char *name;
        QStringList runoff2;
        QStringList lid2;
        // The values are zone, table, row, column and message. Zones and rows count from 1,
        // columns from 0, so {2, Runoff, 2, 3} is the area in the second runoff row of zone 2.
        InvalidCell expected;
    };
    const QString goodRunoff = runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s);
    const QString goodLid = lidLine(u"雨水花园"_s, u"100"_s, u"10"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s);
    // Cells are checked row by row from left to right, runoff rows first, and the first bad one is
    // reported even if others follow. A cell missing from a short row reads as empty, so
    // "绿地|0.15|0.2" fails at column 3.
    const Case cases[] = {
        {"area with a letter",
         {goodRunoff, runoffLine(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"12a"_s)}, {},
         {2, GridTable::Runoff, 2, 3, badNumberMessage()}},
        {"phi before area in the same row",
         {runoffLine(u"绿地"_s, u"x"_s, u"0.2"_s, u"12a"_s)}, {},
         {2, GridTable::Runoff, 1, 1, badNumberMessage()}},
        {"runoff rows before LID rows",
         {runoffLine(u"绿地"_s, u"0.15"_s, u""_s, u"1"_s)}, {lidLine(u" "_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s)},
         {2, GridTable::Runoff, 1, 2, badNumberMessage()}},
        {"blank LID name",
         {goodRunoff}, {goodLid, lidLine(u"  "_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s)},
         {2, GridTable::Lid, 2, 0, emptyNameMessage()}},
        {"safety factor",
         {}, {lidLine(u"雨水花园"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"百"_s)},
         {2, GridTable::Lid, 1, 6, badNumberMessage()}},
        {"a short row misses its cells",
         {u"绿地|0.15|0.2"_s}, {},
         {2, GridTable::Runoff, 1, 3, badNumberMessage()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectModel p = makeProject(3);
        for (qsizetype z = 1; z <= 3; ++z) {
            p.zones.record(z).runoffRows = rowsOf({goodRunoff});
            p.zones.record(z).lidRows = rowsOf({goodLid});
        }
        // Without a successful first run the results would be empty anyway, and the check that a
        // stop clears them would prove nothing.
        ASSERT_FALSE(runCalculation(p).stopped);   // results present before
        ASSERT_FALSE(p.zones.record(3).results.isEmpty());

        // Only zone 2 changes. An empty list in the case leaves it without rows of that table,
        // which is valid in itself.
        p.zones.record(2).runoffRows = rowsOf(c.runoff2);
        p.zones.record(2).lidRows = rowsOf(c.lid2);
        const RunOutcome outcome = runCalculation(p);
        // Must hold before the lines below dereference the optional.
        ASSERT_TRUE(outcome.stopped.has_value());
        EXPECT_EQ(outcome.stopped->zone, c.expected.zone);
        EXPECT_EQ(outcome.stopped->table, c.expected.table);
        EXPECT_EQ(outcome.stopped->row, c.expected.row);
        EXPECT_EQ(outcome.stopped->column, c.expected.column);
        EXPECT_EQ(outcome.stopped->message, c.expected.message);
        // Starts at index 0, below the first zone, and goes past the invalid zone: old results may
        // not survive beside rows that failed.
        for (qsizetype z = 0; z < p.zones.count(); ++z) {
            SCOPED_TRACE(z);
            EXPECT_TRUE(p.zones.record(z).results.isEmpty());
            // A missing result is displayed as "-", whereas reading its value directly gives an
            // empty string.
            EXPECT_EQ(resultText(p.zones.record(z), u"占地面积(m2)"), u"-"_s);
        }
        // The site keeps what was merged before the stop: zone 1's rows at least.
        EXPECT_FALSE(p.zones.site().runoffRows.isEmpty());
    }
}

// Blanks are ignored when a number is read but stay in the cell, so " 10" is kept as it was. The
// old storage text is no number and still does not stop the run; it is replaced by 10 × 0.3 × 40 %
// = 1.2.
TEST(RunValidation, BlanksAroundNumbersAndTheDeleteColumnsAreAccepted)
{
    ProjectModel p = makeProject(1);
    p.zones.record(1).runoffRows = rowsOf({u"绿地| 0.15 |0.2 | 100 |删除"_s});
    p.zones.record(1).lidRows = rowsOf({u"雨水花园|100| 10|0.3|40|80|100|旧值|删除"_s});
    ASSERT_FALSE(runCalculation(p).stopped);
    EXPECT_EQ(result(p.zones.record(1), u"占地面积(m2)"_s), u"100"_s);
    EXPECT_EQ(p.zones.record(1).lidRows, rowsOf({u"雨水花园|100| 10|0.3|40|80|100|1.2|删除"_s}));
}

TEST(Run, RowSourceFillsEachZoneInOrderBeforeItIsChecked)
{
    ProjectModel p = makeProject(2);
    std::vector<qsizetype> seen;
    // Writes straight into the record the run is about to use. Both row lists are set, so nothing
    // the zone held before takes part.
    const RowSource grids = [&](qsizetype zone, ZoneRecord &record) {
        seen.push_back(zone);
        record.runoffRows = {runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, QString::number(zone * 100))};
        record.lidRows.clear();
    };
    ASSERT_FALSE(runCalculation(p, grids).stopped);
    // One call for each zone, in order, and none for the site.
    EXPECT_EQ(seen, (std::vector<qsizetype>{1, 2}));
    // 100 from zone 1 plus 200 from zone 2: the merge saw the rows supplied by the callback.
    EXPECT_EQ(p.zones.site().runoffRows, rowsOf({u"绿地|0.15|0.2|300|"_s}));
    EXPECT_TRUE(p.modified);
}

TEST(Run, ZeroZonesGiveTheSiteAnAllZeroResult)
{
    ProjectModel p = makeProject(0);
    // A leftover row shows that the run rebuilds the site's rows from the zones instead of adding
    // to what is there.
    p.zones.site().runoffRows = rowsOf({u"stale|1|1|1|"_s});
    ASSERT_FALSE(runCalculation(p).stopped);
    const ZoneRecord &site = p.zones.site();
    EXPECT_TRUE(site.runoffRows.isEmpty());
    EXPECT_EQ(site.results.size(), 28);   // no LID catchment total
    const QStringList zeros{u"占地面积(m2)"_s, u"雨量综合径流系数φ"_s, u"控制容积(m3)"_s,
                            u"实际控制容积(m3)"_s, u"达到目标还需调蓄容积(m3)"_s, u"实际设计降雨量(mm)"_s};
    // With no area to divide by, the composite coefficient must come out as 0 and not as an
    // undefined number.
    for (const QString &name : zeros)
        EXPECT_EQ(result(site, name), u"0"_s) << name.toStdString();
    // Rates carry their percent sign in the result text, so zero reads "0%" here and plain "0"
    // above.
    EXPECT_EQ(result(site, u"实际年径流总量控制率(%)"_s), u"0%"_s);
    EXPECT_EQ(result(site, u"年径流污染去除率(%)"_s), u"0%"_s);
    EXPECT_EQ(result(site, u"实际年径流总量控制率计算过程"_s), u"无计算过程"_s);
}

// Guards against the run and validateCell drifting apart, since a cell could otherwise pass one
// and stop the other. One cell of an otherwise valid row is replaced at a time, so a stop can only
// come from that cell.
TEST(RunValidation, TheRunRefusesExactlyWhatValidateCellRefuses)
{
    // Every cell text of the list in every checked column of a runoff and a LID row: the run
    // stops at that cell exactly when validateCell refuses it, with the same message.
    const QStringList texts{QString(), u" "_s, u"\t"_s, u"\u0001"_s, u"0"_s, u" 2 "_s, u"-.5"_s, u"1e3"_s,
                            u"1e"_s, u"abc"_s, u"1,5"_s, u"0x10"_s, u"inf"_s, u"nan"_s, u"1.2.3"_s,
                            u"+7"_s, u"１"_s, u"雨水花园"_s, u"1e308"_s, u"-1e308"_s, u"1.0000001"_s,
                            u"100.5"_s, u"1e-320"_s};
    const QStringList runoff = runoffRow(u"绿地"_s, u"0.15"_s, u"0.2"_s, u"100"_s);
    const QStringList lid = lidRow(u"雨水花园"_s, u"100"_s, u"10"_s, u"0.3"_s, u"40"_s, u"80"_s, u"100"_s);
    for (const QString &text : texts) {
        for (const GridTable table : {GridTable::Runoff, GridTable::Lid}) {
            // Storage and delete cells are left out because the run does not check them.
            const QList<int> columns = table == GridTable::Runoff ? QList<int>{RunoffKind, RunoffPhi, RunoffPsi, RunoffArea}
                                                                  : QList<int>{LidName, LidCatchment, LidArea, LidDepth,
                                                                               LidPorosity, LidSsRemoval, LidSafety};
            for (const int column : columns) {
                SCOPED_TRACE(text.toStdString() + " column " + std::to_string(column));
                // A fresh project for each pair of text and column keeps rows and results of the
                // previous run out of this one.
                ProjectModel p = makeProject(1);
                QStringList row = table == GridTable::Runoff ? runoff : lid;
                row[column] = text;
                (table == GridTable::Runoff ? p.zones.record(1).runoffRows : p.zones.record(1).lidRows) = {row};
                const RunOutcome outcome = runCalculation(p);
                // The kind of a runoff row is never checked.
                const std::optional<QString> refused = table == GridTable::Runoff && column == RunoffKind
                                                           ? std::nullopt : validateCell(text, column, table);
                // Agreement is required in both directions, and it makes the dereferences below
                // valid: once a refusal is expected, the run has stopped too.
                ASSERT_EQ(outcome.stopped.has_value(), refused.has_value());
                if (refused) {
                    EXPECT_EQ(outcome.stopped->table, table);
                    EXPECT_EQ(outcome.stopped->column, column);
                    EXPECT_EQ(outcome.stopped->message, *refused);
                }
            }
        }
    }
}
