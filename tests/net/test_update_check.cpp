// The update check: request body, answer parsing, version comparison, links, and the request
// itself against a loopback server started here (nothing else is ever contacted).
#include <gtest/gtest.h>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include "data/custom_control_rates.h"
#include "loopback_http_server.h"
#include "net/product_settings.h"
#include "net/update_check.h"

using namespace drellow;
using namespace drellow::test;
using namespace Qt::StringLiterals;

namespace {

// Runs one check to its end (the checker's own time-out ends it; the guard only stops a hang).
UpdateCheckResult runCheck(UpdateChecker &checker, const QUrl &url, const QByteArray &body = "phone=&data=")
{
    UpdateCheckResult result;
    int calls = 0;
    QEventLoop loop;
    // Connected before start() so no result is missed. The loop is the context object, so the
    // connection ends with this call and its references to locals are not used when the same
    // checker runs again.
    QObject::connect(&checker, &UpdateChecker::finished, &loop, [&](const UpdateCheckResult &r) {
        result = r;
        ++calls;
        loop.quit();
    });
    // If no result comes, the loop still ends and the call count below stays 0, which fails the
    // test instead of hanging it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    checker.start(url, body);
    loop.exec();
    EXPECT_EQ(calls, 1);
    return result;
}

// Undoes percent encoding only. A + is left as it is, so a blank sent as + would show up as a
// difference.
QString decodeForm(const QByteArray &value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

} // namespace

TEST(parseUpdateResponse, LinesBeforeTheMarker)
{
    // Covers mixed line ends, blanks around version and link, and text after the marker. The notes
    // come back with \r\n after each line, the last one included.
    const auto a = parseUpdateResponse(u" 2.20 \r\n https://example.org/news \r\n修复了计算书\r\n新增曲线\n第三条@@@@@@<html>tail</html>"_s);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->version, u"2.20"_s);
    EXPECT_EQ(a->link, u"https://example.org/news"_s);
    EXPECT_EQ(a->notes, u"修复了计算书\r\n新增曲线\r\n第三条\r\n"_s);
    EXPECT_EQ(updateQuestion(*a),
              u"新版本：Ver2.20 已经发布~\r\n更新内容:\r\n修复了计算书\r\n新增曲线\r\n第三条\r\n\r\n是否立即查看？"_s);

    // Two lines are enough: with the marker right behind the link, the notes are empty.
    const auto noNotes = parseUpdateResponse(u"2.3\nhttp://x.org/@@@@@@"_s);
    ASSERT_TRUE(noNotes);
    EXPECT_TRUE(noNotes->notes.isEmpty());
}

TEST(parseUpdateResponse, HugeAnswersAreCutBeforeTheyReachAMessageBox)
{
    // 900,002 characters that still read as the number 3, so the answer is accepted and only the
    // question has to shorten it.
    const QString version = u"3."_s + u"0"_s.repeated(900000);
    QString notes;
    for (int i = 0; i < 100000; ++i)
        notes += u"第%1条"_s.arg(i) + u"长"_s.repeated(i == 0 ? 5000 : 3) + u"\r\n"_s;
    const auto a = parseUpdateResponse(version + u"\nhttps://example.org/\n"_s + notes + u"@@@@@@"_s);
    ASSERT_TRUE(a);
    const QString question = updateQuestion(*a);
    // The 4 extra characters per note line are the two of …… and the two of \r\n; the 100 covers
    // the fixed wording.
    EXPECT_LT(question.size(), 100 + MaxShownVersionChars + MaxShownNoteLines * (MaxShownNoteLineChars + 4));
    // Besides the notes, line ends come from the two heading lines, the …… line and the blank line
    // before the closing question: 4, within the 5 allowed.
    EXPECT_LE(question.count(u'\n'), MaxShownNoteLines + 5);
    EXPECT_TRUE(question.startsWith(u"新版本：Ver"_s + version.left(MaxShownVersionChars) + u"…… 已经发布~"_s));
    // 第0条 already takes 3 characters of the line's limit, so that many fewer 长 remain before the
    // cut.
    EXPECT_TRUE(question.contains(u"第0条"_s + u"长"_s.repeated(MaxShownNoteLineChars - 3) + u"……\r\n第1条长长长\r\n"_s));
    // Counting starts at 0, so 第39条 is the fortieth and last line shown; a line of …… alone stands
    // for the rest.
    EXPECT_TRUE(question.contains(u"第39条长长长\r\n……\r\n"_s));
    EXPECT_FALSE(question.contains(u"第40条"_s));

    QString reason;
    // The leading v makes the version invalid. The reason quotes the version, so it needs
    // shortening as well.
    EXPECT_FALSE(parseUpdateResponse(u"v"_s + version + u"\nhttps://example.org/@@@@@@"_s, &reason));
    EXPECT_LT(reason.size(), 200);
}

