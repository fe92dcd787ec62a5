/*
 * Puts Qt's open and save dialogs behind static calls that can be answered from a queue instead of
 * by a user. Each request resolves a start path, takes its name from the test queue or the real
 * dialog, and passes it through remembered(), which stores its folder. The queues, the call
 * counter and the last start path live in one static object behind state(), so they are shared by
 * the whole process.
 */
#include "ui/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>
#include <QStandardPaths>
#include <QStringList>

#include "data/options.h"
#include "ui/MainWindow.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
// The two queues advance independently: a name is taken by every dialog call in test mode, a type
// index only by the save dialog that has a typeIndex.
struct TestState {
    bool on = false;
    QQueue<QString> names;
    QQueue<int> typeIndexes;
    int calls = 0;
    QString lastStart;
};
TestState &state()
{
    static TestState s;
    return s;
}

// True means test mode has answered and no dialog may be shown. An empty queue yields an empty
// name, which callers treat as a cancel. The call is counted in either mode.
bool nextTestName(QString &name)
{
    TestState &s = state();
    ++s.calls;
    if (!s.on)
        return false;
    name = s.names.isEmpty() ? QString() : s.names.dequeue();
    return true;
}

MainWindow *mainWindowOf(QWidget *widget)
{
    // The walk begins at the widget itself, so the main window may be passed directly; a null
    // widget gives nullptr.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *main = qobject_cast<MainWindow *>(w))
            return main;
    return nullptr;
}

// Where a dialog starts: a folder (or a file in one) given by the caller; else the current
// project's folder, else the folder last used (kept in options.ini), else the documents folder.
// A bare file name is proposed in that folder.
QString startPath(QWidget *parent, const QString &directory)
{
    if (!directory.isEmpty() && QFileInfo(directory).isAbsolute())
        return directory;
    QString folder;
    if (MainWindow *main = mainWindowOf(parent)) {
        const QString project = main->projectFileName();
        folder = project.isEmpty() ? loadLastFolder(main->optionsFile()) : QFileInfo(project).absolutePath();
    }
    // This also catches a remembered or project folder that no longer exists.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString start = directory.isEmpty() ? folder : QDir(folder).filePath(directory);
    state().lastStart = start;
    return start;
}

// The folder of a chosen file is where the next dialog starts when no project says otherwise.
QString remembered(QWidget *parent, const QString &chosen)
{
    // A cancelled dialog must leave the stored folder as it was.
    if (chosen.trimmed().isEmpty())
        return chosen;
    if (MainWindow *main = mainWindowOf(parent))
        saveLastFolder(main->optionsFile(), QFileInfo(chosen).absolutePath());   // a hint only
    return chosen;
}
} // namespace

QString FileDialog::qtFilter(const QString &pipeFilter)
{
    // "说明|*.a;*.b|..." pairs become Qt's "说明(*.a *.b);;...": Qt separates patterns with
    // blanks, so a ';'-separated list would match no file at all.
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // Entries are taken in pairs: "表格|*.xls;*.xlsx" gives "表格(*.xls *.xlsx)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts.at(i);
        const qsizetype open = description.lastIndexOf(u'(');
        // A description that already ends in brackets keeps its own patterns and the pair's second
        // half is ignored: "CSV(*.csv;*.txt)|*.csv" gives "CSV(*.csv *.txt)".
        if (open >= 0 && description.endsWith(u')')) {
            const QString patterns = description.mid(open + 1, description.size() - open - 2);
            description = description.left(open + 1) + QString(patterns).replace(u';', u' ') + u')';
        } else if (i + 1 < parts.size()) {
            description += u'(' + QString(parts.at(i + 1)).replace(u';', u' ') + u')';
        }
        filters << description;
    }
    return filters.join(u";;"_s);
}

QString FileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &directory)
{
    const QString start = startPath(parent, directory);
    QString name;
    if (nextTestName(name))
        return remembered(parent, name);
    return remembered(parent, QFileDialog::getOpenFileName(parent, caption, start, qtFilter(filter)));
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &directory)
{
    const QString start = startPath(parent, directory);
    QString name;
    if (nextTestName(name))
        return remembered(parent, name);
    return remembered(parent, QFileDialog::getSaveFileName(parent, caption, start, qtFilter(filter)));
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &directory, int *typeIndex)
{
    const QString start = startPath(parent, directory);
    QString name;
    if (nextTestName(name)) {
        // With no index queued, *typeIndex keeps the caller's value.
        if (!state().typeIndexes.isEmpty())
            *typeIndex = state().typeIndexes.dequeue();
        return remembered(parent, name);
    }
    // Splitting the converted filter makes a list position equal to the pair's index. value()
    // gives an empty string for an index out of range, so nothing is preselected then.
    const QStringList types = qtFilter(filter).split(u";;"_s);
    QString selected = types.value(*typeIndex);
    name = QFileDialog::getSaveFileName(parent, caption, start, types.join(u";;"_s), &selected);
    // A returned filter that is not in the list leaves *typeIndex unchanged.
    if (const qsizetype chosen = types.indexOf(selected); chosen >= 0)
        *typeIndex = static_cast<int>(chosen);
    return remembered(parent, name);
}

void FileDialog::setTestMode(bool on)
{
    state().on = on;
    // Leftover answers are dropped so they cannot reach a later test; the call count and last
    // start path stay.
    if (!on) {
        state().names.clear();
        state().typeIndexes.clear();
    }
}

bool FileDialog::testMode()
{
    return state().on;
}

// Unlike setNextFileName, this does not turn test mode on.
void FileDialog::setNextTypeIndex(int index)
{
    state().typeIndexes.enqueue(index);
}

void FileDialog::setNextFileName(const QString &name)
{
    state().on = true;
    state().names.enqueue(name);
}

QString FileDialog::lastStartPath()
{
    return state().lastStart;
}

int FileDialog::callCount()
{
    return state().calls;
}

} // namespace drellow::ui
