#include "SessionBusProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// A value of an address, with its %XX escapes undone.
QByteArray Unescaped(const QByteArray& value) { return QByteArray::fromPercentEncoding(value); }

struct UnixSocket {
    sockaddr_un address;
    socklen_t length;
};

// The sockets of the unix: entries of `address`, in order, up to the first
// entry of another kind (which is not asked).
std::vector<UnixSocket> UnixSocketsOf(const QByteArray& address)
{
    std::vector<UnixSocket> sockets;
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:"))
            break;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            const qsizetype equals = pair.indexOf('=');
            const QByteArray key = pair.left(equals), value = Unescaped(pair.mid(equals + 1));
            const bool abstract = key == "abstract";
            if (equals < 0 || (key != "path" && !abstract))
                continue;
            UnixSocket s{};
            s.address.sun_family = AF_UNIX;
            const qsizetype offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
            if (value.isEmpty() || value.size() + offset >= static_cast<qsizetype>(sizeof s.address.sun_path))
                break;
            std::memcpy(s.address.sun_path + offset, value.constData(), static_cast<size_t>(value.size()));
            s.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + value.size() + (abstract ? 0 : 1));
            sockets.push_back(s);
            break;
        }
    }
    return sockets;
}

// Whether the bus at `where` answered within `timeoutMs`; empty when nothing
// took the connection.
std::optional<bool> Ask(const UnixSocket& where, int timeoutMs)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    QElapsedTimer elapsed;
    elapsed.start();
    const auto left = [&] { return static_cast<int>(std::max<qint64>(0, timeoutMs - elapsed.elapsed())); };
    // A full backlog keeps a connection waiting (Qt's would wait as long).
    int connected = -1;
    while ((connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&where.address), where.length)) != 0 &&
           errno == EAGAIN && left() > 0)
        ::poll(nullptr, 0, std::min(left(), 50));
    std::optional<bool> answered;
    if (connected == 0) {
        // A NUL byte, then AUTH without a mechanism: a bus answers with the
        // mechanisms it takes.
        static const char kAsk[] = "\0AUTH\r\n";
        answered = true;  // a connection closed at once fails at once for Qt too
        if (::send(fd, kAsk, sizeof kAsk - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kAsk - 1)) {
            pollfd p{fd, POLLIN, 0};
            int ready;
            while ((ready = ::poll(&p, 1, left())) < 0 && errno == EINTR) {
            }
            answered = ready > 0;  // an answer, or the end of the connection
        }
    } else if (errno == EAGAIN) {
        answered = false;
    }
    ::close(fd);
    return answered;
}

}  // namespace

QByteArray SessionBusAddress()
{
    const QByteArray set = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!set.isEmpty())
        return set;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + "/bus"))
        return "unix:path=" + QFile::encodeName(runtime + "/bus").toPercentEncoding("/");
    return {};
}

bool SessionBusAnswers(const QByteArray& address, int timeoutMs)
{
    // As Qt tries them: the first that takes the connection is the bus.
    for (const UnixSocket& where : UnixSocketsOf(address))
        if (const std::optional<bool> answered = Ask(where, timeoutMs))
            return *answered;
    return true;
}
