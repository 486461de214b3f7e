#include "MetricsServer.h"

#include "ConnectionGate.h"
#include "EngineStatus.h"
#include "Exposition.h"
#include "ListenAddress.h"
#include "StatusJsonWriter.h"
#include "StatusPage.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

namespace {

using StatusCode = QHttpServerResponder::StatusCode;

// Three paths, read-only: answered directly, without QHttpServer's router,
// whose rules are regular expressions (and PCRE2 pages in every recorder).
// Requests come whole and within bounds (ConnectionGate.h), one for each
// connection.
class MetricsHttp final : public QAbstractHttpServer {
public:
    explicit MetricsHttp(MetricsServer::Source source) : source_(std::move(source)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        {
            QHttpServerResponder responder = makeResponder(request, socket);
            Answer(request, responder);
        }
        ConnectionGate::Finish(socket, this);
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        makeResponder(request, socket).write({{"Connection", "close"}}, StatusCode::NotFound);
        ConnectionGate::Finish(socket, this);
    }

private:
    // One rule for every path: nothing here changes anything, so GET and
    // HEAD are all there is; then the path.
    void Answer(const QHttpServerRequest& request, QHttpServerResponder& responder) const
    {
        const auto method = request.method();
        const bool head = method == QHttpServerRequest::Method::Head;
        if (method != QHttpServerRequest::Method::Get && !head) {
            Write(responder, StatusCode::MethodNotAllowed, {}, {}, false, {"Allow", "GET, HEAD"});
            return;
        }
        const QString path = request.url().path();
        if (path == "/metrics") {
            const Acquisition* engine = Engine();
            Write(responder, StatusCode::Ok, kExpositionContentType,
                  ExpositionText(source_.incubatorName,
                                 engine ? std::optional(engine->Snapshot()) : std::nullopt),
                  !head);
        } else if (path == "/status.json") {
            Write(responder, StatusCode::Ok, kStatusJsonContentType, StatusJson(Status()), !head);
        } else if (path == "/") {
            Write(responder, StatusCode::Ok, kStatusPageContentType, StatusPage(Status()), !head);
        } else {
            Write(responder, StatusCode::NotFound, {}, {}, false);
        }
    }

    const Acquisition* Engine() const { return source_.engine ? source_.engine() : nullptr; }

    EngineStatus Status() const
    {
        EngineStatus status = StatusOf(Engine(), source_.clock);
        status.version = QCoreApplication::applicationVersion();
        status.name = source_.incubatorName;
        if (source_.portName)
            status.portName = source_.portName();
        return status;
    }

    // A HEAD's answer says what the GET's would, without its body.
    static void Write(QHttpServerResponder& responder, StatusCode status, const QByteArray& contentType,
                      const QByteArray& body, bool withBody, std::pair<QByteArray, QByteArray> extra = {})
    {
        responder.writeStatusLine(status);
        if (!contentType.isEmpty())
            responder.writeHeader("Content-Type", contentType);
        if (!extra.first.isEmpty())
            responder.writeHeader(extra.first, extra.second);
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("Connection", "close");
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        responder.writeBody(withBody ? body : QByteArray());
    }

    MetricsServer::Source source_;
};

}  // namespace

std::unique_ptr<MetricsServer> MetricsServer::Start(const QString& address, Source source, QString& error,
                                                    const ConnectionLimits& limits)
{
    QString problem;
    const std::optional<ListenAddress> where = ParseListenAddress(address, problem);
    if (!where) {
        error = "metrics: " + problem;
        return nullptr;
    }
    // Listening first on a server of our own: the HTTP server's listen()
    // would not say why it could not.
    auto tcp = std::make_unique<ConnectionGate>(limits);
    if (!tcp->listen(where->Host, where->Port)) {
        error = QString("metrics: cannot listen on %1: %2")
                    .arg(ListenAddressText(where->Host, where->Port), tcp->errorString());
        return nullptr;
    }
    std::unique_ptr<MetricsServer> server(new MetricsServer);
    server->address_ = ListenAddressText(where->Host, tcp->serverPort());
    server->maxConnections_ = tcp->MaxConnections();
    server->http_ = std::make_unique<MetricsHttp>(std::move(source));
    server->http_->bind(tcp.release());  // the HTTP server takes it as its child
    return server;
}

MetricsServer::~MetricsServer() = default;
