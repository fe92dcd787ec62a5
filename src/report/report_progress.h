#pragma once
// How a long report run talks to whoever watches it (the progress window of the program, or
// nothing in the command-line tool): one call per progress step, a cancel question asked at
// the points where the run may stop, and the office conversions the run waits for. No widgets here.
#include <optional>
#include <QString>

namespace drellow {

struct ReportProgress {
    virtual ~ReportProgress() = default;
    virtual void step() {}
    virtual bool cancelled() { return false; }
    // input converted by LibreOffice to format in outFolder: the converted file, or nothing and
    // the reason (empty when stopped). By default the run waits for it (convertWithOffice); a
    // window converts with its event loop running and 终止 ending the conversion.
    virtual std::optional<QString> convert(const QString &input, const QString &format, const QString &outFolder,
                                           QString *error);
};

} // namespace drellow
