#pragma once
// Whom the control socket can be trusted to reach. A socket lives in a
// folder: whoever may write that folder (or one above it without the sticky
// bit) can put a socket of their own in its place, take the requests and
// answer in the recorder's name. So the recorder refuses such a folder, as
// OpenSSH refuses such key folders, and harvix-ctl speaks only to a socket
// served by a recorder's user, as the kernel names it (SO_PEERCRED).
#include <QString>

#include <sys/types.h>

// Why `folder` is no safe home for a control socket: it, or a folder above
// it, belongs to another user than this process's or root, or may be
// written by others (a folder above it may, when its sticky bit is set, as
// /tmp's is). Empty when it is safe.
QString UnsafeSocketFolderProblem(const QString& folder);

// Why the peer of the connected local socket `fd` is none of a recorder's
// users (root, the user "harvix" that services run as, or this process's
// own user); empty when it is one of them.
QString UntrustedServerProblem(int fd);

// The users a recorder runs as, for that rule.
bool IsRecorderUser(uid_t uid);
