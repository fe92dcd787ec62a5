#pragma once
// The content of every report table and calculation process text, built from the model. Most
// builders only read it; two change it as they build, as the report has always done:
// buildSurfaceTable deletes the record's runoff rows of area 0, and
// buildSitePollutionRemovalProcess rewrites the site's "年径流污染去除率(%)". Placing a result in
// the document (every occurrence of a marker, the record passes of the numbered markers) is the
// document layer's job; each builder below says which marker bodies it serves. "k-" stands for the numbered form 【*k-X*】 (k = 0 site, 1..n zones), whose
// record is zones.record(k); the plain form 【*X*】 takes the site record.
//
// Texts are written as the calculation stored them. Where a row cell or a result value must be
// read as a number and is not one, the builder throws ReportConversionError: the report run
// ends, tables already placed stay in the document, and the caller shows the error.
#include <exception>
#include <QByteArray>
#include <QString>
#include "core/zone_records.h"
#include "report/doc_table.h"

namespace drellow {

class ReportConversionError : public std::exception {
public:
    explicit ReportConversionError(QString offendingText);
    const QString &offendingText() const { return text_; }
    QString message() const;                       // user-facing, Chinese
    const char *what() const noexcept override;    // message() in UTF-8
private:
    QString text_;
    QByteArray utf8_;
};

// ---- Site summary tables (whole site and zones 1..n of the list) --------------------------

// 【*各汇水分区径流控制量表*】 (WriteZoneControlTable)
DocTable buildZoneControlTable(const ZoneList &zones);
// 【*LID设施及调蓄容积汇总表*】 (WriteLidSummaryTable)
DocTable buildLidSummaryTable(const ZoneList &zones);
// 【*汇水分区调蓄容积汇总表*】 (WriteZoneStorageTable)
DocTable buildZoneStorageTable(const ZoneList &zones);
// 【*设计调蓄容积计算表*】 (WriteDesignVolumeTable)
DocTable buildDesignVolumeTable(const ZoneList &zones);
// 【*综合雨量径流系数计算表*】 (WriteCompositeCoefficientTable)
DocTable buildCompositeCoefficientTable(const ZoneList &zones);
// 【*项目自评表*】 (WriteSelfAssessmentTable); 20 × n + 16 rows, no header shading.
DocTable buildSelfAssessmentTable(const ZoneList &zones);

// ---- Record tables: 【*k-X*】 with record k, and 【*X*】 with the site ---------------------

// X = "下垫面组成及径流系数一览表" (WriteSurfaceTable). Deletes the record's runoff rows whose
// area is exactly 0 first, so call it once per marker occurrence found, with the record itself
// (later writers of the same report see the shortened list until the next calculation).
DocTable buildSurfaceTable(ZoneRecord &record);
// X = "LID设施控制规模计算表" (WriteLidScaleTable)
DocTable buildLidScaleTable(const ZoneRecord &record);
// X = "计算结果表" (WriteResultTable); one row per results-grid caption.
DocTable buildResultTable(const ZoneRecord &record);
// X = "年径流污染去除率计算表" (WritePollutionTable)
DocTable buildPollutionTable(const ZoneRecord &record);

// ---- Calculation process texts: 【*k-X*】 with record k, and 【*X*】 with the site ---------
// Texts go in as they are (any length); line breaks are "\r\n" (one "\r" in the SS text).

// X = "雨量综合径流系数计算过程" (WriteCoefficientProcess)
QString buildRainfallCoefficientProcess(const ZoneRecord &record);
// X = "流量综合径流系数计算过程" (WriteCoefficientProcess)
QString buildFlowCoefficientProcess(const ZoneRecord &record);
// X = "项目占地面积计算过程" (WriteSiteAreaProcess)
QString buildSiteAreaProcess(const ZoneRecord &record);
// X = "实际控制容积计算过程" (WriteActualVolumeProcess)
QString buildActualVolumeProcess(const ZoneRecord &record);
// X = "单位硬化面积调蓄容积计算过程" (WriteHardAreaStorageProcess)
QString buildHardAreaStorageProcess(const ZoneRecord &record);
// X = "LID设施对SS综合去除率计算过程" (WritePollutionProcess), site and zones alike.
QString buildSsRemovalProcess(const ZoneRecord &record);
// X = "年径流污染去除率计算过程" (WritePollutionProcess) for a zone (k = 1..n) ...
QString buildPollutionRemovalProcess(const ZoneRecord &zone);
// ... and for the site (k = 0 and the plain marker): the zones' weighted combination. It also
// rewrites the site's "年径流污染去除率(%)" (to the value a calculation run already gave it).
QString buildSitePollutionRemovalProcess(ZoneList &zones);

// The formulas of the built-in books' text, each with the numbers the calculation used:
// X = "下沉式绿地率计算过程", "透水铺装率计算过程", "绿色屋顶率计算过程" (the land-cover shares),
// "控制容积计算过程", "单位面积控制容积计算过程", "实际单位面积控制容积计算过程",
// "实际设计降雨量计算过程", "达到目标还需调蓄容积计算过程". They read the project's inputs from the
// report's formula::FormulaScope.
QString buildSunkenGreenShareProcess(const ZoneRecord &record);
QString buildPavingShareProcess(const ZoneRecord &record);
QString buildGreenRoofShareProcess(const ZoneRecord &record);
QString buildControlVolumeProcess(const ZoneRecord &record);
QString buildControlVolumePerAreaProcess(const ZoneRecord &record);
QString buildStoragePerAreaProcess(const ZoneRecord &record);
QString buildAchievedRainfallProcess(const ZoneRecord &record);
QString buildShortfallProcess(const ZoneRecord &record);
// What 【*实际年径流总量控制率计算过程*】 shows: the calculation's text with exact wording, or
// the estimate from φ with the digits of φ that give the rate.
QString buildAchievedRateProcess(const ZoneRecord &record);

// ---- Verdicts: target against achieved, for the site and every zone ----------------------

// X = "达标结论": for a zone (k = 1..n) its verdict; for the site (k = 0 and the plain marker)
// the project's, which lists every zone that falls short (one zone's surplus never makes up
// another's shortfall).
QString buildZoneVerdict(const ZoneRecord &zone);
QString buildProjectVerdict(const ZoneList &zones);
// 【*分区达标情况表*】: target against achieved with the verdict, for every zone and the site.
DocTable buildVerdictTable(const ZoneList &zones);
// X = "LID设施一览表": the facilities by name; for a zone (k = 1..n) its own, for the site
// (k = 0 and the plain marker) every zone's, zone by zone.
DocTable buildZoneFacilityTable(const ZoneRecord &zone);
DocTable buildSiteFacilityTable(const ZoneList &zones);

} // namespace drellow
