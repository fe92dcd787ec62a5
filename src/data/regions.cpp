#include "data/regions.h"

#include <algorithm>
#include <vector>

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include "core/input_limits.h"
#include "core/keyfile.h"
#include "core/pipelist.h"
#include "core/results.h"
#include "core/textfile.h"
#include "data/custom_control_rates.h"
#include "data/pinyin.h"
#include "data/rainfall_database.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// Entries are mostly Latin initials; names with the same initials fall back to the Chinese
// collation (by reading), so the order does not depend on the machine's locale.
const QCollator &entryCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

// The initials come first so that sorting whole entries sorts by initials, and the name after "="
// only decides between equal initials.
QString RegionList::entryFor(const QString &name)
{
    return pinyinInitials(name) + u'=' + name;
}

// Equality is the collator's, which ignores case, so names differing only in letter case count as
// duplicates and the one added first stays. The search relies on the list being sorted by this
// same collator.
bool RegionList::add(const QString &name)
{
    const QString entry = entryFor(name);
    const QCollator &collator = entryCollator();
    // Binary search for the insertion point; an equal entry means a duplicate.
    qsizetype lo = 0;
    // The insertion point stays within [lo, hi]. Adding D to A, C, E: mid 1 is C, so lo becomes 2;
    // mid 2 is E, so hi becomes 2; D is inserted at 2.
    qsizetype hi = entries_.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        const int c = collator.compare(entries_[mid], entry);
        if (c == 0)
            return false;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    entries_.insert(lo, entry);
    return true;
}

void RegionList::addAll(const QStringList &names)
{
    if (names.isEmpty())
        return;
    const QCollator &collator = entryCollator();
    // Sort keys compare as the collator does, at the cost of a byte comparison. The stable sort
    // keeps entries already there before new ones, and new ones in the order given: the first
    // of equal entries is the one add() would have kept.
    struct Keyed {
        QCollatorSortKey key;
        QString entry;
    };
    std::vector<Keyed> all;
    all.reserve(size_t(entries_.size() + names.size()));
    // A name listed many times costs one entry and one sort key (an entry is its name's).
    QSet<QString> seen;
    for (QString &entry : entries_) {
        seen.insert(lineValue(entry));
        all.push_back({collator.sortKey(entry), std::move(entry)});
    }
    for (const QString &name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        QString entry = entryFor(name);
        all.push_back({collator.sortKey(entry), std::move(entry)});
    }
    std::stable_sort(all.begin(), all.end(), [](const Keyed &a, const Keyed &b) { return a.key.compare(b.key) < 0; });
    entries_.clear();
    entries_.reserve(qsizetype(all.size()));
    for (size_t i = 0; i < all.size(); ++i) {
        if (i == 0 || all[i - 1].key.compare(all[i].key) != 0)
            entries_.append(std::move(all[i].entry));
    }
}

// value() gives an empty string for an index out of range, so a bad index does not fail an
// assertion here.
QString RegionList::name(qsizetype index) const
{
    return lineValue(entries_.value(index));
}

QString RegionList::initials(qsizetype index) const
{
    return lineKey(entries_.value(index));
}

QStringList RegionList::names() const
{
    QStringList out;
    out.reserve(entries_.size());
    for (const QString &entry : entries_)
        out << lineValue(entry);
    return out;
}

bool RegionList::containsName(const QString &name) const
{
    return lastIndexOfName(name) >= 0;
}

// Compares the name exactly, including letter case, unlike add(). A name that add() refused as a
// case variant is therefore not found under its own spelling.
qsizetype RegionList::lastIndexOfName(const QString &name) const
{
    for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
        if (lineValue(entries_[i]) == name)
            return i;
    }
    return -1;
}

QStringList RegionList::filterNames(const QString &typed) const
{
    const QString trimmed = trimText(typed);
    if (trimmed.isEmpty())
        return names();
    // The typed text goes through the same conversion as the stored names, so Chinese characters
    // and plain initials can both be typed. With the key B, entries with initials BJ and BD match
    // and GB does not. An empty key would match every entry.
    const QString key = pinyinInitials(trimmed.toUpper());
    QStringList out;
    for (const QString &entry : entries_) {
        if (lineKey(entry).left(key.size()) == key)
            out << lineValue(entry);
    }
    return out;
}

QStringList customLineFields(const QString &line)
{
    // The province, the city and one pair past the limit: a longer table still shows as too long.
    return splitStrict(line, limits::MaxControlRatePairs + 2);
}

QStringList controlRateTableFromText(QStringView text)
{
    // One pair past the limit is read, so that a longer table shows; the rest is never split.
    return splitLoose(text, limits::MaxControlRatePairs);
}

QString customControlRateSource()
{
    return u"自定义年径流总量控制率"_s;
}

