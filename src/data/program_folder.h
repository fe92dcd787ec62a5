#pragma once
// Where the program finds the files it keeps beside itself, and where it writes them.
//
// A program run from its build folder or from the portable archive has everything in the folder of
// its executable and writes there. An installed program has its executables in bin/ and its
// read-only files in share/drellow/, a folder the package manager owns: the files the program
// writes (the custom control-rate file, edited catalogs) then live in the user's data folder,
// copied from the installed defaults when first written. Reading prefers the user's copy.
#include <QString>
#include <QStringList>

namespace drellow {

// The program folder for an executable in executableFolder: that folder itself when it holds
// "LID设施定义.txt" (a build tree, a portable folder), else the data folder of an installation
// (share/drellow seen from bin/) when that holds it, else executableFolder unchanged (so that the
// missing catalog is reported there). With a trailing '/'.
QString locateProgramFolder(const QString &executableFolder);

// True when programFolder is the data folder of an installation: share/drellow with the
// program's executables in the bin/ folder beside share/, or on Windows a folder the installer
// made or any folder under Program Files (see isWindowsInstallFolder). Never written, even by root.
bool isInstalledProgramFolder(const QString &programFolder);

// The uninstaller the Windows installer leaves in the folder it installs into.
inline constexpr char WindowsUninstallerName[] = "uninstall.exe";

// True when programFolder holds the Windows installer's uninstaller or lies under one of
// programFilesFolders: the program files there belong to the installation (Program Files is
// often writable to the user's account, yet not the user's to write), and the files the program
// writes go to the user's folder instead.
bool isWindowsInstallFolder(const QString &programFolder, const QStringList &programFilesFolders);

// The user's data folder for the files the program writes: the application-data location
// (XDG_DATA_HOME, usually ~/.local/share; on Windows %LOCALAPPDATA%) + "korvanta/Drellow/", the same for the desktop and the
// command-line program. With a trailing '/'.
QString userDataFolder();

// The folder where the files the program keeps beside itself are written: the program folder
// when it is writable and not an installed one, else userDataFolder(). With a trailing '/'.
QString writableProgramFolder(const QString &programFolder);

enum class ProgramFileUse { Read, Write };

// The path of the file relativePath (below the program folder, '/'-separated) for one use.
// Read: the writable folder's copy when it exists, else the program folder's.
// Write: the writable folder's; when that is the user's folder, its missing parent folders are
// created and, on first use, the program folder's copy (the installed default) is copied there,
// so that the file starts from the defaults. Failures show up when the caller writes the file.
QString programFilePath(const QString &programFolder, const QString &relativePath, ProgramFileUse use);

} // namespace drellow
