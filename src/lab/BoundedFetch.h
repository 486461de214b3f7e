#pragma once
// One GET to a recorder or a Prometheus server that can neither hang nor
// flood the window: it ends after `timeoutMs` without data, a body larger
// than `maxBytes` is cut off and refused, and redirects are not followed.
// The answer comes through `done`, on the event loop, never while waiting.
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

struct FetchResult {
    std::optional<QByteArray> body;  // empty when there was no good answer
    QString error;                   // why, then
};

// Returns the reply, owned by `client`, already on its way (abort() ends it
// with an error reported through `done`).
QNetworkReply* BoundedFetch(QNetworkAccessManager& client, const QUrl& url, int timeoutMs, qsizetype maxBytes,
                            std::function<void(const FetchResult&)> done);

// Ends every fetch of `client` without calling its `done`: for an owner that
// is going away.
void AbandonFetches(QNetworkAccessManager& client);
