/*
 * Supplies the default conversion of a report run, which blocks in convertWithOffice until
 * LibreOffice has finished or failed.
 */
#include "report/report_progress.h"

#include "report/report_commands.h"

namespace drellow {

std::optional<QString> ReportProgress::convert(const QString &input, const QString &format, const QString &outFolder,
                                               QString *error)
{
    return convertWithOffice(input, format, outFolder, error);
}

} // namespace drellow
