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
    name = s.names.isEmpty() ? QString() : s.names.dequeue();
    return true;
}
} // namespace

QString FileDialog::qtFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts.at(i);
        // A description that does not show its pattern gets it appended, as Qt expects.
        if (i + 1 < parts.size() && !description.contains(u'('))
            description += u'(' + parts.at(i + 1) + u')';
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

void FileDialog::setTestMode(bool on)
{
    state().on = on;
    if (!on)
        state().names.clear();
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
