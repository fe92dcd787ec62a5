#pragma once
// The update check: the request sent to the maker's update service, the reading of its answer
// and the comparison with this program's version. UpdateChecker runs the request without
// blocking the event loop, with a time-out and a limit on the answer's size.
#include <optional>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace drellow {

// The non-blank lines of the custom control-rate file of the program folder (none when the file
// is missing or cannot be read).
QStringList customRateLinesForUpdate(const QString &programFolder);

// "phone=&data=<lines, each followed by CR LF>", form-encoded, values in UTF-8.
QByteArray updateRequestBody(const QStringList &customRateLines);

struct UpdateAnnouncement {
    QString version;   // trimmed first line
    QString link;      // trimmed second line
    QString notes;     // third line onward, each followed by CR LF
};

// Reads the part of the answer before the first "@@@@@@". Nothing and a Chinese reason in *error
// when the marker is missing, fewer than two lines precede it or the version is not a number.
std::optional<UpdateAnnouncement> parseUpdateResponse(const QString &text, QString *error = nullptr);

// Versions compared as decimal numbers: "2.2" is newer than "2.19". False when either is not a number.
bool isNewerVersion(const QString &announced, const QString &current);

// The question asked when a newer version is announced. The version is shown up to
// MaxShownVersionChars characters, the notes up to MaxShownNoteLines lines of at most
// MaxShownNoteLineChars characters; what is cut off ends in "……".
inline constexpr qsizetype MaxShownVersionChars = 100;
inline constexpr qsizetype MaxShownNoteLines = 40;
inline constexpr qsizetype MaxShownNoteLineChars = 200;
QString updateQuestion(const UpdateAnnouncement &announcement);

struct UpdateCheckResult {
    std::optional<UpdateAnnouncement> announcement;   // set on success
    QString error;                                    // the reason otherwise (Chinese)
};

// One request to the update service. Redirects are followed only within the same origin, so
// nothing but the configured service is ever contacted.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject *parent = nullptr);
    ~UpdateChecker() override;

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }     // default 15 s
    void setMaxResponseBytes(qint64 bytes) { maxBytes_ = bytes; }       // default 1 MiB
    bool isRunning() const { return !reply_.isNull(); }

    // Posts body to endpoint; finished() follows exactly once (also for an invalid endpoint).
    // Ignored while a request is running.
    void start(const QUrl &endpoint, const QByteArray &body);

signals:
    void finished(const drellow::UpdateCheckResult &result);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString &reason);

    QNetworkAccessManager *manager_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    QByteArray received_;
    QString abortReason_;
    int timeoutMs_ = 15000;
    qint64 maxBytes_ = 1024 * 1024;
};

} // namespace drellow
