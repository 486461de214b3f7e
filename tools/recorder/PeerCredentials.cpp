#include "PeerCredentials.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

bool PeerCredentials::InGroup(gid_t group) const
{
    return gid == group || std::find(groups.begin(), groups.end(), group) != groups.end();
}

std::optional<PeerCredentials> PeerOf(int socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    PeerCredentials peer{credentials.uid, credentials.gid, {}};
    // The groups the peer's process holds, which the kernel checked against
    // the socket's mode; the user database may list others (a login that
    // has not yet picked up a new group). Asked again with the size the
    // kernel gives when the first guess is short.
    peer.groups.resize(64);
    socklen_t bytes = static_cast<socklen_t>(peer.groups.size() * sizeof(gid_t));
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERGROUPS, peer.groups.data(), &bytes) != 0) {
        if (errno != ERANGE)
            return std::nullopt;
        peer.groups.resize(bytes / sizeof(gid_t));
        if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERGROUPS, peer.groups.data(), &bytes) != 0)
            return std::nullopt;
    }
    peer.groups.resize(bytes / sizeof(gid_t));
    return peer;
}
