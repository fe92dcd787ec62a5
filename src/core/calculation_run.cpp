// MyCalcFuncA: one complete calculation pass: validation, storage volumes, the merge of all
// zones' rows into the site record, the indicators and the site's pollution removal.
#include "core/calculation.h"
#include "core/calculation_internal.h"

#include <charconv>
#include <cmath>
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

std::optional<QString> CheckCellValue(const QString &text, int column)
{
    if (column == 0)
        return trimText(text).isEmpty() ? std::optional<QString>(emptyNameMessage()) : std::nullopt;
    return isNumber(text) ? std::nullopt : std::optional<QString>(badNumberMessage());
}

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

// Site runoff rows: a zone row adds its area to the row with the same kind, φ and ψ texts;
// otherwise it goes before the first row of its kind, or at the end for a new kind. The rows
// of one kind therefore always form one block, newest first, which lets us find rows by hash
// instead of scanning the site list for every zone row.
class RunoffMerge {
public:
    void add(const QStringList &cells, const RunoffValues &values)
    {
        const Key key{cells[RunoffKind], cells[RunoffPhi], cells[RunoffPsi]};
        const auto found = rowOfKey_.constFind(key);
        if (found != rowOfKey_.cend()) {
            Row &row = rows_[size_t(*found)];
            row.values.area = generalSum(row.values.area, values.area);
            row.merged = true;
            return;
        }
        const int index = int(rows_.size());
        rows_.push_back({cells, values, false});
        rowOfKey_.insert(key, index);
        const auto block = blockOfKind_.constFind(key.kind);
        if (block != blockOfKind_.cend()) {
            blocks_[size_t(*block)].push_back(index);
        } else {
            blockOfKind_.insert(key.kind, int(blocks_.size()));
            blocks_.push_back({index});
        }
    }

    // The site rows in list order, strictly joined, and their numbers.
    void finish(QStringList &joined, std::vector<RunoffValues> &values)
    {
        joined.reserve(qsizetype(rows_.size()));
        values.reserve(rows_.size());
        for (const std::vector<int> &block : blocks_) {
            for (auto it = block.rbegin(); it != block.rend(); ++it) {
                Row &row = rows_[size_t(*it)];
                if (row.merged)
                    row.cells[RunoffArea] = formatGeneral(row.values.area);
                joined.append(joinStrict(row.cells));
                values.push_back(row.values);
            }
        }
    }

private:
    struct Key {
        QString kind, phi, psi;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.kind, k.phi, k.psi); }
    struct Row {
        QStringList cells;
        RunoffValues values;
        bool merged;
    };

    std::vector<Row> rows_;
    std::vector<std::vector<int>> blocks_;   // per kind, rows in the order they were added
    QHash<QString, int> blockOfKind_;
    QHash<Key, int> rowOfKey_;
};

// Site LID rows: a zone row with the same name, depth, porosity, SS rate and safety factor
// adds its catchment area and area to that row; otherwise it is appended. A merged row's
// storage is recomputed from the summed area, as the site's indicators do.
class LidMerge {
public:
    void add(const QStringList &cells, const LidValues &values)
    {
        const Key key{cells[LidName], cells[LidDepth], cells[LidPorosity], cells[LidSsRemoval], cells[LidSafety]};
        const auto found = rowOfKey_.constFind(key);
        if (found != rowOfKey_.cend()) {
            Row &row = rows_[size_t(*found)];
            row.values.catchment = generalSum(row.values.catchment, values.catchment);
            row.values.area = generalSum(row.values.area, values.area);
            row.merged = true;
            return;
        }
        rowOfKey_.insert(key, int(rows_.size()));
        rows_.push_back({cells, values, false});
    }

    // The site rows, strictly joined, and their numbers. With withStorage false (a stopped
    // run) a merged row keeps the storage text of its first row.
    void finish(QStringList &joined, std::vector<LidValues> &values, bool withStorage)
    {
        joined.reserve(qsizetype(rows_.size()));
        values.reserve(rows_.size());
        for (Row &row : rows_) {
            if (row.merged) {
                row.cells[LidCatchment] = formatGeneral(row.values.catchment);
                row.cells[LidArea] = formatGeneral(row.values.area);
                if (withStorage)
                    row.cells[LidStorage] = storageText(storage(row.values));
            }
            joined.append(joinStrict(row.cells));
            values.push_back(row.values);
        }
    }

private:
    struct Key {
        QString name, depth, porosity, ss, safety;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed)
    {
        return qHashMulti(seed, k.name, k.depth, k.porosity, k.ss, k.safety);
    }
    struct Row {
        QStringList cells;
        LidValues values;
        bool merged;
    };

    std::vector<Row> rows_;
    QHash<Key, int> rowOfKey_;
};

