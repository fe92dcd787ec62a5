#pragma once
// The zone record, the zone list and the fixed vocabulary of result and marker names.
#include <vector>
#include <QSet>
#include <QString>
#include <QStringList>

namespace drellow {

// One catchment zone, or the whole site ("整个地块").
struct ZoneRecord {
    QString name;
    QStringList runoffRows; // runoff rows: kind|φ|ψ|area|(empty)
    QStringList lidRows;        // LID rows: name|catchment|area|depth|porosity|SS|safety|storage|(empty)
    QStringList results;         // name=value, in the order the calculation writes them
};

inline constexpr int RunoffCellCount = 5;
inline constexpr int LidCellCount = 9;

enum RunoffCell { RunoffKind = 0, RunoffPhi = 1, RunoffPsi = 2, RunoffArea = 3, RunoffDelete = 4 };
enum LidCell {
    LidName = 0, LidCatchment = 1, LidArea = 2, LidDepth = 3, LidPorosity = 4,
    LidSsRemoval = 5, LidSafety = 6, LidStorage = 7, LidDelete = 8
};

QString siteName();          // "整个地块"
QString zoneNamePattern();   // "第%d汇水分区"

// The grid headers of the two row layouts (cell order) and their column widths.
QStringList runoffHeaders();
QStringList lidHeaders();
const std::vector<int> &runoffColumnWidths();
const std::vector<int> &lidColumnWidths();

// The 37 names of the marker vocabulary, in their fixed order.
const QStringList &variableNames();

// A result value by name: trimmed, or "-" when absent or blank.
QString resultText(const ZoneRecord &record, QStringView name);

// Entry 0 is the site, entries 1..n the zones; the entry index is the zone number.
// The key is the generated name a zone was created with; renames change only name,
// so a generated name is never freed by a rename.
class ZoneList {
public:
    ZoneList();

    qsizetype count() const { return qsizetype(entries_.size()); }   // site + zones
    qsizetype zoneCount() const { return count() - 1; }

    ZoneRecord &site() { return entries_[0].record; }
    const ZoneRecord &site() const { return entries_[0].record; }
    ZoneRecord &record(qsizetype index) { return entries_[size_t(index)].record; }
    const ZoneRecord &record(qsizetype index) const { return entries_[size_t(index)].record; }
    const QString &key(qsizetype index) const { return entries_[size_t(index)].key; }
    // The index (1..n) of the zone with that key, or -1 when no zone has it (any more); the
    // site is no zone.
    qsizetype indexOfKey(const QString &key) const;

    // The first "第%d汇水分区" (k = 1, 2, ...) that is not a key of the list. Amortised
    // constant time: the numbers in use are a set, searched from the lowest one freed.
    QString nextGeneratedName() const;
    // Appends a zone under the next generated name; returns its index.
    qsizetype addZone();
    void removeZone(qsizetype index);   // 1..n
    void clearZones();                  // keeps only the site, with empty lists

private:
    struct Entry {
        QString key;
        int number = 0;   // k of the generated key; 0 for the site
        ZoneRecord record;
    };
    int nextFreeNumber() const;

    std::vector<Entry> entries_;
    QSet<int> usedNumbers_;
    mutable int firstCandidate_ = 1;   // no number below it is free
};

} // namespace drellow
