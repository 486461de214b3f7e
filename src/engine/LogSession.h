#pragma once
// A logging session: the sliding window written every logged minute into the
// current block's record, and after 120 logged minutes a new record appended
// for the next block. The log file is the session's own (SessionLog): a file
// replaced or shortened by another program stops the session and is never
// written into.
#include "LogBlock.h"
#include "LogSeal.h"
#include "SessionLog.h"

#include <QString>

#include <functional>

class MinuteSampler;
struct Extremes;

class LogSession {
public:
    // Seals the minutes of the sessions started from now on with `key` (see
    // LogSeal.h); none without one. The key must outlive the sessions.
    void SetSealKey(const SealKeyPair* key) { sealKey_ = key; }
    // The incubator's name that each checkpoint of the seal carries.
    void SetSealIncubator(const QString& name) { sealIncubator_ = name; }
    const QString& SealLogId() const { return seal_.LogId(); }
    // Told of each checkpoint appended to the seal, and of each failure to
    // seal, which never stops the logging.
    std::function<void(const SealCheckpoint&)> Sealed;
    std::function<void(const QString&)> SealFailed;
    // Told when a write succeeds after failures that lasted longer than the
    // window holds: the minutes from `from` to `to` (sampled, never written)
    // have slid out of it and are lost.
    std::function<void(int count, TDateTime from, TDateTime to)> MinutesLost;

    // Creates (or empties) the file and writes a fresh first record; the
    // session is then on. A failure leaves it off, LogRecordIndex at -1.
    void Create(const QString& path, TDateTime now);
    // As Create, but an existing log is kept: the fresh record goes behind
    // its records (SessionLog::Continue).
    void Continue(const QString& path, TDateTime now);
    // Ends the session and lets another writer have the file.
    void Stop();
    // What the last Create or Continue mended in the file before it went on
    // (SessionLog::Repairs).
    const QStringList& Repairs() const { return file_.Repairs(); }
    // One logged minute. A rotation first calls `beforeRotation` (its
    // failures are ignored), appends the new record and resets the extremes.
    // Failures of the file raise EInOutError; a file that is no longer the
    // session's raises ELogReplaced and turns the session off.
    void LogMinute(const MinuteSampler& window, Extremes& extremes, TDateTime now,
                   const std::function<void()>& beforeRotation);

    bool LoggingOn = false;
    // The log of this session or the last one, kept only once it opened: a
    // Create or Continue that fails leaves the name of the log before it.
    QString LogFileName;
    int LogRecordIndex = 0;
    // Logged minutes since the last rotation, across sessions.
    int BlockSampleCount = 0;
    TLogBlock CurrentBlock;

private:
    enum class Start { NewFile, ExistingFile, Rotation };
    // `path`: the file a new session opens; a rotation appends to the open one.
    void StartLogBlock(Start start, TDateTime now, const QString& path = {});
    void LogOneMinute(const MinuteSampler& window, Extremes& extremes, TDateTime now,
                      const std::function<void()>& beforeRotation);
    void FinishRotation(const MinuteSampler& window, Extremes& extremes);
    void BeginSeal(bool emptied);
    void SealCheckpoint();

    SessionLog file_;
    const SealKeyPair* sealKey_ = nullptr;
    QString sealIncubator_;
    LogSeal seal_;
    // Minutes logged into the current record, counted from the minute its
    // rotation began: they lie in its newest slots.
    int loggedInRecord_ = 0;
    // A rotation whose new record could not be appended yet; retried each
    // logged minute, so the completed block is never written over.
    bool rotationPending_ = false;
    // Minutes sampled since the last write that reached the file, this one
    // included: a write that fails leaves its minute to the next one that
    // succeeds, which holds it while the window does. A new record owns
    // every such minute, however early in the old block it was sampled.
    int unwritten_ = 0;
    // The stored time of each of the last minutes sampled, for the ones the
    // window has let go of before they could be written.
    TDateTime firstUnwritten_ = 0;
};