// Both lists grow together, so index i refers to the same pair in each. The item "80=26.5" gives
// the rate "80%" and the rainfall "26.5".
ControlRateGridTexts controlRateGridTexts(const QStringList &controlRateTable)
{
    ControlRateGridTexts grid;
    grid.rateHeader = resultName(Indicator::TargetRate);
    grid.rainfallHeader = resultName(Indicator::TargetRainfall);
    for (const QString &pair : controlRateTable) {
        grid.rates << lineKey(pair) + u'%';
        grid.rainfalls << lineValue(pair);
    }
    return grid;
}

RegionSelection::RegionSelection(const RainfallDatabase *db, QString programFolder)
    : db_(db), programFolder_(std::move(programFolder))
{
}

// Keeps the first failure: later ones are dropped until a caller resets lastFailure_, so follow-up
// errors do not hide the original cause.
void RegionSelection::noteFailure(const Status &status)
{
    if (!status.ok() && lastFailure_.ok())
        lastFailure_ = status;
}

namespace {

QStringList trimmedNames(const QStringList &names)
{
    QStringList trimmed;
    trimmed.reserve(names.size());
    for (const QString &name : names)
        trimmed.append(trimText(name));
    return trimmed;
}

// The custom file's lines; none when it is missing (the normal case), an error when it exists
// but cannot be read.
Result<QStringList> readCustomLines(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QStringList();
    TextLines text;
    QString error;
    if (!readTextFile(path, text, &error))
        return Result<QStringList>::failure(ErrorCode::FileUnreadable, error);
    return text.lines;
}

} // namespace

Status RegionSelection::loadProvinces()
{
    provinceList_.clear();
    cityList_.clear();
    Status status;
    if (db_ && db_->isOpen()) {
        const Result<QStringList> names = db_->provinceNames();
        provinceList_.addAll(trimmedNames(names.valueOr({})));
        status = names.status();
    }

    const Result<QStringList> custom = readCustomLines(customControlRateFilePath(programFolder_));
    if (status.ok())
        status = custom.status();
    // Each line is split once; lines without a province name are dropped.
    customRateLines_.clear();
    customRegions_.clear();
    for (const QString &line : custom.valueOr({})) {
        if (trimText(line).isEmpty())
            continue;
        QStringList fields = customLineFields(line);
        CustomRegion region;
        region.province = trimText(fields.value(0));
        if (region.province.isEmpty())
            continue;
        region.hasCity = fields.size() >= 2;
        region.city = trimText(fields.value(1));
        if (region.hasCity) {
            fields.remove(0, 2);
            region.pairsText = fields.join(u'|');
        }
        customRateLines_.append(line);
        customRegions_.append(std::move(region));
    }
    QStringList customProvinces;
    customProvinces.reserve(customRegions_.size());
    for (qsizetype i = customRegions_.size() - 1; i >= 0; --i)
        customProvinces.append(customRegions_[i].province);
    provinceList_.addAll(customProvinces);
    lastFailure_ = status;
    return status;
}

Status RegionSelection::loadCities(const QString &province)
{
    cityList_.clear();
    Status status;
    if (db_ && db_->isOpen()) {
        const Result<std::optional<qint64>> id = db_->regionIdByName(province);
        status = id.status();
        if (id && id->has_value()) {
            const Result<QStringList> names = db_->cityNames(**id);
            cityList_.addAll(trimmedNames(names.valueOr({})));
            status = names.status();
        }
    }
    QStringList customCities;
    for (qsizetype i = customRegions_.size() - 1; i >= 0; --i) {
        const CustomRegion &region = customRegions_[i];
        if (region.hasCity && region.province == province && !region.city.isEmpty())
            customCities.append(region.city);
    }
    cityList_.addAll(customCities);
    noteFailure(status);
    return status;
}

namespace {

// A table longer than any real one would become as many grid columns and lookups: it is refused
// (the region then has no table) rather than read.
Result<QStringList> boundedRateTable(QStringView text, const QString &where)
{
    QStringList table = controlRateTableFromText(text);
    // The reader stops one item past the limit, so this test catches any longer table without
    // splitting all of its text.
    if (table.size() > limits::MaxControlRatePairs) {
        return Result<QStringList>::failure(
            ErrorCode::BadContent,
            u"%1的年径流总量控制率表多于%2对，无法使用。"_s.arg(where).arg(limits::MaxControlRatePairs));
    }
    return table;
}

} // namespace

