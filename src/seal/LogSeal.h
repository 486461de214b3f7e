#pragma once
// The writing side of a log's seal (second construction, SealStep.h). The
// session tells it of every record it starts, of every write of the current
// record, and of a record it closes (at a rotation, and when it stops); it
// appends signed checkpoints to "<log>.seal" when asked: every hour of
// minutes, and at each close, so that every record ends sealed whole.
//
// A log that goes on keeps its seal's chain where the seal's last line,
// signed with this key for this log and zone, left it; minutes the log got
// after that line (a crash) stay unsealed. A seal that cannot be gone on with
// (another key, a damaged last line, a line of the first construction, no
// seal yet) is kept, and a new chain starts at the new record.
#include "LogBlock.h"
#include "LocalTimeMapper.h"
#include "SealChain.h"
#include "SealKey.h"
#include "SealLine.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class LogSeal {
public:
    static constexpr int kMinutesPerCheckpoint = 60;

    // Seals the log at `logPath` from its current record `record` on, with
    // `key`, in the name of `incubator`; nothing is sealed without a key.
    // `emptied`: the log was made anew, and a seal left from the file's
    // earlier life is emptied too (its failure raises the file's error).
    void Begin(const QString& logPath, bool emptied, qint64 record, const SealKeyPair* key, const QString& incubator);
    // A rotation appended record `record`, which is now the current one.
    void RecordStarted(qint64 record);
    // The current record `block` is in the file, holding `logged` logged
    // minutes in its newest slots.
    void Written(const TLogBlock& block, int logged);
    // The current record is complete and will not be written again: the
    // next checkpoint seals it whole.
    void CloseRecord();
    // Minutes not sealed yet.
    qint64 Unsealed() const { return On() ? uncovered_ : 0; }
    bool HourDue() const { return Unsealed() >= kMinutesPerCheckpoint; }
    // Appends a checkpoint when there is something to seal, and returns it.
    // A failure to write it raises the file's error, and what it would have
    // sealed stays for the next checkpoint.
    std::optional<SealCheckpoint> Checkpoint();
    // Stops sealing (after a last Checkpoint, which the caller makes).
    void End();

    bool On() const { return key_ != nullptr; }
    const QString& SealPath() const { return sealPath_; }
    const QString& LogId() const { return logId_; }

private:
    // The seal's last line, when it is this key's, zone's and log's
    // second-construction line and lies before `record`.
    struct SealTail {
        std::optional<SealCheckpoint> resumable;
        QString logId;  // of any second-construction last line
    };
    SealTail ReadTail(qint64 record) const;

    struct Closed {
        qint64 index;
        QByteArray bytes;
        int logged;
        int uncovered;
    };

    const SealKeyPair* key_ = nullptr;
    QString sealPath_;
    QString zone_;
    QString logId_;
    QString incubator_;
    std::optional<LocalTimeMapper> mapper_;
    // The chain as the last checkpoint left it.
    SealHash hash_{};
    qint64 minutes_ = 0;
    Instant last_{};
    bool hasLast_ = false;
    qint64 firstRecord_ = 0;
    // The record being written: its bytes as last written, its logged
    // minutes, and how many of those the checkpoints sealed so far.
    qint64 record_ = 0;
    QByteArray bytes_;
    int logged_ = 0;
    int covered_ = 0;
    // Records closed since the last checkpoint, oldest first.
    std::vector<Closed> closed_;
    qint64 uncovered_ = 0;
};
