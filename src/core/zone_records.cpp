/*
 * Keeps the ordered list of zones behind a fixed site entry, and supplies the fixed texts, column
 * widths and result order used by tables and markers. Three pieces of state move together:
 * entries_, usedNumbers_ with the number k of each listed zone, and firstCandidate_, where the
 * search for a free k starts. addZone and removeZone have to change them in step, while clearZones
 * resets them and leaves the id counter running. Positions shift on removal, so a held ZoneId is
 * turned back into a position by binary search.
 */
#include "core/zone_records.h"

#include <algorithm>
#include <stdexcept>

#include "core/numbers.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow {

QStringList rowCells(QStringList cells, int count)
{
    cells.resize(count);
    return cells;
}

QString siteName()
{
    return u"整个地块"_s;
}

QString zoneNamePattern()
{
    return u"第%d汇水分区"_s;
}

QStringList runoffHeaders()
{
    return {u"汇水面种类"_s, u"雨量径流系数φ"_s, u"流量径流系数ψ"_s, u"面积(m2)"_s, QString()};
}

QStringList lidHeaders()
{
    return {u"LID设施名称"_s, u"汇水面积(m2)"_s, u"面积(m2)"_s, u"深度m"_s, u"孔隙率%"_s,
            u"SS去除率%"_s,   u"安全系数%"_s,    u"调蓄容积(m3)"_s, QString()};
}

const std::vector<int> &runoffColumnWidths()
{
    static const std::vector<int> widths{250, 95, 95, 55, 26};
    return widths;
}

const std::vector<int> &lidColumnWidths()
{
    static const std::vector<int> widths{100, 80, 60, 40, 50, 65, 65, 80, 26};
    return widths;
}

const QStringList &variableTitles()
{
    static const QStringList titles{
        u"下垫面组成及径流系数一览表"_s,
        u"LID设施控制规模计算表"_s,
        u"年径流污染去除率计算表"_s,
        u"计算结果表"_s,
        u"项目占地面积计算过程"_s,
        u"雨量综合径流系数计算过程"_s,
        u"流量综合径流系数计算过程"_s,
        u"年径流污染去除率计算过程"_s,
        u"LID设施对SS综合去除率计算过程"_s,
    };
    return titles;
}

const std::vector<Indicator> &variableResults()
{
    using enum Indicator;
    static const std::vector<Indicator> results{
        TargetRate, TargetRainfall, SunkenGreenShare, SunkenGreenArea, GreenArea, PavingShare,
        PavingArea, HardArea, GreenRoofShare, GreenRoofArea, RoofArea, SiteArea,
        RainfallCoefficient, FlowCoefficient, ControlVolume, ControlVolumePerArea,
        StorageBeforeSafety, Storage, StoragePerArea, SafetyFactor, AchievedRainfall, AchievedRate,
        Shortfall, SsRemoval, PollutionRemoval, StoragePerHardArea, RunoffVolume, AchievedRateProcess,
    };
    return results;
}

const QStringList &variableNames()
{
    // Built once, on first use, by appending the result names to a copy of the titles, so the
    // order of the two source lists fixes the position of each name.
    static const QStringList names = [] {
        QStringList all = variableTitles();
        for (const Indicator r : variableResults())
            all.append(resultName(r));
        return all;
    }();
    return names;
}

QString resultText(const ZoneRecord &record, Indicator result)
{
    const QString value = trimText(record.results.value(result));
    return value.isEmpty() ? u"-"_s : value;
}

ZoneList::ZoneList()
{
    Entry site;
    site.key = siteName();
    site.record.name = site.key;
    entries_.push_back(std::move(site));
}

ZoneList::Entry &ZoneList::entry(qsizetype index)
{
    Q_ASSERT_X(index >= 0 && index < count(), "ZoneList", "zone index out of range");
    return entries_.at(size_t(index));
}

const ZoneList::Entry &ZoneList::entry(qsizetype index) const
{
    Q_ASSERT_X(index >= 0 && index < count(), "ZoneList", "zone index out of range");
    return entries_.at(size_t(index));
}

qsizetype ZoneList::indexOf(ZoneId id) const
{
    // Binary search works because addZone appends with a rising id and erasing keeps the order;
    // inserting or reordering entries would break it. lower_bound gives the first id not below the
    // wanted one, so the id of a removed zone has to be ruled out by the equality test.
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), id,
                                        [](const Entry &e, ZoneId wanted) { return e.id < wanted; });
    return found != entries_.end() && found->id == id ? qsizetype(found - entries_.begin()) : -1;
}

ZoneRecord *ZoneList::find(ZoneId id)
{
    const qsizetype index = indexOf(id);
    return index >= 0 ? &entries_[size_t(index)].record : nullptr;
}

const ZoneRecord *ZoneList::find(ZoneId id) const
{
    const qsizetype index = indexOf(id);
    return index >= 0 ? &entries_[size_t(index)].record : nullptr;
}

int ZoneList::nextFreeNumber() const
{
    // After zone 2 of 1, 2, 3 is removed the search starts at 2 and returns it at once; when 2 is
    // taken again, the next call steps past 2 and 3 to 4.
    while (usedNumbers_.contains(firstCandidate_))
        ++firstCandidate_;
    return firstCandidate_;
}

QString ZoneList::nextGeneratedName() const
{
    return formatMessage(zoneNamePattern(), {nextFreeNumber()});
}

qsizetype ZoneList::indexOfKey(const QString &key) const
{
    for (size_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].key == key)
            return qsizetype(i);
    return -1;
}

qsizetype ZoneList::addZone()
{
    Entry zone;
    zone.number = nextFreeNumber();
    zone.key = formatMessage(zoneNamePattern(), {zone.number});
    zone.record.name = zone.key;
    // Incremented before use, so the first zone gets 1 and 0 stays with the site.
    zone.id = ++lastId_;
    usedNumbers_.insert(zone.number);
    entries_.push_back(std::move(zone));
    return count() - 1;
}

void ZoneList::reserveZones(qsizetype zones)
{
    // One more than the zones, for the site entry.
    entries_.reserve(size_t(zones) + 1);
    usedNumbers_.reserve(zones);
}

void ZoneList::removeZone(qsizetype index)
{
    if (index < 1 || index >= count())
        return;
    const int number = entries_[size_t(index)].number;
    usedNumbers_.remove(number);
    // Freeing a number above the candidate must not raise it, or a lower free number would be
    // skipped.
    firstCandidate_ = std::min(firstCandidate_, number);
    entries_.erase(entries_.begin() + index);
}

void ZoneList::clearZones()
{
    usedNumbers_.clear();
    firstCandidate_ = 1;
    // Entry 0 has to survive, as site() reads it without a check. lastId_ is not reset, so an id
    // held from before the clearing matches no later zone.
    entries_.resize(1);
    ZoneRecord &s = entries_[0].record;
    s.runoffRows.clear();
    s.lidRows.clear();
    s.results.clear();
}

} // namespace drellow
