#pragma once
// Where LibreOffice is on Windows, which puts no program on the search path: the folder the
// registry names ("HKLM\SOFTWARE\LibreOffice\UNO\InstallPath"), then "LibreOffice\program"
// under each Program Files folder.
#include <QString>
#include <QStringList>

namespace drellow {

// The first of programFolders that holds a program file named executable, '/'-separated; or "".
QString findOfficeIn(const QStringList &programFolders, const QString &executable);

// The folders to look in on this system, in order: empty where Windows is not the system.
QStringList windowsOfficeProgramFolders();

} // namespace drellow
