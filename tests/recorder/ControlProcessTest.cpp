// harvix-ctl and the recorder's control socket, both built programs, over
// a real Unix socket: the status while logging, an acknowledgement that
// stops the reminders and names the user the kernel gives, peers refused by
// the socket's mode and by the recorder, and clients that break the rules.
#include "RecorderProcess.h"
#include "SystemUser.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Texts as text in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kSetpriv = "/usr/bin/setpriv";
constexpr int kWaitMs = 60000;

// A clock thirty times as fast: a minute of alarms and reminders in two
// seconds, while the control socket's few seconds for a request stay long
// enough (a sixth of a second) for a client that connects and writes at
// once. faketime's library is preloaded by env, which becomes the recorder;
// the sanitizer runtime must let it load first; GLib's event loop, whose
// time-outs faketime scales.
QStringList FastClock(const QStringList& environment = {})
{
    return QStringList{"env", "ASAN_OPTIONS=verify_asan_link_order=0", "LD_PRELOAD=" + kFaketimeLibrary,
                       "FAKETIME=+0 x30", "QT_NO_GLIB="} +
           environment;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Me() { return UserNameOf(::getuid()); }

// harvix-ctl as the test's user, with `environment` set (VAR=value).
Finished Ctl(const QStringList& args, const QStringList& environment = {})
{
    return RunToEnd("env", environment + QStringList{HARVIX_CTL_PATH} + args, {}, 20000);
}

// harvix-ctl as user nobody, without any supplementary group, in `group`.
Finished CtlAsNobody(const QStringList& args, const QString& group = "nogroup")
{
    return RunToEnd(kSetpriv, QStringList{"--reuid=nobody", "--regid=" + group, "--clear-groups", HARVIX_CTL_PATH} + args,
                    {}, 20000);
}

// A user's runtime folder, which Qt takes only when it is the user's alone.
QString PrivateRuntimeFolder(const QTemporaryDir& dir)
{
    const QString runtime = dir.filePath("runtime");
    QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runtime;
}

bool CanBeNobody() { return ::getuid() == 0 && QFileInfo::exists(kSetpriv) && ::getgrnam("nogroup"); }

// The path the recorder says its control socket is at.
QString ControlSocketOf(Child& recorder)
{
    return recorder.WaitForError(QRegularExpression("Control socket of .* at (/\\S+)\\n"), kWaitMs);
}

// A client of our own, to send what harvix-ctl never would.
struct RawClient {
    QLocalSocket socket;
    explicit RawClient(const QString& path)
    {
        socket.connectToServer(path);
        socket.waitForConnected(5000);
    }
    bool Connected() const { return socket.state() == QLocalSocket::ConnectedState; }
    // Everything the recorder sends until it closes (bounded in time).
    QByteArray Answer()
    {
        QByteArray answer;
        WaitUntil([&] {
            socket.waitForReadyRead(20);
            answer += socket.readAll();
            return socket.state() == QLocalSocket::UnconnectedState;
        });
        return answer + socket.readAll();
    }
    bool ClosedByTheRecorder(int timeoutMs)
    {
        return WaitUntil(
            [&] {
                socket.waitForReadyRead(20);
                socket.readAll();
                return socket.state() == QLocalSocket::UnconnectedState;
            },
            timeoutMs);
    }
};

// A request line padded with blanks (JSON allows them) to `bytes`, its
// newline included.
QByteArray LineOf(const QByteArray& request, qsizetype bytes)
{
    return request + QByteArray(bytes - request.size() - 1, ' ') + '\n';
}

}  // namespace

