// Any file opened as a log: nothing in a log tells it from another file, so
// every byte string is a possible log.
//
// Input: the file's contents, as they stand; its first byte also chooses the
// regional separators the period texts are written with. Beyond not crashing:
// - listing gives one text per whole record, the same text as reading that
//   record and formatting its period;
// - a record's bytes survive reading and writing back unchanged (a rewrite
//   leaves old characters behind a text's length as they were);
// - a read past the whole records, or at a negative index, fails with the
//   run-time I/O error and nothing else.
#include "Errors.h"
#include "FuzzCheck.h"
#include "FuzzRegional.h"
#include "LogBlock.h"
#include "LogFile.h"
#include "RegionalSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Reads past the records in the file are what the fuzzer grows; a few suffice.
constexpr int kMaxRecordsChecked = 4;

const QString& LogPath()
{
    // Removed at exit.
    static const QTemporaryDir dir;
    static const QString path = dir.filePath("fuzz.hvx");
    return path;
}

void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        FuzzFailure("temporary log file written", path);
}

void CheckRecordBytes(const char* record)
{
    const TLogBlock block = DeserializeLogBlock(record);
    const QByteArray again = SerializeLogBlock(block);
    FUZZ_CHECK(again.size() == kLogRecordSize &&
                   std::memcmp(again.constData(), record, kLogRecordSize) == 0,
               "record bytes changed by a read and a write");
    for (int i = 0; i < kBlockSlots; ++i) {
        const int n = block.Temperatures[i].Length();
        FUZZ_CHECK(n >= 0 && n <= kTextSlotChars && block.Temperatures[i].Text().size() == n,
                   QString::number(i));
        FUZZ_CHECK(block.Setpoints[i].Text().size() == block.Setpoints[i].Length(), QString::number(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetRegional(RegionalFromByte(size > 0 ? data[0] : 0));
    const QString& path = LogPath();
    WriteFile(path, data, size);
    const auto records = static_cast<int>(static_cast<qint64>(size) / kLogRecordSize);

    QStringList texts;
    try {
        ListLogBlocks(path, texts);
        FUZZ_CHECK(records > 0, "a file without a whole record listed");
    } catch (const EInOutError& e) {
        FUZZ_CHECK(records == 0 && e.ErrorCode() == kIoReadBeyondEnd && texts.isEmpty(),
                   QString::number(e.ErrorCode()));
    }
    FUZZ_CHECK(texts.size() == records, QString("%1 texts, %2 records").arg(texts.size()).arg(records));

    for (int k = -1; k <= std::min(records, kMaxRecordsChecked); ++k) {
        try {
            const TLogBlock block = ReadLogBlock(path, k);
            FUZZ_CHECK(k >= 0 && k < records, QString::number(k));
            FUZZ_CHECK(BlockPeriodText(block) == texts.at(k), texts.at(k));
        } catch (const EInOutError& e) {
            FUZZ_CHECK(k < 0 || k >= records, QString("record %1: %2").arg(k).arg(e.ErrorCode()));
        }
    }

    // A record straight from memory, whatever the size: short inputs are
    // zero-padded, in a buffer of exactly one record so an overread is seen.
    auto record = std::make_unique<char[]>(kLogRecordSize);
    std::memcpy(record.get(), data, std::min<std::size_t>(size, kLogRecordSize));
    CheckRecordBytes(record.get());
    return 0;
}
