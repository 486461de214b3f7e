#pragma once
// GET /metrics over HTTP for one incubator, in the Prometheus text format.
// Requests are served on the thread that runs the event loop, the engine's,
// within the bounds of ConnectionGate.h, whatever clients do.
#include "Acquisition.h"
#include "ConnectionGate.h"

#include <QString>

#include <functional>
#include <memory>

class QAbstractHttpServer;

class MetricsServer {
public:
    // The engine to report on; nullptr while there is none yet.
    using EngineSource = std::function<const Acquisition*()>;

    // Serves GET /metrics on `address` (see ListenAddress.h). Returns nullptr
    // and sets `error` (a message naming the address) when it cannot bind.
    static std::unique_ptr<MetricsServer> Start(const QString& address, EngineSource engine,
                                                const QString& incubatorName, QString& error,
                                                const ConnectionLimits& limits = {});
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // Where it listens, with the port the system chose when 0 was asked for.
    const QString& Address() const { return address_; }
    // How many clients it serves at once.
    int MaxConnections() const { return maxConnections_; }

private:
    MetricsServer() = default;

    std::unique_ptr<QAbstractHttpServer> http_;
    QString address_;
    int maxConnections_ = 0;
};
