#include "MetricsServer.h"

#include "Exposition.h"
#include "ListenAddress.h"

#include <QHttpServer>
#include <QTcpServer>

std::unique_ptr<MetricsServer> MetricsServer::Start(const QString& address, EngineSource engine,
                                                    const QString& incubatorName, QString& error)
{
    QString problem;
    const std::optional<ListenAddress> where = ParseListenAddress(address, problem);
    if (!where) {
        error = "metrics: " + problem;
        return nullptr;
    }
    // Listening first on a server of our own: QHttpServer::listen() would not
    // say why it could not.
    auto tcp = std::make_unique<QTcpServer>();
    if (!tcp->listen(where->Host, where->Port)) {
        error = QString("metrics: cannot listen on %1: %2")
                    .arg(ListenAddressText(where->Host, where->Port), tcp->errorString());
        return nullptr;
    }
    std::unique_ptr<MetricsServer> server(new MetricsServer);
    server->address_ = ListenAddressText(where->Host, tcp->serverPort());
    server->http_ = std::make_unique<QHttpServer>();
    server->http_->route("/metrics", QHttpServerRequest::Method::Get,
                         [engine = std::move(engine), incubatorName] {
                             const Acquisition* e = engine ? engine() : nullptr;
                             return QHttpServerResponse(
                                 kExpositionContentType,
                                 ExpositionText(incubatorName, e ? std::optional(MetricsOf(*e)) : std::nullopt));
                         });
    server->http_->bind(tcp.release());  // the HTTP server takes it as its child
    return server;
}

MetricsServer::~MetricsServer() = default;
