#pragma once
// Temporary files of the program live in a private place: the user's own folder
// "<temp>/drellow-<uid>" (mode 0700, owned by the user; a folder under the user's cache folder
// when that one is taken), and in it one folder per process, "<pid>-XXXXXX" with a random
// part no one can guess. A later start removes the folders of processes that no longer run,
// never following a link and never touching what another user owns.
#include <QString>

namespace drellow {

// This process's own folder, made (mode 0700) on first use; empty, with the reason in *error,
// when no private place can be made.
QString privateTemporaryFolder(QString *error = nullptr);

// A pattern for QTemporaryFile/QTemporaryDir in this process's folder: "tmpXXXXXX" and suffix
// (".docx", or empty).
QString temporaryNameTemplate(const QString &suffix = QString());

// Removes, inside the user's own folder (userFolder for tests), the folders of processes that
// no longer run, and the unfinished copies beside saved files that those processes noted
// there (see output_file.h). Only plain files and folders owned by the user are removed; a
// link is removed as a link, never followed. Returns how many process folders were removed.
int removeStaleTemporaryFiles(const QString &userFolder = QString());

// Removes path and everything under it without following any link: entries are opened
// relative to their folder with O_NOFOLLOW, and anything that is not a plain file, folder or
// link owned by the user is left (and so is its folder). True when nothing is left.
bool removeOwnTree(const QString &path);

// True while a process with that id exists.
bool processIsRunning(qint64 pid);

// length letters and digits from the system's random source: the unpredictable part of a name.
QString randomText(int length);

// The start of name, whole characters only, of at most maxBytes on the disk (a file name
// takes at most 255).
QString leadingCharacters(const QString &name, qsizetype maxBytes);

// A new name for an unfinished copy of target, beside it: ".<name>.drellow-<pid>-<random>".
// The name is first noted in this process's folder, so that a later start can remove the
// copy if this process is killed before the copy replaces target.
QString newCopyNameBeside(const QString &target);

} // namespace drellow
