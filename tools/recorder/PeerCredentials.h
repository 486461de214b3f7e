#pragma once
// Who is at the other end of a Unix socket, as the kernel knows it: the
// process's user and group when it connected (SO_PEERCRED) and the groups it
// holds (SO_PEERGROUPS). Never what the peer says of itself.
#include <sys/types.h>

#include <optional>
#include <vector>

struct PeerCredentials {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;  // supplementary

    bool InGroup(gid_t group) const;
};

// Nothing when the socket has no peer or the kernel does not say.
std::optional<PeerCredentials> PeerOf(int socketDescriptor);
