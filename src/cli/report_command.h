#pragma once
// drellow-cli report: the program's report commands without the program's window.
//   drellow-cli report PROJECT (--book 1|2|3|PATH | --tables | --variables) -o OUT.docx|OUT.pdf
//                      [--program-folder DIR]
// OUT.pdf: the document is written and converted by LibreOffice; only the PDF is kept.
#include <QStringList>

namespace drellow::cli {

// arguments: the whole command line, program name first, then "report". Returns the exit
// code of cli_commands.h; errors go to stderr in Chinese, naming the file concerned.
int runReportCommand(const QStringList &arguments);

// Whether the command line asks for "report": its first argument that is neither an option nor
// the value of --program-folder. The report options are unknown to the other commands' parser,
// so the dispatch comes before it.
bool isReportCommand(const QStringList &arguments);

} // namespace drellow::cli
