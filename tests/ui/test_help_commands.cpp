// The Help commands: enabled only when configured, the update check against a loopback server,
// the manual lookup, the codes collection and the About box with the database's counts.
#include <set>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include "../net/loopback_http_server.h"
#include "data/custom_control_rates.h"
#include "data/rainfall_database.h"
#include "ui/AboutDialog.h"
#include "ui/HelpCommands.h"
#include "ui/MessageBox.h"
#include "ui_test_switches.h"

using namespace drellow;
using namespace drellow::ui;
using namespace drellow::test;
using namespace Qt::StringLiterals;
using drellow::ui::test::MessageBoxTestMode;
using drellow::ui::test::OpenerOverride;

namespace {

// Runs the Help commands through their QActions and watches what leaves them: message boxes
// recorded by MessageBox, links collected in `opened`, requests received by a loopback server. A
// test first adjusts the settings, the program folder or the server's responder, then calls make()
// and triggers an action. Update checks go through runUpdateCheck(), which spins an event loop
// until the check reports its end. Boxes and links pile up within a test, so a test with several
// steps clears them or picks them by index. The last test needs none of this and builds its
// AboutDialog directly.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class HelpCommandsTest : public ::testing::Test {
protected:
    // Every command starts out configured, so a test takes away only the setting it is about. A
    // failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(server.isListening());
        settings.productTitle = u"Drellow 海绵城市设计计算"_s;
        // The address is the running server's own, which is why the listening check comes before
        // it.
        settings.updateEndpoint = server.url().toString();
        settings.codesShareLink = u"https://pan.example.org/s/codes"_s;
        settings.codesShareAccessCode = u"ab12"_s;
        settings.chatGroupNumber = u"123456"_s;
        settings.chatGroupJoinLink = u"https://qm.example.org/join"_s;
        settings.makerSiteLink = u"https://maker.example.org/"_s;
    }
    void TearDown() override
    {
        // The flag is static and would outlive the fixture. Resetting it here also covers a test
        // that an ASSERT ended early.
        HelpCommands::setModelessAboutForTests(false);
    }

    // Call this after the settings are final. The object ends with the test body, hence before the
    // window it is given; only the About test passes a database.
    std::unique_ptr<HelpCommands> make(const RainfallDatabase *db = nullptr)
    {
        return std::make_unique<HelpCommands>(&window, settings, programDir.path(), db);
    }

    // Triggers the update check and waits until its message has been shown.
    void runUpdateCheck(HelpCommands &commands)
    {
        QEventLoop loop;
        // Connected before the trigger so that the signal cannot be missed. The check must not
        // finish inside trigger() either: a quit() before exec() has no effect, and the loop would
        // then run until the time limit.
        QObject::connect(&commands, &HelpCommands::updateCheckFinished, &loop, &QEventLoop::quit);
        // Ends the wait after 10 seconds if no answer comes, so a stuck check cannot hang the run.
        // The loop is also the timer's context object, so a timer still pending when this method
        // returns is dropped with it.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // An ASSERT in a helper leaves only the helper. Callers therefore check for themselves
        // that a box was shown before they index into the list.
        ASSERT_TRUE(commands.updateAction()->isEnabled());
        commands.updateAction()->trigger();
        // Waiting for the answer: wait cursor, the command cannot be started twice.
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(commands.updateAction()->isEnabled());
        loop.exec();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(commands.updateAction()->isEnabled());
    }

    MessageBoxTestMode messageBoxes;
    // `opened` is declared further down, but the lambda touches it only when a command opens a
    // link, long after construction. It accepts every link, so a failing opener is not covered
    // here.
    OpenerOverride<HelpCommands> opener{[this](const QUrl &url) {
        opened << url;
        return true;
    }};
    QWidget window;
    QTemporaryDir programDir;
    LoopbackHttpServer server;
    ProductSettings settings;
    QList<QUrl> opened;
};

} // namespace

