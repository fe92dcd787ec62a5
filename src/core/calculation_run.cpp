// MyCalcFuncA: one complete calculation pass: validation, storage volumes, the merge of all
// zones' rows into the site record, the indicators and the site's pollution removal.
#include "core/calculation.h"
#include "core/calculation_internal.h"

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

using detail::cellAt;

// Site runoff rows: a zone row adds its area to the row with the same kind, φ and ψ texts;
// otherwise it goes before the first row of its kind, or at the end for a new kind. The rows
// of one kind therefore always form one block, newest first, which lets us find rows by hash
// instead of scanning the site list for every zone row.
class RunoffMerge {
public:
    void add(const QStringList &cells)
    {
        const Key key{cellAt(cells, RunoffKind), cellAt(cells, RunoffPhi), cellAt(cells, RunoffPsi)};
        const auto found = rowOfKey_.constFind(key);
        if (found != rowOfKey_.cend()) {
            QString &area = rows_[size_t(*found)][RunoffArea];
            area = formatGeneral(numberOr(area, 0) + numberOr(cellAt(cells, RunoffArea), 0));
            return;
        }
        const int row = int(rows_.size());
        rows_.push_back(cells);
        rowOfKey_.insert(key, row);
        const auto block = blockOfKind_.constFind(key.kind);
        if (block != blockOfKind_.cend()) {
            blocks_[size_t(*block)].push_back(row);
        } else {
            blockOfKind_.insert(key.kind, int(blocks_.size()));
            blocks_.push_back({row});
        }
    }

    QStringList joinedRows() const
    {
        QStringList out;
        out.reserve(qsizetype(rows_.size()));
        for (const std::vector<int> &block : blocks_) {
            for (auto it = block.rbegin(); it != block.rend(); ++it)
                out.append(joinStrict(rows_[size_t(*it)]));
        }
        return out;
    }

private:
    struct Key {
        QString kind, phi, psi;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.kind, k.phi, k.psi); }

    std::vector<QStringList> rows_;
    std::vector<std::vector<int>> blocks_;   // per kind, rows in the order they were added
    QHash<QString, int> blockOfKind_;
    QHash<Key, int> rowOfKey_;
};

// Site LID rows: a zone row with the same name, depth, porosity, SS rate and safety factor
// adds its catchment area and area to that row; otherwise it is appended. Cell 7 of a merged
// row is left alone: the site's CalcZone recomputes it from the summed area.
class LidMerge {
public:
    void add(const QStringList &cells)
    {
        const Key key{cellAt(cells, LidName), cellAt(cells, LidDepth), cellAt(cells, LidPorosity),
                      cellAt(cells, LidSsRemoval), cellAt(cells, LidSafety)};
        const auto found = rowOfKey_.constFind(key);
        if (found != rowOfKey_.cend()) {
            QStringList &row = rows_[size_t(*found)];
            for (const int c : {int(LidCatchment), int(LidArea)})
                row[c] = formatGeneral(numberOr(row[c], 0) + numberOr(cellAt(cells, c), 0));
            return;
        }
        rowOfKey_.insert(key, int(rows_.size()));
        rows_.push_back(cells);
    }

    QStringList joinedRows() const
    {
        QStringList out;
        out.reserve(qsizetype(rows_.size()));
        for (const QStringList &row : rows_)
            out.append(joinStrict(row));
        return out;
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

    std::vector<QStringList> rows_;
    QHash<Key, int> rowOfKey_;
};

void clearAllResults(ZoneList &zones)
{
    for (qsizetype i = 0; i < zones.count(); ++i)
        zones.record(i).List_Result.clear();
}

// Validates and merges one zone; the first invalid cell ends the zone (and the run).
std::optional<InvalidCell> mergeZone(qsizetype zone, TCalcData &record, RunoffMerge &runoff, LidMerge &lid)
{
    const auto invalid = [&](GridTable table, qsizetype row, int column,
                             const QString &message) -> std::optional<InvalidCell> {
        return InvalidCell{zone, table, int(row) + 1, column, message};
    };

    for (qsizetype r = 0; r < record.List_RunOffRateData.size(); ++r) {
        const QStringList cells = splitStrict(record.List_RunOffRateData[r]);
        // The kind name (cell 0) and the delete column are never checked.
        for (const int c : {int(RunoffPhi), int(RunoffPsi), int(RunoffArea)}) {
            if (const auto message = CheckCellValue(cellAt(cells, c), c))
                return invalid(GridTable::Runoff, r, c, *message);
        }
        runoff.add(cells);
    }

    for (qsizetype r = 0; r < record.List_LIDData.size(); ++r) {
        QStringList cells = splitStrict(record.List_LIDData[r]);
        for (int c = LidName; c <= LidSafety; ++c) {
            if (const auto message = CheckCellValue(cellAt(cells, c), c))
                return invalid(GridTable::Lid, r, c, *message);
        }
        const double storage = numberOr(cells[LidArea], 0) * numberOr(cells[LidDepth], 0)
                               * numberOr(cells[LidPorosity], 0) / 100
                               * numberOr(cells[LidSafety], 0) / 100;
        while (cells.size() < LidCellCount)
            cells.append(QString());
        cells[LidStorage] = formatFloat(u"###0.##", storage);
        record.List_LIDData[r] = joinStrict(cells);
        lid.add(cells);
    }
    return std::nullopt;
}

} // namespace

RunOutcome MyCalcFuncA(ProjectModel &project, const RowSource &rows)
{
    project.ProjectModified = true;
    ZoneList &zones = project.zones;
    TCalcData &site = zones.site();
    site.List_RunOffRateData.clear();
    site.List_LIDData.clear();
    site.List_Result.clear();

    RunOutcome outcome;
    RunoffMerge runoff;
    LidMerge lid;
    for (qsizetype z = 1; z < zones.count(); ++z) {
        TCalcData &record = zones.record(z);
        if (rows)
            rows(z, record);
        outcome.stopped = mergeZone(z, record, runoff, lid);
        if (outcome.stopped)
            break;
    }
    // Also after a stop: the site keeps the rows merged so far, as the next run rebuilds them.
    site.List_RunOffRateData = runoff.joinedRows();
    site.List_LIDData = lid.joinedRows();
    if (outcome.stopped) {
        clearAllResults(zones);
        return outcome;
    }

    const detail::IndicatorInputs inputs = detail::indicatorInputs(project);
    for (qsizetype z = 1; z < zones.count(); ++z)
        detail::calcZone(zones.record(z), inputs);
    detail::calcZone(site, inputs);
    CalcSitePollutionRemoval(zones);
    return outcome;
}

} // namespace drellow
