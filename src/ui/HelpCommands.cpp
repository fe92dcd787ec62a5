/*
 * Creates the help and tool commands, puts them into the main window's menus and carries them out.
 * installHelpCommands builds one HelpCommands per window, swaps its actions for the menu items of
 * the same text and ties the update button to the update action. A check runs from checkForUpdate
 * through the UpdateChecker and returns by its finished signal to showUpdateResult, which undoes
 * the busy state. Links and the manual go out through open(), which honours the process-wide
 * opener override.
 */
#include "ui/HelpCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include "data/program_version.h"
#include "data/rainfall_database.h"
#include "ui/AboutDialog.h"
#include "ui/InfiltrationDialog.h"
#include "ui/MainWindow.h"
#include "ui/DesktopOpener.h"
#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

// Read at each opening, so a change takes effect at once, also for commands already installed.
HelpCommands::Opener &openerOverride()
{
    static HelpCommands::Opener opener;
    return opener;
}

// Read only when installHelpCommands creates the object, so it must be set before the window's
// commands are installed.
std::optional<ProductSettings> &installedSettingsOverride()
{
    static std::optional<ProductSettings> settings;
    return settings;
}

bool &modelessAbout()
{
    static bool on = false;
    return on;
}

const QString notConfigured = u"本版本未配置此功能"_s;

