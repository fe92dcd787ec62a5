#pragma once
// Projects of one and three zones, calculated by the real calculation run, and checks of a
// table's shape (widths, merges, centring) shared by the report-content tests.
//
// The three zones (target 85 % / 33.5 mm; control rates 80=25.2, 85=33.5, 90=45.0):
//   1 "A区": 屋面 0.9/0.85 600 m², 绿地 0.15/0.15 400 m², 硬化路面 0.8/0.75 0 m²;
//            雨水花园 catchment 500, 20 m² × 0.3 m, porosity 100, SS 60, safety 100 (6 m³)
//            蓄水池   catchment 500, 10 m² × 1 m,   porosity 100, SS 80, safety 90  (9 m³)
//   2:       硬化路面 0.8/0.7 300 m², 透水铺装 0.3/0.3 200 m²; no facility
//   3:       屋面 0.9/0.85 0 m²;
//            下沉式绿地 catchment 0,  100 m² × 0.2 m, porosity 50, SS 0,  safety 100 (10 m³)
//            透水铺装   catchment 200, 200 m² × 0 m,  porosity 30, SS 50, safety 0   (0 m³)
// The one-zone project is zone 1 alone.
#include <algorithm>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "runoff_catalog.h"
#include "core/calculation.h"
#include "core/keyfile.h"
#include "core/pipelist.h"
#include "core/project.h"
#include "report/doc_table.h"
#include "report/report_content.h"
#include "../core/model_test_lines.h"

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace drellow::tablestest {

using namespace Qt::StringLiterals;
using testing::resultsOf;
using testing::resultValue;

inline QStringList runoff(const QString &kind, const QString &phi, const QString &psi, const QString &area)
{
    return {kind, phi, psi, area, QString()};
}

inline QStringList lid(const QString &name, const QString &catchment, const QString &area,
                       const QString &depth, const QString &porosity, const QString &ss,
                       const QString &safety)
{
    return {name, catchment, area, depth, porosity, ss, safety, u"0"_s, QString()};
}

inline ProjectModel calculatedProject(int zoneCount)
{
    ProjectModel p;
    p.runoffCatalog = drellow::testing::testRunoffCatalog();
    p.controlRateTable = {u"80=25.2"_s, u"85=33.5"_s, u"90=45.0"_s};
    p.targetRateText = u"85%"_s;
    p.targetRainText = u"33.5"_s;
    p.safeRateText = u"100"_s;

    ZoneRecord &a = p.zones.record(p.zones.addZone());
    a.name = u"A区"_s;
    a.runoffRows = {runoff(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"600"_s),
                             runoff(u"绿地"_s, u"0.15"_s, u"0.15"_s, u"400"_s),
                             runoff(u"硬化路面"_s, u"0.8"_s, u"0.75"_s, u"0"_s)};
    a.lidRows = {lid(u"雨水花园"_s, u"500"_s, u"20"_s, u"0.3"_s, u"100"_s, u"60"_s, u"100"_s),
                      lid(u"蓄水池"_s, u"500"_s, u"10"_s, u"1"_s, u"100"_s, u"80"_s, u"90"_s)};
    if (zoneCount == 3) {
        ZoneRecord &b = p.zones.record(p.zones.addZone());
        b.runoffRows = {runoff(u"硬化路面"_s, u"0.8"_s, u"0.7"_s, u"300"_s),
                                 runoff(u"透水铺装"_s, u"0.3"_s, u"0.3"_s, u"200"_s)};
        ZoneRecord &c = p.zones.record(p.zones.addZone());
        c.runoffRows = {runoff(u"屋面"_s, u"0.9"_s, u"0.85"_s, u"0"_s)};
        c.lidRows = {lid(u"下沉式绿地"_s, u"0"_s, u"100"_s, u"0.2"_s, u"50"_s, u"0"_s, u"100"_s),
                          lid(u"透水铺装"_s, u"200"_s, u"200"_s, u"0"_s, u"30"_s, u"50"_s, u"0"_s)};
    }
    const RunOutcome outcome = runCalculation(p);
    EXPECT_FALSE(outcome.stopped.has_value());
    return p;
}

// Row texts, columns 1.. in order.
inline QStringList rowTexts(const DocTable &t, int row)
{
    QStringList texts;
    for (int c = 1; c <= t.columnCount(); ++c)
        texts << t.text(row, c);
    return texts;
}

inline std::vector<double> columnWidths(const DocTable &t)
{
    std::vector<double> widths;
    for (int c = 1; c <= t.columnCount(); ++c)
        widths.push_back(t.columnWidth(c));
    return widths;
}

// A merged block: rows r1..r2, columns c1..c2.
using Block = std::tuple<int, int, int, int>;

// Every merged block of the table, read from the anchors; also checks that every covered cell
// points at an anchor whose block holds it.
inline std::set<Block> mergedBlocks(const DocTable &t)
{
    std::set<Block> blocks;
    for (int r = 1; r <= t.rowCount(); ++r)
        for (int c = 1; c <= t.columnCount(); ++c) {
            const DocTable::Cell &cell = t.cell(r, c);
            if (t.isCovered(r, c)) {
                const DocTable::Cell &anchor = t.cell(cell.anchorRow, cell.anchorColumn);
                EXPECT_TRUE(r < cell.anchorRow + anchor.rowSpan && c < cell.anchorColumn + anchor.columnSpan)
                    << "cell " << r << "," << c;
                continue;
            }
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                blocks.insert({r, c, r + cell.rowSpan - 1, c + cell.columnSpan - 1});
        }
    return blocks;
}

// The cells centred across, as (row, column) pairs.
inline std::set<std::pair<int, int>> centredAcross(const DocTable &t)
{
    std::set<std::pair<int, int>> cells;
    for (int r = 1; r <= t.rowCount(); ++r)
        for (int c = 1; c <= t.columnCount(); ++c)
            if (!t.isCovered(r, c) && t.isCentredAcross(r, c))
                cells.insert({r, c});
    return cells;
}

inline std::set<std::pair<int, int>> centredUpDown(const DocTable &t)
{
    std::set<std::pair<int, int>> cells;
    for (int r = 1; r <= t.rowCount(); ++r)
        for (int c = 1; c <= t.columnCount(); ++c)
            if (!t.isCovered(r, c) && t.isCentredUpDown(r, c))
                cells.insert({r, c});
    return cells;
}

// Cells (row, column) for the given rows and columns.
inline std::set<std::pair<int, int>> cellsOf(std::initializer_list<int> rows, std::initializer_list<int> columns)
{
    std::set<std::pair<int, int>> cells;
    for (int r : rows)
        for (int c : columns)
            cells.insert({r, c});
    return cells;
}

inline std::set<std::pair<int, int>> cellsOfRange(int row1, int row2, std::initializer_list<int> columns)
{
    std::set<std::pair<int, int>> cells;
    for (int r = row1; r <= row2; ++r)
        for (int c : columns)
            cells.insert({r, c});
    return cells;
}

inline bool headerShadedOnly(const DocTable &t)
{
    for (int r = 1; r <= t.rowCount(); ++r)
        for (int c = 1; c <= t.columnCount(); ++c)
            if (t.cell(r, c).shaded != (r == 1))
                return false;
    return true;
}

} // namespace drellow::tablestest
