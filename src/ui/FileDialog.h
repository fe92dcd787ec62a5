#pragma once
// The open and save dialogs behind one seam: tests hand in the name the user would choose.
// A dialog starts where the caller says (an absolute folder or file); otherwise in the folder
// of the main window's project, else in the folder last chosen (options.ini), else in the
// documents folder, a bare file name proposed there. Every chosen file's folder is remembered.
#include <QString>

class QWidget;

namespace drellow::ui {

class FileDialog {
public:
    // A filter in the program's own notation "描述|模式|描述|模式" becomes Qt's "描述;;描述".
    static QString qtFilter(const QString &pipeFilter);

    // Existing files only; empty when the user cancels.
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                                   const QString &directory = {});
    // Asks before overwriting an existing file; empty when the user cancels.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                   const QString &directory = {});

    // A save dialog whose type list starts on *typeIndex (a pair of the filter); on return
    // *typeIndex is the type the user left chosen. Asks before overwriting.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                   const QString &directory, int *typeIndex);

    // --- test seam ---
    // While on, no dialog is shown; each call returns the next queued name (empty = cancel).
    static void setTestMode(bool on);
    static bool testMode();
    static void setNextFileName(const QString &name);   // queued; also turns test mode on
    static void setNextTypeIndex(int index);            // queued; the type a test user picks
    static int callCount();                             // dialogs asked for since start
    static QString lastStartPath();                     // where the last dialog started
};

} // namespace drellow::ui
