#pragma once
// A path a program adds to its web front beside the read-only ones, and who
// may use it (MetricsServer.h serves them).
#include "WebAnswer.h"
#include "WebRequest.h"

#include <QString>

#include <functional>

// A path the program adds beside the three read-only ones.
struct WebRoute {
    std::function<bool(const WebRequest&)> serves;
    // Needs no user: its own credential is in the request (a token). Still
    // refused over an unprotected connection when `changes` is set.
    bool open = false;
    // Changes something (an acknowledgement): served only with a web
    // configuration, or on the loopback address.
    bool changes = false;
    // `user`: the signed-in user; empty when the route is open or there
    // are no users.
    std::function<void(const WebRequest&, const QString& user, std::function<void(WebAnswer)> done)> answer;
};
