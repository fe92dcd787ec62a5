#pragma once
// The marker engine: the zone repeat block, replaceMarkerWithText and fillMarkers, which puts
// the project's current results, tables and calculation texts in place of the markers
// 【*name*】 and 【*k-name*】 of a report document.
#include <QString>
#include "core/project.h"
#include "report/docx_document.h"
#include "report/report_progress.h"

namespace drellow {

// Every occurrence of marker becomes text; a text that trims to nothing becomes one space.
// (A word processor's replace function limits the replacement's length, so the routine this
// one stands for fed long texts in pieces of 220 characters through a placeholder; a single
// replacement by the whole text gives the same document, so the pieces are not needed here.)
void replaceMarkerWithText(DocxDocument &document, QStringView marker, const QString &text);

// The block between 【*分区重复--开始*】 and 【*分区重复--结束*】 is written once with whole-site
// markers and, unless there is exactly one zone, once more per zone k with every "【*"
// numbered as "【*k-"; the markers and the text after the block are removed. Formatting and
// tables inside the block are kept. A start marker without an end marker after it leaves
// the document unchanged (rather than cutting it at the start marker).
DocxDocument::BlockOutcome expandZoneRepeatBlocks(DocxDocument &document, const ZoneList &zones);

enum class FillStatus { Completed, Cancelled, Failed };

struct FillOutcome {
    FillStatus status = FillStatus::Completed;
    QString error;   // for Failed: the message for the user
};

// Fills the document in the fixed order: repeat block, region, the site tables, the zone
// tables, the self-assessment table and the calculation texts, then the zone names and every
// variable marker of variableNames, for the site and for each record k. 17 progress steps;
// the cancel question is asked between steps, and before each record's variables. A value
// that must be a number and is not ends the run with Failed; what was written stays.
// Reads the results as they are: run the calculation (runCalculation) just before. The surface
// table drops zero-area runoff rows from the records it shows, as the writers define.
FillOutcome fillMarkers(DocxDocument &document, ProjectModel &project, ReportProgress *progress);

// The markers of one record of the vocabulary: "【*" + (k >= 0 ? k + "-" : "") + name + "*】".
QString markerText(const QString &name, int record = -1);

} // namespace drellow
