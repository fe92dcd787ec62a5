/*
 * Keeps the user's own control-rate tables as one text line per region and answers whether a
 * region is already taken. Saving reads the whole file, drops the lines of the same region,
 * appends a newly built line and writes everything back. The existence check looks through these
 * lines first and asks the rainfall database only when none matches. Names are compared exactly,
 * so both paths trim them before any comparison.
 */
#include "data/custom_control_rates.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include "core/numbers.h"
#include "core/pipelist.h"
#include "data/program_folder.h"
#include "data/rainfall_database.h"

using namespace Qt::StringLiterals;

namespace drellow {

QString customControlRateFileName()
{
    return u"自定义年径流总量控制率.txt"_s;
}

QString customControlRateFilePath(const QString &programFolder)
{
    return programFilePath(programFolder, customControlRateFileName(), ProgramFileUse::Read);
}

namespace {

// Takes off a single sign: "80%" gives "80", and "%" alone gives an empty text, which
// customRateLine then leaves out.
QString withoutTrailingPercent(const QString &text)
{
    return text.endsWith(u'%') ? text.chopped(1) : text;
}

} // namespace

QList<RatePair> sortControlRatePairs(const QList<RatePair> &columns)
{
    QList<RatePair> pairs;
    for (const RatePair &column : columns) {
        const QString rate = trimText(column.rate);
        const QString rainfall = trimText(column.rainfall);
        if (rate.isEmpty() || rainfall.isEmpty())
            continue;
        pairs.append({withoutTrailingPercent(rate), withoutTrailingPercent(rainfall)});
    }
    // A rate that is no integer gets key 0 and moves ahead of the positive ones: "80%", "75",
    // "abc" come out as "abc", "75", "80".
    auto key = [](const RatePair &pair) { return parseInteger(pair.rate).value_or(0); };
    std::stable_sort(pairs.begin(), pairs.end(),
                     [&](const RatePair &a, const RatePair &b) { return key(a) < key(b); });
    return pairs;
}

QString customRateLine(const QString &province, const QString &city, const QList<RatePair> &pairs)
{
    QStringList fields{province, city};
    for (const RatePair &pair : pairs) {
        // Trimmed and checked again although sortControlRatePairs did so, because removing the
        // percent sign can leave a trailing blank ("80 %") or nothing at all.
        const QString rate = trimText(pair.rate);
        const QString rainfall = trimText(pair.rainfall);
        if (!rate.isEmpty() && !rainfall.isEmpty())
            fields << rate + u'=' + rainfall;
    }
    return joinStrict(fields);
}

bool customLineMatches(const QString &line, const QString &province, const QString &city)
{
    // A line with fewer than two fields matches no region, so a save carries it over unchanged.
    const QStringList fields = splitStrict(line, 2);
    return fields.size() >= 2 && fields[0] == province && fields[1] == city;
}

bool readCustomControlRates(const QString &programFolder, TextLines &out, QString *error)
{
    // Reset first, so that a missing file yields no lines even when the caller reuses out.
    out = TextLines{};
    const QString path = customControlRateFilePath(programFolder);
    if (!QFileInfo::exists(path))
        return true;
    return readTextFile(path, out, error);
}

bool saveCustomControlRate(const QString &programFolder, const QString &province,
                           const QString &city, const QList<RatePair> &pairs, QString *error)
{
    const QString p = trimText(province);
    const QString c = trimText(city);
    TextLines file;
    // An unreadable file is not overwritten: its other regions would be lost.
    if (!readCustomControlRates(programFolder, file, error))
        return false;
    // Runs from the end because removeAt shifts only the later lines, which have been checked
    // already.
    for (qsizetype i = file.lines.size() - 1; i >= 0; --i) {
        if (customLineMatches(file.lines[i], p, c))
            file.lines.removeAt(i);
    }
    file.lines.append(customRateLine(p, c, sortControlRatePairs(pairs)));
    // A file read as GBK is kept GBK unless a name needs more: then UTF-8 with a byte-order
    // mark, as project files do, rather than "?" in place of the name's characters.
    const QString path = programFilePath(programFolder, customControlRateFileName(), ProgramFileUse::Write);
    return writeTextFile(path, file.lines, encodingKeepingText(file.lines, file.encoding), error);
}

// Does not trim: the caller passes trimmed names.
bool customRegionExists(const QStringList &customLines, const QString &province, const QString &city)
{
    return std::any_of(customLines.begin(), customLines.end(), [&](const QString &line) {
        return customLineMatches(line, province, city);
    });
}

Result<bool> regionExists(const QStringList &customLines, const RainfallDatabase *db,
                          const QString &provinceName, const QString &cityName)
{
    const QString province = trimText(provinceName);
    const QString city = trimText(cityName);
    if (customRegionExists(customLines, province, city))
        return true;
    // Without an open database the custom lines alone decide, and that is no error.
    if (!db || !db->isOpen())
        return false;
    const Result<QList<RegionRow>> rows = db->shownRegionsNamed(city);
    if (!rows)
        return rows.error();
    // Several regions may share the city's name, so each is tried until one has the right owner. A
    // row with parentId 0 is its own owner and matches when province and city are the same name.
    for (const RegionRow &row : *rows) {
        QString owner = row.name;
        if (row.parentId != 0) {
            const Result<std::optional<QString>> parent = db->regionName(row.parentId);
            if (!parent)
                return parent.error();
            // A parent that is not found gives an empty owner, which no non-empty province equals.
            owner = parent->value_or(QString());
        }
        if (owner == province)
            return true;
    }
    return false;
}

Result<bool> regionExists(const QString &programFolder, const RainfallDatabase *db,
                          const QString &province, const QString &city)
{
    TextLines file;
    QString error;
    // An unreadable file is reported as a failure instead of "does not exist", since the region
    // might be in it.
    if (!readCustomControlRates(programFolder, file, &error))
        return Result<bool>::failure(ErrorCode::FileUnreadable, error);
    return regionExists(file.lines, db, province, city);
}

QString regionExistsQuestion(const QString &province, const QString &city)
{
    return u"要添加的区域["_s + province + u'-' + city + u"]已经存在，要覆盖吗？"_s;
}

} // namespace drellow
