#include "LogSeal.h"

#include "Errors.h"
#include "PosixFile.h"

#include <cerrno>
#include <fcntl.h>

namespace {
constexpr qint64 kTailBytes = 4096;
}

void LogSeal::Begin(const QString& logPath, bool emptied, qint64 record, const SealKeyPair* key)
{
    End();
    if (!key)
        return;
    key_ = key;
    sealPath_ = SealPathOf(logPath);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    zone_ = QString::fromLatin1(zone.id());
    if (emptied)
        PosixFile::OpenRegular(sealPath_, O_WRONLY | O_CREAT | O_TRUNC, "a seal");
    chain_ = std::make_unique<SealChain>(zone);
    record_ = record;
    firstRecord_ = record;
    hashedInRecord_ = 0;
    sealedCount_ = 0;
    if (emptied)
        return;
    if (const auto last = LastCheckpointBefore(record)) {
        chain_->Resume(last->minutes, last->hash, last->last);
        firstRecord_ = last->firstRecord;
        sealedCount_ = last->minutes;
    }
}

std::optional<SealCheckpoint> LogSeal::LastCheckpointBefore(qint64 record) const
{
    try {
        const PosixFile file = PosixFile::OpenRegular(sealPath_, O_RDONLY, "a seal");
        const qint64 size = file.Size();
        const qint64 from = std::max<qint64>(0, size - kTailBytes);
        QByteArray tail(size - from, '\0');
        tail.truncate(file.ReadAt(tail.data(), tail.size(), from));
        if (!tail.endsWith('\n'))
            return std::nullopt;
        tail.chop(1);
        const QString line = QString::fromUtf8(tail.mid(tail.lastIndexOf('\n') + 1));
        const ParsedSealLine parsed = ParseSealLine(line);
        const SealCheckpoint& c = parsed.checkpoint;
        if (parsed.check != SealLineCheck::Good || c.publicKey != key_->publicKey || c.zone != zone_ ||
            c.record >= record)
            return std::nullopt;
        return c;
    } catch (const HarvixError&) {
        return std::nullopt;  // no seal yet, or none that can be read: a new chain
    }
}

void LogSeal::RecordStarted(qint64 record)
{
    record_ = record;
    hashedInRecord_ = 0;
}

void LogSeal::Written(const TLogBlock& block, int logged)
{
    if (!chain_)
        return;
    logged = std::min(logged, kBlockSlots);
    for (int slot = kBlockSlots - (logged - hashedInRecord_); slot < kBlockSlots; ++slot)
        chain_->Add(block.SampleTimes[slot], block.Temperatures[slot], block.Setpoints[slot]);
    hashedInRecord_ = std::max(hashedInRecord_, logged);
}

std::optional<SealCheckpoint> LogSeal::Checkpoint()
{
    if (!chain_ || chain_->Count() == sealedCount_ || hashedInRecord_ == 0)
        return std::nullopt;
    SealCheckpoint c;
    c.minutes = chain_->Count();
    c.last = chain_->Last();
    c.record = record_;
    c.logged = hashedInRecord_;
    c.firstRecord = firstRecord_;
    c.zone = zone_;
    c.hash = chain_->Hash();
    const QByteArray line = (SignedSealLine(c, *key_) + '\n').toUtf8();
    c.publicKey = key_->publicKey;

    const PosixFile file = PosixFile::OpenRegular(sealPath_, O_WRONLY | O_CREAT | O_APPEND, "a seal");
    const qint64 before = file.Size();
    if (file.Append(line.constData(), line.size()) != line.size()) {
        // Half a line would read as a damaged seal: none at all is honest.
        file.TruncateRegular(before);
        RaiseLastOSError(ENOSPC, sealPath_);
    }
    file.SyncData();
    sealedCount_ = c.minutes;
    return c;
}

void LogSeal::End()
{
    chain_.reset();
    key_ = nullptr;
}
