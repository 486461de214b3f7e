/*
 * Sizes the metrics endpoint's connection bound from the soft RLIMIT_NOFILE, less the descriptors
 * open now (counted in /proc/self/fd) and the reserve.
 */
#include "ConnectionBudget.h"

#include <algorithm>
#include <dirent.h>
#include <sys/resource.h>

int OpenDescriptorCount()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(dir);
    // The open directory stream holds a descriptor of its own, so it is left out.
    return count - 1;  // the listing's own
}

int ConnectionBudget(int wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    // A limit of 64 with 10 open: 64 − 10 − 16 = 38, clamped to 32 wanted; with 60 open, −12 is
    // clamped up to 1.
    const long long left = static_cast<long long>(limit.rlim_cur) - OpenDescriptorCount() - kDescriptorReserve;
    return static_cast<int>(std::clamp<long long>(left, 1, wanted));
}
