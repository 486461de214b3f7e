#pragma once
// A file descriptor held for the length of one log file operation. Every
// failure raises the run-time I/O error for its errno; the descriptor is
// closed by the destructor, so also before an error reaches the caller.
#include <QString>
#include <QtGlobal>

#include <sys/types.h>
#include <optional>
#include <utility>

// Sees every write, sync and cut made through PosixFile, in order, once it
// is done: the seam at which tests build the images a crash could leave on
// the disk. The programs set none.
class FileWriteObserver {
public:
    virtual ~FileWriteObserver() = default;
    virtual void Wrote(const QString& path, qint64 offset, const char* bytes, qint64 count) = 0;
    virtual void Synced(const QString& path) = 0;
    virtual void Cut(const QString& path, qint64 size) = 0;
};
// Null to stop.
void SetFileWriteObserver(FileWriteObserver* observer);

class PosixFile {
public:
    // `flags` as for open(2); O_CLOEXEC is added. New files get mode 0666
    // less the umask.
    static PosixFile Open(const QString& path, int flags);
    // As Open, for a log file: opened without blocking (a FIFO would wait for
    // a writer for ever) and refused unless it is a regular file (a FIFO, a
    // device such as /dev/zero or a folder is no log), with code
    // kIoNotRegularFile and a message naming it.
    static PosixFile OpenLog(const QString& path, int flags);
    // As OpenLog, for a file of another kind: `what` names it in the message
    // ("an event journal").
    static PosixFile OpenRegular(const QString& path, int flags, const QString& what);

    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&&) = delete;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    ~PosixFile();

    qint64 Size() const;
    // Device and inode: what the file is, whatever name it has now.
    std::pair<dev_t, ino_t> Identity() const;
    // Reads until `count` bytes are in or the end of the file is reached;
    // returns the number of bytes read.
    qint64 ReadAt(char* buffer, qint64 count, qint64 offset) const;
    // Writes all `count` bytes or raises the error.
    void WriteAt(const char* buffer, qint64 count, qint64 offset) const;
    // One write(2) at the file's end (open it with O_APPEND, so that lines of
    // two programs never interleave); returns the bytes written, which a full
    // disk may make fewer than `count`. A write that writes nothing raises.
    qint64 Append(const char* buffer, qint64 count) const;
    // Puts the written data on the medium before returning.
    void SyncData() const;
    // Cuts a regular file to `size` bytes; other kinds of file are left alone.
    void TruncateRegular(qint64 size) const;
    // Takes the exclusive lock of the whole file (flock(2), so tied to this
    // open of the file: a second open, even in this process, does not share
    // it), without waiting. False when another open holds it. A file system
    // that has no locks at all counts as locked: the data matters more.
    bool TryLockExclusive() const;

private:
    PosixFile(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    [[noreturn]] void Raise(int err) const;
    int fd_ = -1;
    QString path_;  // for messages that name the file
};

// Device and inode of the file at `path` (links followed), or nothing when
// there is none.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const QString& path);

// Puts the folder holding `path` on the medium: a file just made there, or
// a name just changed, then survives a power cut. Failures are ignored: the
// folder's entry is written with the folder in any case, only later.
void SyncFolderOf(const QString& path);

// Whether an errno from fdatasync means that written data may be lost. File
// systems and devices that cannot sync at all answer EINVAL or ENOTSUP: the
// data is as safe there as it can be, so that is no failure.
bool SyncErrorIsFailure(int err);
