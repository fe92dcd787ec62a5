/*
 * Builds the body of an update request, sends it, and turns the answer into an announcement or a
 * Chinese error text. UpdateChecker collects the bytes in received_ as they arrive; time-out and
 * size limit both go through fail(), which records a reason and aborts. Whatever ends a posted
 * request, onFinished() picks the result, clears the state and emits finished(). The free
 * functions do the parsing, version comparison and wording without any network access.
 */
#include "net/update_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrlQuery>
#include "core/numbers.h"
#include "core/textfile.h"
#include "data/custom_control_rates.h"
#include "data/program_version.h"

using namespace Qt::StringLiterals;

namespace drellow {

QStringList customRateLinesForUpdate(const QString &programFolder)
{
    TextLines file;
    if (!readCustomControlRates(programFolder, file))
        return {};
    QStringList lines;
    // Trimming serves the blank test only; the line is sent with its own spacing.
    for (const QString &line : std::as_const(file.lines))
        if (!trimText(line).isEmpty())
            lines << line;
    return lines;
}

QByteArray updateRequestBody(const QStringList &customRateLines)
{
    QString data;
    // Line ends are encoded with the text: a line "a b" becomes "a%20b%0D%0A". An empty list
    // leaves the data value empty.
    for (const QString &line : customRateLines)
        data += line + u"\r\n"_s;
    // Encoded by hand: QUrlQuery leaves "+", "&" and "=" of a value ambiguous in a form body.
    return "phone=&data=" + data.toUtf8().toPercentEncoding();
}

namespace {

// text, or its first maxChars characters and "……".
QString shortened(const QString &text, qsizetype maxChars)
{
    return text.size() <= maxChars ? text : text.left(maxChars) + u"……"_s;
}

} // namespace

// For "2.3", a link and "note" on three lines with the marker right after "note", the version is
// 2.3 and the notes are "note" plus CR LF. Text after the marker is ignored.
std::optional<UpdateAnnouncement> parseUpdateResponse(const QString &text, QString *error)
{
    auto failWith = [error](const QString &reason) -> std::optional<UpdateAnnouncement> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const qsizetype end = text.indexOf(u"@@@@@@"_s);
    if (end < 0)
        return failWith(u"更新服务器的回答不完整（缺少结束标记）"_s);
    QString head = text.left(end);
    // CR LF has to be replaced before single CRs, otherwise each pair would become two line ends
    // and shift the link out of the second line.
    head.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    const QStringList lines = head.split(u'\n');
    if (lines.size() < 2)
        return failWith(u"更新服务器的回答不完整（少于两行）"_s);
    UpdateAnnouncement a;
    a.version = trimText(lines[0]);
    a.link = trimText(lines[1]);
    if (!parseNumber(a.version))
        return failWith(u"更新服务器给出的版本号有误：%1"_s.arg(shortened(a.version, MaxShownVersionChars)));
    for (qsizetype i = 2; i < lines.size(); ++i)
        a.notes += lines[i] + u"\r\n"_s;
    return a;
}

bool isNewerVersion(const QString &announced, const QString &current)
{
    const std::optional<double> a = parseNumber(trimText(announced));
    const std::optional<double> c = parseNumber(trimText(current));
    // Both values are checked before they are compared. Equal numbers are not newer, so "2.20"
    // does not replace "2.2".
    return a && c && *a > *c;
}

QString updateQuestion(const UpdateAnnouncement &announcement)
{
    // The answer comes from outside: a message box as large as its text would not fit a screen.
    QStringList notes = announcement.notes.split(u"\r\n"_s);
    // Each note line ends in CR LF, so the split leaves an empty last piece. Kept, it would make
    // exactly 40 lines count as 41 and be marked as cut.
    if (!notes.isEmpty() && notes.back().isEmpty())
        notes.removeLast();
    const bool cut = notes.size() > MaxShownNoteLines;
    if (cut)
        notes.resize(MaxShownNoteLines);
    QString shownNotes;
    for (const QString &line : std::as_const(notes))
        shownNotes += shortened(line, MaxShownNoteLineChars) + u"\r\n"_s;
    if (cut)
        shownNotes += u"……\r\n"_s;
    // Both texts go into one arg() call, so a "%1" or "%2" inside the announced text is not taken
    // for a placeholder.
    return u"新版本：Ver%1 已经发布~\r\n更新内容:\r\n%2\r\n是否立即查看？"_s
        .arg(shortened(announcement.version, MaxShownVersionChars), shownNotes);
}

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    // One deadline covers the whole request; arriving data does not extend it.
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        fail(u"连接更新服务器超时（%1 秒内没有完整的回答）"_s.arg(timeoutMs_ / 1000.0));
    });
}

