/*
 * Carries the text that failed to read as a number, and builds the message once so that what() can
 * hand out stored bytes.
 */
#include "report/report_content.h"

using namespace Qt::StringLiterals;

namespace drellow {

// text_ is declared before utf8_, so message() already sees it here.
ReportConversionError::ReportConversionError(QString offendingText)
    : text_(std::move(offendingText)), utf8_(message().toUtf8())
{
}

QString ReportConversionError::message() const
{
    return u"“%1”不是有效的数值"_s.arg(text_);
}

const char *ReportConversionError::what() const noexcept
{
    return utf8_.constData();
}

} // namespace drellow
