#pragma once
// Small shared steps of the report table and text builders.
#include <initializer_list>
#include <QString>
#include <QStringList>
#include "core/zone_records.h"
#include "report/doc_table.h"

namespace drellow::content {

// The text as a number; throws ReportConversionError when it is none.
double toNumber(const QString &text);

// A result value exactly as stored (untrimmed); empty when the name is absent.
QString storedValue(const ZoneRecord &record, Indicator result);

// A table with its column widths and header texts in row 1; the header row shaded when asked.
DocTable newTable(int rows, std::initializer_list<double> widths, const QStringList &headers,
                  bool shadeHeader = true);

// Centring of one cell: across (paragraph alignment), up and down (vertical alignment).
// The project's place as a text says it: "湖北省武汉市", "北京市", "广西壮族自治区南宁市".
// Without a city: the province followed by "-"; without either: "-".
QString placeName(const QString &province, const QString &city);

// A name with its units written as the books write them: "占地面积(m²)", "单位面积控制容积(m³/m²)".
QString withUnitSigns(QString name);

enum Centring { Across = 1, UpDown = 2, Both = Across | UpDown };
void centre(DocTable &table, int row, int column, int how = Across);

} // namespace drellow::content
