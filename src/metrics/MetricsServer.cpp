#include "MetricsServer.h"

#include "ConnectionGate.h"
#include "Exposition.h"
#include "ListenAddress.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

namespace {

// One path and one method: answered directly, without QHttpServer's router,
// whose rules are regular expressions (and PCRE2 pages in every recorder).
// Requests come whole and within bounds (ConnectionGate.h), one for each
// connection.
class MetricsHttp final : public QAbstractHttpServer {
public:
    MetricsHttp(MetricsServer::EngineSource engine, QString incubatorName)
        : engine_(std::move(engine)), incubatorName_(std::move(incubatorName))
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        if (request.url().path() != "/metrics")
            return false;
        {
            QHttpServerResponder responder = makeResponder(request, socket);
            if (request.method() != QHttpServerRequest::Method::Get) {
                responder.write({{"Allow", "GET"}, {"Connection", "close"}},
                                QHttpServerResponder::StatusCode::MethodNotAllowed);
            } else {
                const Acquisition* engine = engine_ ? engine_() : nullptr;
                responder.write(
                    ExpositionText(incubatorName_, engine ? std::optional(MetricsOf(*engine)) : std::nullopt),
                    {{"Content-Type", kExpositionContentType}, {"Connection", "close"}});
            }
        }
        ConnectionGate::Finish(socket, this);
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        makeResponder(request, socket)
            .write({{"Connection", "close"}}, QHttpServerResponder::StatusCode::NotFound);
        ConnectionGate::Finish(socket, this);
    }

private:
    MetricsServer::EngineSource engine_;
    QString incubatorName_;
};

}  // namespace

std::unique_ptr<MetricsServer> MetricsServer::Start(const QString& address, EngineSource engine,
                                                    const QString& incubatorName, QString& error,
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
    server->http_ = std::make_unique<MetricsHttp>(std::move(engine), incubatorName);
    server->http_->bind(tcp.release());  // the HTTP server takes it as its child
    return server;
}

MetricsServer::~MetricsServer() = default;
