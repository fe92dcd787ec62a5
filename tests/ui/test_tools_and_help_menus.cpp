// The Tools and Help menus of the main window: every command in place, enabled exactly when it
// can act in this build, the infiltration calculator fresh at every opening, the manual opened.
#include "ui_fixture.h"

#include <QMenuBar>
#include <QTimer>
#include <QEventLoop>
#include "../net/loopback_http_server.h"
#include "net/product_settings.h"
#include "ui/HelpCommands.h"
#include "ui/InfiltrationDialog.h"

using namespace drellow;
using namespace drellow::ui;
using namespace drellow::ui::test;
using namespace Qt::StringLiterals;

namespace {

// The title has to match in full, mnemonic included, so callers pass "工具(&T)" and not "工具". The
// first match wins; null means no such menu, which callers assert on before use.
QMenu *menuTitled(QMainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// A separator yields a dash instead of being skipped, so a position in this list equals the index
// in menu->actions().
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
    // Expected texts and enabled states are derived from the built-in settings, so the test holds
    // whether or not a build has its links configured.
    const ProductSettings built = ProductSettings::builtIn();
    QMenu *tools = menuTitled(window.get(), u"工具(&T)"_s);
    QMenu *help = menuTitled(window.get(), u"帮助(&H)"_s);
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(itemTexts(tools), QStringList({u"渗透量计算"_s, u"—"_s, u"各地海绵城市规范"_s, u"—"_s, u"连续降雨校核..."_s}));
    EXPECT_EQ(itemTexts(help), QStringList({u"帮助"_s, u"检查更新..."_s, u"—"_s,
                                            u"加Q群"_s + built.chatGroupNumber, u"—"_s, u"关于"_s}));

    struct Case {
        QMenu *menu;
        int index;
        bool enabled;
    };
    // Indexes count separators too: in the help menu 0 and 1 are commands, 2 is a separator, and
    // the chat group entry is therefore 3.
    const Case cases[] = {
        {tools, 0, true},
        {tools, 2, isWebLink(built.codesShareLink)},
        {tools, 4, true},
        {help, 0, true},
        {help, 1, built.updateUrl().isValid()},
        {help, 3, isWebLink(built.chatGroupJoinLink)},
        {help, 5, true},
    };
    for (const Case &c : cases) {
        QAction *action = c.menu->actions().at(c.index);
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_EQ(action->isEnabled(), c.enabled);
        // The explanatory tooltip is checked just for disabled entries; nothing is required of an
        // enabled one's.
        if (!c.enabled) {
            EXPECT_EQ(action->toolTip(), u"本版本未配置此功能"_s);
        }
    }
    // The window's button must agree with the menu entry at help index 1, as both depend on the
    // same update address.
    EXPECT_EQ(window->findChild<QPushButton *>(u"Button_CheckUpdate"_s)->isEnabled(), built.updateUrl().isValid());
}

TEST_F(ToolsAndHelpMenus, InfiltrationCalculatorStartsAtDefaultsEveryTime)
{
    QAction *item = window->findChild<QAction *>(u"Menu_Infiltration"_s);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    // The second round is the real check: an area of 75 left over from the first would show up as
    // a mismatch with 50.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QString result;
        QString area;
        // Queued before the trigger because the dialog is modal: trigger() returns after it
        // closes, so the inspection has to run from the dialog's own event loop. If no such dialog
        // is active, both strings stay empty and the comparisons fail.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<InfiltrationDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            result = dialog->findChild<QLineEdit *>(u"Edit_Result"_s)->text();
            area = dialog->field(InfiltrationField::Area)->text();
            dialog->field(InfiltrationField::Area)->setText(u"75"_s);   // gone with this window
            // Ends the modal loop; without it trigger() would not return.
            dialog->reject();
        });
        item->trigger();
        EXPECT_EQ(result, u"129.60"_s);
        EXPECT_EQ(area, u"50"_s);
        // Deferred deletions wait for an event loop, and the test body runs none here, so they are
        // delivered by hand before looking for the dialog.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->findChild<InfiltrationDialog *>(), nullptr);   // discarded after closing
    }
}

