#include "ControlServer.h"

#include "ControlProtocol.h"
#include "ControlSocketPath.h"
#include "ControlSocketTrust.h"
#include "IsoTime.h"
#include "JournalWords.h"
#include "StatusAnswer.h"
#include "SystemUser.h"
#include "TestNotice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kGroupName = "harvix";

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

std::optional<gid_t> GroupNamed(const char* name)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_gid;
    return std::nullopt;
}


// Whether a recorder answers at the socket file `path`: connecting to a
// socket nobody listens at is refused at once.
bool SomeoneListensAt(const QString& path)
{
    const QByteArray name = Encoded(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const bool listening = result == 0 || errno == EAGAIN;
    ::close(fd);
    return listening;
}

// Clears the way for a new socket at `path`; why not, when it cannot.
QString ClearSocketPath(const QString& path)
{
    struct stat info {};
    if (::lstat(Encoded(path).constData(), &info) != 0)
        return errno == ENOENT ? QString() : QString("%1: %2").arg(path, SystemError(errno));
    if (!S_ISSOCK(info.st_mode))
        return QString("%1 exists and is not a socket; it is left as it is").arg(path);
    if (SomeoneListensAt(path))
        return QString("a recorder already answers at %1").arg(path);
    // Left by a run that ended without removing it.
    if (::unlink(Encoded(path).constData()) != 0)
        return QString("cannot replace the socket %1 left by an earlier run: %2").arg(path, SystemError(errno));
    return {};
}

}  // namespace

// One client: its request line, bounded in size and time, and one answer.
class ControlServer::Connection final : public QObject {
public:
    Connection(ControlServer& server, QLocalSocket* socket)
        : QObject(&server), server_(server), socket_(socket), peer_(PeerOf(static_cast<int>(socket->socketDescriptor())))
    {
        ++server_.clients_;
        socket_->setParent(this);
        socket_->setReadBufferSize(ControlLimits::kMaxRequestBytes);
        connect(socket_, &QLocalSocket::readyRead, this, [this] { Read(); });
        connect(socket_, &QLocalSocket::disconnected, this, [this] { deleteLater(); });
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { TimedOut(); });
        timer_.start(kRequestTimeoutMs);
        Read();
    }
    ~Connection() override
    {
        --server_.clients_;
        // The next client waiting, once this one is gone; not when the
        // server is going too.
        QMetaObject::invokeMethod(&server_, [server = &server_] { server->Accept(); }, Qt::QueuedConnection);
    }

private:
    void Read()
    {
        if (answered_)
            return;
        request_ += socket_->read(ControlLimits::kMaxRequestBytes - request_.size());
        const qsizetype end = request_.indexOf('\n');
        if (end >= 0) {
            // Most answers come at once; a test notice's when its outputs
            // have reported, and the client waits for it meanwhile.
            answered_ = true;
            timer_.stop();
            server_.Answer(request_.left(end), peer_, [self = QPointer<Connection>(this)](const QByteArray& answer) {
                if (self)
                    self->Reply(answer);
            });
        } else if (request_.size() >= ControlLimits::kMaxRequestBytes)
            Reply(WriteErrorAnswer(
                QString("the request is longer than %1 bytes").arg(ControlLimits::kMaxRequestBytes)));
    }
    void Reply(const QByteArray& answer)
    {
        answered_ = true;
        socket_->write(answer);
        socket_->disconnectFromServer();
        // A client that does not take its answer is dropped all the same.
        timer_.start(kRequestTimeoutMs);
    }
    void TimedOut()
    {
        // The line may have come with the same wake-up as the time-out.
        if (!answered_) {
            Read();
            if (answered_)
                return;
        }
        socket_->abort();
        deleteLater();
    }

    ControlServer& server_;
    QLocalSocket* socket_;
    const std::optional<PeerCredentials> peer_;
    QByteArray request_;
    bool answered_ = false;
    QTimer timer_;
};

std::unique_ptr<ControlServer> ControlServer::StartFor(const RecorderSettings& settings, Recorder& recorder,
                                                       const Recorder::Say& say)
{
    QString path = settings.Control;
    QString error;
    if (path.isEmpty()) {
        error = SocketNameProblem(settings.Name);
        if (error.isEmpty())
            path = RecorderSocketPath(settings.Name);
    }
    // Qt would take a relative name as one in the temporary folder.
    path = QDir().absoluteFilePath(path);
    std::unique_ptr<ControlServer> control;
    if (error.isEmpty()) {
        // The user's folder for the sockets is made on first use, for that
        // user alone; a service's is made by systemd.
        const QByteArray folder = Encoded(QFileInfo(path).path());
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            error = QString("cannot make %1: %2").arg(QString::fromLocal8Bit(folder), SystemError(errno));
        else if (error = UnsafeSocketFolderProblem(QString::fromLocal8Bit(folder)); error.isEmpty())
            control = Start(path, recorder, settings.Name, settings.Port, say, error);
    }
    if (control) {
        say(QString("Control socket of %1 at %2").arg(settings.Name, path));
    } else {
        say(QString("harvix-recorder: no control socket for %1 (harvix-ctl cannot reach it): %2")
                .arg(settings.Name, error));
    }
    return control;
}

