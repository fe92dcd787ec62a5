// runCalculation: one complete calculation pass: validation, storage volumes, the merge of all
// zones' rows into the site record, the indicators and the site's pollution removal.
#include "core/calculation.h"
#include "core/calculation_internal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>
#include <QHash>
#include <QHashFunctions>

#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow {

QString emptyNameMessage()
{
    return u"出错：名称不能为空，计算终止，请检查！"_s;
}

QString badNumberMessage()
{
    return u"出错：数值有误，计算终止，请检查！"_s;
}

bool isBlankName(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
}

QString outOfRangeMessage(double low, double high)
{
    return u"出错：数值超出合理范围（%1～%2），计算终止，请检查！"_s.arg(formatGeneral(low), formatGeneral(high));
}

QString overflowMessage()
{
    return u"出错：计算结果超出数值范围，计算终止，请检查！"_s;
}

std::optional<QString> validateCell(const QString &text, int column, GridTable table)
{
    return detail::checkCell(text, column, table, nullptr);
}

std::optional<CellRange> cellRange(GridTable table, int column)
{
    // A negative area is taken as written (it takes off from the sums); only its size is bounded.
    constexpr CellRange coefficient{0, 1}, area{-MaxCellArea, MaxCellArea}, depth{0, MaxCellDepth}, percent{0, 100};
    if (table == GridTable::Runoff) {
        switch (column) {
        case RunoffPhi:
        case RunoffPsi: return coefficient;
        case RunoffArea: return area;
        default: return std::nullopt;
        }
    }
    switch (column) {
    case LidCatchment:
    case LidArea: return area;
    case LidDepth: return depth;
    case LidPorosity:
    case LidSsRemoval: return percent;
    case LidSafety: return CellRange{0, MaxSafetyPercent};
    default: return std::nullopt;
    }
}

namespace detail {

std::optional<QString> checkCell(QStringView text, int column, GridTable table, double *value)
{
    if (column == 0)
        return isBlankName(text) ? std::optional<QString>(emptyNameMessage()) : std::nullopt;
    const std::optional<double> number = parseNumber(text);
    if (!number)
        return badNumberMessage();
    if (const std::optional<CellRange> range = cellRange(table, column);
        range && !(*number >= range->low && *number <= range->high))
        return outOfRangeMessage(range->low, range->high);
    if (value)
        *value = *number;
    return std::nullopt;
}

namespace {

// Reads the listed cells into their numbers in order; the first refused cell ends the
// reading and is recorded in check (when given); without check a refused number reads 0.
template <typename Values>
bool readNumbers(const QStringList &cells, GridTable table,
                 std::initializer_list<std::pair<int, double Values::*>> columns, Values &values, CellCheck *check)
{
    for (const auto &[column, member] : columns) {
        std::optional<QString> problem = checkCell(cellAt(cells, column), column, table, &(values.*member));
        if (problem && check) {
            check->column = column;
            check->message = std::move(*problem);
            return false;
        }
    }
    return true;
}

} // namespace

RunoffValues readRunoffRow(const QStringList &cells, CellCheck *check)
{
    RunoffValues v;
    // The kind name (cell 0) and the delete column are never checked.
    if (readNumbers(cells, GridTable::Runoff, {{RunoffPhi, &RunoffValues::phi}, {RunoffPsi, &RunoffValues::psi},
                            {RunoffArea, &RunoffValues::area}}, v, check))
        v.kind = cellAt(cells, RunoffKind);
    return v;
}

LidValues readLidRow(const QStringList &cells, CellCheck *check)
{
    LidValues v;
    if (check) {
        if (std::optional<QString> problem = checkCell(cellAt(cells, LidName), LidName, GridTable::Lid, nullptr)) {
            check->column = LidName;
            check->message = std::move(*problem);
            return v;
        }
    }
    readNumbers(cells, GridTable::Lid, {{LidCatchment, &LidValues::catchment}, {LidArea, &LidValues::area},
                        {LidDepth, &LidValues::depth}, {LidPorosity, &LidValues::porosity},
                        {LidSsRemoval, &LidValues::ss}, {LidSafety, &LidValues::safety}}, v, check);
    return v;
}

} // namespace detail

