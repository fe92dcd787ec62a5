#pragma once
// The zone record, the zone list and the fixed vocabulary of result and marker names.
#include <vector>
#include <QSet>
#include <QString>
#include <QStringList>
#include "core/results.h"

namespace drellow {

// One catchment zone, or the whole site ("整个地块").
struct ZoneRecord {
    QString name;
    // The grid rows as their cells (RunoffCell / LidCell order). A row from the window or a
    // project file has exactly RunoffCellCount or LidCellCount cells; read cells with cellAt
    // or rowCells where a row may be shorter.
    QList<QStringList> runoffRows;   // kind, φ, ψ, area, (delete)
    QList<QStringList> lidRows;      // name, catchment, area, depth, porosity, SS, safety, storage, (delete)
    ResultList results;      // in the order the calculation writes them
};

inline constexpr int RunoffCellCount = 5;
inline constexpr int LidCellCount = 9;

enum RunoffCell { RunoffKind = 0, RunoffPhi = 1, RunoffPsi = 2, RunoffArea = 3, RunoffDelete = 4 };
enum LidCell {
    LidName = 0, LidCatchment = 1, LidArea = 2, LidDepth = 3, LidPorosity = 4,
    LidSsRemoval = 5, LidSafety = 6, LidStorage = 7, LidDelete = 8
};

// The cell, or an empty text when the row is shorter.
inline QString cellAt(const QStringList &cells, qsizetype i)
{
    return i < cells.size() ? cells[i] : QString();
}

// The row's cells cut or padded with empty cells to count.
QStringList rowCells(QStringList cells, int count);

QString siteName();          // "整个地块"
QString zoneNamePattern();   // "第%d汇水分区"

// The grid headers of the two row layouts (cell order) and their column widths.
QStringList runoffHeaders();
QStringList lidHeaders();
const std::vector<int> &runoffColumnWidths();
const std::vector<int> &lidColumnWidths();

// The 37 names of the marker vocabulary, in their fixed order: the titles of the tables and
// calculation texts, then the results that markers show (variableResults).
const QStringList &variableNames();
const QStringList &variableTitles();            // the first 9
const std::vector<Indicator> &variableResults();   // the other 28

// A result value: trimmed, or "-" when absent or blank.
QString resultText(const ZoneRecord &record, Indicator result);

// A zone's identity within its list: given when the zone is added and never given again (not
// after a removal, not after clearZones), so a window can hold it instead of a position that
// moves when an earlier zone is removed. The site is 0.
using ZoneId = quint64;

// Entry 0 is the site, entries 1..n the zones; the entry index is the zone number.
// The key is the generated name a zone was created with; renames change only name,
// so a generated name is never freed by a rename.
//
// An index out of range is a programming error: it asserts in a debug build and throws
// std::out_of_range otherwise (never reads past the list). Use indexOf/find with an id where
// the zone may be gone.
class ZoneList {
public:
    ZoneList();

    qsizetype count() const { return qsizetype(entries_.size()); }   // site + zones
    qsizetype zoneCount() const { return count() - 1; }

    ZoneRecord &site() { return entries_[0].record; }
    const ZoneRecord &site() const { return entries_[0].record; }
    ZoneRecord &record(qsizetype index) { return entry(index).record; }
    const ZoneRecord &record(qsizetype index) const { return entry(index).record; }
    const QString &key(qsizetype index) const { return entry(index).key; }
    ZoneId id(qsizetype index) const { return entry(index).id; }

    // The index of the zone with that id, or -1 when it is no longer in the list. Logarithmic:
    // ids grow in list order.
    qsizetype indexOf(ZoneId id) const;
    // The record of the zone with that id, or nullptr when it is no longer in the list.
    ZoneRecord *find(ZoneId id);
    const ZoneRecord *find(ZoneId id) const;
    // The index (1..n) of the zone with that key, or -1 when no zone has it (any more); the
    // site is no zone.
    qsizetype indexOfKey(const QString &key) const;

    // The first "第%d汇水分区" (k = 1, 2, ...) that is not a key of the list. Amortised
    // constant time: the numbers in use are a set, searched from the lowest one freed.
    QString nextGeneratedName() const;
    // Appends a zone under the next generated name; returns its index.
    qsizetype addZone();
    // Room for that many zones, so that adding a whole project's zones moves none of them.
    void reserveZones(qsizetype zones);
    void removeZone(qsizetype index);   // 1..n; other indexes are ignored
    void clearZones();                  // keeps only the site, with empty lists

private:
    struct Entry {
        QString key;
        int number = 0;   // k of the generated key; 0 for the site
        ZoneId id = 0;
        ZoneRecord record;
    };
    int nextFreeNumber() const;
    Entry &entry(qsizetype index);
    const Entry &entry(qsizetype index) const;

    std::vector<Entry> entries_;
    QSet<int> usedNumbers_;
    mutable int firstCandidate_ = 1;   // no number below it is free
    ZoneId lastId_ = 0;
};

} // namespace drellow
