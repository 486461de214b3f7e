#pragma once
// Users as the system knows them: an identity is taken from the kernel (the
// process's own uid, a socket peer's credentials), never from what a client
// or an environment variable says.
#include <QString>

#include <sys/types.h>

// The login name of `uid`, or "uid <n>" when the system has no name for it.
QString UserNameOf(uid_t uid);
// The name of group `gid`, or "gid <n>" when the system has none.
QString GroupNameOf(gid_t gid);
// The login name of this process's real user.
QString ThisUserName();
