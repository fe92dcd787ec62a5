#pragma once
// The folders Windows installs programs into, and whether a path lies inside a folder. Plain
// functions of the environment they are given, so they can be checked on any system.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace drellow {

// "Program Files" and its 32-bit twin as the environment names them (ProgramFiles,
// ProgramW6432, ProgramFiles(x86)): each once, '/'-separated, without a trailing '/'.
QStringList programFilesFolders(const QProcessEnvironment &environment);

// True when path is folder or lies below it. Windows compares names without regard to case.
bool isInsideFolder(const QString &path, const QString &folder,
                    Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);

} // namespace drellow
