#pragma once
// curl, the command-line client, as a test's real HTTP client: the status
// and the body of one request.
#include <QProcess>
#include <QStringList>

struct CurlAnswer {
    int status = 0;  // 0: no HTTP answer (refused, TLS failed, timed out)
    QByteArray body;
    int exit = -1;  // curl's own exit status
};

inline CurlAnswer Curl(const QStringList& arguments, int timeoutSeconds = 30)
{
    QProcess curl;
    curl.start("curl", QStringList{"-s", "-w", "\n%{http_code}", "--max-time", QString::number(timeoutSeconds)} +
                           arguments);
    CurlAnswer answer;
    if (!curl.waitForFinished((timeoutSeconds + 10) * 1000))
        return answer;
    const QByteArray out = curl.readAllStandardOutput();
    const qsizetype cut = out.lastIndexOf('\n');
    answer.exit = curl.exitCode();
    answer.status = out.mid(cut + 1).toInt();
    answer.body = out.left(cut);
    return answer;
}
