#include "LogFile.h"

#include "Errors.h"
#include "PeriodText.h"
#include "PosixFile.h"
#include "RecordSidecar.h"

#include <algorithm>
#include <fcntl.h>
#include <memory>

namespace {

// Listing reads this many whole records per system call: about 1 MiB, large
// enough that the calls cost nothing next to the copying.
constexpr qint64 kListChunkRecords = (qint64{1} << 20) / kLogRecordSize;

qint64 RecordOffset(int index, const QString& path)
{
    if (index < 0)
        throw EInOutError(kIoNegativeSeek, path);
    return index * kLogRecordSize;
}

// Kept for the thread's next listing: a fresh megabyte costs 256 page faults
// on every call, several milliseconds on a virtual machine.
char* ListBuffer()
{
    thread_local const std::unique_ptr<char[]> buffer =
        std::make_unique_for_overwrite<char[]>(kListChunkRecords * kLogRecordSize);
    return buffer.get();
}

void WriteRecordAt(const PosixFile& file, qint64 offset, const TLogBlock& block)
{
    const QByteArray bytes = SerializeLogBlock(block);
    file.WriteAt(bytes.constData(), bytes.size(), offset);
    file.SyncData();
}

}  // namespace

void CreateLogFile(const QString& path, const TLogBlock& block)
{
    const PosixFile file = PosixFile::OpenLog(path, O_RDWR | O_CREAT | O_TRUNC);
    WriteRecordAt(file, 0, block);
}

void AppendLogBlock(const QString& path, const TLogBlock& block)
{
    const PosixFile file = PosixFile::OpenLog(path, O_RDWR | O_CREAT);
    const qint64 records = file.Size() / kLogRecordSize;
    WriteRecordAt(file, records * kLogRecordSize, block);
}

void WriteLogBlock(const QString& path, int index, const TLogBlock& block)
{
    const PosixFile file = PosixFile::OpenLog(path, O_RDWR);
    const qint64 offset = RecordOffset(index, path);
    // Writing at the end of the whole records appends without a gap; further
    // out, the file was shortened behind the writer's back, and growing it
    // over a gap would leave bytes that no record was written into.
    if (index > file.Size() / kLogRecordSize)
        throw EInOutError(kIoReadBeyondEnd, path);
    WriteRecordAt(file, offset, block);
}

TLogBlock ReadLogBlock(const QString& path, int index)
{
    const PosixFile file = PosixFile::OpenLog(path, O_RDONLY);
    const qint64 offset = RecordOffset(index, path);
    auto bytes = std::make_unique_for_overwrite<char[]>(kLogRecordSize);
    if (file.ReadAt(bytes.get(), kLogRecordSize, offset) < kLogRecordSize)
        throw EInOutError(kIoReadBeyondEnd, path);
    return DeserializeLogBlock(SidecarView(path).Record(index, bytes.get()));
}

void ForEachLogBlockPeriod(const QString& path, const std::function<void(const QString&)>& period)
{
    namespace L = LogRecordLayout;
    const PosixFile file = PosixFile::OpenLog(path, O_RDONLY);
    const qint64 records = file.Size() / kLogRecordSize;
    PeriodTextFormatter formatter(Regional());
    char* const buffer = ListBuffer();
    const SidecarView sidecar(path);

    // Record 0 is read before the end is first tested: a file without a whole
    // record fails instead of listing nothing. A file shortened while it is
    // listed fails at the first record that is no longer there.
    qint64 index = 0;
    do {
        const qint64 wanted = std::clamp<qint64>(records - index, 1, kListChunkRecords);
        const qint64 got = file.ReadAt(buffer, wanted * kLogRecordSize, index * kLogRecordSize);
        const qint64 whole = got / kLogRecordSize;
        for (qint64 i = 0; i < whole; ++i) {
            const char* record = sidecar.Record(index + i, buffer + i * kLogRecordSize);
            period(formatter.PeriodText(ReadLittleEndianDouble(record + L::BlockStart),
                                        ReadLittleEndianDouble(record + L::BlockEnd)));
        }
        index += whole;
        if (whole < wanted)
            throw EInOutError(kIoReadBeyondEnd, path);
    } while (index < records);
}

void ListLogBlocks(const QString& path, QStringList& texts)
{
    const qint64 records = PosixFile::OpenLog(path, O_RDONLY).Size() / kLogRecordSize;
    if (records > kMaxListedRecords)
        throw EInOutError(kIoTooManyRecords,
                          QString("The log file %1 holds %2 blocks, more than the %3 (about 50 "
                                  "years) that a list shows")
                              .arg(path)
                              .arg(records)
                              .arg(kMaxListedRecords),
                          {});
    texts.reserve(texts.size() + records);
    ForEachLogBlockPeriod(path, [&texts](const QString& text) { texts.append(text); });
}

bool LogFileOpens(const QString& path)
{
    try {
        PosixFile::OpenLog(path, O_RDONLY);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

QString BlockPeriodText(const TLogBlock& block)
{
    return PeriodTextFormatter(Regional()).PeriodText(block.BlockStart, block.BlockEnd);
}
