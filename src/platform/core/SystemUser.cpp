/*
 * Looks up user and group names through the reentrant getpwuid_r and getgrgid_r, each call with a
 * fresh 16384-byte buffer.
 */
#include "SystemUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

QString UserNameOf(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A zero return with no entry means the id is unknown. Any error, a too-small buffer included,
    // also falls back to the number.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString("uid %1").arg(uid);
}

QString GroupNameOf(gid_t gid)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString("gid %1").arg(gid);
}

QString ThisUserName() { return UserNameOf(::getuid()); }
