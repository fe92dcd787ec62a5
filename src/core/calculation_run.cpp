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
#include <QVarLengthArray>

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

std::optional<QString> validateCell(const QString &text, int column)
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

// The cells of one row. A row without a double quote (or NUL) is what the strict reader cuts
// at every '|' and nothing else, so its cells are taken as views without copying; other rows
// go through splitStrict. The views point into the row (or the split copy): keep the row alive
// while they are used.
class RowCells {
public:
    void read(const QString &row)
    {
        views_.clear();
        plain_ = true;
        if (row.isEmpty())
            return;   // an empty text is an empty list
        // One pass cuts the cells at every '|' and notices a quote or NUL on the way.
        const QStringView text(row);
        const char16_t *data = text.utf16();
        const qsizetype n = text.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = data[i];
            if (c == u'|') {
                views_.append(text.mid(start, i - start));
                start = i + 1;   // a '|' at the very end yields a final empty cell
            } else if (c == u'"' || c == u'\0') {
                plain_ = false;
                break;
            }
        }
        if (plain_) {
            views_.append(text.mid(start));
            return;
        }
        views_.clear();
        owned_ = splitStrict(row);
        for (const QString &cell : std::as_const(owned_))
            views_.append(QStringView(cell));
    }

    qsizetype size() const { return views_.size(); }
    QStringView operator[](qsizetype i) const { return i < views_.size() ? views_[i] : QStringView(); }
    bool plain() const { return plain_; }

    // The cells as texts, padded with empty cells to at least minSize.
    QStringList toList(qsizetype minSize = 0) const
    {
        QStringList cells;
        cells.reserve(std::max(minSize, views_.size()));
        for (const QStringView cell : views_)
            cells.append(cell.toString());
        while (cells.size() < minSize)
            cells.append(QString());
        return cells;
    }

private:
    QVarLengthArray<QStringView, 12> views_;
    QStringList owned_;
    bool plain_ = true;
};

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
    void add(const RowCells &cells, const RunoffValues &values)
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
        rows_.push_back({cells.toList(), values, false});
        rowOfKey_.emplace(keyTexts(key), index);
        const auto block = blockOfKind_.constFind(values.kind);
        if (block != blockOfKind_.cend()) {
            blocks_[size_t(*block)].push_back(index);
        } else {
            blockOfKind_.insert(values.kind, int(blocks_.size()));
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
    void add(const RowCells &cells, const QString &storage, const LidValues &values)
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
        QStringList texts = cells.toList(LidCellCount);
        texts[LidStorage] = storage;
        rows_.push_back({std::move(texts), values, false});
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
    struct Row {
        QStringList cells;
        LidValues values;
        bool merged;
    };

    std::vector<Row> rows_;
    RowIndex<5> rowOfKey_;
};

// A zone LID row joined again with its new storage text. A plain row's cells hold neither '|'
// nor '"', so the strict join is a plain join; other rows go through joinStrict.
QString rejoinLidRow(const RowCells &cells, const QString &storage)
{
    if (!cells.plain()) {
        QStringList texts = cells.toList(LidCellCount);
        texts[LidStorage] = storage;
        return joinStrict(texts);
    }
    const qsizetype count = std::max<qsizetype>(cells.size(), LidCellCount);
    qsizetype length = count - 1 + storage.size();
    for (qsizetype i = 0; i < cells.size(); ++i)
        length += i == LidStorage ? 0 : cells[i].size();
    QString row;
    row.reserve(length);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            row.append(u'|');
        if (i == LidStorage)
            row.append(storage);
        else
            row.append(cells[i]);
    }
    return row;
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
        zone_ = zone;

        for (qsizetype r = 0; r < record.runoffRows.size(); ++r) {
            const QString row = record.runoffRows.at(r);   // keeps the viewed text alive
            cells_.read(row);
            RunoffValues v;
            // The kind name (cell 0) and the delete column are never checked.
            if (!number(RunoffPhi, v.phi) || !number(RunoffPsi, v.psi) || !number(RunoffArea, v.area))
                return stop(GridTable::Runoff, r, badNumberMessage());
            v.kind = cells_[RunoffKind].toString();
            runoffMerge_.add(cells_, v);
            runoff.push_back(std::move(v));
        }

        for (qsizetype r = 0; r < record.lidRows.size(); ++r) {
            const QString row = record.lidRows.at(r);
            cells_.read(row);
            if (isBlank(cells_[LidName])) {
                failedColumn_ = LidName;
                return stop(GridTable::Lid, r, emptyNameMessage());
            }
            LidValues v;
            if (!number(LidCatchment, v.catchment) || !number(LidArea, v.area) || !number(LidDepth, v.depth)
                || !number(LidPorosity, v.porosity) || !number(LidSsRemoval, v.ss)
                || !number(LidSafety, v.safety))
                return stop(GridTable::Lid, r, badNumberMessage());
            const QString volume = storageText(storage(v));
            record.lidRows[r] = rejoinLidRow(cells_, volume);
            lidMerge_.add(cells_, volume, v);
            lid.push_back(v);
        }
        return std::nullopt;
    }

    // The numbers of the zone's rows, for its indicators.
    std::vector<RunoffValues> runoff;
    std::vector<LidValues> lid;

private:
    // Reads cell c as a number (the test validateCell makes for columns > 0); remembers the
    // column when it is not one.
    bool number(int c, double &out)
    {
        const std::optional<double> v = parseNumber(cells_[c]);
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

    // Blank after trimming blanks and control characters, as validateCell tests a name.
    static bool isBlank(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
    }

    RowCells cells_;
    RunoffMerge &runoffMerge_;
    LidMerge &lidMerge_;
    qsizetype zone_ = 0;
    int failedColumn_ = 0;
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
        calcZoneValues(record.results, merger.runoff, merger.lid, inputs);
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

    calcZoneValues(site.results, siteRunoff, siteLid, inputs);
    sitePollutionRemoval(zones, false);
    return outcome;
}

} // namespace drellow
