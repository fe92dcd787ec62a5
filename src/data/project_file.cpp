#include "data/project_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <vector>
#include <QStringEncoder>

#include "core/input_limits.h"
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
const QString &keyDrawdowns() { static const QString k = u"LID设施排空时间"_s; return k; }
const QString &keyCheckInTables() { static const QString k = u"计算表格含连续降雨校核"_s; return k; }
// Optional, after the zones: readers that do not know it pass over it.
const QString &keyProjectName() { static const QString k = u"工程名称"_s; return k; }

constexpr int SafetyCellIndex = 6;

constexpr QStringView NameKeySuffix = u"-分区名称";
constexpr QStringView RunoffKeySuffix = u"-径流系数";
constexpr QStringView LidKeySuffix = u"-LID设施";

// A zone's key ("12-径流系数"), made in place: reading a project looks up several for every
// zone, and the look-ups need no string of their own. Writing takes the same keys as strings.
class ZoneKey {
public:
    QStringView operator()(qsizetype zone, QStringView suffix)
    {
        char digits[20];
        const char *end = std::to_chars(digits, digits + sizeof digits, zone).ptr;
        char16_t *out = std::copy(static_cast<const char *>(digits), end, text_.data());
        out = std::copy_n(suffix.utf16(), suffix.size(), out);
        return QStringView(text_.data(), out - text_.data());
    }

private:
    std::array<char16_t, 32> text_;   // 20 digits and the longest suffix
};

// The same cell texts come back zone after zone (kinds, coefficients, depths, rates): a text met
// again while it is still in this small cache is shared with the cell that brought it, so a large
// project holds, and later frees, a fraction of the strings it would otherwise. The cache stays
// the same size however large the project is (a set of every text ever seen grows with it and
// makes each look-up a cache miss); texts that come once, such as areas, simply are not shared.
class SharedCellTexts {
public:
    QString text(QStringView cell)
    {
        if (cell.isEmpty())
            return {};
        QString &slot = slots_[qHash(cell, seed_) % slots_.size()];
        if (slot != cell)
            slot = cell.toString();
        return slot;
    }

private:
    size_t seed_ = QHashSeed::globalSeed();
    std::array<QString, 512> slots_;
};

// A zone's rows from its line's value, each row cut or padded to the grid's columns (cells
// beyond them are not read). False when there are more rows than a zone may have. The rows are
// gathered in the reader's scratch list and then moved into a list of their exact size: a large
// project's reading then frees next to nothing while it builds the zones.
class GridRowReader {
public:
    bool read(QStringView value, int count, QList<QStringList> &rows, QString (*upgrade)(const QString &) = nullptr)
    {
        scratch_.clear();
        PipeListReader rowReader(value, false);
        QStringView row;
        QString upgraded;
        while (rowReader.next(row)) {
            if (qsizetype(scratch_.size()) == limits::MaxRowsPerZone)
                return false;
            if (upgrade) {
                upgraded = upgrade(row.toString());
                row = upgraded;
            }
            QStringList cells;
            cells.reserve(count);
            PipeListReader cellReader(row, false);
            QStringView cell;
            while (cells.size() < count && cellReader.next(cell))
                cells.append(texts_.text(cell));
            cells.resize(count);
            scratch_.push_back(std::move(cells));
        }
        rows = QList<QStringList>(std::make_move_iterator(scratch_.begin()), std::make_move_iterator(scratch_.end()));
        return true;
    }

private:
    SharedCellTexts texts_;
    std::vector<QStringList> scratch_;
};

QString tooManyRowsMessage(qsizetype zone, const QString &key)
{
    return u"工程文件中第%1个汇水分区的“%2”超过%3行，无法打开。"_s.arg(zone).arg(key).arg(limits::MaxRowsPerZone);
}

QString joinRows(const QList<QStringList> &modelRows)
{
    QStringList rows;
    rows.reserve(modelRows.size());
    for (const QStringList &row : modelRows)
        rows.append(joinLoose(row));
    return joinLoose(rows);
}

