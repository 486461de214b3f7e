#pragma once
// The built harvix-recorder (and the tools around it) as child processes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <functional>
#include <map>

// Runs under an accelerated clock, so that logged minutes come several times
// a second. faketime's library is preloaded by env, which becomes the
// recorder, so that signals reach the recorder itself (the faketime command
// would stand between them); the sanitizer runtime must let it load first.
// The recorder runs on GLib's event loop here: faketime speeds up the
// millisecond time-outs of poll(2), which that loop uses, but lets some
// ppoll(2) time-outs of Qt's own loop through at real length, a minute and
// more of the fast clock, so minutes would go unlogged for the clock's sake.
inline const QString kFaketimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
inline const QStringList kFastClock{"env", "ASAN_OPTIONS=verify_asan_link_order=0", "LD_PRELOAD=" + kFaketimeLibrary,
                                    "FAKETIME=+0 x600", "QT_NO_GLIB="};

inline bool HaveFaketime() { return QFileInfo::exists(kFaketimeLibrary); }

// The texts of the event journal's lines with `word`, in order.
inline QStringList JournalTexts(const QString& path, const QString& word)
{
    QFile file(path);
    QStringList texts;
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        if (line.section('\t', 1, 1) == word)
            texts << line.section('\t', 2, 2);
    return texts;
}

// Polls `condition` (running the event loop meanwhile) until it holds or
// `timeoutMs` pass.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// A program run to the end: its status, output and errors.
struct Finished {
    int status = -1;  // -1: crashed or did not finish in time
    QByteArray out;
    QString err;
};

inline Finished RunToEnd(const QString& program, const QStringList& args, const QByteArray& input = {},
                         int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return {-1, p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
    }
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

// A long-running child: a recorder, a simulator, a server. Ended when the
// object goes, if still running.
class Child {
public:
    // `prefix`: a program that runs the real one, such as faketime.
    Child(const QString& program, const QStringList& givenArgs, const QStringList& prefix = {})
    {
        const QStringList& args = givenArgs;
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        if (prefix.isEmpty())
            process_.start(program, args);
        else
            process_.start(prefix.first(), prefix.mid(1) + QStringList{program} + args);
        process_.waitForStarted();
    }
    ~Child()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void Signal(int signalNumber) { ::kill(static_cast<pid_t>(process_.processId()), signalNumber); }
    qint64 Pid() const { return process_.processId(); }
    bool WaitForExit(int timeoutMs = 10000) { return process_.waitForFinished(timeoutMs); }
    bool Running() const { return process_.state() == QProcess::Running; }
    int Status() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    // What it wrote on standard error so far.
    const QString& Errors()
    {
        errors_ += QString::fromUtf8(process_.readAllStandardError());
        return errors_;
    }
    // The first match of `pattern` in the errors, its first group, waiting
    // up to `timeoutMs` for it; empty when it does not come.
    QString WaitForError(const QRegularExpression& pattern, int timeoutMs = 10000)
    {
        QString found;
        WaitUntil(
            [&] {
                process_.waitForReadyRead(20);
                const QRegularExpressionMatch m = pattern.match(Errors());
                if (m.hasMatch())
                    found = m.captured(1);
                return m.hasMatch() || !Running();
            },
            timeoutMs);
        return found;
    }

private:
    QProcess process_;
    QString errors_;
};

// hvx csv's rows of `log` by time: "temperature,setpoint" as written (","
// for a failed sample); `hvx` is the built tool.
inline std::map<QString, QString> CsvRows(const QString& hvx, const QString& log)
{
    const Finished csv = RunToEnd(hvx, {"csv", log});
    std::map<QString, QString> rows;
    const QList<QByteArray> lines = csv.out.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i].trimmed());
        if (!line.isEmpty())
            rows[line.section(',', 0, 0)] = line.section(',', 1, 2);
    }
    return rows;
}
