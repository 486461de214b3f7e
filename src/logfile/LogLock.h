#pragma once
// One writer per log: a logging session holds an exclusive lock on its log
// for as long as it lives, and a second writer (another recorder, a window,
// or a second session in the same program) is refused before it writes
// anything. Readers take no lock: hvx, the history window and a backup read
// a log that is being written.
#include "Errors.h"
#include "PosixFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <sys/types.h>

class ELogBusy : public HarvixError {
public:
    // `holder`: the process that holds the lock, when the kernel tells it.
    ELogBusy(const QString& path, std::optional<qint64> holder);
};

class LogLock {
public:
    LogLock() = default;
    // Locks the log opened as `file` and keeps it open, and so locked, until
    // this LogLock goes or Release() is called. ELogBusy when another open of
    // the file holds the lock.
    static LogLock Take(PosixFile file, const QString& path);

    bool Held() const { return file_ != nullptr; }
    // The open log the lock is held on.
    const PosixFile& File() const { return *file_; }
    void Release() { file_.reset(); }

private:
    std::unique_ptr<PosixFile> file_;
};

// The process holding a whole-file flock on the file (device, inode), from
// the kernel's list of locks (/proc/locks); nothing when none is listed or
// the list cannot be read (a service may not see /proc).
std::optional<qint64> LockHolder(dev_t device, ino_t inode);
// The same, from the text of that list.
std::optional<qint64> LockHolderIn(const QByteArray& procLocks, dev_t device, ino_t inode);
