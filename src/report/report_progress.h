#pragma once
// How a long report run talks to whoever watches it (the progress window of the program, or
// nothing in the command-line tool): one call per progress step, and a cancel question asked
// at the points where the run may stop. No widgets here.

namespace drellow {

struct ReportProgress {
    virtual ~ReportProgress() = default;
    virtual void step() {}
    virtual bool cancelled() { return false; }
};

} // namespace drellow