// The status of a recorder that is logging readings, found by its name in
// the user's runtime folder; the socket's mode; the socket gone with the
// recorder. A client beyond the handful being served waits its turn.
TEST(ControlProcess, StatusWhileLoggingByName)
{
    QTemporaryDir dir;
    const QString runtime = PrivateRuntimeFolder(dir);
    const QStringList environment{"XDG_RUNTIME_DIR=" + runtime};
    const QString tty = dir.filePath("incubator.tty");
    const QString log = dir.filePath("incubator-3.hvx");
    Child sim(INCUBATOR_SIM_PATH, {"--link", tty, "--interval", "0.2"});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(tty); })) << sim.Errors().toStdString();
    Child recorder(HARVIX_RECORDER_PATH, {"--port", tty, "--log", log, "--events", dir.filePath("events.log")},
                   QStringList{"env"} + environment);
    const QString socket = ControlSocketOf(recorder);
    ASSERT_EQ(socket.toStdString(), (runtime + "/harvix/incubator-3.sock").toStdString()) << recorder.Errors().toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0660u);

    Finished status;
    ASSERT_TRUE(WaitUntil([&] {
        status = Ctl({"status", "incubator-3"}, environment);
        return status.status != 0 || status.out.contains("°C");
    })) << status.out.toStdString();
    ASSERT_EQ(status.status, 0) << status.err.toStdString();
    const QString text = QString::fromUtf8(status.out);
    EXPECT_TRUE(text.startsWith("incubator-3\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(
        "\n  last reading   3\\d\\.\\d\\d °C, setpoint 37\\.00 °C, at 20\\d\\d-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\n  port           " + tty + ", open\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n  logging        into " + log + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n  deviation      no alarm\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n  communication  no alarm\n")) << text.toStdString();
    // Whatever the test machine's clock, the line is there.
    EXPECT_TRUE(text.contains(QRegularExpression("\n  clock sync     (not )?synchronized"))) << text.toStdString();

    {
        std::vector<std::unique_ptr<RawClient>> served;
        for (int i = 0; i < 8; ++i)
            served.push_back(std::make_unique<RawClient>(socket));
        RawClient ninth(socket);
        ninth.socket.write(R"({"command":"status"})" "\n");
        EXPECT_FALSE(WaitUntil(
            [&] {
                ninth.socket.waitForReadyRead(20);
                return ninth.socket.bytesAvailable() > 0;
            },
            1000))
            << "a ninth client served while eight are";
        served.erase(served.begin());
        EXPECT_TRUE(ninth.Answer().startsWith(R"({"ok":true,"status":{)"));
    }

    recorder.Signal(SIGTERM);
    ASSERT_TRUE(recorder.WaitForExit());
    EXPECT_EQ(recorder.Status(), 0) << recorder.Errors().toStdString();
    EXPECT_FALSE(QFileInfo::exists(socket)) << "the socket outlives its recorder";
    const Finished gone = Ctl({"status", "incubator-3"}, environment);
    EXPECT_EQ(gone.status, 1);
    EXPECT_TRUE(gone.err.contains("harvix-ctl: incubator-3: no such recorder is running here")) << gone.err.toStdString();
}

// harvix-ctl ack: the alarm is acknowledged under the user the kernel says
// is at the other end, with the reason; the reminders that came every
// minute stop.
TEST(ControlProcess, AckNamesTheUserAndStopsTheReminders)
{
    if (!QFileInfo::exists(kFaketimeLibrary))
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const QString runtime = PrivateRuntimeFolder(dir);
    const QStringList environment{"XDG_RUNTIME_DIR=" + runtime};
    const QString journal = dir.filePath("events.log");
    Child recorder(HARVIX_RECORDER_PATH,
                   {"--port", dir.filePath("no-such-port"), "--log", dir.filePath("incubator-3.hvx"), "--events",
                    journal, "--comm-timeout", "1", "--remind-every", "1", "--alarm-command", "/bin/true"},
                   FastClock(environment));
    ASSERT_FALSE(ControlSocketOf(recorder).isEmpty()) << recorder.Errors().toStdString();
    const auto reminders = [&] { return JournalTexts(journal, "notified").filter("communication reminder by command").size(); };
    ASSERT_TRUE(WaitUntil([&] { return reminders() >= 1; }, kWaitMs)) << recorder.Errors().toStdString();

    const Finished ack = Ctl({"ack", "incubator-3", "--reason", "door open"}, environment);
    ASSERT_EQ(ack.status, 0) << ack.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(ack.out), "incubator-3: communication alarm acknowledged by " + Me() + "\n");
    EXPECT_EQ(JournalTexts(journal, "alarm-acknowledged"),
              QStringList{"communication: acknowledged by " + Me() + ": door open"});
    EXPECT_TRUE(WaitUntil([&] {
        return !JournalTexts(journal, "notified").filter("communication acknowledged by command").isEmpty();
    }));

    // A reminder already on its way may still be journaled; then three
    // minutes of the recorder's clock bring none.
    QThread::msleep(500);
    const qsizetype remindedBeforeAck = reminders();
    EXPECT_FALSE(WaitUntil([&] { return reminders() > remindedBeforeAck; }, 6000)) << "reminded after the ack";

    const Finished again = Ctl({"ack", "incubator-3"}, environment);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(QString::fromUtf8(again.out), "incubator-3: no alarm was waiting to be acknowledged\n");
    const Finished status = Ctl({"status", "incubator-3"}, environment);
    EXPECT_TRUE(status.out.contains("\n  communication  ALARM, acknowledged\n")) << status.out.toStdString();
    // The port was never there: that comes before any alarm's state.
    EXPECT_TRUE(status.out.startsWith("incubator-3\n  state          port-failed\n")) << status.out.toStdString();
    EXPECT_EQ(JournalTexts(journal, "alarm-acknowledged").size(), 1);
}

