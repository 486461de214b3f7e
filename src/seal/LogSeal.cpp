/*
 * Keeps a log's seal state between checkpoints and appends signed checkpoint lines to the seal
 * file. Begin picks up the chain from the seal's last line when that line fits the key, the zone
 * and an earlier record; otherwise it starts a new chain. After that, RecordStarted, Written and
 * CloseRecord track which logged minutes of the current and closed records are not yet hashed.
 * Checkpoint hashes exactly those minutes through SealStep, writes the line, and only then moves
 * the saved chain on. End drops the key, after which Written, CloseRecord and Checkpoint do
 * nothing.
 */
#include "LogSeal.h"

#include "Errors.h"
#include "PosixFile.h"
#include "SealStep.h"

#include <cerrno>
#include <fcntl.h>

namespace {
// Only this many bytes at the end of the seal are read to find its last line, so a longer last
// line is seen only from its tail.
constexpr qint64 kTailBytes = 4096;

// Logged minutes fill a record's newest slots, so the newest minute is always the one in the last
// slot, kBlockSlots - 1.
TDateTime NewestTime(const QByteArray& record)
{
    return ReadLittleEndianDouble(record.constData() + LogRecordLayout::SampleTime(kBlockSlots - 1));
}
}  // namespace

// Begin ends any earlier sealing first. Without a key it returns before touching the seal file,
// even when emptied is set. key_ and zone_ are set before ReadTail runs, because it compares the
// last line against both.
void LogSeal::Begin(const QString& logPath, bool emptied, qint64 record, const SealKeyPair* key,
                    const QString& incubator)
{
    End();
    if (!key)
        return;
    sealPath_ = SealPathOf(logPath);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    zone_ = QString::fromLatin1(zone.id());
    incubator_ = incubator;
    if (emptied)
        PosixFile::OpenRegular(sealPath_, O_WRONLY | O_CREAT | O_TRUNC, "a seal");
    key_ = key;
    mapper_.emplace(zone);
    hash_ = {};
    minutes_ = 0;
    hasLast_ = false;
    firstRecord_ = record;
    RecordStarted(record);
    closed_.clear();
    uncovered_ = 0;
    logId_ = NewSealLogId();
    if (emptied)
        return;
    const SealTail tail = ReadTail(record);
    // The log keeps its id for as long as it is sealed: a chain that starts
    // anew (another key) still names the same log.
    if (!tail.logId.isEmpty())
        logId_ = tail.logId;
    if (const auto& c = tail.resumable) {
        hash_ = c->hash;
        minutes_ = c->minutes;
        last_ = c->last;
        hasLast_ = true;
        firstRecord_ = c->firstRecord;
    }
}

// Reads the seal's last complete line. A file that does not end in a line feed (a torn append)
// yields neither an id nor a chain. The chain is resumable only when the line parses as good and
// is version 2, signed with this key, in this zone, and at a record before `record`; any read
// error means a new chain.
LogSeal::SealTail LogSeal::ReadTail(qint64 record) const
{
    SealTail tail;
    try {
        const PosixFile file = PosixFile::OpenRegular(sealPath_, O_RDONLY, "a seal");
        const qint64 size = file.Size();
        const qint64 from = std::max<qint64>(0, size - kTailBytes);
        QByteArray bytes(size - from, '\0');
        bytes.truncate(file.ReadAt(bytes.data(), bytes.size(), from));
        if (!bytes.endsWith('\n'))
            return tail;
        bytes.chop(1);
        const QString line = QString::fromUtf8(bytes.mid(bytes.lastIndexOf('\n') + 1));
        const ParsedSealLine parsed = ParseSealLine(line);
        const SealCheckpoint& c = parsed.checkpoint;
        if (parsed.check != SealLineCheck::Good || c.version != 2)
            return tail;
        tail.logId = c.logId;
        if (c.publicKey == key_->publicKey && c.zone == zone_ && c.record < record)
            tail.resumable = c;
    } catch (const HarvixError&) {
        // no seal yet, or none that can be read: a new chain
    }
    return tail;
}

void LogSeal::RecordStarted(qint64 record)
{
    record_ = record;
    bytes_.clear();
    logged_ = 0;
    covered_ = 0;
}

