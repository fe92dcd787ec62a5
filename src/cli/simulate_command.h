#pragma once
// drellow-cli simulate: the continuous check of a project against daily rainfall.
//   drellow-cli simulate PROJECT [--daily FILE] [--drawdown 下沉式绿地=24h,蓄水池=3d,...] [--json]
//                                [--program-folder DIR]
#include <QStringList>

namespace drellow::cli {

// arguments: the whole command line, program name first. Without --daily the city's bundled
// series is used. Exit codes: 2 for usage, 3 when the calculation stopped at an invalid cell,
// 4 when the city has no bundled series, 5 for a daily file that cannot be used, as for calc
// otherwise.
int runSimulateCommand(const QStringList &arguments);

} // namespace drellow::cli
