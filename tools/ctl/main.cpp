// harvix-ctl: asks a running harvix-recorder for its status, acknowledges
// its alarms, or has it send a test notice, through the recorder's control
// socket.
#include "ControlProtocol.h"
#include "ControlSocketPath.h"
#include "ControlSocketTrust.h"
#include "CtlCommandLine.h"
#include "StatusText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kConnectMs = 5000;
constexpr int kAnswerMs = 10000;

void Print(FILE* to, const QString& text) { std::fputs(text.toUtf8().constData(), to); }

int Fail(const QString& who, const QString& problem)
{
    Print(stderr, "harvix-ctl: " + who + ": " + problem + '\n');
    return 1;
}

QString ConnectionProblem(const QLocalSocket& socket, const QString& path, bool byName)
{
    switch (socket.error()) {
    case QLocalSocket::ServerNotFoundError:
        return byName ? QString("no such recorder is running here (no control socket %1)").arg(path)
                      : QString("no control socket at %1").arg(path);
    case QLocalSocket::SocketAccessError:
        return QString("permission denied: %1 (a service's socket is for root and the members of group harvix)")
            .arg(path);
    case QLocalSocket::ConnectionRefusedError:
        return QString("%1 does not answer: its recorder is not running (the socket is left from an earlier run)")
            .arg(path);
    case QLocalSocket::SocketTimeoutError:
        return QString("%1 does not answer").arg(path);
    default:
        return QString("%1: %2").arg(path, socket.errorString());
    }
}

// Sends the request and reads the answer's line, bounded in size and time.
// The recorder closes after answering. A recorder serving others may take
// a few seconds to come to this one.
QByteArray AnswerLine(QLocalSocket& socket, const QByteArray& request, QString& problem, const QString& path,
                      int answerMs)
{
    socket.write(request);
    socket.waitForBytesWritten(kConnectMs);
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= ControlLimits::kMaxAnswerBytes && socket.isOpen()) {
        if (socket.bytesAvailable() == 0) {
            const qint64 left = answerMs - elapsed.elapsed();
            if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
                break;
        }
        answer += socket.read(ControlLimits::kMaxAnswerBytes + 1 - answer.size());
    }
    const qsizetype end = answer.indexOf('\n');
    if (end >= 0)
        return answer.left(end);
    if (answer.size() > ControlLimits::kMaxAnswerBytes)
        problem = QString("%1 answers with more than %2 bytes").arg(path).arg(ControlLimits::kMaxAnswerBytes);
    else if (socket.state() == QLocalSocket::UnconnectedState)
        problem = QString("%1 closed without answering").arg(path);
    else
        problem = QString("%1 did not answer within %2 s").arg(path).arg(answerMs / 1000);
    return {};
}

// Each output's outcome; success only when every one delivered.
int PrintTestNotify(const QString& who, const TestNotifyResult& result)
{
    if (result.outputs.empty()) {
        Print(stderr, QString("harvix-ctl: %1: no notice output is set (no mail-to, escalate-to or alarm-command): "
                              "nothing was sent\n")
                          .arg(who));
        return 1;
    }
    bool all = true;
    for (const TestNotifyResult::Output& o : result.outputs) {
        all = all && o.delivered;
        Print(stdout, QString("%1: test notice by %2: %3\n")
                          .arg(who, o.output, o.delivered ? "delivered (" + o.detail + ')' : "FAILED: " + o.detail));
    }
    Print(stdout, QString("%1: asked by %2, journaled\n").arg(who, result.user));
    return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // A recorder that closes before reading the request must not end this
    // program in the middle of its write: that is an answer to report.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("harvix-ctl");
    QCoreApplication::setApplicationVersion(HARVIX_VERSION);

    const CtlCommandLine commandLine = ParseCtlCommandLine(QCoreApplication::arguments().mid(1));
    switch (commandLine.outcome) {
    case CtlCommandLine::Outcome::Help:
    case CtlCommandLine::Outcome::Version:
        Print(stdout, commandLine.text);
        return 0;
    case CtlCommandLine::Outcome::BadUsage:
        for (const QString& problem : commandLine.text.split('\n'))
            Print(stderr, "harvix-ctl: " + problem + '\n');
        return 2;
    case CtlCommandLine::Outcome::Run:
        break;
    }

    const bool byName = commandLine.socket.isEmpty();
    // Qt takes a relative name as one in the temporary folder.
    const QString path = byName ? ClientSocketPath(commandLine.name) : QDir().absoluteFilePath(commandLine.socket);
    const QString who = commandLine.name.isEmpty() ? path : commandLine.name;

    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectMs))
        return Fail(who, ConnectionProblem(socket, path, byName));
    // Before a word goes out: an acknowledgement sent to a stranger's socket
    // would be answered "acknowledged" while the alarm stays.
    if (const QString stranger = UntrustedServerProblem(static_cast<int>(socket.socketDescriptor()));
        !stranger.isEmpty())
        return Fail(who, path + ": " + stranger);
    QString problem;
    const int answerMs = commandLine.request.command == ControlRequest::Command::TestNotify
                             ? ControlLimits::kTestNotifyAnswerMs
                             : kAnswerMs;
    const QByteArray line = AnswerLine(socket, WriteControlRequest(commandLine.request), problem, path, answerMs);
    if (!problem.isEmpty())
        return Fail(who, problem);
    const ControlAnswer answer = ReadControlAnswer(line, commandLine.request.command);
    if (!answer.error.isEmpty())
        return Fail(who, answer.error);

    if (answer.tested)
        return PrintTestNotify(who, *answer.tested);
    if (answer.status) {
        Print(stdout, StatusText(*answer.status));
    } else if (answer.acknowledged->acknowledged.isEmpty()) {
        Print(stdout, QString("%1: no alarm was waiting to be acknowledged\n").arg(who));
    } else {
        for (const QString& kind : answer.acknowledged->acknowledged)
            Print(stdout, QString("%1: %2 alarm acknowledged by %3\n").arg(who, kind, answer.acknowledged->user));
    }
    return 0;
}
