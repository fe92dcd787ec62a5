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

} // namespace drellow::cli
