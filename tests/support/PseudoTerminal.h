#pragma once
// A pseudo-terminal standing in for a serial device: the program under test
// opens SlavePath() as its port, the test plays the device on the master.
#include <QByteArray>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <unistd.h>

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            CloseMaster();
            throw std::runtime_error("cannot create a pseudo-terminal");
        }
        char name[128];
        if (::ptsname_r(master_, name, sizeof name) != 0) {
            CloseMaster();
            throw std::runtime_error("cannot name the pseudo-terminal");
        }
        slavePath_ = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() { CloseMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The device path, /dev/pts/N; it disappears once the master and every
    // open slave are closed.
    const QString& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }
    bool IsOpen() const { return master_ >= 0; }

    // Sends bytes as the device would; true when all were written.
    bool Write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (master_ >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return done == bytes.size();
    }

    // Hangs up: the slave side sees the device go away.
    void CloseMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    QString slavePath_;
};
