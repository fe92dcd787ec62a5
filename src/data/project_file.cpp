#include "data/project_file.h"

#include <QStringEncoder>

#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

const QString &keySign() { static const QString k = u"SIGN"_s; return k; }
const QString &keyVersion() { static const QString k = u"DATA_VERSION"_s; return k; }
const QString &keyProvince() { static const QString k = u"省"_s; return k; }
const QString &keyCity() { static const QString k = u"市"_s; return k; }
const QString &keyConfig() { static const QString k = u"径流系数配置文件"_s; return k; }
const QString &keySafeRate() { static const QString k = u"安全系数"_s; return k; }
const QString &keyTargetRate() { static const QString k = u"年径流总量控制率"_s; return k; }
const QString &keyZoneCount() { static const QString k = u"汇水分区个数"_s; return k; }

constexpr int SafetyCellIndex = 6;

QStringList fitCells(QStringList cells, int count)
{
    cells.resize(count);
    return cells;
}

QList<QStringList> gridRows(const QString &value, int count)
{
    QList<QStringList> rows;
    const QStringList items = splitLoose(value);
    rows.reserve(items.size());
    for (const QString &item : items)
        rows.append(fitCells(splitLoose(item), count));
    return rows;
}

QString joinRows(const QStringList &modelRows)
{
    QStringList rows;
    rows.reserve(modelRows.size());
    for (const QString &row : modelRows)
        rows.append(joinLoose(splitStrict(row)));
    return joinLoose(rows);
}

bool zonePresent(const QStringList &lines, qsizetype zone)
{
    return hasKey(lines, zoneNameKey(zone)) || hasKey(lines, zoneRunoffKey(zone))
        || hasKey(lines, zoneLidKey(zone));
}

ProjectFileReadResult failure(ProjectFileError error, const QString &message)
{
    ProjectFileReadResult result;
    result.error = error;
    result.message = message;
    return result;
}

} // namespace

QString projectSignature() { return u"Drellow海绵城市设计计算工程文件"_s; }
QString projectDataVersion() { return u"1.00"_s; }
QString wrongProjectFormatMessage() { return u"该文件不包含正确的数据格式，请确认后重试~"_s; }
QString oldProjectFormatMessage()
{
    return u"发现旧版本数据，自动升级导入！\r\n重新保存工程后，不在出现此提示"_s;
}

QString zoneNameKey(qsizetype zone) { return QString::number(zone) + u"-分区名称"_s; }
QString zoneRunoffKey(qsizetype zone) { return QString::number(zone) + u"-径流系数"_s; }
QString zoneLidKey(qsizetype zone) { return QString::number(zone) + u"-LID设施"_s; }

QString upgradeOldLidRow(const QString &row)
{
    QStringList cells = splitLoose(row);
    if (cells.size() < SafetyCellIndex)
        cells.resize(SafetyCellIndex);
    cells.insert(SafetyCellIndex, u"100"_s);
    return joinLoose(cells);
}