namespace {

using namespace detail;

// The sum of two areas as the merge keeps it: written in the general format (15 significant
// digits) and read back by the next sum. Rounding to 15 significant digits and reading the
// digits back gives the same double without building the text for every merged row; the
// text is written once when the site rows are joined (the general format of the rounded value
// prints the same digits).
double generalSum(double a, double b)
{
    // Whole numbers below 10^15 add exactly and already have at most 15 digits.
    const double sum = a + b;
    if (a == std::trunc(a) && b == std::trunc(b) && std::fabs(sum) < 1e15)
        return sum;
    char buf[40];
    const auto written = std::to_chars(buf, buf + sizeof buf, sum, std::chars_format::scientific, 14);
    double rounded = sum;
    if (written.ec == std::errc())
        std::from_chars(buf, written.ptr, rounded);
    return rounded;
}

// Hash keys made of several cells, looked up by views and stored as texts.
template <size_t N>
using KeyViews = std::array<QStringView, N>;
template <size_t N>
using KeyTexts = std::array<QString, N>;

struct CellsHash {
    using is_transparent = void;
    template <size_t N>
    size_t operator()(const KeyViews<N> &key) const
    {
        size_t h = 0;
        for (const QStringView cell : key)
            h ^= qHash(cell, 0) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
    template <size_t N>
    size_t operator()(const KeyTexts<N> &key) const { return (*this)(views(key)); }

    template <size_t N>
    static KeyViews<N> views(const KeyTexts<N> &key)
    {
        KeyViews<N> v;
        for (size_t i = 0; i < N; ++i)
            v[i] = key[i];
        return v;
    }
};

struct CellsEqual {
    using is_transparent = void;
    template <size_t N>
    bool operator()(const KeyViews<N> &a, const KeyViews<N> &b) const { return a == b; }
    template <size_t N>
    bool operator()(const KeyTexts<N> &a, const KeyViews<N> &b) const { return CellsHash::views(a) == b; }
    template <size_t N>
    bool operator()(const KeyViews<N> &a, const KeyTexts<N> &b) const { return a == CellsHash::views(b); }
    template <size_t N>
    bool operator()(const KeyTexts<N> &a, const KeyTexts<N> &b) const { return a == b; }
};

template <size_t N>
using RowIndex = std::unordered_map<KeyTexts<N>, int, CellsHash, CellsEqual>;

template <size_t N>
KeyTexts<N> keyTexts(const KeyViews<N> &key)
{
    KeyTexts<N> t;
    for (size_t i = 0; i < N; ++i)
        t[i] = key[i].toString();
    return t;
}

// Site runoff rows: a zone row adds its area to the row with the same kind, φ and ψ texts;
// otherwise it goes before the first row of its kind, or at the end for a new kind. The rows
// of one kind therefore always form one block, newest first, which lets us find rows by hash
// instead of scanning the site list for every zone row.
class RunoffMerge {
public:
    void add(const QStringList &cells, const RunoffValues &values)
    {
        const KeyViews<3> key{cells[RunoffKind], cells[RunoffPhi], cells[RunoffPsi]};
        const auto found = rowOfKey_.find(key);
        if (found != rowOfKey_.end()) {
            Row &row = rows_[size_t(found->second)];
            row.values.area = generalSum(row.values.area, values.area);
            row.merged = true;
            return;
        }
        const int index = int(rows_.size());
        rows_.push_back({cells, values, false});
        rowOfKey_.emplace(keyTexts(key), index);
        const auto block = blockOfKind_.constFind(values.kind);
        if (block != blockOfKind_.cend()) {
            blocks_[size_t(*block)].push_back(index);
        } else {
            blockOfKind_.insert(values.kind, int(blocks_.size()));
            blocks_.push_back({index});
        }
    }

    // The site rows in list order, and their numbers.
    void finish(QList<QStringList> &siteRows, std::vector<RunoffValues> &values)
    {
        siteRows.reserve(qsizetype(rows_.size()));
        values.reserve(rows_.size());
        for (const std::vector<int> &block : blocks_) {
            for (auto it = block.rbegin(); it != block.rend(); ++it) {
                Row &row = rows_[size_t(*it)];
                if (row.merged)
                    row.cells[RunoffArea] = formatGeneral(row.values.area);
                siteRows.append(std::move(row.cells));
                values.push_back(row.values);
            }
        }
    }

private:
    struct Row {
        QStringList cells;
        RunoffValues values;
        bool merged;
    };

    std::vector<Row> rows_;
    std::vector<std::vector<int>> blocks_;   // per kind, rows in the order they were added
    QHash<QString, int> blockOfKind_;
    RowIndex<3> rowOfKey_;
};

// Site LID rows: a zone row with the same name, depth, porosity, SS rate and safety factor
// adds its catchment area and area to that row; otherwise it is appended. A merged row's
// storage is recomputed from the summed area, as the site's indicators do.
class LidMerge {
public:
    // cells: the zone row with its storage already in cell 7 (storage).
    void add(const QStringList &cells, const LidValues &values)
    {
        const KeyViews<5> key{cells[LidName], cells[LidDepth], cells[LidPorosity], cells[LidSsRemoval],
                              cells[LidSafety]};
        const auto found = rowOfKey_.find(key);
        if (found != rowOfKey_.end()) {
            Row &row = rows_[size_t(found->second)];
            row.values.catchment = generalSum(row.values.catchment, values.catchment);
            row.values.area = generalSum(row.values.area, values.area);
            row.merged = true;
            return;
        }
        rowOfKey_.emplace(keyTexts(key), int(rows_.size()));
        rows_.push_back({cells, values, false});
    }

