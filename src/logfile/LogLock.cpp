/*
 * Takes an exclusive lock on an open log, holding it by owning the PosixFile. When the lock is
 * refused, it names the holding process by finding the file's device and inode among the kernel's
 * flock entries in /proc/locks.
 */
#include "LogLock.h"

#include <QFile>
#include <sys/sysmacros.h>

ELogBusy::ELogBusy(const QString& path, std::optional<qint64> holder)
    : HarvixError(holder ? QString("%1 is being written by another program (process %2)").arg(path).arg(*holder)
                         : QString("%1 is being written by another program").arg(path))
{
}

LogLock LogLock::Take(PosixFile file, const QString& path)
{
    if (!file.TryLockExclusive()) {
        // Device and inode are looked up only when the lock is refused, and the holder may still
        // be unknown.
        const auto [device, inode] = file.Identity();
        throw ELogBusy(path, LockHolder(device, inode));
    }
    LogLock lock;
    // The file lives on the heap, so moving the LogLock keeps the same open file; the lock lasts
    // until file_ is reset.
    lock.file_ = std::make_unique<PosixFile>(std::move(file));
    return lock;
}

std::optional<qint64> LockHolder(dev_t device, ino_t inode)
{
    QFile list("/proc/locks");
    if (!list.open(QIODevice::ReadOnly))
        return std::nullopt;
    return LockHolderIn(list.readAll(), device, inode);
}

std::optional<qint64> LockHolderIn(const QByteArray& procLocks, dev_t device, ino_t inode)
{
    // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:10953442 0 EOF": the device's
    // major and minor numbers in hexadecimal, the inode in decimal. Lines
    // with "->" are waiters, not holders.
    const QByteArray file = QByteArray::number(major(device), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(device), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(static_cast<qulonglong>(inode));
    // Device major 0xfe, minor 0 and inode 10953442 give "fe:00:10953442", which is matched
    // against the sixth word. simplified() collapses runs of spaces so word positions are fixed; a
    // waiter's "->" shifts the words and fails the FLOCK test.
    for (const QByteArray& line : procLocks.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 6 || words[1] != "FLOCK" || words[3] != "WRITE" || words[5] != file)
            continue;
        bool ok = false;
        const qint64 pid = words[4].toLongLong(&ok);
        // An unparsable or non-positive process number is skipped and the search goes on.
        if (ok && pid > 0)
            return pid;
    }
    return std::nullopt;
}
