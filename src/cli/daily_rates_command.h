#pragma once
// drellow-cli rates-from-daily: a control-rate table computed from a station's daily rainfall.
//   drellow-cli rates-from-daily FILE [--rates 50,55,...] [--from YEAR] [--to YEAR]
//                                [--temperatures FILE]
#include <QStringList>

namespace drellow::cli {

// arguments: the whole command line, program name first. Prints the two rows of the table as
// "rates" does, the years and rain days used (and a warning for few years) on stderr. Exit
// codes: 2 for usage, 5 for a file that cannot be read or holds no usable data.
int runRatesFromDailyCommand(const QStringList &arguments);

} // namespace drellow::cli
