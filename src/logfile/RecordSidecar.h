#pragma once
// The sidecar of a log: before the current record is rewritten in place
// (every logged minute), the record as it is and as it is to be go to a file
// beside the log, "<log>.sidecar", and are synced; only then is the record
// written. A power cut during the record's write can leave some of its disk
// sectors new and some old; the sidecar then holds what the record was to
// be, and the next session on the log completes the write. A sidecar cut by
// the power itself fails its checksum and is ignored: the record it was for
// had not been touched yet.
//
// The sidecar is applied only to a record that is what a cut rewrite leaves:
// every byte as it was or as it was to be. A sidecar left beside another log
// (a log restored from a backup without its own) touches nothing.
//
// Layout, 7344 bytes:
//      0  "HVXSIDE1"
//      8  the record's index, 8 bytes little-endian
//     16  the record before the rewrite, kLogRecordSize bytes
//   3664  the record after the rewrite, kLogRecordSize bytes
//   7312  SHA-256 of the 7312 bytes before it
#include "LogBlock.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct RecordRewrite {
    qint64 index = 0;
    QByteArray before, after;  // kLogRecordSize bytes each
};

constexpr qint64 kSidecarSize = 16 + 2 * kLogRecordSize + 32;

QString SidecarPath(const QString& logPath);
QByteArray EncodeSidecar(const RecordRewrite& rewrite);
// Nothing when the bytes are not a whole sidecar with its checksum.
std::optional<RecordRewrite> DecodeSidecar(const QByteArray& bytes);

// Whether `record` (kLogRecordSize bytes) is what the rewrite leaves when it
// is cut short: every byte as before or as after, yet not the record after.
bool RewriteLeftUnfinished(const RecordRewrite& rewrite, const char* record);

// Writes the sidecar of the log at `logPath` and syncs it; the first time,
// the folder too, so that its name survives a power cut.
void WriteSidecar(const QString& logPath, const RecordRewrite& rewrite);
// The log's sidecar; nothing when there is none, or it cannot be read, or it
// fails its checksum.
std::optional<RecordRewrite> ReadSidecar(const QString& logPath);

// The journal's words for a record completed from the sidecar.
QString SidecarRepairText(const QString& logPath, const RecordRewrite& rewrite);

// What readers of a log take from its sidecar: a record left unfinished by
// a cut rewrite reads as it was to be. Nothing is written.
class SidecarView {
public:
    explicit SidecarView(const QString& logPath) : rewrite_(ReadSidecar(logPath)) {}
    // `record` (the record at `index`), or the sidecar's record after the
    // rewrite when the rewrite of `record` was cut short.
    const char* Record(qint64 index, const char* record) const
    {
        return rewrite_ && rewrite_->index == index && RewriteLeftUnfinished(*rewrite_, record)
                   ? rewrite_->after.constData()
                   : record;
    }

private:
    std::optional<RecordRewrite> rewrite_;
};
