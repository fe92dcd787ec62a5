#pragma once
// The project commands of the main window: 新建工程, 打开工程..., 保存工程, 工程另存为...,
// 退出, and the unsaved-work question before any of them (or closing the window) drops a
// modified project.
#include <QObject>
#include <QString>
#include <QStringList>

namespace drellow::ui {

class MainWindow;

class ProjectCommands : public QObject {
    Q_OBJECT
public:
    explicit ProjectCommands(MainWindow *window);

    // The file the project was opened from or last saved to; empty for a new project.
    QString fileName() const { return fileName_; }
    void forgetFileName() { setFileName(QString()); }

    // The question before unsaved work is dropped: true when the command may go on.
    bool askToSaveChanges();
    void newProject();
    // The question, the file dialog, then the file.
    void openProject();
    // The part of opening after the file has been chosen (also a file given at start-up);
    // false, with the reason shown and the project unchanged, when nothing was opened.
    bool openProjectFile(const QString &path);
    // The project named on the command line (as a file manager or a desktop launcher passes
    // it), opened like one chosen in the open dialog; nothing happens without a name.
    bool openFromCommandLine(const QStringList &positionalArguments);
    // Saves to fileName; an empty name asks for one first. False when nothing was written.
    bool saveProject(const QString &fileName);
    bool saveProjectAs() { return saveProject(QString()); }
    // Closes the window, which asks the question (MainWindow::closeEvent).
    void exitProgram();

private:
    void setFileName(const QString &path);

    MainWindow *window_;
    QString fileName_;
};

} // namespace drellow::ui