Result<std::optional<ControlRateSelection>> RegionSelection::findControlRateTable(const QString &province,
                                                                                 const QString &city) const
{
    using Found = std::optional<ControlRateSelection>;
    // Points into customRegions_, which this const method does not change, so the pointer stays
    // valid throughout.
    const CustomRegion *custom = nullptr;
    for (const CustomRegion &region : customRegions_) {
        if (region.hasCity && region.province == province && region.city == city)
            custom = &region;   // a later line wins
    }
    if (custom) {
        const Result<QStringList> table = boundedRateTable(
            custom->pairsText, u"“%1”中“%2 %3”"_s.arg(customControlRateFileName(), province, city));
        if (!table)
            return table.error();
        // A custom line without pairs falls through to the database. A table that is too long has
        // already returned an error above and does not.
        if (!table->isEmpty())
            return Found(ControlRateSelection{*table, customControlRateSource(), true});
    }

    // Without a city there is nothing to look up in the database.
    if (!db_ || !db_->isOpen() || city.isEmpty())
        return Found();
    // The database is searched by city name alone; province only narrows the custom lines and
    // plays no part from here on.
    const Result<std::optional<qint64>> cityId = db_->cityIdByName(city);
    if (!cityId)
        return cityId.error();
    if (!cityId->has_value())
        return Found();
    const Result<std::optional<ControlRateRecord>> record = db_->controlRateData(**cityId);
    if (!record)
        return record.error();
    if (!record->has_value())
        return Found();
    const ControlRateRecord &data = **record;
    const Result<QStringList> table = boundedRateTable(data.data1, u"降雨数据库中“%1”"_s.arg(city));
    if (!table)
        return table.error();
    // Unlike the custom table, this one is not tested for being empty: a database row counts as
    // found whatever its pairs.
    return Found(ControlRateSelection{*table, data.source, false});
}

// Neither the lists nor controlRateTable_ are touched, so a table already loaded survives an
// emptied selection.
void RegionSelection::clearSelection()
{
    selectedProvince_.clear();
    selectedCity_.clear();
    chosenProvince_.clear();
    chosenCity_.clear();
}

// The reset belongs here and not in selectProvince(), because reloadRegions() calls that one too
// and must keep a failure noted while loading provinces.
std::optional<QString> RegionSelection::chooseProvince(const QString &provinceItem)
{
    lastFailure_ = Status();
    return selectProvince(provinceItem);
}

bool RegionSelection::chooseCity(const QString &provinceItem, const QString &cityItem)
{
    lastFailure_ = Status();
    return selectCity(provinceItem, cityItem);
}

std::optional<QString> RegionSelection::selectProvince(const QString &provinceItem)
{
    clearSelection();
    const QString name = trimText(provinceItem);
    // chosenProvince_ records the item as given, while selectedProvince_ is set only if the list
    // holds it. hasLocation() looks at the selected values.
    chosenProvince_ = name;
    if (provinceList_.containsName(name))
        selectedProvince_ = name;
    (void)loadCities(name);   // a failure is kept in lastFailure_
    if (cityList_.isEmpty())
        return std::nullopt;   // the city box stays empty; the table is left as it was
    const QString first = cityList_.name(0);
    // The return value is ignored: the first city counts as chosen even when it has no table.
    selectCity(name, first);
    return first;
}

bool RegionSelection::selectCity(const QString &provinceItem, const QString &cityItem)
{
    const QString city = trimText(cityItem);
    const QString province = trimText(provinceItem);
    chosenCity_ = city;
    selectedCity_ = cityList_.containsName(city) ? city : QString();

    // Emptied before the lookup, so a city without a table, or a failed query, cannot leave the
    // previous city's figures in place.
    controlRateTable_.clear();
    controlRateSource_.clear();
    const Result<std::optional<ControlRateSelection>> found = findControlRateTable(province, city);
    noteFailure(found.status());
    if (!found || !found->has_value())
        return false;
    controlRateTable_ = (*found)->table;
    controlRateSource_ = (*found)->source;
    return true;
}

// Order matters: the provinces are rebuilt first, selectProvince() then fills the cities, and only
// after that can the city be looked up.
bool RegionSelection::reloadRegions(const QString &province, const QString &city)
{
    lastFailure_ = Status();
    (void)loadProvinces();   // a failure is kept in lastFailure_
    const bool provinceFound = provinceList_.lastIndexOfName(province) >= 0;
    if (!provinceFound) {
        // Nothing chosen in the province box: its change empties the selection only.
        clearSelection();
        return false;
    }
    selectProvince(province);
    // selectProvince() has already chosen the first city, if there is one. When the wanted city is
    // missing, only chosenCity_ is emptied below; selectedCity_ keeps that first city, in line
    // with the table that stays loaded.
    const qsizetype cityIndex = cityList_.lastIndexOfName(city);
    if (cityIndex < 0) {
        // Nothing chosen in the city box: the first city's table stays.
        chosenCity_.clear();
        return false;
    }
    // Replaces the first city's table with the wanted one. True means that both names were found,
    // not that a table was.
    selectCity(province, cityList_.name(cityIndex));
    return true;
}

} // namespace drellow