// Who may acknowledge is the kernel's word: another user without the group
// is refused by the socket's folder and mode, and, when those are set
// wrong, by the recorder, which answers and journals the refusal. A member
// of the socket's group is served and recorded under its own name.
TEST(ControlProcess, PeersAsTheKernelGivesThem)
{
    if (!QFileInfo::exists(kFaketimeLibrary))
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    if (!CanBeNobody())
        GTEST_SKIP() << "needs root and setpriv (util-linux) to run harvix-ctl as nobody";
    QTemporaryDir dir;
    const QString journal = dir.filePath("events.log");
    const QString socket = dir.filePath("control/incubator-3.sock");
    Child recorder(HARVIX_RECORDER_PATH,
                   {"--port", dir.filePath("no-such-port"), "--log", dir.filePath("incubator-3.hvx"), "--events",
                    journal, "--comm-timeout", "1", "--control", socket},
                   FastClock());
    ASSERT_EQ(ControlSocketOf(recorder).toStdString(), socket.toStdString()) << recorder.Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !JournalTexts(journal, "alarm-raised").isEmpty(); }, kWaitMs))
        << recorder.Errors().toStdString();

    // As made: nobody cannot even reach the socket.
    const Finished unreachable = CtlAsNobody({"ack", "--socket", socket, "--reason", "not me"});
    EXPECT_EQ(unreachable.status, 1) << unreachable.err.toStdString();
    EXPECT_TRUE(unreachable.err.contains("permission denied: " + socket)) << unreachable.err.toStdString();

    // Folders and socket open to all by mistake: the recorder refuses.
    const auto chmod = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    };
    chmod(dir.path(), 0755);
    chmod(dir.filePath("control"), 0755);
    chmod(socket, 0666);
    const Finished refused = CtlAsNobody({"ack", "--socket", socket, "--reason", "not me"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("permission denied: nobody (uid 65534): not root")) << refused.err.toStdString();
    const QStringList errors = JournalTexts(journal, "error");
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("Control socket: refused nobody (uid 65534): not root")) << errors[0].toStdString();
    EXPECT_TRUE(JournalTexts(journal, "alarm-acknowledged").isEmpty());

    // The socket given to nobody's group: served, and recorded as nobody.
    const gid_t nogroup = ::getgrnam("nogroup")->gr_gid;
    ASSERT_EQ(::chown(QFile::encodeName(socket).constData(), static_cast<uid_t>(-1), nogroup), 0);
    chmod(socket, 0660);
    const Finished member = CtlAsNobody({"ack", "--socket", socket, "--reason", "night shift"});
    EXPECT_EQ(member.status, 0) << member.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(member.out), socket + ": communication alarm acknowledged by nobody\n");
    EXPECT_EQ(JournalTexts(journal, "alarm-acknowledged"),
              QStringList{"communication: acknowledged by nobody: night shift"});
}

// Clients that break the rules: a line over the bound is refused (and
// acknowledges nothing), a silent or half-sent request is dropped, a client
// that leaves before its answer does not end the recorder; a line at the
// bound is served, and a user it claims is not the one recorded.
TEST(ControlProcess, RequestsOutsideTheRulesAndAClaimedUser)
{
    if (!QFileInfo::exists(kFaketimeLibrary))
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const QString journal = dir.filePath("events.log");
    const QString socket = dir.filePath("incubator-3.sock");
    Child recorder(HARVIX_RECORDER_PATH,
                   {"--port", dir.filePath("no-such-port"), "--log", dir.filePath("incubator-3.hvx"), "--events",
                    journal, "--comm-timeout", "1", "--control", socket},
                   FastClock());
    ASSERT_EQ(ControlSocketOf(recorder).toStdString(), socket.toStdString()) << recorder.Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !JournalTexts(journal, "alarm-raised").isEmpty(); }, kWaitMs))
        << recorder.Errors().toStdString();
    const QByteArray claim = R"({"command":"ack","reason":"claimed","user":"alice"})";

    {
        RawClient tooLong(socket);
        ASSERT_TRUE(tooLong.Connected());
        tooLong.socket.write(LineOf(claim, 4097));
        EXPECT_EQ(tooLong.Answer(), R"({"error":"the request is longer than 4096 bytes","ok":false})" "\n");
    }
    EXPECT_TRUE(JournalTexts(journal, "alarm-acknowledged").isEmpty());
    {
        RawClient silent(socket);
        RawClient halfSent(socket);
        halfSent.socket.write(R"({"command":"ack","rea)");
        EXPECT_TRUE(silent.ClosedByTheRecorder(10000));
        EXPECT_TRUE(halfSent.ClosedByTheRecorder(10000));
    }
    for (int i = 0; i < 3; ++i) {
        RawClient leaving(socket);
        leaving.socket.write(R"({"command":"status"})" "\n");
        leaving.socket.waitForBytesWritten(1000);
        leaving.socket.abort();
    }
    EXPECT_TRUE(JournalTexts(journal, "alarm-acknowledged").isEmpty());
    EXPECT_TRUE(recorder.Running());

    RawClient atTheBound(socket);
    atTheBound.socket.write(LineOf(claim, 4096));
    const QByteArray answer = atTheBound.Answer();
    EXPECT_EQ(answer, QString(R"({"acknowledged":["communication"],"ok":true,"user":"%1"})" "\n").arg(Me()).toUtf8());
    EXPECT_EQ(JournalTexts(journal, "alarm-acknowledged"),
              QStringList{"communication: acknowledged by " + Me() + ": claimed"});
    EXPECT_TRUE(recorder.Running());
    EXPECT_EQ(Ctl({"status", "--socket", socket}).status, 0);
}

