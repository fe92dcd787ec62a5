#pragma once
// Guards of the windows' test switches. The switches are process-wide, so a test that turned one
// on by hand and then failed an assertion before turning it off left it on for every later test;
// a guard puts it back however the test ends. Declare the guards before the windows they serve:
// members are destroyed in reverse order, so a window closes (and asks its questions) while the
// switches are still on.
#include <utility>

#include <QString>

#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/NameInputDialog.h"
#include "ui/ReportCommands.h"

namespace drellow::ui::test {

// Message boxes recorded and answered by the test, the record starting empty. Leaving restores
// the switch as it was; a switch turned off drops the answers still queued.
class MessageBoxTestMode {
public:
    MessageBoxTestMode() : was_(MessageBox::testMode())
    {
        MessageBox::setTestMode(true);
        MessageBox::clearShown();
    }
    ~MessageBoxTestMode()
    {
        MessageBox::setTestMode(was_);
        MessageBox::clearShown();
    }
    MessageBoxTestMode(const MessageBoxTestMode &) = delete;
    MessageBoxTestMode &operator=(const MessageBoxTestMode &) = delete;

private:
    bool was_;
};

// File dialogs answered by the test (queued names; none queued is 取消).
class FileDialogTestMode {
public:
    FileDialogTestMode() : was_(FileDialog::testMode()) { FileDialog::setTestMode(true); }
    ~FileDialogTestMode() { FileDialog::setTestMode(was_); }
    FileDialogTestMode(const FileDialogTestMode &) = delete;
    FileDialogTestMode &operator=(const FileDialogTestMode &) = delete;

private:
    bool was_;
};

// Name prompts answered by the test, the record of prompts starting empty.
class NameInputTestMode {
public:
    NameInputTestMode() : was_(NameInputDialog::testMode())
    {
        NameInputDialog::setTestMode(true);
        NameInputDialog::clearAsked();
    }
    ~NameInputTestMode()
    {
        NameInputDialog::setTestMode(was_);
        NameInputDialog::clearAsked();
    }
    NameInputTestMode(const NameInputTestMode &) = delete;
    NameInputTestMode &operator=(const NameInputTestMode &) = delete;

private:
    bool was_;
};

// How Owner (ReportCommands, HelpCommands, ControlRateChartWindow) opens a finished file or a
// link, replaced for the guard's life; leaving restores the desktop's opener.
template <typename Owner>
class OpenerOverride {
public:
    explicit OpenerOverride(typename Owner::Opener opener) { Owner::setOpener(std::move(opener)); }
    ~OpenerOverride() { Owner::setOpener({}); }
    OpenerOverride(const OpenerOverride &) = delete;
    OpenerOverride &operator=(const OpenerOverride &) = delete;
};

// The folder that stands for the user's documents folder in the report commands.
class ReportDocumentsFolder {
public:
    explicit ReportDocumentsFolder(const QString &folder) { ReportCommands::setDocumentsFolder(folder); }
    ~ReportDocumentsFolder() { ReportCommands::setDocumentsFolder(QString()); }
    ReportDocumentsFolder(const ReportDocumentsFolder &) = delete;
    ReportDocumentsFolder &operator=(const ReportDocumentsFolder &) = delete;
};

} // namespace drellow::ui::test
