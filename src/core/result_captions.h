#pragma once
// The indicators of the results grid, in row order. The grid shows them and the reports'
// calculation-result table lists the same rows, so both read this one list.
#include <QString>
#include <QStringList>
#include <vector>
#include "core/results.h"

namespace drellow {

QString resultGridNameHeader();    // "指标"
QString resultGridValueHeader();   // "值"

// The 18 results of grid rows 1..18, and their names, which are the rows' captions.
const std::vector<Indicator> &resultGridEntries();
const QStringList &resultGridCaptions();

} // namespace drellow
