// The Tools and Help menus of the main window: every command in place, enabled exactly when it
// can act in this build, the infiltration calculator fresh at every opening, the manual opened.
#include "ui_fixture.h"

#include <QMenuBar>
#include <QTimer>
#include "net/product_settings.h"
#include "ui/HelpCommands.h"
#include "ui/InfiltrationDialog.h"

using namespace drellow;
using namespace drellow::ui;
using namespace drellow::ui::test;
using namespace Qt::StringLiterals;

namespace {

QMenu *menuTitled(QMainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

QStringList itemTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? u"—"_s : action->text());
    return texts;
}

} // namespace

using ToolsAndHelpMenus = MainWindowTest;

TEST_F(ToolsAndHelpMenus, CommandsInPlaceAndEnabledOnlyWhenConfigured)
{
    const ProductSettings built = ProductSettings::builtIn();
    QMenu *tools = menuTitled(window.get(), u"工具(&T)"_s);
    QMenu *help = menuTitled(window.get(), u"帮助(&H)"_s);
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(itemTexts(tools), QStringList({u"渗透量计算"_s, u"—"_s, u"各地海绵城市规范"_s}));
    EXPECT_EQ(itemTexts(help), QStringList({u"帮助"_s, u"检查更新..."_s, u"—"_s,
                                            u"加Q群"_s + built.chatGroupNumber, u"—"_s, u"关于"_s}));

    struct Case {
        QMenu *menu;
        int index;
        bool enabled;
    };
    const Case cases[] = {
        {tools, 0, true},
        {tools, 2, isWebLink(built.codesShareLink)},
        {help, 0, true},
        {help, 1, built.updateUrl().isValid()},
        {help, 3, isWebLink(built.chatGroupJoinLink)},
        {help, 5, true},
    };
    for (const Case &c : cases) {
        QAction *action = c.menu->actions().at(c.index);
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_EQ(action->isEnabled(), c.enabled);
        if (!c.enabled) {
            EXPECT_EQ(action->toolTip(), u"本版本未配置此功能"_s);
        }
    }
    EXPECT_EQ(window->findChild<QPushButton *>(u"Button_CheckUpdate"_s)->isEnabled(), built.updateUrl().isValid());
}

TEST_F(ToolsAndHelpMenus, InfiltrationCalculatorStartsAtDefaultsEveryTime)
{
    QAction *item = window->findChild<QAction *>(u"Menu_Infiltration"_s);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QString result;
        QString area;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<InfiltrationDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            result = dialog->findChild<QLineEdit *>(u"Edit_Result"_s)->text();
            area = dialog->field(InfiltrationField::Area)->text();
            dialog->field(InfiltrationField::Area)->setText(u"75"_s);   // gone with this window
            dialog->reject();
        });
        item->trigger();
        EXPECT_EQ(result, u"129.60"_s);
        EXPECT_EQ(area, u"50"_s);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->findChild<InfiltrationDialog *>(), nullptr);   // discarded after closing
    }
}

TEST_F(ToolsAndHelpMenus, HelpOpensTheManualOfTheProgramFolder)
{
    QList<QUrl> opened;
    HelpCommands::setOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    QFile manual(QDir(programDir.path()).filePath(u"软件说明书.pdf"_s));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.write("%PDF-1.4\n");
    manual.close();
    QAction *item = window->findChild<QAction *>(u"Menu_help1"_s);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    HelpCommands::setOpener({});
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(manual.fileName())});
}
