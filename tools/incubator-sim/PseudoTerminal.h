#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// One pseudo-terminal pair seen from the device's side. The master is where
// the simulator writes; the slave (/dev/pts/N) is what the reader opens. The
// simulator keeps its own descriptor of the slave open for the pair's whole
// life: without it, the reader closing the port (as it does on every reopen)
// would leave the master with no slave and every write would fail with EIO.
class PseudoTerminal {
public:
    // Creates the pair in raw mode at 9600 baud; throws std::system_error.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }

    // Writes what fits without blocking; returns the number of bytes taken
    // (0 when the pty is full). Throws std::system_error on other failures.
    std::size_t writeSome(std::string_view bytes);

    // Bytes written that the reader has not taken yet.
    std::size_t unreadBytes() const;
    // Throws away everything the reader has not taken yet.
    void discardUnread();
    // Reads and ignores what the reader wrote to the device, so that its
    // direction never fills up.
    void drainFromReader();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