    // The site rows and their numbers. With withStorage false (a stopped run) a merged row
    // keeps the storage text of its first row.
    void finish(QList<QStringList> &siteRows, std::vector<LidValues> &values, bool withStorage)
    {
        siteRows.reserve(qsizetype(rows_.size()));
        values.reserve(rows_.size());
        for (Row &row : rows_) {
            if (row.merged) {
                row.cells[LidCatchment] = formatGeneral(row.values.catchment);
                row.cells[LidArea] = formatGeneral(row.values.area);
                if (withStorage)
                    row.cells[LidStorage] = storageText(storage(row.values));
            }
            siteRows.append(std::move(row.cells));
            values.push_back(row.values);
        }
    }

private:
    struct Row {
        QStringList cells;
        LidValues values;
        bool merged;
    };

    std::vector<Row> rows_;
    RowIndex<5> rowOfKey_;
};

// Where a run whose numbers overflowed stops: the area of the zone's first surface (the areas
// are the divisors that overflow), else that of its first facility.
InvalidCell overflowCell(qsizetype zone, const ZoneRecord &record)
{
    if (!record.runoffRows.isEmpty() || record.lidRows.isEmpty())
        return InvalidCell{zone, GridTable::Runoff, 1, RunoffArea, overflowMessage()};
    return InvalidCell{zone, GridTable::Lid, 1, LidArea, overflowMessage()};
}

void clearAllResults(ZoneList &zones)
{
    for (qsizetype i = 0; i < zones.count(); ++i)
        zones.record(i).results.clear();
}

// One zone's turn: validate and read each row, write each LID row's storage, merge the rows
// into the site. The first invalid cell ends the zone (and the run).
class ZoneMerger {
public:
    ZoneMerger(RunoffMerge &runoff, LidMerge &lid) : runoffMerge_(runoff), lidMerge_(lid) {}

    std::optional<InvalidCell> merge(qsizetype zone, ZoneRecord &record)
    {
        runoff.clear();
        lid.clear();
        CellCheck check;
        for (qsizetype r = 0; r < record.runoffRows.size(); ++r) {
            const QStringList &cells = record.runoffRows.at(r);
            RunoffValues v = readRunoffRow(cells, &check);
            if (check.column >= 0)
                return InvalidCell{zone, GridTable::Runoff, int(r) + 1, check.column, check.message};
            runoffMerge_.add(cells, v);
            runoff.push_back(std::move(v));
        }

        for (qsizetype r = 0; r < record.lidRows.size(); ++r) {
            const LidValues v = readLidRow(record.lidRows.at(r), &check);
            if (check.column >= 0)
                return InvalidCell{zone, GridTable::Lid, int(r) + 1, check.column, check.message};
            QStringList &cells = record.lidRows[r];
            if (cells.size() < LidCellCount)
                cells.resize(LidCellCount);
            cells[LidStorage] = storageText(storage(v));
            lidMerge_.add(cells, v);
            lid.push_back(v);
        }
        return std::nullopt;
    }

    // The numbers of the zone's rows, for its indicators.
    std::vector<RunoffValues> runoff;
    std::vector<LidValues> lid;

private:
    RunoffMerge &runoffMerge_;
    LidMerge &lidMerge_;
};

} // namespace

RunOutcome runCalculation(ProjectModel &project, const RowSource &rows)
{
    project.modified = true;
    ZoneList &zones = project.zones;
    ZoneRecord &site = zones.site();
    site.runoffRows.clear();
    site.lidRows.clear();
    site.results.clear();

    const IndicatorInputs inputs = indicatorInputs(project);
    RunOutcome outcome;
    RunoffMerge runoffMerge;
    LidMerge lidMerge;
    ZoneMerger merger(runoffMerge, lidMerge);
    for (qsizetype z = 1; z < zones.count(); ++z) {
        ZoneRecord &record = zones.record(z);
        if (rows)
            rows(z, record);
        outcome.stopped = merger.merge(z, record);
        if (outcome.stopped)
            break;
        // A zone's indicators depend on nothing but its own rows, so they are computed while
        // its numbers are at hand; a later invalid cell clears them again.
        if (!calcZoneValues(record.results, merger.runoff, merger.lid, inputs)) {
            outcome.stopped = overflowCell(z, record);
            break;
        }
    }

    // Also after a stop the site keeps the rows merged so far; the next run rebuilds them.
    std::vector<RunoffValues> siteRunoff;
    std::vector<LidValues> siteLid;
    runoffMerge.finish(site.runoffRows, siteRunoff);
    lidMerge.finish(site.lidRows, siteLid, !outcome.stopped);
    if (outcome.stopped) {
        clearAllResults(zones);
        return outcome;
    }

    if (!calcZoneValues(site.results, siteRunoff, siteLid, inputs)) {
        // Every zone alone stayed finite: the site's sums did not; the first zone stands for them.
        outcome.stopped = overflowCell(1, zones.record(1));
        clearAllResults(zones);
        return outcome;
    }
    sitePollutionRemoval(zones, false);
    return outcome;
}

} // namespace drellow
