#include "data/program_folder.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "core/system_folders.h"
#include "data/lid_catalog.h"

using namespace Qt::StringLiterals;

// Set by the build from the install folders: the data folder seen from the executables' folder
// and back, e.g. "../share/drellow" and "../../bin".
#ifndef DRELLOW_BIN_TO_DATA
#define DRELLOW_BIN_TO_DATA "../share/drellow"
#endif
#ifndef DRELLOW_DATA_TO_BIN
#define DRELLOW_DATA_TO_BIN "../../bin"
#endif

namespace drellow {

namespace {

QString withTrailingSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString absoluteFolder(const QString &folder)
{
    return withTrailingSlash(QDir(folder.isEmpty() ? u"."_s : folder).absolutePath());
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

QString locateProgramFolder(const QString &executableFolder)
{
    const QString beside = absoluteFolder(executableFolder);
    if (QFileInfo::exists(lidCatalogPath(beside)))
        return beside;
    const QString installed = absoluteFolder(beside + QString::fromUtf8(DRELLOW_BIN_TO_DATA));
    if (QFileInfo::exists(lidCatalogPath(installed)))
        return installed;
    return beside;
}

bool isWindowsInstallFolder(const QString &programFolder, const QStringList &programFilesFolders)
{
    const QString folder = absoluteFolder(programFolder);
    if (QFileInfo(folder + QString::fromUtf8(WindowsUninstallerName)).isFile())
        return true;
    return std::any_of(programFilesFolders.begin(), programFilesFolders.end(),
                       [&](const QString &programFiles) { return isInsideFolder(folder, programFiles); });
}

bool isInstalledProgramFolder(const QString &programFolder)
{
#ifdef Q_OS_WIN
    // The installer's folder, or any copy under Program Files, is not the user's to write.
    if (isWindowsInstallFolder(programFolder, programFilesFolders(QProcessEnvironment::systemEnvironment())))
        return true;
    const QString executableSuffix = u".exe"_s;
#else
    const QString executableSuffix;
#endif
    const QString toBin = QString::fromUtf8(DRELLOW_DATA_TO_BIN);
    if (toBin.isEmpty() || toBin == u"."_s)
        return false;   // data beside the executables: a portable layout
    const QString folder = absoluteFolder(programFolder);
    const QString bin = absoluteFolder(folder + toBin);
    const bool hasProgram = QFileInfo(bin + u"drellow"_s + executableSuffix).isFile()
                            || QFileInfo(bin + u"drellow-cli"_s + executableSuffix).isFile();
    // The way back from bin/ must lead to this very folder, not to a look-alike elsewhere.
    return hasProgram
           && canonical(bin + QString::fromUtf8(DRELLOW_BIN_TO_DATA)) == canonical(folder);
}

QString userDataFolder()
{
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
           + u"korvanta/Drellow/"_s;
}

QString writableProgramFolder(const QString &programFolder)
{
    const QString folder = absoluteFolder(programFolder);
    if (!isInstalledProgramFolder(folder) && QFileInfo(folder).isWritable())
        return folder;
    return userDataFolder();
}

QString programFilePath(const QString &programFolder, const QString &relativePath, ProgramFileUse use)
{
    const QString folder = absoluteFolder(programFolder);
    const QString programCopy = folder + relativePath;
    const QString writable = writableProgramFolder(folder);
    if (writable == folder)
        return programCopy;
    const QString userCopy = writable + relativePath;
    if (use == ProgramFileUse::Read)
        return QFileInfo::exists(userCopy) ? userCopy : programCopy;

    QDir().mkpath(QFileInfo(userCopy).absolutePath());
    if (!QFileInfo::exists(userCopy) && QFileInfo(programCopy).isFile()
        && QFile::copy(programCopy, userCopy)) {
        // The installed file is read-only; the user's copy is theirs to rewrite.
        QFile::setPermissions(userCopy, QFile::permissions(userCopy) | QFile::ReadOwner | QFile::WriteOwner);
    }
    return userCopy;
}

} // namespace drellow
