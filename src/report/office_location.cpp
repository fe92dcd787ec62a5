/*
 * Locates an office program in two steps: one function gathers candidate folders, the other tests
 * them in order, so an earlier folder wins over a later one.
 */
#include "report/office_location.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include "core/system_folders.h"

using namespace Qt::StringLiterals;

namespace drellow {

QString findOfficeIn(const QStringList &programFolders, const QString &executable)
{
    for (const QString &folder : programFolders) {
        // QDir takes an empty path as the current directory, so a blank entry would search there.
        if (folder.trimmed().isEmpty())
            continue;
        const QFileInfo program(QDir(QDir::fromNativeSeparators(folder)).filePath(executable));
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return QString();
}

QStringList windowsOfficeProgramFolders()
{
    QStringList folders;
#ifdef Q_OS_WIN
    // The installer records its program folder, wherever it was put; 64- and 32-bit views.
    for (const QString &key : {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\LibreOffice\\UNO\\InstallPath"_s,
                               u"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\LibreOffice\\UNO\\InstallPath"_s,
                               u"HKEY_CURRENT_USER\\SOFTWARE\\LibreOffice\\UNO\\InstallPath"_s}) {
        // For a registry key, QSettings reads the unnamed value under "Default"; a missing key
        // gives an empty string.
        const QString folder = QSettings(key, QSettings::NativeFormat).value(u"Default"_s).toString();
        if (!folder.isEmpty())
            folders.append(folder);
    }
    for (const QString &programFiles : programFilesFolders(QProcessEnvironment::systemEnvironment()))
        folders.append(programFiles + u"/LibreOffice/program"_s);
#endif
    // Folders may be missing or repeated here; findOfficeIn passes over those without the program.
    return folders;
}

} // namespace drellow