TEST(parseUpdateResponse, Failures)
{
    struct Case {
        const char *name;
        QString text;
        QString reasonContains;
    };
    // The marker is looked for first, so an empty answer is reported as lacking it, not as having
    // too few lines. Lines are counted only before the marker, so a link behind it does not help.
    const Case cases[] = {
        {"no marker", u"2.20\nhttps://example.org/\nnotes"_s, u"结束标记"_s},
        {"marker before the second line", u"2.20@@@@@@\nhttps://example.org/"_s, u"少于两行"_s},
        {"empty answer", QString(), u"结束标记"_s},
        {"version not a number", u"v2.20\nhttps://example.org/@@@@@@"_s, u"版本号有误：v2.20"_s},
        {"blank version", u"  \nhttps://example.org/@@@@@@"_s, u"版本号有误"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        EXPECT_FALSE(parseUpdateResponse(c.text, &reason));
        EXPECT_TRUE(reason.contains(c.reasonContains)) << reason.toStdString();
    }
}

TEST(isNewerVersion, ComparedAsNumbers)
{
    struct Case {
        QString announced;
        bool newer;
    };
    // Decimal comparison, not part by part: 2.2 is newer than 2.19 although 2 is less than 19, and
    // 2.190 equals 2.19 although 190 is greater.
    const Case cases[] = {
        {u"2.2"_s, true},  {u"2.20"_s, true}, {u"3"_s, true},    {u" 2.191 "_s, true},
        {u"2.19"_s, false}, {u"2.190"_s, false}, {u"2.1"_s, false}, {u"2.10"_s, false},
        {u"abc"_s, false},  {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNewerVersion(c.announced, u"2.19"_s), c.newer) << c.announced.toStdString();
}

TEST(isWebLink, OnlyHttpAndHttps)
{
    struct Case {
        QString link;
        bool web;
    };
    const Case cases[] = {
        {u"https://example.org/download"_s, true}, {u"HTTP://example.org"_s, true},
        {u" http://example.org/a?b=c "_s, true},   {u"javascript:alert(1)"_s, false},
        {u"file:///etc/passwd"_s, false},           {u"ftp://example.org"_s, false},
        {u"http:/example.org"_s, false},            {u"https://"_s, false},
        {u"example.org"_s, false},                  {QString(), false},
        {u"https://example.org@evil.example/"_s, false}, {u"http://user:pw@example.org/"_s, false},
        {u"https://example.org/a@b"_s, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isWebLink(c.link), c.web) << c.link.toStdString();
}

TEST(ProductSettings, UpdateUrl)
{
    ProductSettings s;
    EXPECT_FALSE(s.updateUrl().isValid());   // not configured
    // An endpoint without a path gets the standard one; an endpoint that names its own path, as
    // below, is used unchanged.
    s.updateEndpoint = u"https://example.org"_s;
    EXPECT_EQ(s.updateUrl(), QUrl(u"https://example.org/zb_users/upload/drellow/update.php"_s));
    s.updateEndpoint = u"http://127.0.0.1:8080/check.php"_s;
    EXPECT_EQ(s.updateUrl(), QUrl(u"http://127.0.0.1:8080/check.php"_s));
    s.updateEndpoint = u"file:///tmp/update.php"_s;
    EXPECT_FALSE(s.updateUrl().isValid());
    EXPECT_FALSE(ProductSettings::builtIn().productTitle.isEmpty());
}

TEST(updateRequestBody, FormFieldsInUtf8)
{
    EXPECT_EQ(updateRequestBody({}), QByteArray("phone=&data="));
    // The second line holds characters that have a meaning in a form body, so they must arrive
    // encoded.
    const QStringList lines = {u"湖南|长沙|85=26.8"_s, u"a&b=c+d %"_s};
    const QByteArray body = updateRequestBody(lines);
    ASSERT_TRUE(body.startsWith("phone=&data="));
    // 12 is the length of "phone=&data=". A bare & in the rest would begin another field, and a
    // bare + would be read as a blank.
    const QByteArray data = body.mid(12);
    EXPECT_FALSE(data.contains('&'));
    EXPECT_FALSE(data.contains('+'));
    EXPECT_EQ(decodeForm(data), u"湖南|长沙|85=26.8\r\na&b=c+d %\r\n"_s);
}

TEST(customRateLinesForUpdate, BlankLinesDropped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(customRateLinesForUpdate(folder.path()).isEmpty());   // no file

    QStringEncoder gbk("GBK");
    // Has empty lines, one of blanks and one of a tab, at the start, in the middle and at the end;
    // the two real lines must keep their order.
    const QByteArray file = gbk.encode(u"\r\n湖南|长沙|85=26.8\r\n   \r\n\t\r\n广东|深圳|80=24.5|85=31.3\r\n\r\n"_s);
    QFile out(QDir(folder.path()).filePath(customControlRateFileName()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing writes out the buffered bytes before the file is read by name.
    out.close();
    EXPECT_EQ(customRateLinesForUpdate(folder.path()),
              QStringList({u"湖南|长沙|85=26.8"_s, u"广东|深圳|80=24.5|85=31.3"_s}));
}

// Each test gets a fresh server and checker, so time-outs, size limits and responders set in one
// do not reach the next. The checker is declared last and so destroyed first, while the server
// still exists.
class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }
    LoopbackHttpServer server;
    UpdateChecker checker;
};

TEST_F(UpdateCheckerTest, PostsTheFormAndReadsTheAnswer)
{
    server.setResponder([](const RecordedRequest &) {
        // The escaped bytes are 修复 in UTF-8.
        return LoopbackHttpServer::answer("2.20\r\nhttps://example.org/news\r\n\xe4\xbf\xae\xe5\xa4\x8d@@@@@@trailer");
    });
    const QByteArray body = updateRequestBody({u"湖南|长沙|85=26.8"_s});
    const UpdateCheckResult r = runCheck(checker, server.url(), body);
    ASSERT_TRUE(r.announcement) << r.error.toStdString();
    EXPECT_EQ(r.announcement->version, u"2.20"_s);
    EXPECT_EQ(r.announcement->link, u"https://example.org/news"_s);
    EXPECT_EQ(r.announcement->notes, u"修复\r\n"_s);

    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/zb_users/upload/drellow/update.php");
    EXPECT_TRUE(request.headers.contains("content-type: application/x-www-form-urlencoded"));
    EXPECT_EQ(request.body, body);
}

TEST_F(UpdateCheckerTest, AnswersThatFail)
{
    // Larger than the 4096 bytes allowed below, so the answer fails on size although it is
    // otherwise well formed.
    QByteArray big(5000, 'x');
    struct Case {
        const char *name;
        QByteArray answer;   // empty: the server never answers
        QString reasonContains;
    };
    const Case cases[] = {
        {"server error", LoopbackHttpServer::answer("2.20\nhttps://x.org/@@@@@@", 500), u"HTTP 500"_s},
        {"no marker", LoopbackHttpServer::answer("2.20\nhttps://x.org/\n"), u"结束标记"_s},
        {"one line", LoopbackHttpServer::answer("2.20@@@@@@"), u"少于两行"_s},
        {"oversized", LoopbackHttpServer::answer("2.20\nhttps://x.org/\n" + big + "@@@@@@"), u"过大"_s},
        {"never answers", QByteArray(), u"超时"_s},
    };
    // Keeps the unanswered case short and far below the 10 s guard in runCheck, so the checker's
    // own time-out is what gets tested.
    checker.setTimeout(400);
    checker.setMaxResponseBytes(4096);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponder([&c](const RecordedRequest &) { return c.answer; });
        const UpdateCheckResult r = runCheck(checker, server.url());
        EXPECT_FALSE(r.announcement);
        EXPECT_TRUE(r.error.contains(c.reasonContains)) << r.error.toStdString();
        // The same checker is started again for the next case, so it must be idle once it has
        // reported.
        EXPECT_FALSE(checker.isRunning());
    }
}

TEST_F(UpdateCheckerTest, DeclaredCharsetIsHonoured)
{
    QStringEncoder gbk("GBK");
    // These bytes are not valid UTF-8, so the notes come out right only if the charset in the
    // header is used.
    const QByteArray body = gbk.encode(u"2.21\nhttps://x.org/\n新增渗透量计算@@@@@@"_s);
    server.setResponder([&](const RecordedRequest &) {
        return LoopbackHttpServer::answer(body, 200, "text/plain; charset=GBK");
    });
    const UpdateCheckResult r = runCheck(checker, server.url());
    ASSERT_TRUE(r.announcement) << r.error.toStdString();
    EXPECT_EQ(r.announcement->notes, u"新增渗透量计算\r\n"_s);
}

TEST_F(UpdateCheckerTest, RedirectsStayWithTheConfiguredServer)
{
    LoopbackHttpServer elsewhere;   // another origin (another port)
    elsewhere.setResponder([](const RecordedRequest &) {
        return LoopbackHttpServer::answer("9.99\nhttps://evil.example/@@@@@@");
    });
    const QByteArray sameOrigin = "Location: " + server.url(u"/moved.php"_s).toEncoded() + "\r\n";
    // Redirects every path but the target, so the check ends after one hop and makes two requests.
    server.setResponder([&](const RecordedRequest &request) {
        if (request.path == "/moved.php")
            return LoopbackHttpServer::answer("2.20\nhttps://x.org/@@@@@@");
        return LoopbackHttpServer::answer({}, 302, "text/html", sameOrigin);
    });
    UpdateCheckResult r = runCheck(checker, server.url());
    ASSERT_TRUE(r.announcement) << r.error.toStdString();
    EXPECT_EQ(r.announcement->version, u"2.20"_s);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].path, "/moved.php");

    const QByteArray otherOrigin = "Location: " + elsewhere.url().toEncoded() + "\r\n";
    // The other server would give a valid announcement, so following this redirect would show both
    // in the result and in its request list.
    server.setResponder([&](const RecordedRequest &) {
        return LoopbackHttpServer::answer({}, 302, "text/html", otherOrigin);
    });
    r = runCheck(checker, server.url());
    EXPECT_FALSE(r.announcement);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(UpdateCheckerTest, UnconfiguredEndpointContactsNothing)
{
    // An invalid URL must still lead to one finished signal, with an error, or runCheck would wait
    // for its guard.
    const UpdateCheckResult r = runCheck(checker, QUrl());
    EXPECT_FALSE(r.announcement);
    EXPECT_TRUE(r.error.contains(u"没有配置"_s)) << r.error.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}
