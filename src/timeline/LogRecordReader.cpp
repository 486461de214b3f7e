/*
 * Serves records front to back from one reused buffer: Next reloads up to 256 records whenever the
 * index leaves the loaded chunk, then passes the record through the sidecar.
 */
#include "LogRecordReader.h"

#include "Errors.h"
#include "LogFile.h"

#include <algorithm>
#include <fcntl.h>

namespace {

constexpr qint64 kChunkRecords = 256;  // 0.9 MiB

}  // namespace

LogRecordReader::LogRecordReader(const QString& path)
    : path_(path), file_(PosixFile::OpenLog(path, O_RDONLY)), size_(file_.Size()),
      // No larger than the file: a short log is read without a megabyte
      // cleared for it.
      buffer_(static_cast<size_t>(std::min(kChunkRecords, RecordCount()) * kLogRecordSize)), sidecar_(path)
{
}

const char* LogRecordReader::Next()
{
    if (next_ >= RecordCount())
        return nullptr;
    if (next_ >= chunkFirst_ + chunkCount_) {
        chunkFirst_ = next_;
        // The last chunk holds only what remains: 600 records load as 256, 256 and 88.
        chunkCount_ = std::min(kChunkRecords, RecordCount() - next_);
        const qint64 bytes = chunkCount_ * kLogRecordSize;
        // size_ was taken at construction, so a short read here means the file shrank since then.
        if (file_.ReadAt(buffer_.data(), bytes, chunkFirst_ * kLogRecordSize) != bytes)
            throw EInOutError(kIoReadBeyondEnd, path_);
    }
    const char* record = buffer_.data() + (next_ - chunkFirst_) * kLogRecordSize;
    return sidecar_.Record(next_++, record);
}
