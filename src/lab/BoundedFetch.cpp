#include "BoundedFetch.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

QNetworkReply* BoundedFetch(QNetworkAccessManager& client, const QUrl& url, int timeoutMs, qsizetype maxBytes,
                            std::function<void(const FetchResult&)> done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = client.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes, tooLarge](qint64 got, qint64 total) {
        if (got > maxBytes || total > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timeoutMs, maxBytes, tooLarge, done] {
        reply->deleteLater();
        FetchResult r;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge)
            r.error = QString("the answer is larger than %1 KiB").arg(maxBytes / 1024);
        else if (reply->error() == QNetworkReply::OperationCanceledError)
            r.error = QString("no answer within %1 s").arg(timeoutMs / 1000.0);
        else if (reply->error() != QNetworkReply::NoError && status == 0)
            r.error = reply->errorString();
        else if (status != 200)
            r.error = QString("HTTP status %1").arg(status);
        else
            r.body = reply->readAll();
        done(r);
    });
    return reply;
}

void AbandonFetches(QNetworkAccessManager& client)
{
    for (QNetworkReply* reply : client.findChildren<QNetworkReply*>()) {
        reply->disconnect();
        reply->abort();
    }
}
