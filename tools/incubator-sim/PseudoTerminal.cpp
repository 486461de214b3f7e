#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {
[[noreturn]] void throwErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}
}  // namespace

PseudoTerminal::PseudoTerminal()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        throwErrno("posix_openpt");
    try {
        if (grantpt(master_) != 0)
            throwErrno("grantpt");
        if (unlockpt(master_) != 0)
            throwErrno("unlockpt");
        char name[128];
        if (int rc = ptsname_r(master_, name, sizeof name); rc != 0) {
            errno = rc;
            throwErrno("ptsname");
        }
        slavePath_ = name;
        int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) < 0)
            throwErrno("fcntl on the pty master");
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave_ < 0)
            throwErrno("opening the pty slave");

        // The pair shares the slave's settings. Raw: the bytes written reach
        // the reader unchanged (no CR to LF, no line editing, no echo back).
        termios tio{};
        if (tcgetattr(slave_, &tio) != 0)
            throwErrno("tcgetattr");
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tio.c_cflag |= CLOCAL | CREAD;
        if (tcsetattr(slave_, TCSANOW, &tio) != 0)
            throwErrno("tcsetattr");
    } catch (...) {
        if (slave_ >= 0)
            ::close(slave_);
        ::close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal()
{
    // Closing the master hangs the slave up: a reader that still has it open
    // sees its reads fail, as when a USB adapter is pulled.
    ::close(slave_);
    ::close(master_);
}

std::size_t PseudoTerminal::writeSome(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throwErrno("writing to the pty");
        break;
    }
    return done;
}

std::size_t PseudoTerminal::unreadBytes() const
{
    // Bytes written to the master reach the slave's queue a moment later,
    // from a kernel worker. A poll on the slave finishes that hand-over
    // before it answers; FIONREAD alone would miss bytes still on the way.
    pollfd look{slave_, POLLIN, 0};
    ::poll(&look, 1, 0);
    int queued = 0;
    if (ioctl(slave_, FIONREAD, &queued) != 0 || queued < 0)
        return 0;
    return static_cast<std::size_t>(queued);
}

void PseudoTerminal::discardUnread()
{
    tcflush(slave_, TCIFLUSH);
}

void PseudoTerminal::drainFromReader()
{
    char scratch[512];
    while (::read(master_, scratch, sizeof scratch) > 0) {
    }
}
