/*
 * Runs the project commands: each asks about unsaved work where it would be lost, obtains a path,
 * and leaves the reading and writing to the main window. The file name held here changes only
 * after the window reports success, so a cancelled or failed command keeps the old one.
 */
#include "ui/ProjectCommands.h"

#include <QDir>
#include <QFileInfo>

#include "core/textfile.h"
#include "data/project_file.h"
#include "ui/FileDialog.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
const QString ProjectFilter = u"文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"_s;
} // namespace

ProjectCommands::ProjectCommands(MainWindow *window) : QObject(window), window_(window) {}

bool ProjectCommands::askToSaveChanges()
{
    if (!window_->isModified())
        return true;
    // Yes lets the command go on only if the save succeeds, so cancelling the file dialog or a
    // write error also stops it. Cancel ends in the default branch.
    switch (MessageBox::ask(window_, u"工程还未保存，是否需要保存？"_s)) {
    case QMessageBox::Yes:
        return saveProject(fileName_);
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void ProjectCommands::newProject()
{
    if (askToSaveChanges())
        window_->initProject();
}

void ProjectCommands::exitProgram()
{
    window_->close();
}

void ProjectCommands::setFileName(const QString &path)
{
    fileName_ = path;
    window_->updateWindowTitle();
}

bool ProjectCommands::saveProject(const QString &fileName)
{
    QString path = fileName;
    // A blank name, as a new project has, leads to the dialog; a given name is used as it stands,
    // extension included.
    if (trimText(path).isEmpty()) {
        path = FileDialog::getSaveFileName(window_, u"工程另存为"_s, ProjectFilter);
        if (path.isEmpty())
            return false;
        const QFileInfo info(path);
        // Only the last suffix is replaced: "plan.dat" and "plan" both become "plan.txt", and
        // "a.b.txt" stays as it is.
        path = info.dir().filePath(info.completeBaseName() + u".txt"_s);
    }
    QString error;
    if (!window_->saveProjectTo(path, &error)) {
        MessageBox::error(window_, error);
        return false;
    }
    // The project is the file only once it was written: a failed 另存为 keeps the old name.
    setFileName(path);
    return true;
}

void ProjectCommands::openProject()
{
    if (!askToSaveChanges())
        return;
    const QString path = FileDialog::getOpenFileName(window_, u"打开工程"_s, ProjectFilter);
    if (path.isEmpty())
        return;
    openProjectFile(path);
}

bool ProjectCommands::openFromCommandLine(const QStringList &positionalArguments)
{
    if (positionalArguments.isEmpty() || positionalArguments.constFirst().isEmpty())
        return false;
    // Made absolute so that the remembered name still points to the same file if the working
    // directory changes later.
    return openProjectFile(QFileInfo(positionalArguments.constFirst()).absoluteFilePath());
}

bool ProjectCommands::openProjectFile(const QString &path)
{
    QString error;
    if (!window_->openProjectFrom(path, &error)) {
        MessageBox::error(window_, error);
        return false;
    }
    setFileName(path);
    return true;
}

} // namespace drellow::ui
