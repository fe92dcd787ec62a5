#pragma once
// The busy cursor for as long as the object lives, for work long enough to be noticed (a
// project of hundreds of zones takes seconds to show). Keep message boxes out of its scope:
// a question asked under a busy cursor looks as if the program were not listening.
#include <QGuiApplication>

namespace drellow::ui {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace drellow::ui
