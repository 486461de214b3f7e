#include "LogRecordReader.h"

#include "LogFile.h"
#include "RegularFile.h"

#include <algorithm>
#include <fcntl.h>

namespace {

constexpr qint64 kChunkRecords = 256;  // 0.9 MiB

PosixFile OpenRegular(const QString& path)
{
    RequireRegularFile(path);
    return PosixFile::Open(path, O_RDONLY | O_NONBLOCK);
}

}  // namespace

LogRecordReader::LogRecordReader(const QString& path)
    : file_(OpenRegular(path)), size_(file_.Size()),
      buffer_(static_cast<size_t>(kChunkRecords * kLogRecordSize))
{
}

const char* LogRecordReader::Next()
{
    if (next_ >= RecordCount())
        return nullptr;
    if (next_ >= chunkFirst_ + chunkCount_) {
        chunkFirst_ = next_;
        chunkCount_ = std::min(kChunkRecords, RecordCount() - next_);
        const qint64 bytes = chunkCount_ * kLogRecordSize;
        if (file_.ReadAt(buffer_.data(), bytes, chunkFirst_ * kLogRecordSize) != bytes)
            throw EInOutError(kIoReadBeyondEnd);
    }
    const char* record = buffer_.data() + (next_ - chunkFirst_) * kLogRecordSize;
    ++next_;
    return record;
}
