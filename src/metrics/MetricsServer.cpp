#include "MetricsServer.h"

#include "ConnectionGate.h"
#include "EngineStatus.h"
#include "Exposition.h"
#include "ListenAddress.h"
#include "StatusJsonWriter.h"
#include "StatusPage.h"

#include "AnswerWriter.h"
#include "WebUsers.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

bool IsHead(const WebRequest& request) { return request.method == "HEAD"; }

// The three read-only paths and the program's routes, answered directly,
// without QHttpServer's router, whose rules are regular expressions (and
// PCRE2 pages in every recorder). Requests come whole and within bounds
// (ConnectionGate.h), one for each connection; the answer may come later
// (a password's check, a page made on another thread).
class MetricsHttp final : public QAbstractHttpServer {
public:
    MetricsHttp(MetricsServer::Source source, const WebConfig& web, bool changesAllowed)
        : source_(std::move(source)), users_(web.users), secure_(web.tls.has_value()), changesAllowed_(changesAllowed)
    {
        // The routes are the program's, fixed from here on: whether the
        // status page links a signed-in user to the acknowledgement form is
        // known once.
        WebRequest probe;
        probe.path = "/acknowledge";
        offerAcknowledge_ = users_.Any() && changesAllowed_ &&
                            std::any_of(source_.routes.begin(), source_.routes.end(),
                                        [&probe](const WebRoute& r) { return r.serves(probe); });
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        WebRequest web;
        web.method = MethodName(request.method());
        web.path = request.url().path();
        web.query = QUrlQuery(request.url());
        web.authorization = request.value("authorization");
        web.contentType = request.value("content-type");
        web.body = request.body();
        web.peer = socket->peerAddress();
        web.secure = secure_;
        // The request is all there is on this connection (ConnectionGate.h):
        // from here on it only carries the answer.
        QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        QPointer<QTcpSocket> connection(socket);
        Answer(web, [connection, head = IsHead(web)](WebAnswer answer) {
            if (connection)
                WriteWebAnswer(connection, std::move(answer), head);
        });
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        makeResponder(request, socket).write({{"Connection", "close"}}, QHttpServerResponder::StatusCode::NotFound);
        ConnectionGate::Finish(socket, this);
    }

private:
    using Done = std::function<void(WebAnswer)>;

    static QByteArray MethodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get: return "GET";
        case QHttpServerRequest::Method::Head: return "HEAD";
        case QHttpServerRequest::Method::Post: return "POST";
        default: return "OTHER";
        }
    }

    const WebRoute* RouteFor(const WebRequest& request) const
    {
        for (const WebRoute& route : source_.routes)
            if (route.serves(request))
                return &route;
        return nullptr;
    }

    // Who asks first, then what.
    void Answer(const WebRequest& request, Done done)
    {
        const WebRoute* route = RouteFor(request);
        if (route && route->changes && !changesAllowed_) {
            done(PlainAnswer(404, "Not Found"));
            return;
        }
        if (!users_.Any() || (route && route->open)) {
            Serve(request, route, {}, std::move(done));
            return;
        }
        const auto credentials = ReadBasicCredentials(request.authorization);
        if (!credentials) {
            done(SignIn());
            return;
        }
        users_.Check(*credentials, this, [this, request, route, user = credentials->user, done](WebUsers::Verdict verdict) {
            switch (verdict) {
            case WebUsers::Verdict::Allowed:
                return Serve(request, route, user, done);
            case WebUsers::Verdict::Refused:
                return done(SignIn());
            case WebUsers::Verdict::Busy: {
                WebAnswer busy = PlainAnswer(503, "Busy: try again in a moment");
                busy.headers.push_back({"Retry-After", "1"});
                return done(std::move(busy));
            }
            }
        });
    }

    static WebAnswer SignIn()
    {
        WebAnswer answer = PlainAnswer(401, "Unauthorized");
        answer.headers.push_back({"WWW-Authenticate", "Basic realm=\"harvix\", charset=\"UTF-8\""});
        return answer;
    }

    void Serve(const WebRequest& request, const WebRoute* route, const QString& user, Done done) const
    {
        if (route) {
            route->answer(request, user, std::move(done));
            return;
        }
        // Nothing here changes anything, so GET and HEAD are all there is;
        // then the path.
        if (request.method != "GET" && request.method != "HEAD") {
            done(MethodNotAllowed("GET, HEAD"));
            return;
        }
        WebAnswer answer;
        if (request.path == "/metrics") {
            const Acquisition* engine = Engine();
            answer.contentType = kExpositionContentType;
            answer.body = ExpositionText(source_.incubatorName, engine ? std::optional(engine->Snapshot()) : std::nullopt);
        } else if (request.path == "/status.json") {
            answer.contentType = kStatusJsonContentType;
            answer.body = StatusJson(Status());
        } else if (request.path == "/") {
            answer.contentType = kStatusPageContentType;
            answer.body = StatusPage(Status());
        } else {
            answer = PlainAnswer(404, "Not Found");
        }
        done(std::move(answer));
    }

    const Acquisition* Engine() const { return source_.engine ? source_.engine() : nullptr; }

    EngineStatus Status() const
    {
        EngineStatus status = StatusOf(Engine(), source_.clock);
        status.version = QCoreApplication::applicationVersion();
        status.name = source_.incubatorName;
        if (source_.portName)
            status.portName = source_.portName();
        status.offerAcknowledge = offerAcknowledge_;
        return status;
    }

    MetricsServer::Source source_;
    WebUsers users_;
    bool secure_;
    bool changesAllowed_;
    bool offerAcknowledge_ = false;
};

}  // namespace

std::unique_ptr<MetricsServer> MetricsServer::Start(const QString& address, Source source, QString& error,
                                                    const ConnectionLimits& limits, const WebConfig& web)
{
    QString problem;
    const std::optional<ListenAddress> where = ParseListenAddress(address, problem);
    if (!where) {
        error = "metrics: " + problem;
        return nullptr;
    }
    // Listening first on a server of our own: the HTTP server's listen()
    // would not say why it could not.
    auto tcp = std::make_unique<ConnectionGate>(limits, web.tls);
    if (!tcp->listen(where->Host, where->Port)) {
        error = QString("metrics: cannot listen on %1: %2")
                    .arg(ListenAddressText(where->Host, where->Port), tcp->errorString());
        return nullptr;
    }
    std::unique_ptr<MetricsServer> server(new MetricsServer);
    server->address_ = ListenAddressText(where->Host, tcp->serverPort());
    server->scheme_ = web.tls ? "https" : "http";
    server->maxConnections_ = tcp->MaxConnections();
    const bool local = tcp->serverAddress().isLoopback();
    if (!local && !web.tls)
        server->warning_ = QString("serving without TLS or users on %1").arg(server->address_);
    else if (!local && web.users.empty())
        server->warning_ = QString("serving without users on %1: anyone who reaches it reads it").arg(server->address_);
    // What changes something goes over TLS, or stays on this computer.
    server->servesChanges_ = local || web.tls.has_value();
    server->http_ = std::make_unique<MetricsHttp>(std::move(source), web, server->servesChanges_);
    server->http_->bind(tcp.release());  // the HTTP server takes it as its child
    return server;
}

MetricsServer::~MetricsServer() = default;
