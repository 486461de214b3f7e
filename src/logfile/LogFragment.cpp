/*
 * Finds a log that ends in a partial record and first decides whether the file is a log at all, by
 * checking its first and last whole records. It then copies the trailing bytes into a new fragment
 * file and truncates the log to its whole records. The copy and its folder are synced before the
 * truncation, so the bytes sit in the new file before the log loses them. LooksLikeLogRecord
 * judges a prefix of a record, so a file shorter than one record can still be judged.
 */
#include "LogFragment.h"

#include "LogBlock.h"
#include "LogFile.h"

#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>

ENotALog::ENotALog(const QString& path, qint64 size)
    : HarvixError(QString("%1 is not a log file: its size, %2 bytes, is not a whole number of "
                          "%3-byte records, and what it holds is not log records; it was left as it is")
                      .arg(path)
                      .arg(size)
                      .arg(kLogRecordSize))
{
}

bool LooksLikeLogRecord(const char* bytes, qint64 count, bool firstOfLog)
{
    namespace L = LogRecordLayout;
    // A field is checked only when it lies wholly within `count`. With count 100, temperature
    // slots 0 to 8 are checked (slot 8 ends at 99), slot 9 at byte 99 is not, and no times are
    // checked.
    const auto inside = [count](qint64 offset, qint64 length) { return offset + length <= count; };
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes);
    for (int i = 0; i < kBlockSlots; ++i)
        for (const qint64 slot : {L::Temperatures + 11 * i, L::Setpoints + 11 * i})
            if (inside(slot, 11) && raw[slot] > kTextSlotChars)
                return false;
    const auto timeFine = [&](qint64 offset) {
        if (!inside(offset, 8))
            return true;
        const double t = ReadLittleEndianDouble(bytes + offset);
        // Zero is allowed because it marks a time that was never set.
        return t == 0 || IsPlausibleLogTime(t);
    };
    for (int i = 0; i < kBlockSlots; ++i)
        if (!timeFine(L::SampleTimes + 8 * i))
            return false;
    for (const qint64 offset : {L::MaxTempTime, L::MinTempTime, L::BlockStart, L::BlockEnd})
        if (!timeFine(offset))
            return false;
    for (const qint64 offset : {L::MaxTemp, L::MinTemp})
        if (inside(offset, 8) && !std::isfinite(ReadLittleEndianDouble(bytes + offset)))
            return false;
    // A session starts its log's first record with the time it started.
    return !(firstOfLog && inside(L::BlockStart, 8) && ReadLittleEndianDouble(bytes + L::BlockStart) == 0);
}

QString FragmentPathFor(const QString& logPath, int attempt)
{
    // Attempt 1 gives "<log>.fragment", attempt 2 "<log>.fragment.2", attempt 3
    // "<log>.fragment.3".
    return logPath + ".fragment" + (attempt > 1 ? "." + QString::number(attempt) : QString());
}

namespace {

constexpr int kFragmentNames = 100;

// The fragment's bytes in a file of their own, under a name nothing has yet.
QString CopyAside(const QString& path, const char* bytes, qint64 count)
{
    for (int attempt = 1; attempt <= kFragmentNames; ++attempt) {
        const QString target = FragmentPathFor(path, attempt);
        // A dangling symbolic link does not count as existing, so links are skipped separately;
        // O_EXCL below still refuses a name that appears in between.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        const PosixFile copy = PosixFile::OpenRegular(target, O_WRONLY | O_CREAT | O_EXCL, "a fragment of a log");
        copy.WriteAt(bytes, count, 0);
        copy.SyncData();
        SyncFolderOf(target);
        return target;
    }
    // When all 100 names are taken, the error names the last candidate.
    throw EInOutError(IoCodeFromErrno(EEXIST), FragmentPathFor(path, kFragmentNames));
}

}  // namespace

std::optional<FragmentMend> MendTrailingFragment(const PosixFile& file, const QString& path)
{
    const qint64 size = file.Size();
    // For a size of 2 × 3648 + 100, the fragment is 100 bytes and 2 records are kept.
    const qint64 fragment = size % kLogRecordSize;
    if (fragment == 0)
        return std::nullopt;
    const qint64 records = size / kLogRecordSize;

    auto record = std::make_unique_for_overwrite<char[]>(kLogRecordSize);
    // A file shorter than one record is judged on all its bytes as a first record.
    const qint64 first = std::min(size, kLogRecordSize);
    bool looksLikeALog = file.ReadAt(record.get(), first, 0) == first && LooksLikeLogRecord(record.get(), first, true);
    // With a single whole record the first is also the last, so the second check is needed only
    // from two records on.
    if (looksLikeALog && records > 1) {
        const qint64 last = (records - 1) * kLogRecordSize;
        looksLikeALog = file.ReadAt(record.get(), kLogRecordSize, last) == kLogRecordSize &&
                        LooksLikeLogRecord(record.get(), kLogRecordSize, false);
    }
    if (!looksLikeALog)
        throw ENotALog(path, size);

    auto bytes = std::make_unique_for_overwrite<char[]>(fragment);
    // A short read fails here, before any file is created or the log is cut.
    if (file.ReadAt(bytes.get(), fragment, records * kLogRecordSize) != fragment)
        throw EInOutError(kIoReadBeyondEnd, path);
    FragmentMend mend;
    mend.movedTo = CopyAside(path, bytes.get(), fragment);
    mend.bytes = fragment;
    mend.records = records;
    // The log is truncated only after the fragment's copy is durable.
    file.TruncateRegular(records * kLogRecordSize);
    file.SyncData();
    return mend;
}

QString FragmentMendText(const QString& path, const FragmentMend& mend)
{
    return QString("%1: a partial record of %2 bytes behind its %3 whole records (an append that failed) was "
                   "moved to %4, and the log cut back to its whole records")
        .arg(path)
        .arg(mend.bytes)
        .arg(mend.records)
        .arg(mend.movedTo);
}
