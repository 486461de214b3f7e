#pragma once
// The images a crash can leave on a disk, built at the file seam (the
// writes, syncs and cuts the program makes through PosixFile, seen by a
// FileWriteObserver). A disk keeps what was synced; of each write not yet
// synced, every 512-byte sector may have reached the medium or not, in any
// combination, and a cut of a file's length may have happened or not.
#include "PosixFile.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <map>
#include <vector>

struct FileOp {
    enum class Kind { Write, Sync, Cut } kind = Kind::Write;
    QString file;  // the file's name, without its folder
    qint64 offset = 0;
    QByteArray bytes;
    qint64 size = 0;  // for Cut
    int step = 0;     // the step of the script it belongs to
};

// The files by name, and their bytes.
using DiskFiles = std::map<QString, QByteArray>;

// Notes every operation on a file, with the step of the script going on.
class OpRecorder : public FileWriteObserver {
public:
    OpRecorder() { SetFileWriteObserver(this); }
    ~OpRecorder() override { SetFileWriteObserver(nullptr); }
    OpRecorder(const OpRecorder&) = delete;
    OpRecorder& operator=(const OpRecorder&) = delete;

    void Wrote(const QString& path, qint64 offset, const char* bytes, qint64 count) override
    {
        ops.push_back({FileOp::Kind::Write, QFileInfo(path).fileName(), offset, QByteArray(bytes, count), 0, step});
    }
    void Synced(const QString& path) override
    {
        ops.push_back({FileOp::Kind::Sync, QFileInfo(path).fileName(), 0, {}, 0, step});
    }
    void Cut(const QString& path, qint64 size) override
    {
        ops.push_back({FileOp::Kind::Cut, QFileInfo(path).fileName(), 0, {}, size, step});
    }

    std::vector<FileOp> ops;
    int step = 0;
};

constexpr qint64 kSectorSize = 512;

// One thing that may or may not have reached the medium: a sector of a
// write, or a cut.
struct PendingPiece {
    size_t op = 0;      // index into the operations
    qint64 sector = 0;  // the file's sector, for a write
};

// How the pieces pending at a crash are chosen. Up to `exhaustiveUpTo`
// pieces, every combination; above it, the cuts of the write in progress at
// every sector boundary from either end and each piece alone missing.
struct CrashCombinations {
    int exhaustiveUpTo = 9;
};

// A crash during operation `crashAt` (a write), with `written[i]` telling
// whether pending piece i reached the medium.
struct CrashImage {
    size_t crashAt = 0;
    int step = 0;
    std::vector<bool> written;
    DiskFiles files;
};

class CrashDisk {
public:
    // `initial`: the files as synced before the first operation.
    CrashDisk(DiskFiles initial, std::vector<FileOp> ops) : initial_(std::move(initial)), ops_(std::move(ops)) {}

    // Calls `image` for every image a crash during each write can leave,
    // in operation order. Returns their number.
    long ForEachImage(const CrashCombinations& how, const std::function<void(const CrashImage&)>& image) const;

    // The files after operation `last` (inclusive) with everything written.
    DiskFiles After(size_t last) const;
    const std::vector<FileOp>& Ops() const { return ops_; }

private:
    DiskFiles initial_;
    std::vector<FileOp> ops_;
};
