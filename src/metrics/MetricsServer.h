#pragma once
// One incubator over HTTP, read-only: GET /metrics in the Prometheus text
// format, GET /status.json and GET / (the status page). Each answer is made
// when it is asked for, from the engine as it is then. Requests are served on
// the thread that runs the event loop, the engine's, within the bounds of
// ConnectionGate.h, whatever clients do.
#include "Acquisition.h"
#include "Clock.h"
#include "ConnectionGate.h"

#include <QString>

#include <functional>
#include <memory>

class QAbstractHttpServer;

class MetricsServer {
public:
    // The engine to report on; nullptr while there is none yet.
    using EngineSource = std::function<const Acquisition*()>;

    // What is reported on.
    struct Source {
        EngineSource engine;
        const Clock& clock;  // the engine's: the watchdog counts on its steady time
        QString incubatorName;
        std::function<QString()> portName;  // the port as the front end names it; none: empty
    };

    // Serves on `address` (see ListenAddress.h). Returns nullptr and sets
    // `error` (a message naming the address) when it cannot bind.
    static std::unique_ptr<MetricsServer> Start(const QString& address, Source source, QString& error,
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