bool zonePresent(const KeyIndex &keys, qsizetype zone)
{
    ZoneKey key;
    return keys.has(key(zone, NameKeySuffix)) || keys.has(key(zone, RunoffKeySuffix)) || keys.has(key(zone, LidKeySuffix));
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

QString zoneNameKey(qsizetype zone) { return ZoneKey()(zone, NameKeySuffix).toString(); }
QString zoneRunoffKey(qsizetype zone) { return ZoneKey()(zone, RunoffKeySuffix).toString(); }
QString zoneLidKey(qsizetype zone) { return ZoneKey()(zone, LidKeySuffix).toString(); }

QString upgradeOldLidRow(const QString &row)
{
    // Cells past the nine of a row are dropped when the row is used; none are needed here.
    QStringList cells = splitLoose(row, LidCellCount - 1);
    if (cells.size() < SafetyCellIndex)
        cells.resize(SafetyCellIndex);
    cells.insert(SafetyCellIndex, u"100"_s);
    return joinLoose(cells);
}

ProjectFileReadResult parseProjectLines(const QStringList &lines)
{
    const KeyIndex keys(lines);
    if (keys.value(keySign()) != projectSignature())
        return failure(ProjectFileError::WrongSignature, wrongProjectFormatMessage());

    // The zone count decides how many zones are read; a count the file cannot back up would
    // leave a half-opened project, so it is refused before anything is taken over.
    if (!keys.has(keyZoneCount()))
        return failure(ProjectFileError::BadZoneCount, u"工程文件缺少“汇水分区个数”，无法打开。"_s);
    const QString countText = keys.value(keyZoneCount());
    const std::optional<qint64> count = parseInteger(countText);
    if (!count || *count < 0) {
        return failure(ProjectFileError::BadZoneCount,
                       u"工程文件中的“汇水分区个数”（%1）不是有效的分区个数，无法打开。"_s.arg(countText));
    }
    if (*count > limits::MaxZones) {
        return failure(ProjectFileError::BadZoneCount,
                       u"工程文件中的“汇水分区个数”为%1，超过了%2个的上限，无法打开。"_s.arg(*count).arg(limits::MaxZones));
    }
    qsizetype present = 0;
    while (present < *count && zonePresent(keys, present + 1))
        ++present;
    if (present < *count) {
        return failure(ProjectFileError::BadZoneCount,
                       u"工程文件中的“汇水分区个数”为%1，但文件只包含%2个汇水分区的数据，无法打开。"_s
                           .arg(*count)
                           .arg(present));
    }

    ProjectFileReadResult result;
    ProjectFileData &data = result.data;
    data.province = keys.value(keyProvince());
    data.city = keys.value(keyCity());
    data.runoffConfigName = keys.value(keyConfig());
    data.safeRateText = keys.value(keySafeRate());
    data.targetRateText = keys.value(keyTargetRate());
    data.dataVersion = keys.value(keyVersion());
    data.projectName = keys.value(keyProjectName());
    data.upgraded = trimText(data.dataVersion).isEmpty();
    data.drawdownTimes = parseDrawdownTimes(keys.value(keyDrawdowns()));
    data.continuousCheckInTables = trimText(keys.value(keyCheckInTables())) == u"1"_s;

    data.zones.reserve(present);
    GridRowReader rowReader;
    ZoneKey key;
    for (qsizetype i = 1; i <= present; ++i) {
        ProjectZoneData zone;
        zone.name = keys.value(key(i, NameKeySuffix));
        if (!rowReader.read(keys.valueView(key(i, RunoffKeySuffix)), RunoffCellCount, zone.runoffRows))
            return failure(ProjectFileError::TooLarge, tooManyRowsMessage(i, zoneRunoffKey(i)));
        if (!rowReader.read(keys.valueView(key(i, LidKeySuffix)), LidCellCount, zone.lidRows,
                          data.upgraded ? upgradeOldLidRow : nullptr))
            return failure(ProjectFileError::TooLarge, tooManyRowsMessage(i, zoneLidKey(i)));
        data.zones.append(std::move(zone));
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
    if (!model.drawdownTimes.isEmpty())
        line(keyDrawdowns(), drawdownTimesText(model.drawdownTimes));
    if (model.continuousCheckInTables)
        line(keyCheckInTables(), u"1"_s);
    if (!model.projectName.trimmed().isEmpty())
        line(keyProjectName(), model.projectName.trimmed());
    return lines;
}

TextEncoding projectFileEncoding(const QStringList &lines)
{
    return encodingKeepingText(lines, TextEncoding::Gbk);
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
    zones.reserveZones(data.zones.size());
    for (const ProjectZoneData &zone : data.zones) {
        ZoneRecord &record = zones.record(zones.addZone());
        record.name = zone.name;
        record.runoffRows = zone.runoffRows;
        record.lidRows = zone.lidRows;
    }
}

} // namespace drellow
