#pragma once
// One GET to a recorder or a Prometheus server that can neither hang nor
// flood the window: the whole fetch (connecting, the head, the body) ends
// after `timeoutMs` however the bytes trickle in, the head and the body are
// held to their limits (HttpAnswer.h) as they arrive, whichever way the body
// comes, and redirects are not followed. The answer comes through `done`, on
// the event loop, never while waiting.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

struct FetchResult {
    std::optional<QByteArray> body;  // empty when there was no good answer
    QString error;                   // why, then
};

// The fetches of one owner, ended with it.
class FetchClient final : public QObject {};

// Starts the fetch of an http:// `url`; `done` is told once, unless the
// fetch is abandoned first.
void BoundedFetch(FetchClient& client, const QUrl& url, int timeoutMs, qsizetype maxBytes,
                  std::function<void(const FetchResult&)> done);

// Ends every fetch of `client` without calling its `done`: for an owner that
// is going away.
void AbandonFetches(FetchClient& client);