ProjectFileReadResult parseProjectLines(const QStringList &lines)
{
    if (keyValue(lines, keySign()) != projectSignature())
        return failure(ProjectFileError::WrongSignature, wrongProjectFormatMessage());

    // The zone count decides how many zones are read; a count the file cannot back up would
    // leave a half-opened project, so it is refused before anything is taken over.
    if (!hasKey(lines, keyZoneCount()))
        return failure(ProjectFileError::BadZoneCount, u"工程文件缺少“汇水分区个数”，无法打开。"_s);
    const QString countText = keyValue(lines, keyZoneCount());
    const std::optional<qint64> count = parseInteger(countText);
    if (!count || *count < 0) {
        return failure(ProjectFileError::BadZoneCount,
                       u"工程文件中的“汇水分区个数”（%1）不是有效的分区个数，无法打开。"_s.arg(countText));
    }
    qsizetype present = 0;
    while (present < *count && zonePresent(lines, present + 1))
        ++present;
    if (present < *count) {
        return failure(ProjectFileError::BadZoneCount,
                       u"工程文件中的“汇水分区个数”为%1，但文件只包含%2个汇水分区的数据，无法打开。"_s
                           .arg(*count)
                           .arg(present));
    }

    ProjectFileReadResult result;
    ProjectFileData &data = result.data;
    data.province = keyValue(lines, keyProvince());
    data.city = keyValue(lines, keyCity());
    data.runoffConfigName = keyValue(lines, keyConfig());
    data.safeRateText = keyValue(lines, keySafeRate());
    data.targetRateText = keyValue(lines, keyTargetRate());
    data.dataVersion = keyValue(lines, keyVersion());
    data.upgraded = trimText(data.dataVersion).isEmpty();

    data.zones.reserve(present);
    for (qsizetype i = 1; i <= present; ++i) {
        ProjectZoneData zone;
        zone.name = keyValue(lines, zoneNameKey(i));
        zone.runoffRows = gridRows(keyValue(lines, zoneRunoffKey(i)), RunoffCellCount);
        QString lidValue = keyValue(lines, zoneLidKey(i));
        if (data.upgraded) {
            QStringList rows = splitLoose(lidValue);
            for (QString &row : rows)
                row = upgradeOldLidRow(row);
            lidValue = joinLoose(rows);
        }
        zone.lidRows = gridRows(lidValue, LidCellCount);
        data.zones.append(zone);
    }
    return result;
}

ProjectFileReadResult readProjectFile(const QString &path)
{
    TextLines text;
    QString error;
    if (!readTextFile(path, text, &error))
        return failure(ProjectFileError::Unreadable, error);
    return parseProjectLines(text.lines);
}

QStringList rowCells(const QString &row, int count)
{
    return fitCells(splitStrict(row), count);
}

QStringList projectFileLines(const ProjectModel &model)
{
    const ZoneList &zones = model.zones;
    QStringList lines;
    lines.reserve(8 + 3 * zones.zoneCount());
    const auto line = [&lines](const QString &key, const QString &value) { lines.append(key + u'=' + value); };
    line(keySign(), projectSignature());
    line(keyVersion(), projectDataVersion());
    line(keyProvince(), model.province);
    line(keyCity(), model.city);
    line(keyConfig(), model.runoffConfigName);
    line(keySafeRate(), model.safeRateText);
    line(keyTargetRate(), model.targetRateText);
    line(keyZoneCount(), QString::number(zones.zoneCount()));
    for (qsizetype i = 1; i <= zones.zoneCount(); ++i) {
        const ZoneRecord &record = zones.record(i);
        line(zoneNameKey(i), record.name);
        line(zoneRunoffKey(i), joinRows(record.runoffRows));
        line(zoneLidKey(i), joinRows(record.lidRows));
    }
    return lines;
}

TextEncoding projectFileEncoding(const QStringList &lines)
{
    QStringEncoder gbk("GBK");
    for (const QString &line : lines) {
        const QByteArray bytes = gbk.encode(line);   // the encoding runs on conversion
        if (gbk.hasError())
            return TextEncoding::Utf8Bom;
    }
    return TextEncoding::Gbk;
}

bool writeProjectFile(const QString &path, const ProjectModel &model, QString *error)
{
    const QStringList lines = projectFileLines(model);
    return writeTextFile(path, lines, projectFileEncoding(lines), error);
}

void applyProjectZones(ProjectModel &model, const ProjectFileData &data)
{
    ZoneList &zones = model.zones;
    zones.clearZones();
    for (const ProjectZoneData &zone : data.zones) {
        ZoneRecord &record = zones.record(zones.addZone());
        record.name = zone.name;
        for (const QStringList &cells : zone.runoffRows)
            record.runoffRows.append(joinLoose(cells));
        for (const QStringList &cells : zone.lidRows)
            record.lidRows.append(joinStrict(cells));
    }
}

} // namespace drellow