TEST_F(ToolsAndHelpMenus, HelpOpensTheManualOfTheProgramFolder)
{
    QList<QUrl> opened;
    // Records the address instead of launching a viewer; returning true reports success, which is
    // why no message is expected.
    const OpenerOverride<HelpCommands> opener([&](const QUrl &url) {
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
    // Comparing the whole list also proves that a single trigger opens the manual exactly once.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(manual.fileName())});
    EXPECT_TRUE(MessageBox::shown().isEmpty());
}

// Without a PDF viewer the user is told, over the window, which file did not open.
TEST_F(ToolsAndHelpMenus, AManualNoProgramOpensIsNamedInAMessage)
{
    // The opener refuses while the file does exist, so the message comes from the failed opening
    // and not from a missing manual.
    const OpenerOverride<HelpCommands> opener([](const QUrl &) { return false; });
    const QString manual = QDir(programDir.path()).filePath(u"软件说明书.pdf"_s);
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    window->findChild<QAction *>(u"Menu_help1"_s)->trigger();
    // Fatal on purpose: constFirst() below needs a non-empty list.
    ASSERT_EQ(MessageBox::shown().size(), 1);
    const MessageBox::Shown &box = MessageBox::shown().constFirst();
    EXPECT_EQ(box.caption, u"错误"_s);
    EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(manual))) << box.text.toStdString();
    EXPECT_EQ(box.parentWindow, window.get());
    EXPECT_TRUE(box.overVisibleWindow);
}

namespace {

// A main window built with the update service pointed at a loopback server of the test.
class ConfiguredUpdateCheck : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The settings must be installed before the base SetUp builds the window, which takes its
        // update address from them.
        ASSERT_TRUE(server.isListening());
        ProductSettings settings = ProductSettings::builtIn();
        settings.updateEndpoint = server.url().toString();
        HelpCommands::setInstalledSettingsForTests(settings);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The installed settings are static and outlive this fixture; clearing them keeps the
        // loopback address out of later tests.
        HelpCommands::setInstalledSettingsForTests(std::nullopt);
        MainWindowTest::TearDown();
    }

    // Clicks "检查更新" and waits for its message.
    void clickCheckUpdate()
    {
        auto *commands = window->findChild<HelpCommands *>(u"HelpCommands"_s);
        ASSERT_NE(commands, nullptr);
        // The signal is connected before the click so that it cannot be missed, and the timer ends
        // the wait after 10 seconds if it never comes.
        QEventLoop loop;
        QObject::connect(commands, &HelpCommands::updateCheckFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        ASSERT_TRUE(window->findChild<QPushButton *>(u"Button_CheckUpdate"_s)->isEnabled());
        QTest::mouseClick(window->findChild<QPushButton *>(u"Button_CheckUpdate"_s), Qt::LeftButton);
        // Checked before the loop runs, while the answer is still outstanding; afterwards the
        // button must be usable again.
        EXPECT_FALSE(window->findChild<QPushButton *>(u"Button_CheckUpdate"_s)->isEnabled());   // no second request meanwhile
        loop.exec();
        EXPECT_TRUE(window->findChild<QPushButton *>(u"Button_CheckUpdate"_s)->isEnabled());
    }

    drellow::test::LoopbackHttpServer server;
};

} // namespace

TEST_F(ConfiguredUpdateCheck, ButtonAsksWithTheNotesOrSaysUpToDate)
{
    struct Case {
        QByteArray answer;
        QString caption;
        QString text;
    };
    // An answer holds the version, the page address and optional notes, separated by CRLF and
    // closed by @@@@@@, which must not appear in the message. 2.20 counts as newer, 2.19 does not.
    const Case cases[] = {
        {"2.20\r\nhttps://example.org/\r\n\xe6\x9b\xb4\xe6\x96\xb0\xe8\xaf\xb4\xe6\x98\x8e@@@@@@", u"更新"_s,
         u"新版本：Ver2.20 已经发布~\r\n更新内容:\r\n更新说明\r\n\r\n是否立即查看？"_s},
        {"2.19\r\nhttps://example.org/@@@@@@", u"提示"_s, u"已经是最新版本了"_s},
    };
    QList<QUrl> opened;   // 是 (the question's default) opens the announced page
    const OpenerOverride<HelpCommands> opener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        server.setResponder([&c](const drellow::test::RecordedRequest &) {
            return drellow::test::LoopbackHttpServer::answer(c.answer);
        });
        // Empties the record so that the count of one below applies to this case alone.
        MessageBox::clearShown();
        clickCheckUpdate();
        ASSERT_EQ(MessageBox::shown().size(), 1);
        EXPECT_EQ(MessageBox::shown()[0].caption, c.caption);
        EXPECT_EQ(MessageBox::shown()[0].text, c.text);
    }
    // Two checks, one opened page: the up-to-date case asks no question, so it opens nothing, yet
    // both cases reach the server.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://example.org/"_s)});
    EXPECT_EQ(server.requests().size(), 2);
}