// The title must match exactly, mnemonic included. A missing menu gives nullptr, which putInPlace
// accepts and ignores.
QMenu *menuTitled(QMenuBar *bar, const QString &title)
{
    for (QAction *action : bar->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Puts action where the menu's item with the same text stands (or at the end).
void putInPlace(QMenu *menu, const QString &placeholderText, QAction *action)
{
    if (!menu)
        return;
    // actions() returns a copy of the list, so the menu can be changed inside the loop.
    for (QAction *item : menu->actions()) {
        if (item != action && item->text() == placeholderText) {
            // The action goes in while the placeholder is still there, because the placeholder
            // marks the position; removed first, it could no longer do so.
            menu->insertAction(item, action);
            menu->removeAction(item);
            item->deleteLater();
            return;
        }
    }
    menu->addAction(action);
}

} // namespace

HelpCommands::HelpCommands(QWidget *window, ProductSettings settings, QString programFolder,
                           const RainfallDatabase *database)
    : QObject(window), window_(window), settings_(std::move(settings)),
      programFolder_(std::move(programFolder)), database_(database),
      checker_(new UpdateChecker(this))
{
    // The actions are set up from settings_, not from the settings parameter, which has been moved
    // from by now.
    update_ = addCommand(u"检查更新..."_s, u"Menu_Update"_s, settings_.updateUrl().isValid(),
                         &HelpCommands::checkForUpdate);
    manual_ = addCommand(u"帮助"_s, u"Menu_help1"_s, true, &HelpCommands::openManual);
    codes_ = addCommand(u"各地海绵城市规范"_s, u"Menu_DrellowCode"_s,
                        isWebLink(settings_.codesShareLink), &HelpCommands::offerCodesCollection);
    // The group number becomes part of the caption, so this text can differ from the menu item it
    // replaces.
    chatGroup_ = addCommand(u"加Q群"_s + settings_.chatGroupNumber.trimmed(), u"Menu_AddQQ"_s,
                            isWebLink(settings_.chatGroupJoinLink), &HelpCommands::joinChatGroup);
    about_ = addCommand(u"关于"_s, u"Menu_About"_s, true, &HelpCommands::showAbout);
    connect(checker_, &UpdateChecker::finished, this, &HelpCommands::showUpdateResult);
}

// An unconfigured command stays visible but disabled, and its tooltip and status tip give the
// reason. The action belongs to this object.
QAction *HelpCommands::addCommand(const QString &text, const QString &objectName, bool configured,
                                  void (HelpCommands::*command)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(objectName);
    action->setEnabled(configured);
    if (!configured) {
        action->setToolTip(notConfigured);
        action->setStatusTip(notConfigured);
    }
    connect(action, &QAction::triggered, this, command);
    return action;
}

void HelpCommands::setOpener(Opener opener)
{
    openerOverride() = std::move(opener);
}

void HelpCommands::setInstalledSettingsForTests(std::optional<ProductSettings> settings)
{
    installedSettingsOverride() = std::move(settings);
}

void HelpCommands::setModelessAboutForTests(bool on)
{
    modelessAbout() = on;
}

// A false result needs no further message, since openOnDesktop has already told the user.
bool HelpCommands::open(const QUrl &url)
{
    return openOnDesktop(window_, url, openerOverride());
}

void HelpCommands::checkForUpdate()
{
    // A second start during a running check would push another wait cursor on top of the first.
    if (checker_->isRunning() || !settings_.updateUrl().isValid())
        return;
    update_->setEnabled(false);
    // Override cursors form a stack: this one is popped by the single restoreOverrideCursor() in
    // showUpdateResult, so the two calls must stay paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    checker_->start(settings_.updateUrl(), updateRequestBody(customRateLinesForUpdate(programFolder_)));
}

void HelpCommands::showUpdateResult(const UpdateCheckResult &result)
{
    // The busy state ends before any box opens, so the user does not answer under a wait cursor.
    // Enabling without a test is right because a check only starts with a valid update URL.
    QApplication::restoreOverrideCursor();
    update_->setEnabled(true);
    // No announcement means the check failed, and error then holds the text to show.
    if (!result.announcement) {
        MessageBox::error(window_, u"出错："_s + result.error);
    } else if (!isNewerVersion(result.announcement->version, programVersion())) {
        MessageBox::custom(window_, u"提示"_s, u"已经是最新版本了"_s, QMessageBox::Information,
                           QMessageBox::Ok, QMessageBox::Ok);
    } else {
        const auto answer = MessageBox::custom(window_, u"更新"_s, updateQuestion(*result.announcement),
                                               QMessageBox::Question,
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // The link comes from outside: only a web address goes to the desktop.
        if (answer == QMessageBox::Yes && isWebLink(result.announcement->link))
            open(QUrl(result.announcement->link.trimmed()));
    }
    // Emitted for every outcome, and only after the message box has been closed.
    emit updateCheckFinished();
}

// Entries are sorted by name and the first one wins, so "软件说明书1.pdf" is taken before "软件说明书2.pdf".
// An empty result means that none was found.
QString HelpCommands::findManual(const QString &folder)
{
    const QStringList found = QDir(folder).entryList({u"软件说明书*.pdf"_s}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : QDir(folder).filePath(found.first());
}

void HelpCommands::openManual()
{
    const QString manual = findManual(programFolder_);
    if (manual.isEmpty()) {
        // Say why nothing opens rather than leave the command silent.
        MessageBox::information(window_, u"程序文件夹中没有找到软件说明书（软件说明书*.pdf）。"_s);
        return;
    }
    open(QUrl::fromLocalFile(manual));
}

void HelpCommands::offerCodesCollection()
{
    const QString text = u"海绵城市规范资料保存在百度网盘\r\n百度盘："_s + settings_.codesShareLink
        + u"\r\n提取码："_s + settings_.codesShareAccessCode + u"\r\n立即打开？"_s;
    // Cancel is the default button, so pressing Enter does not open the link.
    const auto answer = MessageBox::custom(window_, u"各地海绵城市规范"_s, text,
                                           QMessageBox::Information,
                                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Ok && isWebLink(settings_.codesShareLink))
        open(QUrl(settings_.codesShareLink.trimmed()));
}

void HelpCommands::joinChatGroup()
{
    if (isWebLink(settings_.chatGroupJoinLink))
        open(QUrl(settings_.chatGroupJoinLink.trimmed()));
}

void HelpCommands::showAbout()
{
    // The dialog is built on first use and reused while it exists, so the counts are those of that
    // moment. Without a database both are 0.
    if (!aboutDialog_) {
        const int provinces = database_ ? database_->provinceCount() : 0;
        const int cities = database_ ? database_->cityCount() : 0;
        aboutDialog_ = new AboutDialog(settings_.productTitle, programVersion(), provinces, cities,
                                       settings_.makerSiteLink, [this](const QUrl &url) { open(url); },
                                       window_);
    }
    // Centres the dialog on the area the desktop leaves free. With 1920x1040 available at the
    // origin and a 400x300 dialog, (959,519) minus (199,149) puts its corner at (760,370).
    if (QScreen *screen = aboutDialog_->screen())
        aboutDialog_->move(screen->availableGeometry().center() - aboutDialog_->rect().center());
    // exec() would hold a test until someone closed the dialog; show() returns at once.
    if (modelessAbout()) {
        aboutDialog_->show();
        return;
    }
    aboutDialog_->exec();
}

void HelpCommands::openInfiltrationCalculator()
{
    // A local dialog starts afresh each time and is gone once closed.
    InfiltrationDialog dialog(window_);
    dialog.exec();
}

// May be called repeatedly: a window that already has its commands gets the same object back, so
// no menu item or connection is doubled. A null window gives nullptr.
HelpCommands *installHelpCommands(MainWindow *window)
{
    if (!window)
        return nullptr;
    if (auto *installed = window->findChild<HelpCommands *>(QString(), Qt::FindDirectChildrenOnly))
        return installed;
    // The window owns the commands object, which keeps only a pointer to the shared database.
    auto *commands = new HelpCommands(window,
                                      installedSettingsOverride().value_or(ProductSettings::builtIn()),
                                      window->programFolder(),
                                      &sharedRainfallDatabase());
    commands->setObjectName(u"HelpCommands"_s);

    QMenu *tools = menuTitled(window->menuBar(), u"工具(&T)"_s);
    auto *infiltration = new QAction(u"渗透量计算"_s, commands);
    infiltration->setObjectName(u"Menu_Infiltration"_s);
    QObject::connect(infiltration, &QAction::triggered, commands,
                     &HelpCommands::openInfiltrationCalculator);
    // Without a tools menu the action still exists as a child of commands, but is shown nowhere.
    putInPlace(tools, u"渗透量计算"_s, infiltration);
    putInPlace(tools, u"各地海绵城市规范"_s, commands->codesAction());

    QMenu *help = menuTitled(window->menuBar(), u"帮助(&H)"_s);
    putInPlace(help, u"帮助"_s, commands->manualAction());
    putInPlace(help, u"检查更新..."_s, commands->updateAction());
    // The placeholder carries the bare text without the group number, which is why putInPlace
    // takes the text to look for separately from the action.
    putInPlace(help, u"加Q群"_s, commands->chatGroupAction());
    putInPlace(help, u"关于"_s, commands->aboutAction());
    if (help)
        help->setToolTipsVisible(true);   // a disabled command says why

    if (auto *button = window->findChild<QPushButton *>(u"Button_CheckUpdate"_s)) {
        QAction *update = commands->updateAction();
        // enabledChanged reports only later changes, so the present state is copied by hand first.
        button->setEnabled(update->isEnabled());
        if (!update->isEnabled())
            button->setToolTip(update->toolTip());
        // The button follows the action from here on: it greys out while a check runs and comes
        // back with the result.
        QObject::connect(update, &QAction::enabledChanged, button, &QWidget::setEnabled);
        QObject::connect(button, &QPushButton::clicked, update, &QAction::trigger);
    }
    return commands;
}

} // namespace drellow::ui