UpdateChecker::~UpdateChecker()
{
    if (reply_) {
        // Disconnecting comes first because abort() makes the reply emit finished(), which would
        // run onFinished() on an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void UpdateChecker::start(const QUrl &endpoint, const QByteArray &body)
{
    if (isRunning())
        return;
    received_.clear();
    abortReason_.clear();
    const QString scheme = endpoint.scheme().toLower();
    if (!endpoint.isValid() || endpoint.host().isEmpty()
        || (scheme != u"http"_s && scheme != u"https"_s)) {
        // Reported from the event loop, so finished() is not emitted before start() returns. The
        // timer is bound to this object and is dropped if it is destroyed first.
        QTimer::singleShot(0, this, [this] {
            emit finished({std::nullopt, u"本版本没有配置有效的更新服务器地址"_s});
        });
        return;
    }
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    request.setHeader(QNetworkRequest::UserAgentHeader, u"Drellow/"_s + programVersion());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    reply_ = manager_->post(request, body);
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateChecker::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &UpdateChecker::onFinished);
    deadline_.start(timeoutMs_);
}

void UpdateChecker::onReadyRead()
{
    if (!reply_)
        return;
    received_ += reply_->readAll();
    // An answer of exactly maxBytes_ still passes. fail() may run onFinished() before it returns,
    // which clears reply_, so nothing after it may use the reply.
    if (received_.size() > maxBytes_)
        fail(u"更新服务器的回答过大（超过 %1 KB）"_s.arg(maxBytes_ / 1024));
}

void UpdateChecker::fail(const QString &reason)
{
    // The first reason wins, and a call after the request has ended does nothing.
    if (!reply_ || !abortReason_.isEmpty())
        return;
    // Must be set before abort(), since onFinished() reads it to tell an own abort from a network
    // error.
    abortReason_ = reason;
    reply_->abort();   // finished() follows and reports the reason
}

void UpdateChecker::onFinished()
{
    // Stopped so that this deadline cannot abort a later request.
    deadline_.stop();
    QNetworkReply *reply = reply_;
    // Cleared before the signal goes out: isRunning() is then false, and a receiver of finished()
    // may start the next request.
    reply_.clear();
    if (!reply)
        return;
    // The reply is still emitting its signal here, so it cannot be deleted directly.
    reply->deleteLater();
    UpdateCheckResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The own reason goes first, because an aborted reply also carries Qt's error for a cancelled
    // operation. Status codes from 400 come before Qt's error since Qt reports those as errors
    // too, and the number says more. Without any HTTP answer the status is 0 and Qt's error text
    // is used.
    if (!abortReason_.isEmpty()) {
        result.error = abortReason_;
    } else if (status >= 400) {
        result.error = u"更新服务器返回错误（HTTP %1）"_s.arg(status);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = u"无法连接更新服务器（%1）"_s.arg(reply->errorString());
    } else if (status >= 300) {
        result.error = u"更新服务器把请求转到了其他地址，未跟随（HTTP %1）"_s.arg(status);
    } else {
        received_ += reply->readAll();
        // The bytes just read did not pass through onReadyRead(), so the limit is checked again.
        if (received_.size() > maxBytes_) {
            result.error = u"更新服务器的回答过大（超过 %1 KB）"_s.arg(maxBytes_ / 1024);
        } else {
            // The declared character set when Qt knows it; UTF-8 otherwise.
            const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
            const qsizetype at = type.indexOf(u"charset="_s, 0, Qt::CaseInsensitive);
            // Skips the 8 characters of "charset=", then cuts at the next semicolon and drops
            // quotes: 'text/html; charset="GBK"; x=1' gives GBK.
            const QString charset = at >= 0 ? type.mid(at + 8).section(u';', 0, 0).trimmed().remove(u'"')
                                            : u"UTF-8"_s;
            QStringDecoder decoder(charset.toLatin1().constData());
            if (!decoder.isValid())
                decoder = QStringDecoder(QStringDecoder::Utf8);
            const QString text = decoder.decode(received_);
            result.announcement = parseUpdateResponse(text, &result.error);
        }
    }
    // Emptied before the signal, so that nothing touches the buffer after a receiver has started
    // another request.
    received_.clear();
    emit finished(result);
}

} // namespace drellow
