#pragma once
// One incubator over HTTP: GET /metrics in the Prometheus text format, GET
// /status.json and GET / (the status page), and whatever further routes the
// program adds (history, acknowledgement). Each answer is made when it is
// asked for; the engine's are read on the thread that runs the event loop,
// the engine's, within the bounds of ConnectionGate.h, whatever clients do.
//
// With a web configuration (WebConfig.h) connections are TLS and every path
// needs one of its users, except a route that carries its own credential (a
// mail's link). Without one, a server on an address beyond this computer
// serves the read-only paths, says so once (Warning()), and routes that
// change anything are not served at all.
#include "Acquisition.h"
#include "Clock.h"
#include "ConnectionGate.h"
#include "WebAnswer.h"
#include "WebConfig.h"
#include "WebRequest.h"
#include "WebRoute.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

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
        std::vector<WebRoute> routes = {};
    };

    // Serves on `address` (see ListenAddress.h), with TLS and users when
    // `web` has them. Returns nullptr and sets `error` (a message naming the
    // address) when it cannot bind.
    static std::unique_ptr<MetricsServer> Start(const QString& address, Source source, QString& error,
                                                const ConnectionLimits& limits = {}, const WebConfig& web = {});
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // Where it listens, with the port the system chose when 0 was asked for.
    const QString& Address() const { return address_; }
    // "http" or "https".
    const QString& Scheme() const { return scheme_; }
    // How many clients it serves at once.
    int MaxConnections() const { return maxConnections_; }
    // What the program should say once at start about how it serves;
    // empty when there is nothing to say.
    const QString& Warning() const { return warning_; }
    // Whether routes that change something are served: over TLS, or on a
    // loopback address.
    bool ServesChanges() const { return servesChanges_; }

private:
    MetricsServer() = default;

    std::unique_ptr<QAbstractHttpServer> http_;
    QString address_;
    QString scheme_;
    QString warning_;
    int maxConnections_ = 0;
    bool servesChanges_ = false;
};
