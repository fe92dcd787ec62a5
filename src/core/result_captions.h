#pragma once
// The indicators of the results grid, in row order. The grid shows them and the reports'
// calculation-result table lists the same rows, so both read this one list.
#include <QString>
#include <QStringList>

namespace drellow {

QString resultGridNameHeader();    // "指标"
QString resultGridValueHeader();   // "值"

// The 18 captions of grid rows 1..18; each is also the results name whose value it shows.
const QStringList &resultGridCaptions();

} // namespace drellow
