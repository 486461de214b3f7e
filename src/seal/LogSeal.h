#pragma once
// The writing side of a log's seal. The session tells it of every record it
// starts and of every write of the current record; it hashes each logged
// minute once, when a write has put it into the file, and appends signed
// checkpoints to "<log>.seal" when asked: every hour of minutes, at each
// rotation and when the session stops.
//
// A log that goes on keeps its seal's chain where the seal's last line,
// signed with this key, left it; minutes the log got after that line (a
// crash) stay unsealed. A seal that cannot be gone on with (another key, a
// damaged last line, no seal yet) is kept, and a new chain starts at the new
// record.
#include "LogBlock.h"
#include "SealChain.h"
#include "SealKey.h"
#include "SealLine.h"

#include <QString>

#include <memory>
#include <optional>

class LogSeal {
public:
    static constexpr int kMinutesPerCheckpoint = 60;

    // Seals the log at `logPath` from its current record `record` on, with
    // `key`; nothing is sealed without a key. `emptied`: the log was made
    // anew, and a seal left from the file's earlier life is emptied too (its
    // failure raises the file's error).
    void Begin(const QString& logPath, bool emptied, qint64 record, const SealKeyPair* key);
    // A rotation appended record `record`, which is now the current one.
    void RecordStarted(qint64 record);
    // The current record `block` is in the file, holding `logged` logged
    // minutes in its newest slots: hashes those not hashed yet.
    void Written(const TLogBlock& block, int logged);
    // Minutes hashed since the last checkpoint.
    qint64 Unsealed() const { return chain_ ? chain_->Count() - sealedCount_ : 0; }
    bool HourDue() const { return Unsealed() >= kMinutesPerCheckpoint; }
    // Appends a checkpoint when minutes were hashed since the last one, and
    // returns it. A failure to write it raises the file's error, and the
    // minutes stay for the next checkpoint.
    std::optional<SealCheckpoint> Checkpoint();
    // Stops sealing (after a last Checkpoint, which the caller makes).
    void End();

    bool On() const { return chain_ != nullptr; }
    const QString& SealPath() const { return sealPath_; }

private:
    // The seal's last line, when it is this key's and lies before `record`.
    std::optional<SealCheckpoint> LastCheckpointBefore(qint64 record) const;

    const SealKeyPair* key_ = nullptr;
    QString sealPath_;
    QString zone_;
    std::unique_ptr<SealChain> chain_;
    qint64 record_ = 0;
    qint64 firstRecord_ = 0;
    int hashedInRecord_ = 0;
    qint64 sealedCount_ = 0;
};
