/*
 * Sends one request with any method, runs a local event loop until the reply finishes or the
 * timeout passes, and returns the status, content type and body; a status of 0 means no HTTP
 * status came back.
 */
#pragma once
// One HTTP request on the loopback, waited for on a local event loop.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

struct HttpAnswer {
    int status = 0;  // 0: no answer
    QByteArray contentType;
    QByteArray body;
};

inline HttpAnswer HttpFetch(const QString& url, const QByteArray& method = "GET", int timeoutMs = 10000)
{
    QNetworkAccessManager client;
    QNetworkReply* reply = client.sendCustomRequest(QNetworkRequest(QUrl(url)), method);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer ends the loop if the reply never finishes; either way the reply is aborted and
    // deleted before returning.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    a.body = reply->readAll();
    reply->abort();
    delete reply;
    return a;
}