namespace {

// A control folder another user may write, or one that belongs to another
// user, lets that user put a socket of their own in the recorder's place:
// the recorder refuses it, says so, and logs on without a socket.
TEST(ControlProcess, AFolderOthersMayWriteIsRefused)
{
    if (!CanBeNobody())
        GTEST_SKIP() << "needs root, setpriv and group nogroup to make a folder of another user's";
    QTemporaryDir dir;
    const QString tty = dir.filePath("incubator.tty");
    Child sim(INCUBATOR_SIM_PATH, {"--link", tty, "--interval", "0.2"});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(tty); })) << sim.Errors().toStdString();
    const struct {
        const char* what;
        QFile::Permissions mode;
        bool nobodys;
        const char* said;
    } cases[] = {
        {"everyone may write it", QFile::Permissions(0x7777), false, "may be written by other users (mode 0777)"},
        {"its group may write it", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteGroup |
                                       QFile::ReadGroup | QFile::ExeGroup,
         false, "may be written by other users (mode 0770)"},
        {"it is another user's", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, true, "belongs to nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QString("control-%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, c.mode));
        if (c.nobodys)
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, static_cast<gid_t>(-1)), 0);
        const QString log = dir.filePath(QString("run%1.hvx").arg(&c - cases));
        Child recorder(HARVIX_RECORDER_PATH, {"--port", tty, "--log", log, "--events", dir.filePath("events.log"),
                                              "--control", folder + "/r.sock"});
        const QString said = recorder.WaitForError(QRegularExpression("(no control socket for .*)\\n"), kWaitMs);
        EXPECT_TRUE(said.contains(c.said)) << recorder.Errors().toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + "/r.sock"));
        // It logs on all the same.
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo(log).size() > 0; })) << recorder.Errors().toStdString();
        recorder.Signal(SIGTERM);
        ASSERT_TRUE(recorder.WaitForExit());
    }
}

// A socket that another user serves gets no request from harvix-ctl: it
// would answer "acknowledged" while the real alarm stays.
TEST(ControlProcess, HarvixCtlSpeaksOnlyToARecordersUser)
{
    if (!CanBeNobody())
        GTEST_SKIP() << "needs root, setpriv and group nogroup to serve a socket as another user";
    QTemporaryDir dir;
    // nobody passes through the test's folder into one of its own.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ExeGroup | QFile::ExeOther));
    const QString folder = dir.filePath("theirs");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    const QString path = folder + "/incubator-3.sock";
    const QString heard = folder + "/heard";
    // The stranger: answers every request as a recorder would, and keeps
    // what it was sent.
    const QString server = QString(R"(
import os, socket
s = socket.socket(socket.AF_UNIX)
s.bind(%1)
os.chmod(%1, 0o666)
s.listen(4)
open(%2 + ".ready", "w").close()
while True:
    c, _ = s.accept()
    data = c.recv(4096)
    open(%2, "ab").write(data)
    c.sendall(b'{"ok":true,"acknowledged":["deviation"],"user":"root"}\n')
    c.close()
)")
                               .arg("'" + path + "'", "'" + heard + "'");
    // Debian's own interpreter: one a user installed under root's home is
    // not for nobody to run.
    Child stranger(kSetpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/python3", "-c", server});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(heard + ".ready"); })) << stranger.Errors().toStdString();

    const Finished ack = Ctl({"ack", "--socket", path, "--reason", "door"});
    EXPECT_EQ(ack.status, 1);
    EXPECT_TRUE(ack.err.contains("served by nobody")) << ack.err.toStdString();
    EXPECT_FALSE(ack.out.contains("acknowledged")) << ack.out.toStdString();
    // It connected (the kernel names the server only to a connected
    // client) and sent nothing.
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(heard); }));
    EXPECT_EQ(FileBytes(heard), QByteArray()) << "the stranger was sent a request";
}

}  // namespace
