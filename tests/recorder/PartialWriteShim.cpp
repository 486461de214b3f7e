// Preloaded into a program (LD_PRELOAD), cuts one of its writes short and
// kills the program there: what a power cut in the middle of the write
// leaves. Chosen by the environment:
//   HARVIX_CUT_FILE   the written file's name (the last part of its path)
//   HARVIX_CUT_SIZE   the size of the writes counted (a log record: 3648)
//   HARVIX_CUT_AFTER  how many such writes go through whole first
//   HARVIX_CUT_BYTES  how many bytes of the next one are written
//   HARVIX_CUT_SAVE   where the whole write's bytes are kept, for the test
// Every other write goes through unchanged.
#include <fcntl.h>
#include <sys/types.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

long counted;

long EnvNumber(const char* name, long fallback)
{
    const char* text = getenv(name);
    return text ? std::strtol(text, nullptr, 10) : fallback;
}

bool IsTheFile(int fd)
{
    const char* wanted = getenv("HARVIX_CUT_FILE");
    if (!wanted)
        return false;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const char* name = strrchr(path, '/');
    return strcmp(name ? name + 1 : path, wanted) == 0;
}

void Save(const void* buffer, size_t count)
{
    const char* where = getenv("HARVIX_CUT_SAVE");
    if (!where)
        return;
    const int fd = open(where, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (write(fd, buffer, count) != static_cast<ssize_t>(count))
        perror("HARVIX_CUT_SAVE");
    close(fd);
}

ssize_t Write(int fd, const void* buffer, size_t count, off_t offset)
{
    if (static_cast<long>(count) == EnvNumber("HARVIX_CUT_SIZE", -1) && IsTheFile(fd) &&
        counted++ == EnvNumber("HARVIX_CUT_AFTER", 0)) {
        Save(buffer, count);
        size_t part = static_cast<size_t>(EnvNumber("HARVIX_CUT_BYTES", 0));
        if (part > count)
            part = count;
        syscall(SYS_pwrite64, fd, buffer, part, offset);
        kill(getpid(), SIGKILL);
    }
    return syscall(SYS_pwrite64, fd, buffer, count, offset);
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) { return Write(fd, buffer, count, offset); }
extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) { return Write(fd, buffer, count, offset); }
