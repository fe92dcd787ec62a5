#pragma once
// How the report room's routines say why they failed: into an optional message of the caller's.
#include <QString>

namespace drellow {

inline void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace drellow
