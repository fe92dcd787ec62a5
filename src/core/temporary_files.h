#pragma once
// Temporary files and folders of the program: their names carry a fixed prefix and the id of
// the process that made them ("tmpdrellow-<pid>-..."), so that a later start can tell the copies
// of a process that was killed or crashed and remove them.
#include <QString>

namespace drellow {

// "tmpdrellow-<pid>-" for this process ("tmp" first, as the system names its copies).
QString temporaryNamePrefix();

// A pattern for QTemporaryFile/QTemporaryDir in the temporary folder: the prefix, "XXXXXX"
// and suffix (".docx", or empty).
QString temporaryNameTemplate(const QString &suffix = QString());

// Removes from folder (the temporary folder by default) every file or folder named
// "tmpdrellow-<pid>-..." whose process no longer runs. Returns how many entries were removed.
int removeStaleTemporaryFiles(const QString &folder = QString());

// True while a process with that id exists.
bool processIsRunning(qint64 pid);

} // namespace drellow
