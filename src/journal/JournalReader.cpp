/*
 * Reads the journal in 64 KiB chunks, by file offset, into a buffer that Next consumes from
 * start_. Fill drops the consumed front before reading more.
 */
#include "JournalReader.h"

#include <fcntl.h>

namespace {
constexpr qint64 kChunkBytes = 64 * 1024;
}

JournalReader::JournalReader(const QString& path) : file_(PosixFile::OpenRegular(path, O_RDONLY, "an event journal")) {}

bool JournalReader::Fill()
{
    buffer_.remove(0, start_);
    start_ = 0;
    const qsizetype had = buffer_.size();
    buffer_.resize(had + kChunkBytes);
    const qint64 n = file_.ReadAt(buffer_.data() + had, kChunkBytes, offset_);
    buffer_.resize(had + n);
    offset_ += n;
    return n > 0;
}

bool JournalReader::Next(QByteArray& line)
{
    bool skipping = false;
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n', start_);
        if (end >= 0) {
            const qsizetype from = start_;
            start_ = end + 1;
            if (skipping) {
                skipping = false;
                continue;
            }
            line = buffer_.sliced(from, end - from);
            return true;
        }
        // An unread tail with no line feed that already exceeds kMaxLineBytes is counted once and
        // discarded. The rest of that line is thrown away chunk by chunk up to its line feed, so
        // the buffer stays near kMaxLineBytes plus one chunk.
        if (buffer_.size() - start_ > kMaxLineBytes) {
            // Too long to be ours: dropped as it is read, up to its end.
            if (!skipping)
                ++overlong_;
            skipping = true;
            buffer_.clear();
            start_ = 0;
        }
        // At the end of the file a last line without a line feed is still returned, unless it was
        // being skipped.
        if (!Fill()) {
            if (skipping || start_ >= buffer_.size())
                return false;
            line = buffer_.sliced(start_);
            start_ = buffer_.size();
            return true;
        }
    }
}
