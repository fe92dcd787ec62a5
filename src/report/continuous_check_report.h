#pragma once
// The continuous check in the reports: the markers 【*连续降雨校核表*】 (the results per zone)
// and 【*连续降雨校核图*】 (the site's yearly capture ratio with the target), and the tables
// report's section "连续降雨校核" that holds them. The check runs on the city's bundled daily
// series with the project's drawdown times.
#include <QString>
#include "core/project.h"

namespace drellow {

class DocxDocument;

QString continuousCheckTableMarker();   // 【*连续降雨校核表*】
QString continuousCheckChartMarker();   // 【*连续降雨校核图*】
// 【*连续降雨校核*】, in the built-in books: a paragraph with both when the city has a bundled
// series, nothing (the paragraph removed) when it has none.
QString continuousCheckSectionMarker();

// The section's titles and markers, to be appended to the tables report before it is filled.
QString continuousCheckSectionText();

// Replaces the two markers where the document holds them; a city without a bundled series
// (or a database that cannot be read) gets a sentence saying the check was not made. Reads the
// results as they are: run the calculation just before.
void fillContinuousCheckMarkers(DocxDocument &document, const ProjectModel &project);

} // namespace drellow
