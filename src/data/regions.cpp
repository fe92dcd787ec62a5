#include "data/regions.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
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

QString RegionList::entryFor(const QString &name)
{
    return pinyinInitials(name) + u'=' + name;
}

bool RegionList::add(const QString &name)
{
    const QString entry = entryFor(name);
    const QCollator &collator = entryCollator();
    // Binary search for the insertion point; an equal entry means a duplicate.
    qsizetype lo = 0;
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
    return splitStrict(line);
}

QStringList controlRateTableFromText(QStringView text)
{
    return splitLoose(text);
}

QString customControlRateSource()
{
    return u"自定义年径流总量控制率"_s;
}

ControlRateGridTexts controlRateGridTexts(const QStringList &controlRateTable)
{
    ControlRateGridTexts grid;
    grid.rateHeader = resultName(Result::TargetRate);
    grid.rainfallHeader = resultName(Result::TargetRainfall);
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

bool RegionSelection::loadProvinces(QString *error)
{
    provinceList_.clear();
    cityList_.clear();
    if (db_ && db_->isOpen()) {
        for (const QString &name : db_->provinceNames())
            provinceList_.add(trimText(name));
    }

    customRateLines_.clear();
    bool ok = true;
    const QString path = customControlRateFilePath(programFolder_);
    if (QFileInfo::exists(path)) {
        TextLines text;
        if (readTextFile(path, text, error))
            customRateLines_ = text.lines;
        else
            ok = false;
    }
    for (qsizetype i = customRateLines_.size() - 1; i >= 0; --i) {
        const QString &line = customRateLines_[i];
        const QStringList fields = trimText(line).isEmpty() ? QStringList() : customLineFields(line);
        const QString name = fields.isEmpty() ? QString() : trimText(fields.first());
        if (name.isEmpty()) {
            customRateLines_.removeAt(i);
            continue;
        }
        provinceList_.add(name);
    }
    return ok;
}

void RegionSelection::loadCities(const QString &province)
{
    cityList_.clear();
    if (db_ && db_->isOpen()) {
        if (const auto id = db_->regionIdByName(province)) {
            for (const QString &name : db_->cityNames(*id))
                cityList_.add(trimText(name));
        }
    }
    for (qsizetype i = customRateLines_.size() - 1; i >= 0; --i) {
        const QStringList fields = customLineFields(customRateLines_[i]);
        if (fields.size() < 2 || trimText(fields[0]) != province)
            continue;
        const QString city = trimText(fields[1]);
        if (!city.isEmpty())
            cityList_.add(city);
    }
}

std::optional<ControlRateSelection> RegionSelection::findControlRateTable(const QString &province,
                                                                         const QString &city) const
{
    ControlRateSelection found;
    for (const QString &line : customRateLines_) {
        QStringList fields = customLineFields(line);
        if (fields.size() < 2 || trimText(fields[0]) != province || trimText(fields[1]) != city)
            continue;
        fields.remove(0, 2);
        found.table = controlRateTableFromText(fields.join(u'|'));   // a later line wins
        found.source = customControlRateSource();
        found.fromCustomFile = true;
    }
    if (!found.table.isEmpty())
        return found;

    if (!db_ || !db_->isOpen() || city.isEmpty())
        return std::nullopt;
    const auto cityId = db_->cityIdByName(city);
    if (!cityId)
        return std::nullopt;
    const auto record = db_->controlRateData(*cityId);
    if (!record)
        return std::nullopt;
    return ControlRateSelection{controlRateTableFromText(record->data1), record->source, false};
}

void RegionSelection::clearSelection()
{
    selectedProvince_.clear();
    selectedCity_.clear();
    chosenProvince_.clear();
    chosenCity_.clear();
}

std::optional<QString> RegionSelection::chooseProvince(const QString &provinceItem)
{
    clearSelection();
    const QString name = trimText(provinceItem);
    chosenProvince_ = name;
    if (provinceList_.containsName(name))
        selectedProvince_ = name;
    loadCities(name);
    if (cityList_.isEmpty())
        return std::nullopt;   // the city box stays empty; the table is left as it was
    const QString first = cityList_.name(0);
    chooseCity(name, first);
    return first;
}

bool RegionSelection::chooseCity(const QString &provinceItem, const QString &cityItem)
{
    const QString city = trimText(cityItem);
    const QString province = trimText(provinceItem);
    chosenCity_ = city;
    selectedCity_ = cityList_.containsName(city) ? city : QString();

    controlRateTable_.clear();
    controlRateSource_.clear();
    const auto found = findControlRateTable(province, city);
    if (!found)
        return false;
    controlRateTable_ = found->table;
    controlRateSource_ = found->source;
    return true;
}

bool RegionSelection::reloadRegions(const QString &province, const QString &city)
{
    loadProvinces();
    const bool provinceFound = provinceList_.lastIndexOfName(province) >= 0;
    if (!provinceFound) {
        // Nothing chosen in the province box: its change empties the selection only.
        clearSelection();
        return false;
    }
    chooseProvince(province);
    const qsizetype cityIndex = cityList_.lastIndexOfName(city);
    if (cityIndex < 0) {
        // Nothing chosen in the city box: the first city's table stays.
        chosenCity_.clear();
        return false;
    }
    chooseCity(province, cityList_.name(cityIndex));
    return true;
}

} // namespace drellow