std::unique_ptr<ControlServer> ControlServer::Start(const QString& path, Recorder& recorder, const QString& name,
                                                    const QString& port, const Recorder::Say& say, QString& error)
{
    error = ClearSocketPath(path);
    if (!error.isEmpty())
        return nullptr;
    std::unique_ptr<ControlServer> control(new ControlServer(path, recorder, name, port, say));
    if (!control->server_->listen(path)) {
        error = QString("cannot listen at %1: %2").arg(path, control->server_->errorString());
        return nullptr;
    }
    // The group first and then the mode: until the mode is set, the file
    // has the one of the process's umask, which gives no one more.
    control->group_ = ::getegid();
    if (const std::optional<gid_t> group = GroupNamed(kGroupName); group && *group != control->group_) {
        if (::chown(Encoded(path).constData(), static_cast<uid_t>(-1), *group) == 0)
            control->group_ = *group;
        else
            say(QString("Control socket %1 left in group %2, not %3: %4")
                    .arg(path, GroupNameOf(control->group_), kGroupName, SystemError(errno)));
    }
    if (::chmod(Encoded(path).constData(), 0660) != 0) {
        error = QString("cannot set the mode of %1: %2").arg(path, SystemError(errno));
        return nullptr;
    }
    return control;
}

ControlServer::ControlServer(const QString& path, Recorder& recorder, const QString& name, const QString& port,
                             const Recorder::Say& say)
    : path_(path), recorder_(recorder), name_(name), port_(port), say_(say),
      server_(std::make_unique<QLocalServer>())
{
    server_->setMaxPendingConnections(kMaxClients);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] { Accept(); });
}

ControlServer::~ControlServer()
{
    // The connections count themselves out of this object as they go.
    qDeleteAll(findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
    server_->close();
}

void ControlServer::Accept()
{
    // Clients beyond the handful wait, in the server's few pending ones and
    // then in the system's queue, for one being served to go; each has a
    // few seconds to send its request, so the wait is short.
    while (clients_ < kMaxClients && server_->hasPendingConnections())
        new Connection(*this, server_->nextPendingConnection());
}

QString ControlServer::Refusal(const std::optional<PeerCredentials>& peer) const
{
    if (!peer)
        return "the system does not say who the client is";
    if (peer->uid == 0 || peer->uid == ::geteuid())
        return {};
    // The socket's group as it is now: someone may have given it another.
    struct stat info {};
    const gid_t group = ::stat(Encoded(path_).constData(), &info) == 0 ? info.st_gid : group_;
    if (peer->InGroup(group))
        return {};
    return QString("%1 (uid %2): not root, not the recorder's user %3, not in group %4")
        .arg(UserNameOf(peer->uid))
        .arg(peer->uid)
        .arg(UserNameOf(::geteuid()), GroupNameOf(group));
}

void ControlServer::Answer(const QByteArray& line, const std::optional<PeerCredentials>& peer, const Reply& reply)
{
    if (const QString refusal = Refusal(peer); !refusal.isEmpty()) {
        const QString message = "Control socket: refused " + refusal;
        say_(message);
        recorder_.Journal(JournalWord::Error, message);
        return reply(WriteErrorAnswer("permission denied: " + refusal));
    }
    const ParsedControlRequest parsed = ReadControlRequest(line);
    if (!parsed.request)
        return reply(WriteErrorAnswer(parsed.error));
    switch (parsed.request->command) {
    case ControlRequest::Command::Status: return reply(Status());
    case ControlRequest::Command::Acknowledge: return reply(Acknowledge(parsed.request->reason, peer->uid));
    case ControlRequest::Command::TestNotify: return TestNotify(peer->uid, reply);
    }
}

void ControlServer::TestNotify(uid_t peer, const Reply& reply)
{
    const QString user = UserNameOf(peer);
    const auto done = [server = QPointer<ControlServer>(this), user, reply](const std::vector<OutputOutcome>& outcomes) {
        TestNotifyResult result{user, {}};
        for (const OutputOutcome& o : outcomes)
            result.outputs.push_back({o.output, o.delivered, o.detail});
        // Journaled whether or not the client still waits for the answer.
        if (server)
            JournalTestNotice([&](const QString& word, const QString& text) { server->recorder_.Journal(word, text); },
                              user, outcomes);
        reply(WriteTestNotifyAnswer(result));
    };
    SendTestNotice(recorder_.Engine().Notifier().Settings(), {name_, user, recorder_.Now()}, done);
}

QByteArray ControlServer::Status() const
{
    return WriteStatusAnswer(RecorderStatusOf(recorder_.Engine().Snapshot(), name_, port_));
}

QByteArray ControlServer::Acknowledge(const QString& reason, uid_t peer)
{
    AcknowledgeResult result{UserNameOf(peer), {}};
    for (const AlarmSnapshot& alarm : recorder_.Engine().Snapshot().alarms)
        if (alarm.active && !alarm.acknowledged)
            result.acknowledged << AlarmKindName(alarm.kind);
    recorder_.AcknowledgeAlarms({result.user, reason});
    return WriteAcknowledgeAnswer(result);
}