// Keeps the block's bytes as last written and raises uncovered_ only by the newly logged minutes.
// Example: with logged_ at 3, a write reporting 5 adds 2, while a repeated or smaller count adds
// nothing. The count is capped at kBlockSlots.
void LogSeal::Written(const TLogBlock& block, int logged)
{
    if (!On())
        return;
    bytes_ = SerializeLogBlock(block);
    logged = std::min(logged, kBlockSlots);
    if (logged > logged_) {
        uncovered_ += logged - logged_;
        logged_ = logged;
    }
}

void LogSeal::CloseRecord()
{
    // A record no minute was logged into is left out of the seal, as the
    // minutes of the window from before logging began are.
    if (!On() || bytes_.isEmpty() || logged_ == 0)
        return;
    // The record is queued with only the minutes that earlier checkpoints did not cover. Clearing
    // bytes_ keeps Checkpoint from also hashing it as the open record.
    closed_.push_back({record_, bytes_, logged_, logged_ - covered_});
    bytes_.clear();
    covered_ = logged_;
}

std::optional<SealCheckpoint> LogSeal::Checkpoint()
{
    // Open minutes are those of the current record logged since the last checkpoint. Example:
    // logged_ 45, covered_ 30 and one closed record with 20 uncovered give newly = 15 + 20 = 35.
    const bool openMinutes = On() && !bytes_.isEmpty() && logged_ > covered_;
    if (!On() || (closed_.empty() && !openMinutes))
        return std::nullopt;
    SealCheckpoint c;
    c.version = 2;
    qint64 newly = openMinutes ? logged_ - covered_ : 0;
    for (const Closed& r : closed_)
        newly += r.uncovered;
    c.minutes = minutes_ + newly;
    if (c.minutes == 0)
        return std::nullopt;
    const QByteArray& newest = openMinutes ? bytes_ : closed_.back().bytes;
    c.record = openMinutes ? record_ : closed_.back().index;
    c.logged = openMinutes ? logged_ : closed_.back().logged;
    // The last instant is resolved again only when new minutes are sealed or none exists yet.
    // Passing the previous instant lets the mapper order the times the same way the checker does.
    c.last = newly > 0 || !hasLast_ ? mapper_->Resolve(LocalMsFromLogTime(NewestTime(newest)), hasLast_ ? &last_ : nullptr)
                                    : last_;
    c.firstRecord = firstRecord_;
    if (!closed_.empty()) {
        c.closesFirst = closed_.front().index;
        c.closesLast = closed_.back().index;
    }
    c.logId = logId_;
    c.incubator = incubator_;
    c.zone = zone_;
    SealStep step(hash_, SealLineMeta(c));
    for (const Closed& r : closed_)
        step.AddRecord(r.bytes.constData());
    // The open record's new minutes are its newest slots. Example: with logged_ 45 and covered_
    // 30, the loop starts at kBlockSlots - 15 and hashes the 15 newest slots.
    if (openMinutes)
        for (int slot = kBlockSlots - logged_ + covered_; slot < kBlockSlots; ++slot)
            step.AddMinute(bytes_.constData(), slot);
    c.hash = step.Final();
    const QByteArray line = (SignedSealLine(c, *key_) + '\n').toUtf8();
    c.publicKey = key_->publicKey;

    // The saved chain does not move until the line is appended and synced, so a failed write
    // leaves every pending minute for the next checkpoint.
    const PosixFile file = PosixFile::OpenRegular(sealPath_, O_WRONLY | O_CREAT | O_APPEND, "a seal");
    const qint64 before = file.Size();
    if (file.Append(line.constData(), line.size()) != line.size()) {
        // Half a line would read as a damaged seal: none at all is honest.
        file.TruncateRegular(before);
        RaiseLastOSError(ENOSPC, sealPath_);
    }
    file.SyncData();
    hash_ = c.hash;
    minutes_ = c.minutes;
    last_ = c.last;
    hasLast_ = true;
    // Only the open record's minutes become covered here; the closed records are sealed whole, so
    // they are dropped.
    if (openMinutes)
        covered_ = logged_;
    closed_.clear();
    uncovered_ = 0;
    return c;
}

// Drops the key and the pending records without a checkpoint, so any minutes still pending stay
// unsealed unless Checkpoint ran first.
void LogSeal::End()
{
    key_ = nullptr;
    closed_.clear();
    bytes_.clear();
    uncovered_ = 0;
}
