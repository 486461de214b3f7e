#pragma once
// The mark of a failed append: a log's whole records followed by fewer bytes
// than one record (a disk that filled up, a power cut, an older program that
// left its partial record behind). Such a log is taken on again: the
// fragment is copied aside beside the log, never lost, and the log is cut
// back to its whole records. A file whose first record could not have been
// written by a logging session is no log, and is left as it is.
#include "Errors.h"
#include "PosixFile.h"

#include <QString>
#include <optional>

class ENotALog : public HarvixError {
public:
    ENotALog(const QString& path, qint64 size);
};

// Whether the first `count` bytes of a record (at most kLogRecordSize) could
// have been written by a logging session: every text slot wholly inside has
// a length of at most 10, every time wholly inside is 0 (not set) or a
// plausible log time, the extremes are finite. A whole first record of a log
// also has its block start set.
bool LooksLikeLogRecord(const char* bytes, qint64 count, bool firstOfLog);

// "<log>.fragment", or "<log>.fragment.2" and on when that name is taken.
QString FragmentPathFor(const QString& logPath, int attempt);

struct FragmentMend {
    QString movedTo;     // where the fragment's bytes now are
    qint64 bytes = 0;    // the fragment's length
    qint64 records = 0;  // the whole records the log keeps
};

// When the log open as `file` ends in a fragment: copies it aside (synced,
// with its name), then cuts the log back to its whole records (synced).
// Nothing when the log is whole. ENotALog, and nothing written, when its
// first or last whole record does not look like a log record.
std::optional<FragmentMend> MendTrailingFragment(const PosixFile& file, const QString& path);

// The journal's words for a mend.
QString FragmentMendText(const QString& path, const FragmentMend& mend);
