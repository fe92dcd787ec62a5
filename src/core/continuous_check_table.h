#pragma once
// The continuous check as a table of texts: the window's results grid, its copy as text, the
// command line and the tables report show the same columns and the same numbers.
#include <QList>
#include <QString>
#include <QStringList>
#include "core/rain_simulation.h"

namespace drellow {

// 汇水分区, 设计控制率(%), 连续模拟控制率(%), 差值(百分点), 年均溢流天数, 最不利年份,
// 最不利年份控制率(%), 实际控制容积(m3), 达到目标所需容积(m3).
const QStringList &continuousCheckHeaders();

// One row a zone, then the site ("整个地块"); "-" where a value does not exist.
QList<QStringList> continuousCheckRows(const ContinuousCheck &check);

// The heading line(s) and the table, tab-separated, one line a row.
QString continuousCheckText(const ContinuousCheck &check, const QString &seriesDescription);

} // namespace drellow
