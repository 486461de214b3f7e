/*
 * Wraps the history service as a web route: it claims the paths the service says it serves,
 * answers any method but GET or HEAD with MethodNotAllowed, and otherwise hands the path, query
 * and callback to the service, which must outlive the route.
 */
#include "HistoryRoute.h"

WebRoute HistoryRoute(HistoryService& history)
{
    WebRoute route;
    route.serves = [](const WebRequest& request) { return HistoryService::Serves(request.path); };
    route.answer = [&history](const WebRequest& request, const QString&, std::function<void(WebAnswer)> done) {
        if (request.method != "GET" && request.method != "HEAD") {
            done(MethodNotAllowed("GET, HEAD"));
            return;
        }
        history.Answer(request.path, request.query, std::move(done));
    };
    return route;
}
