/*
 * Writes a WebAnswer on a socket and then ends the connection. A whole body goes out at once, with
 * Content-Length. A stream gets a head without Content-Length, and a StreamPump, owned by the
 * socket, moves the stream in parts as the socket drains. The client then learns the body's end
 * from the close, and each part sent restarts the gate's deadline.
 */
#include "AnswerWriter.h"

#include "ConnectionGate.h"

#include <QPointer>
#include <QProcess>
#include <QTcpSocket>

namespace {

// What may wait in the socket's buffer before the stream is read again.
constexpr qint64 kMaxUnsent = 256 * 1024;
// Each read takes up to this much: the loop stops once the backlog reaches kMaxUnsent, so at most
// about 256 + 64 KiB wait unsent.
constexpr qint64 kPart = 64 * 1024;

// An unlisted code gets the generic phrase, which still makes a well-formed status line.
QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// No length for a stream (or the HEAD of one): then the body ends where the connection closes,
// which "Connection: close" announces.
QByteArray Head(const WebAnswer& answer, std::optional<qint64> length)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + ReasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n";
    if (length)
        head += "Content-Length: " + QByteArray::number(*length) + "\r\n";
    return head + "\r\n";
}

// Moves a stream to its connection as the client takes it.
class StreamPump final : public QObject {
public:
    // Parented to the socket, so the pump and the stream it holds go when the socket is deleted.
    StreamPump(QTcpSocket* socket, WebAnswer answer)
        : QObject(socket), socket_(socket), answer_(std::move(answer))
    {
        QIODevice* stream = answer_.stream.get();
        connect(stream, &QIODevice::readyRead, this, &StreamPump::Pump);
        // A child's output ends when the child has, so that its exit status
        // is known before the connection is ended or cut; another device's
        // when its channel closes.
        if (auto* child = qobject_cast<QProcess*>(stream)) {
            connect(child, &QProcess::finished, this, [this] {
                ended_ = true;
                Pump();
            });
            // A child that has already exited emits no finished() later, so its end is recorded
            // now.
            if (child->state() == QProcess::NotRunning)
                ended_ = true;
        } else {
            connect(stream, &QIODevice::readChannelFinished, this, [this] {
                ended_ = true;
                Pump();
            });
        }
        // Each drained write restarts the deadline, so only a client that stops reading is cut
        // off.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            ConnectionGate::StillSending(socket_);
            Pump();
        });
        Pump();
    }

private:
    void Pump()
    {
        QIODevice* stream = answer_.stream.get();
        if (done_ || !stream)
            return;
        while (socket_->bytesToWrite() < kMaxUnsent) {
            const QByteArray part = stream->read(kPart);
            if (part.isEmpty())
                break;
            socket_->write(part);
        }
        // Ended: nothing left to read, and the device is closed, or a sequential device has
        // signalled its end, or a random-access one is at its end.
        const bool ended = stream->bytesAvailable() == 0 && (!stream->isOpen() || (stream->isSequential() ? ended_ : stream->atEnd()));
        if (!ended)
            return;
        // Set first, so signals arriving during the abort or disconnect find nothing more to do.
        done_ = true;
        if (answer_.streamFailed && answer_.streamFailed()) {
            // A download cut short must not look whole to its client.
            socket_->abort();
            return;
        }
        // Unlike abort, this waits until the written bytes have left before closing.
        socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    WebAnswer answer_;
    bool ended_ = false;
    bool done_ = false;
};

}  // namespace

void WriteWebAnswer(QTcpSocket* socket, WebAnswer answer, bool head)
{
    // With no connection left, the answer is dropped.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (!answer.stream || head) {
        // For the HEAD of a stream the stream is never read and no length is sent.
        socket->write(Head(answer, answer.stream ? std::nullopt : std::optional<qint64>(answer.body.size())));
        if (!head)
            socket->write(answer.body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(Head(answer, std::nullopt));
    // Not leaked: the pump's parent is the socket.
    new StreamPump(socket, std::move(answer));
}
