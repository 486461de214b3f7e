#pragma once
// Reads a log file's whole records front to back in large chunks, so a
// ten-year log streams through a buffer of under a megabyte.
#include "LogBlock.h"
#include "PosixFile.h"
#include "RecordSidecar.h"

#include <QString>
#include <vector>

class LogRecordReader {
public:
    // Refuses anything but a regular file (PosixFile::OpenLog); file errors
    // raise EInOutError.
    explicit LogRecordReader(const QString& path);

    qint64 FileSize() const { return size_; }
    qint64 RecordCount() const { return size_ / kLogRecordSize; }

    // The next whole record's kLogRecordSize bytes, or nullptr after the last
    // one, as the sidecar completes it (a record whose rewrite a crash cut
    // short). The bytes stay valid until the following call. A file that
    // shrinks while it is read raises EInOutError 100.
    const char* Next();
    // Index of the record Next() returned last.
    qint64 Index() const { return next_ - 1; }

private:
    QString path_;
    PosixFile file_;
    qint64 size_ = 0;
    qint64 next_ = 0;         // index of the record Next() returns next
    qint64 chunkFirst_ = 0;   // index of the first record in the buffer
    qint64 chunkCount_ = 0;   // records in the buffer
    std::vector<char> buffer_;
    SidecarView sidecar_;
};
