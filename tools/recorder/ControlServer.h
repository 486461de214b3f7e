#pragma once
// The recorder's control socket, through which harvix-ctl asks for the
// recorder's status, acknowledges its alarms and has it send a test notice
// (ControlProtocol.h).
//
// Who may use it is said by the socket's mode and group: 0660, group harvix
// when that group exists. The recorder also refuses, answers and journals a
// peer that is neither root, the recorder's own user, nor in the socket's
// group, so that a mode set wrong does not open it to everyone. An
// acknowledgement is recorded under the peer's user as the kernel gives it.
//
// A client sends one line of at most ControlLimits::kMaxRequestBytes within
// a few seconds and gets one line back; a handful are served at once, and
// those beyond wait their turn.
#include "PeerCredentials.h"
#include "Recorder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

class ControlServer final : public QObject {
public:
    static constexpr int kMaxClients = 8;
    static constexpr int kRequestTimeoutMs = 5000;

    // The recorder's control socket where its settings put it (by default
    // RecorderSocketPath of its name), said on a line of its own; or, when
    // it cannot be made, nothing, and why said once: the recorder logs on
    // without it, logging matters more.
    static std::unique_ptr<ControlServer> StartFor(const RecorderSettings& settings, Recorder& recorder,
                                                   const Recorder::Say& say);

    // Listens at `path` for the recorder named `name` on `port`. A socket
    // file left at the path by a run that ended without removing it is
    // replaced; one that a recorder still answers at, or a file of another
    // kind, is left alone. Nothing, and `error` set, when it cannot listen.
    static std::unique_ptr<ControlServer> Start(const QString& path, Recorder& recorder, const QString& name,
                                                const QString& port, const Recorder::Say& say, QString& error);
    // Stops listening; the socket file goes.
    ~ControlServer() override;

private:
    class Connection;

    ControlServer(const QString& path, Recorder& recorder, const QString& name, const QString& port,
                  const Recorder::Say& say);
    void Accept();
    // Hands an answer line to the client that asked, if it is still there.
    using Reply = std::function<void(const QByteArray& answer)>;
    // Answers one request line from a peer (none: the kernel did not say
    // who it is): at once, or (a test notice) once the outputs have reported.
    void Answer(const QByteArray& line, const std::optional<PeerCredentials>& peer, const Reply& reply);
    // Why the peer may not use the socket; empty when it may.
    QString Refusal(const std::optional<PeerCredentials>& peer) const;
    QByteArray Status() const;
    QByteArray Acknowledge(const QString& reason, uid_t peer);
    // Sends a test notice through the recorder's outputs, journals what
    // each did under the peer's user, and answers it.
    void TestNotify(uid_t peer, const Reply& reply);

    QString path_;
    Recorder& recorder_;
    QString name_, port_;
    Recorder::Say say_;
    std::unique_ptr<QLocalServer> server_;
    gid_t group_ = 0;  // the socket's group as made
    int clients_ = 0;
};
