#pragma once
// A minimal HTTP server on 127.0.0.1 for the update-check tests: it records each request and
// answers with the bytes the test gives, or never answers at all.
#include <functional>
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace drellow::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QByteArray headers;   // raw header block, lower-cased names
    QByteArray body;
};

class LoopbackHttpServer : public QObject {
public:
    // Builds the raw answer to a request; an empty answer means: keep the connection open, silent.
    using Responder = std::function<QByteArray(const RecordedRequest &)>;

    LoopbackHttpServer()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
    }

    bool isListening() const { return server_.isListening(); }
    QUrl url(const QString &path = QStringLiteral("/zb_users/upload/drellow/update.php")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    void setResponder(Responder responder) { responder_ = std::move(responder); }
    const QList<RecordedRequest> &requests() const { return requests_; }

    // A complete answer with status, content type and body.
    static QByteArray answer(const QByteArray &body, int status = 200,
                             const QByteArray &contentType = "text/html; charset=utf-8",
                             const QByteArray &extraHeaders = {})
    {
        QByteArray reason = status == 200 ? "OK" : status == 302 ? "Found" : "Error";
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: "
            + contentType + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buffer.left(headerEnd).toLower();
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        RecordedRequest request;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        request.headers = head;
        request.body = buffer.mid(headerEnd + 4, length);
        buffers_.remove(socket);
        requests_ << request;
        const QByteArray reply = responder_ ? responder_(request) : QByteArray();
        if (reply.isEmpty())
            return;   // silent: the client has to give up by itself
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    Responder responder_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<RecordedRequest> requests_;
};

} // namespace drellow::test
