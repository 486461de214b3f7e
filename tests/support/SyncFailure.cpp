/*
 * Keeps one process-wide errno that a replacement fdatasync returns while it is nonzero, and
 * otherwise passes the call straight to the kernel. The scoped classes set and clear that errno,
 * or lower and restore the soft file-size limit with SIGXFSZ ignored in between.
 */
#include "SyncFailure.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
std::atomic<int> syncFailure{0};
}  // namespace

extern "C" int fdatasync(int fd)
{
    if (const int err = syncFailure.load()) {
        errno = err;
        return -1;
    }
    // The kernel is called directly because calling fdatasync by name here would reach this same
    // definition again.
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

ScopedSyncFailure::ScopedSyncFailure(int err) { syncFailure = err; }
ScopedSyncFailure::~ScopedSyncFailure() { syncFailure = 0; }

ScopedFileSizeLimit::ScopedFileSizeLimit(long long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    saved_ = static_cast<long long>(limit.rlim_cur);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(saved_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler_);
}
