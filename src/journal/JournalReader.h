#pragma once
// Reads an event journal line by line in bounded memory, whatever the file
// holds: a line longer than any the program writes is skipped and counted,
// never held whole.
#include "PosixFile.h"

#include <QByteArray>
#include <QString>

class JournalReader {
public:
    // Far above the longest line the program writes (an error message
    // naming a long path).
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    // Opened as a regular file only; raises the run-time I/O error.
    explicit JournalReader(const QString& path);

    // The next line without its line feed (a last line may lack one); false
    // at the end of the file.
    bool Next(QByteArray& line);
    // Lines skipped for their length so far.
    qint64 OverlongLines() const { return overlong_; }

private:
    // Reads more of the file behind what is buffered; false at its end.
    bool Fill();

    PosixFile file_;
    qint64 offset_ = 0;
    QByteArray buffer_;
    qsizetype start_ = 0;  // where the unread part of buffer_ begins
    qint64 overlong_ = 0;
};
