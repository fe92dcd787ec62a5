/*
 * Returns a file name to open or save, either from a Qt dialog or, while test mode is on, from a
 * queue. The getters first ask nextTestName(), which counts the call and says whether a queued
 * answer replaces the dialog; otherwise qtFilter() translates the filter and QFileDialog asks the
 * user. Switch, queues and counter are one process-wide state, so names left unused carry over to
 * later calls until test mode goes off.
 */
#include "ui/FileDialog.h"

#include <QFileDialog>
#include <QQueue>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
struct TestState {
    bool on = false;
    QQueue<QString> names;
    QQueue<int> typeIndexes;
    int calls = 0;
};
TestState &state()
{
    static TestState s;
    return s;
}

bool nextTestName(QString &name)
{
    TestState &s = state();
    ++s.calls;
    if (!s.on)
        return false;
    // An empty queue answers like a cancelled dialog instead of falling through to a real one,
    // which would block the test.
    name = s.names.isEmpty() ? QString() : s.names.dequeue();
    return true;
}
} // namespace

QString FileDialog::qtFilter(const QString &pipeFilter)
{
    // "说明|*.a;*.b|..." pairs become Qt's "说明(*.a *.b);;...": Qt separates patterns with
    // blanks, so a ';'-separated list would match no file at all.
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts.at(i);
        const qsizetype open = description.lastIndexOf(u'(');
        // A description that already lists its patterns keeps them and the pair's second part is
        // ignored: "Text(*.a;*.b)|*.a" gives "Text(*.a *.b)".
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
    QString name;
    if (nextTestName(name))
        return name;
    return QFileDialog::getOpenFileName(parent, caption, directory, qtFilter(filter));
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &directory)
{
    QString name;
    if (nextTestName(name))
        return name;
    return QFileDialog::getSaveFileName(parent, caption, directory, qtFilter(filter));
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &directory, int *typeIndex)
{
    QString name;
    if (nextTestName(name)) {
        // With no index queued, the caller's type stays as it was.
        if (!state().typeIndexes.isEmpty())
            *typeIndex = state().typeIndexes.dequeue();
        return name;
    }
    const QStringList types = qtFilter(filter).split(u";;"_s);
    // value() yields an empty string for an index outside the list, so no type is preselected
    // then.
    QString selected = types.value(*typeIndex);
    name = QFileDialog::getSaveFileName(parent, caption, directory, types.join(u";;"_s), &selected);
    // A filter text not found in the list leaves *typeIndex unchanged; of identical entries the
    // first is reported.
    if (const qsizetype chosen = types.indexOf(selected); chosen >= 0)
        *typeIndex = static_cast<int>(chosen);
    return name;
}

void FileDialog::setTestMode(bool on)
{
    state().on = on;
    // The call counter is kept, since it counts from program start.
    if (!on) {
        state().names.clear();
        state().typeIndexes.clear();
    }
}

bool FileDialog::testMode()
{
    return state().on;
}

void FileDialog::setNextTypeIndex(int index)
{
    state().typeIndexes.enqueue(index);
}

void FileDialog::setNextFileName(const QString &name)
{
    state().on = true;
    state().names.enqueue(name);
}

int FileDialog::callCount()
{
    return state().calls;
}

} // namespace drellow::ui