TEST_F(HelpCommandsTest, CommandsWithoutSettingsAreDisabled)
{
    struct Case {
        const char *name;
        void (*clear)(ProductSettings &);
        // Pointer to the getter rather than to an action, because each case needs the same action
        // from two different command objects.
        QAction *(HelpCommands::*action)() const;
        QString text;
    };
    const Case cases[] = {
        {"update endpoint", [](ProductSettings &s) { s.updateEndpoint.clear(); },
         &HelpCommands::updateAction, u"检查更新..."_s},
        {"endpoint not a web address", [](ProductSettings &s) { s.updateEndpoint = u"file:///x"_s; },
         &HelpCommands::updateAction, u"检查更新..."_s},
        {"codes link", [](ProductSettings &s) { s.codesShareLink.clear(); },
         &HelpCommands::codesAction, u"各地海绵城市规范"_s},
        {"chat group", [](ProductSettings &s) { s.chatGroupJoinLink.clear(); s.chatGroupNumber.clear(); },
         &HelpCommands::chatGroupAction, u"加Q群"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restored at the end of the round so that the cases do not add up. The loop uses EXPECT
        // only, so a failed check cannot skip the restoring.
        ProductSettings kept = settings;
        {
            // The counter-check: with full settings the command is enabled, so the disabled state
            // below comes from the one change made by clear().
            auto configured = make();
            EXPECT_TRUE((configured.get()->*c.action)()->isEnabled());
        }
        c.clear(settings);
        auto commands = make();
        QAction *action = (commands.get()->*c.action)();
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(action->text(), c.text);
        EXPECT_EQ(action->toolTip(), u"本版本未配置此功能"_s);
        // The manual and the About box depend on none of the settings changed here and stay
        // enabled in each case.
        EXPECT_TRUE(commands->manualAction()->isEnabled());
        EXPECT_TRUE(commands->aboutAction()->isEnabled());
        settings = kept;
    }
    // The settings are complete again, so the group number is appended to the text; the case above
    // without link and number showed the bare text.
    EXPECT_EQ(make()->chatGroupAction()->text(), u"加Q群123456"_s);
}

TEST_F(HelpCommandsTest, UpdateCheckShowsTheRightMessage)
{
    struct Case {
        const char *name;
        QByteArray answer;
        // NoButton marks the boxes that only inform; no answer is queued for them.
        MessageBox::Button reply;
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QList<QUrl> opened;
    };
    const QUrl news(u"https://example.org/news"_s);
    // An answer is the version, a link and optional notes, one per line, closed by @@@@@@.
    // Versions compare as decimal numbers against the program's 2.19: 2.2 counts as 2.20 and is
    // newer, 2.1 counts as 2.10 and is older. Comparing the parts after the dot as integers would
    // turn the first around, since 2 < 19. The 500 case carries a newer version in its body to
    // show that the HTTP status decides first.
    const Case cases[] = {
        {"newer, several lines of notes, yes",
         LoopbackHttpServer::answer("2.20\r\nhttps://example.org/news\r\n\xe7\xac\xac\xe4\xb8\x80\r\n\xe7\xac\xac\xe4\xba\x8c@@@@@@"),
         QMessageBox::Yes, u"更新"_s,
         u"新版本：Ver2.20 已经发布~\r\n更新内容:\r\n第一\r\n第二\r\n\r\n是否立即查看？"_s,
         QMessageBox::Question, {news}},
        {"2.2 is newer than 2.19, no", LoopbackHttpServer::answer("2.2\nhttps://example.org/news@@@@@@"),
         QMessageBox::No, u"更新"_s, u"新版本：Ver2.2 已经发布~\r\n更新内容:\r\n\r\n是否立即查看？"_s,
         QMessageBox::Question, {}},
        {"script link is not opened", LoopbackHttpServer::answer("3.0\njavascript:alert(1)@@@@@@"),
         QMessageBox::Yes, u"更新"_s, u"新版本：Ver3.0 已经发布~\r\n更新内容:\r\n\r\n是否立即查看？"_s,
         QMessageBox::Question, {}},
        {"same version", LoopbackHttpServer::answer("2.19\nhttps://example.org/news@@@@@@"),
         QMessageBox::NoButton, u"提示"_s, u"已经是最新版本了"_s, QMessageBox::Information, {}},
        {"older version", LoopbackHttpServer::answer("2.1\nhttps://example.org/news@@@@@@"),
         QMessageBox::NoButton, u"提示"_s, u"已经是最新版本了"_s, QMessageBox::Information, {}},
        {"server error", LoopbackHttpServer::answer("2.20\nhttps://example.org/@@@@@@", 500),
         QMessageBox::NoButton, u"错误"_s, u"出错：更新服务器返回错误（HTTP 500）"_s,
         QMessageBox::Critical, {}},
        {"version not a number", LoopbackHttpServer::answer("new\nhttps://example.org/@@@@@@"),
         QMessageBox::NoButton, u"错误"_s, u"出错：更新服务器给出的版本号有误：new"_s,
         QMessageBox::Critical, {}},
    };
    // One object serves all cases, so each check also proves that the one before it, successful or
    // not, left the command usable.
    auto commands = make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Holds a reference to the loop's case. That is enough because the request arrives within
        // this round, before the next responder is set.
        server.setResponder([&c](const RecordedRequest &) { return c.answer; });
        MessageBox::clearShown();
        opened.clear();
        if (c.reply != QMessageBox::NoButton)
            MessageBox::setNextAnswer(c.reply);
        runUpdateCheck(*commands);
        ASSERT_EQ(MessageBox::shown().size(), 1);
        EXPECT_EQ(MessageBox::shown()[0].caption, c.caption);
        EXPECT_EQ(MessageBox::shown()[0].text, c.text);
        EXPECT_EQ(MessageBox::shown()[0].icon, c.icon);
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(HelpCommandsTest, UpdateCheckTimesOutOnASilentServer)
{
    server.setResponder([](const RecordedRequest &) { return QByteArray(); });
    auto commands = make();
    // Far below the 10 seconds of runUpdateCheck(), so it is the checker's own timeout that ends
    // the wait and produces the message.
    commands->updateChecker()->setTimeout(300);
    runUpdateCheck(*commands);
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].caption, u"错误"_s);
    EXPECT_TRUE(MessageBox::shown()[0].text.startsWith(u"出错：连接更新服务器超时"_s));
}

