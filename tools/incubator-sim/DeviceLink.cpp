#include "DeviceLink.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

bool isSymlinkOrAbsent(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        throw std::system_error(errno, std::generic_category(), "lstat " + path);
    }
    return S_ISLNK(st.st_mode);
}

std::string readLink(const std::string& path)
{
    char buffer[4096];
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

void pointLinkAt(const std::string& linkPath, const std::string& target)
{
    if (!isSymlinkOrAbsent(linkPath))
        throw LinkRefused(linkPath + " exists and is not a symlink; not replacing it");

    // Build the new link beside the old one and rename it over, so that a
    // reader never finds the path missing while it is replaced.
    std::string temporary = linkPath + ".incubator-sim." + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink " + temporary);
    // Checked once more just before the rename, to keep the window in which a
    // file appearing at the path could be replaced as small as can be.
    if (!isSymlinkOrAbsent(linkPath)) {
        unlink(temporary.c_str());
        throw LinkRefused(linkPath + " exists and is not a symlink; not replacing it");
    }
    if (rename(temporary.c_str(), linkPath.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "rename to " + linkPath);
    }
}

void removeLinkIfOurs(const std::string& linkPath, const std::string& target)
{
    struct stat st {};
    if (lstat(linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && readLink(linkPath) == target)
        unlink(linkPath.c_str());
}
