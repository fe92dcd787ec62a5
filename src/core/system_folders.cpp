/*
 * Brings paths to one '/'-separated form and compares them purely as text, so links and relative
 * paths are not resolved against the disk.
 */
#include "core/system_folders.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

QString cleanFolder(const QString &folder)
{
    // Windows names, whatever system reads them: either separator.
    QString clean = QDir::cleanPath(QString(folder).replace(u'\\', u'/'));
    while (clean.size() > 1 && clean.endsWith(u'/') && !clean.endsWith(u":/"_s))
        clean.chop(1);
    return clean;
}

} // namespace

QStringList programFilesFolders(const QProcessEnvironment &environment)
{
    QStringList folders;
    for (const QString &name : {u"ProgramFiles"_s, u"ProgramW6432"_s, u"ProgramFiles(x86)"_s}) {
        const QString value = environment.value(name).trimmed();
        if (value.isEmpty())
            continue;
        const QString folder = cleanFolder(value);
        // Two variables may name one folder; the first spelling stays.
        if (!folders.contains(folder, Qt::CaseInsensitive))
            folders.append(folder);
    }
    return folders;
}

bool isInsideFolder(const QString &path, const QString &folder, Qt::CaseSensitivity sensitivity)
{
    // An empty name would become the prefix "/" below and match every path starting with a slash.
    if (folder.trimmed().isEmpty())
        return false;
    const QString inner = cleanFolder(path);
    const QString outer = cleanFolder(folder);
    if (inner.compare(outer, sensitivity) == 0)
        return true;
    // The closing slash keeps "C:/Program Files (x86)/App" from counting as inside "C:/Program
    // Files"; a root such as "/" already has it.
    const QString prefix = outer.endsWith(u'/') ? outer : outer + u'/';
    return inner.startsWith(prefix, sensitivity);
}

} // namespace drellow
