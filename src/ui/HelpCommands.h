#pragma once
// The Help menu's commands and the codes collection of the Tools menu: update check, user
// manual, codes collection, chat group and the About box. A command whose setting is empty in
// this build stays in the menu, disabled, with a hint saying so.
#include <functional>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include "net/product_settings.h"
#include "net/update_check.h"
#include "ui/AboutDialog.h"

class QAction;
class QWidget;

namespace drellow {
class RainfallDatabase;
}

namespace drellow::ui {

class MainWindow;

class HelpCommands : public QObject {
    Q_OBJECT
public:
    HelpCommands(QWidget *window, ProductSettings settings, QString programFolder,
                 const RainfallDatabase *database);

    QAction *updateAction() const { return update_; }        // "检查更新..."
    QAction *manualAction() const { return manual_; }        // "帮助"
    QAction *codesAction() const { return codes_; }          // "各地海绵城市规范"
    QAction *chatGroupAction() const { return chatGroup_; }  // "加Q群" + number
    QAction *aboutAction() const { return about_; }          // "关于"

    // Sends the request and returns at once; the answer is shown when it arrives, meanwhile
    // the window stays responsive with a wait cursor and the command disabled.
    void checkForUpdate();
    // Opens the first "软件说明书*.pdf" of the program folder.
    void openManual();
    void offerCodesCollection();
    void joinChatGroup();
    void showAbout();
    // "渗透量计算": a new calculator at its defaults, modal, discarded when closed.
    void openInfiltrationCalculator();

    // The manual found in a folder: the first file named "软件说明书*.pdf" in name order.
    static QString findManual(const QString &folder);

    UpdateChecker *updateChecker() const { return checker_; }
    AboutDialog *aboutDialog() const { return aboutDialog_; }

    // --- test seams ---
    // How links and files are handed to the desktop; the default is QDesktopServices::openUrl.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);   // an empty function restores the default
    // The settings installHelpCommands uses instead of the built-in ones; nullopt restores them.
    static void setInstalledSettingsForTests(std::optional<ProductSettings> settings);
    // While on, the About box is built and shown without its modal loop.
    static void setModelessAboutForTests(bool on);

signals:
    // The update check has ended and its message has been shown.
    void updateCheckFinished();

private:
    QAction *addCommand(const QString &text, const QString &objectName, bool configured,
                        void (HelpCommands::*command)());
    void showUpdateResult(const UpdateCheckResult &result);
    bool open(const QUrl &url);

    QWidget *window_;
    ProductSettings settings_;
    QString programFolder_;
    const RainfallDatabase *database_;
    UpdateChecker *checker_;
    QPointer<AboutDialog> aboutDialog_;
    QAction *update_ = nullptr;
    QAction *manual_ = nullptr;
    QAction *codes_ = nullptr;
    QAction *chatGroup_ = nullptr;
    QAction *about_ = nullptr;
};

// Puts the commands into the main window's Tools and Help menus (in place of their disabled
// placeholders) and behind the "检查更新" button; once per window.
HelpCommands *installHelpCommands(MainWindow *window);

} // namespace drellow::ui
