#include "SessionLog.h"

#include "PosixFile.h"
#include "RecordSidecar.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <tuple>

ELogReplaced::ELogReplaced(const QString& path)
    : HarvixError(QString("The log file %1 was replaced or shortened by another program; "
                          "logging has stopped.")
                      .arg(path))
{
}

namespace {

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The file at `path`, opened for writing, or ELogReplaced when nothing is there.
PosixFile OpenExisting(const QString& path)
{
    try {
        return PosixFile::OpenLog(path, O_RDWR);
    } catch (const EInOutError& e) {
        if (e.ErrorCode() == IoCodeFromErrno(ENOENT) || e.ErrorCode() == kIoNotRegularFile)
            throw ELogReplaced(path);
        throw;
    }
}

// A record whose rewrite a crash cut short, completed from the sidecar: the
// journal's words for it, or nothing when no record needed it.
std::optional<QString> CompleteCutRewrite(const PosixFile& file, const QString& path,
                                         const SessionLog::RepairGuard& guard)
{
    const std::optional<RecordRewrite> rewrite = ReadSidecar(path);
    if (!rewrite || rewrite->index >= file.Size() / kLogRecordSize)
        return std::nullopt;
    QByteArray record(kLogRecordSize, '\0');
    const qint64 offset = rewrite->index * kLogRecordSize;
    if (file.ReadAt(record.data(), kLogRecordSize, offset) != kLogRecordSize ||
        !RewriteLeftUnfinished(*rewrite, record.constData()))
        return std::nullopt;
    // A sidecar is only a file beside the log: one that would rewrite what
    // the seal holds is no power cut's, and is not followed.
    if (guard)
        if (const QString refusal = guard(rewrite->index, record, rewrite->after); !refusal.isEmpty())
            return QString("%1, record %2: the sidecar %3 was not followed: %4; the record is left as it is")
                .arg(path)
                .arg(rewrite->index)
                .arg(SidecarPath(path), refusal);
    file.WriteAt(rewrite->after.constData(), kLogRecordSize, offset);
    file.SyncData();
    return SidecarRepairText(path, *rewrite);
}

}  // namespace

// The session's file, open, after the checks that it is still the file the
// session created and that its current record is still the one last written.
class SessionLog::Checked {
public:
    explicit Checked(const SessionLog& log) : file(OpenExisting(log.path_))
    {
        if (!log.lock_.Held())
            throw HarvixError(QString("The logging session on %1 has ended").arg(log.path_));
        const auto [device, inode] = file.Identity();
        const qint64 offset = qint64{log.index_} * kLogRecordSize;
        if (device != log.device_ || inode != log.inode_ || file.Size() < offset + kLogRecordSize ||
            file.ReadAt(record.data(), kLogRecordSize, offset) != kLogRecordSize ||
            !SameBits(ReadLittleEndianDouble(record.constData() + LogRecordLayout::BlockStart), log.writtenStart_))
            throw ELogReplaced(log.path_);
    }
    PosixFile file;
    // The current record as the file holds it.
    QByteArray record = QByteArray(kLogRecordSize, '\0');
};

const PosixFile& SessionLog::OpenLocked(const QString& path)
{
    Close();
    repairs_.clear();
    lock_ = LogLock::Take(PosixFile::OpenLog(path, O_RDWR | O_CREAT), path);
    return lock_.File();
}

void SessionLog::Close() { lock_.Release(); }

void SessionLog::Create(const QString& path, const TLogBlock& block)
{
    // Emptied only once the lock is ours: a log another session writes is
    // never cut.
    const PosixFile& file = OpenLocked(path);
    try {
        file.TruncateRegular(0);
        const QByteArray bytes = SerializeLogBlock(block);
        file.WriteAt(bytes.constData(), bytes.size(), 0);
        Started(path, file, 0, block);
        file.SyncData();
        WriteSidecar(path, {0, bytes, bytes});
    } catch (...) {
        Close();
        throw;
    }
}

void SessionLog::Started(const QString& path, const PosixFile& file, int index, const TLogBlock& block)
{
    path_ = path;
    std::tie(device_, inode_) = file.Identity();
    index_ = index;
    writtenStart_ = block.BlockStart;
}

void SessionLog::Continue(const QString& path, const TLogBlock& block)
{
    const PosixFile& file = OpenLocked(path);
    try {
        if (const auto mend = MendTrailingFragment(file, path))
            repairs_ << FragmentMendText(path, *mend);
        if (const auto completed = CompleteCutRewrite(file, path, repairGuard_))
            repairs_ << *completed;
        const qint64 size = file.Size();
        const QByteArray bytes = SerializeLogBlock(block);
        AppendWhole(file, bytes, size);
        Started(path, file, static_cast<int>(size / kLogRecordSize), block);
        file.SyncData();
        // Made now, at its full size: a minute's write then only rewrites
        // it, and needs no room a full disk might not have.
        WriteSidecar(path, {index_, bytes, bytes});
    } catch (...) {
        Close();
        throw;
    }
}

void SessionLog::Append(const TLogBlock& block)
{
    const Checked checked(*this);
    const qint64 size = checked.file.Size() / kLogRecordSize * kLogRecordSize;
    AppendWhole(checked.file, SerializeLogBlock(block), size);
    index_ = static_cast<int>(size / kLogRecordSize);
    writtenStart_ = block.BlockStart;
    checked.file.SyncData();
}

void SessionLog::AppendWhole(const PosixFile& file, const QByteArray& record, qint64 size)
{
    try {
        file.WriteAt(record.constData(), record.size(), size);
    } catch (...) {
        // A record that did not fit (a full disk) would leave the log's end
        // a fragment that no record is: cut it off before saying so.
        try {
            file.TruncateRegular(size);
        } catch (const EInOutError&) {
            // The write's error is the one to tell.
        }
        throw;
    }
}

void SessionLog::Write(const TLogBlock& block)
{
    const Checked checked(*this);
    const QByteArray bytes = SerializeLogBlock(block);
    // On the medium before the record is touched: a crash during the
    // record's write leaves what it was to be beside it.
    WriteSidecar(path_, {index_, checked.record, bytes});
    checked.file.WriteAt(bytes.constData(), bytes.size(), qint64{index_} * kLogRecordSize);
    writtenStart_ = block.BlockStart;
    checked.file.SyncData();
}
