#include "SystemUser.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

QString UserNameOf(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString("uid %1").arg(uid);
}

QString ThisUserName() { return UserNameOf(::getuid()); }
