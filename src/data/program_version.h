#pragma once
// The program's own version text; the rainfall database must carry the same data version.
#include <QString>

namespace drellow {

inline QString programVersion() { return QStringLiteral("2.19"); }

} // namespace drellow