TEST_F(HelpCommandsTest, DataFieldCarriesTheCustomRatesWithoutBlankLines)
{
    server.setResponder([](const RecordedRequest &) {
        return LoopbackHttpServer::answer("2.19\nhttps://example.org/@@@@@@");
    });
    auto commands = make();
    runUpdateCheck(*commands);   // no custom file yet
    QStringEncoder gbk("GBK");
    // Written between two checks of the same object: the file has to be read at each check, not
    // once at construction. It is GBK on disk, while the request carries it as percent-encoded
    // UTF-8.
    ASSERT_TRUE(writeFile(QDir(programDir.path()).filePath(customControlRateFileName()),
                          gbk.encode(u"湖南|长沙|85=26.8\r\n\r\n  \r\n广东|深圳|80=24.5\r\n"_s)));
    runUpdateCheck(*commands);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].body, QByteArray("phone=&data="));
    const QByteArray body = server.requests()[1].body;
    ASSERT_TRUE(body.startsWith("phone=&data="));
    // 12 is the length of "phone=&data=". Of the four lines in the file, the empty one and the one
    // of two blanks are gone; the other two keep their line ends.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(body.mid(12))),
              u"湖南|长沙|85=26.8\r\n广东|深圳|80=24.5\r\n"_s);
}

TEST_F(HelpCommandsTest, ReleaseNotesAreShownAsPlainText)
{
    server.setResponder([](const RecordedRequest &) {
        return LoopbackHttpServer::answer("2.20\nhttps://example.org/\n<b>bold</b> <a href=\"file:///etc\">x</a>@@@@@@");
    });
    MessageBox::setTestMode(false);   // the real box this time
    auto commands = make();
    // Starts with the wrong value on purpose: if the box is never inspected, the check for
    // PlainText fails.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    // Queued before the check starts, because runUpdateCheck() blocks. It fires inside that
    // method's event loop and goes on working while the modal box runs its own.
    QTimer::singleShot(0, [&] {
        // The box appears once the answer has arrived; look for it until then.
        auto look = std::make_shared<std::function<void()>>();
        *look = [&, look] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, *look);
                return;
            }
            format = box->textFormat();
            shown = box->text();
            // Closes the box, without which the check would never finish; No also means that no
            // link may be opened.
            box->button(QMessageBox::No)->click();
        };
        (*look)();
    });
    runUpdateCheck(*commands);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(shown.contains(u"<b>bold</b> <a href=\"file:///etc\">x</a>"_s)) << shown.toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HelpCommandsTest, ManualIsTheFirstMatchingFile)
{
    auto commands = make();
    commands->manualAction()->trigger();   // none yet: a message, nothing opened
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].caption, u"信息"_s);

    const QDir dir(programDir.path());
    ASSERT_TRUE(dir.mkpath(u"sub"_s));
    // The numbered file is written first, yet the plain name must win ('.' sorts before '_'). Each
    // of the other three misses one condition: the beginning 软件, the ending .pdf, or the place
    // directly in the program folder.
    for (const QString &name : {u"软件说明书_2.pdf"_s, u"软件说明书.pdf"_s, u"说明书.pdf"_s,
                                u"软件说明书.docx"_s, u"sub/软件说明书0.pdf"_s})
        ASSERT_TRUE(writeFile(dir.filePath(name), "%PDF-1.4\n"));
    commands->manualAction()->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(u"软件说明书.pdf"_s))});
}

