#pragma once
// Project files: a key file with a signature line, the project settings and three lines per
// zone (name, runoff rows, LID rows; the rows as loose pipe lists of loose-joined cells).
//
// Reading never trusts the file: a missing or wrong signature, a zone count that is missing,
// not a non-negative integer or larger than the zones the file holds are errors that leave
// nothing half-read; rows are cut or padded to the cells a zone's grid has.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/project.h"
#include "core/textfile.h"

namespace drellow {

QString projectSignature();     // the fixed text of the "SIGN" line
QString projectDataVersion();   // "1.00"
QString wrongProjectFormatMessage();   // "该文件不包含正确的数据格式，请确认后重试~"
QString oldProjectFormatMessage();     // the notice shown when an old-format file is upgraded

// The zone keys: i + "-分区名称", i + "-径流系数", i + "-LID设施" (i without leading zeros).
QString zoneNameKey(qsizetype zone);
QString zoneRunoffKey(qsizetype zone);
QString zoneLidKey(qsizetype zone);

// A zone as a project file holds it: its name and its grid rows, each exactly 5 (runoff) or
// 9 (LID) cells.
struct ProjectZoneData {
    QString name;
    QList<QStringList> runoffRows;
    QList<QStringList> lidRows;
};

struct ProjectFileData {
    QString province;          // "省"
    QString city;              // "市"
    QString runoffConfigName;  // "径流系数配置文件"
    QString safeRateText;      // "安全系数"
    QString targetRateText;    // "年径流总量控制率" (the rate as shown, with "%")
    QString dataVersion;       // "DATA_VERSION" as read
    QString projectName;       // "工程名称" (optional; empty when absent)
    bool upgraded = false;     // old format: "100" was inserted at cell 6 of every LID row
    DrawdownTimes drawdownTimes;   // "LID设施排空时间" (optional; written only when edited)
    bool continuousCheckInTables = false;   // "计算表格含连续降雨校核" = "1" (written only when set)
    QList<ProjectZoneData> zones;
};

// BadZoneCount also stands for a count above limits::MaxZones; TooLarge: a zone with more
// rows than limits::MaxRowsPerZone.
enum class ProjectFileError { None, Unreadable, WrongSignature, BadZoneCount, TooLarge };

struct ProjectFileReadResult {
    ProjectFileError error = ProjectFileError::None;
    QString message;   // Chinese reason when error != None
    ProjectFileData data;
    bool ok() const { return error == ProjectFileError::None; }
};

// The upgrade of one old-format LID row (loose-joined cells): the safety-factor cell "100" goes
// in at index 6; a row shorter than six cells is first padded with empty cells.
QString upgradeOldLidRow(const QString &row);

ProjectFileReadResult parseProjectLines(const QStringList &lines);
ProjectFileReadResult readProjectFile(const QString &path);

// The file's lines for the model: the eight project lines, then three lines per zone 1..n, then
// "LID设施排空时间" when the model has edited drawdown times and "计算表格含连续降雨校核=1" when
// the tables report carries the continuous check (readers before them ignore the keys).
QStringList projectFileLines(const ProjectModel &model);
// GBK, unless some text has no GBK code (emoji, rare CJK extension characters): then UTF-8
// with a byte-order mark, which every reader of these files accepts, instead of losing them.
TextEncoding projectFileEncoding(const QStringList &lines);
// Writes the lines with CR LF through OutputFile; a failure keeps the old file.
bool writeProjectFile(const QString &path, const ProjectModel &model, QString *error = nullptr);

// Replaces the model's zones by the file's: zone i gets the generated name of number i as its
// key, the stored name, and its rows. The site record is emptied; results are left to the next
// calculation.
void applyProjectZones(ProjectModel &model, const ProjectFileData &data);

} // namespace drellow