void clearAllResults(ZoneList &zones)
{
    for (qsizetype i = 0; i < zones.count(); ++i)
        zones.record(i).List_Result.clear();
}

// One zone's turn: validate and read each row, write each LID row's storage, merge the rows
// into the site. The first invalid cell ends the zone (and the run).
class ZoneMerger {
public:
    ZoneMerger(RunoffMerge &runoff, LidMerge &lid) : runoffMerge_(runoff), lidMerge_(lid) {}

    std::optional<InvalidCell> merge(qsizetype zone, TCalcData &record)
    {
        runoff.clear();
        lid.clear();
        zone_ = zone;

        for (qsizetype r = 0; r < record.List_RunOffRateData.size(); ++r) {
            const QStringList cells = splitStrict(record.List_RunOffRateData[r]);
            RunoffValues v;
            // The kind name (cell 0) and the delete column are never checked.
            if (!number(cells, RunoffPhi, v.phi) || !number(cells, RunoffPsi, v.psi)
                || !number(cells, RunoffArea, v.area))
                return stop(GridTable::Runoff, r, badNumberMessage());
            v.kind = cells[RunoffKind];
            runoffMerge_.add(cells, v);
            runoff.push_back(std::move(v));
        }

        for (qsizetype r = 0; r < record.List_LIDData.size(); ++r) {
            QStringList cells = splitStrict(record.List_LIDData[r]);
            if (trimText(cellAt(cells, LidName)).isEmpty()) {
                failedColumn_ = LidName;
                return stop(GridTable::Lid, r, emptyNameMessage());
            }
            LidValues v;
            if (!number(cells, LidCatchment, v.catchment) || !number(cells, LidArea, v.area)
                || !number(cells, LidDepth, v.depth) || !number(cells, LidPorosity, v.porosity)
                || !number(cells, LidSsRemoval, v.ss) || !number(cells, LidSafety, v.safety))
                return stop(GridTable::Lid, r, badNumberMessage());
            while (cells.size() < LidCellCount)
                cells.append(QString());
            cells[LidStorage] = storageText(storage(v));
            record.List_LIDData[r] = joinStrict(cells);
            lidMerge_.add(cells, v);
            lid.push_back(v);
        }
        return std::nullopt;
    }

    // The numbers of the zone's rows, for its indicators.
    std::vector<RunoffValues> runoff;
    std::vector<LidValues> lid;

private:
    // Reads cell c as a number (the test CheckCellValue makes for columns > 0); remembers the
    // column when it is not one.
    bool number(const QStringList &cells, int c, double &out)
    {
        const std::optional<double> v = parseNumber(cellAt(cells, c));
        if (!v) {
            failedColumn_ = c;
            return false;
        }
        out = *v;
        return true;
    }

    std::optional<InvalidCell> stop(GridTable table, qsizetype row, const QString &message) const
    {
        return InvalidCell{zone_, table, int(row) + 1, failedColumn_, message};
    }

    RunoffMerge &runoffMerge_;
    LidMerge &lidMerge_;
    qsizetype zone_ = 0;
    int failedColumn_ = 0;
};

} // namespace

RunOutcome MyCalcFuncA(ProjectModel &project, const RowSource &rows)
{
    project.ProjectModified = true;
    ZoneList &zones = project.zones;
    TCalcData &site = zones.site();
    site.List_RunOffRateData.clear();
    site.List_LIDData.clear();
    site.List_Result.clear();

    const IndicatorInputs inputs = indicatorInputs(project);
    RunOutcome outcome;
    RunoffMerge runoffMerge;
    LidMerge lidMerge;
    ZoneMerger merger(runoffMerge, lidMerge);
    for (qsizetype z = 1; z < zones.count(); ++z) {
        TCalcData &record = zones.record(z);
        if (rows)
            rows(z, record);
        outcome.stopped = merger.merge(z, record);
        if (outcome.stopped)
            break;
        // A zone's indicators depend on nothing but its own rows, so they are computed while
        // its numbers are at hand; a later invalid cell clears them again.
        calcZoneValues(record.List_Result, merger.runoff, merger.lid, inputs);
    }

    // Also after a stop the site keeps the rows merged so far; the next run rebuilds them.
    std::vector<RunoffValues> siteRunoff;
    std::vector<LidValues> siteLid;
    runoffMerge.finish(site.List_RunOffRateData, siteRunoff);
    lidMerge.finish(site.List_LIDData, siteLid, !outcome.stopped);
    if (outcome.stopped) {
        clearAllResults(zones);
        return outcome;
    }

    calcZoneValues(site.List_Result, siteRunoff, siteLid, inputs);
    sitePollutionRemoval(zones, false);
    return outcome;
}

} // namespace drellow