TEST_F(HelpCommandsTest, CodesCollectionOpensOnOkOnly)
{
    auto commands = make();
    const QString text = u"海绵城市规范资料保存在百度网盘\r\n百度盘：https://pan.example.org/s/codes\r\n提取码：ab12\r\n立即打开？"_s;
    commands->codesAction()->trigger();   // the default answer is Cancel
    EXPECT_TRUE(opened.isEmpty());
    MessageBox::setNextAnswer(QMessageBox::Ok);
    commands->codesAction()->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(settings.codesShareLink)});
    ASSERT_EQ(MessageBox::shown().size(), 2);
    EXPECT_EQ(MessageBox::shown()[1].caption, u"各地海绵城市规范"_s);
    EXPECT_EQ(MessageBox::shown()[1].text, text);
    EXPECT_EQ(MessageBox::shown()[1].icon, QMessageBox::Information);

    opened.clear();
    // No answer is queued, and a box would get Cancel by default; the link opens all the same, so
    // this command does not depend on an OK.
    commands->chatGroupAction()->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(settings.chatGroupJoinLink)});
}

TEST_F(HelpCommandsTest, AboutShowsVersionAndDatabaseCounts)
{
    const RainfallOpenResult db = openRainfallDatabase();
    ASSERT_TRUE(db.ok()) << db.detail().toStdString();
    // Recounted from the build's sources: one line per city, provinces distinct.
    QFile csv(QStringLiteral(DRELLOW_SOURCE_DIR "/resources/rainfall/control_rates.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The first line holds the column names and would count as a city.
    lines.removeFirst();
    std::set<QString> provinces;
    for (const QString &line : lines)
        provinces.insert(line.section(u',', 0, 0));
    ASSERT_NE(int(provinces.size()), int(lines.size()));   // the order of the two would show

    // Must precede the trigger: a modal About box would keep trigger() from returning, and nothing
    // below could look at it.
    HelpCommands::setModelessAboutForTests(true);
    auto commands = make(&sharedRainfallDatabase());
    commands->aboutAction()->trigger();
    AboutDialog *about = commands->aboutDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), u"关于"_s);
    // Finds a label by object name. An unknown name gives null, which is dereferenced here, so the
    // names must match the dialog's.
    auto label = [about](const char16_t *name) {
        return about->findChild<QLabel *>(QString::fromUtf16(name))->text();
    };
    EXPECT_EQ(label(u"LabelTitle"), u"Drellow 海绵城市设计计算"_s);
    EXPECT_EQ(label(u"LabelVersion"), u"版本：Ver2.19"_s);
    EXPECT_EQ(label(u"LabelDBRowNum"),
              u"数据包括省/直辖市：%1；市/地：%2"_s.arg(provinces.size()).arg(lines.size()));
    EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    about->activateMakerLink();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(settings.makerSiteLink)});

    about->close();
    commands->aboutAction()->trigger();
    EXPECT_EQ(commands->aboutDialog(), about);   // kept after the first opening
}

// A link that is not a web address is refused twice: activating it does not call the opener, and
// the label shows it as plain text instead of a clickable link.
TEST(AboutDialog, MakerLinkOnlyForWebAddresses)
{
    QList<QUrl> opened;
    AboutDialog about(u"T"_s, u"2.19"_s, 1, 2, u"javascript:alert(1)"_s,
                      [&](const QUrl &url) { opened << url; });
    about.activateMakerLink();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(about.findChild<QLabel *>(u"LinkLabel1"_s)->textFormat(), Qt::PlainText);
}
