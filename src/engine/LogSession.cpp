#include "LogSession.h"

#include "Errors.h"
#include "MinuteSampler.h"
#include "Reading.h"
#include "SealStepCheck.h"
#include "StoredNumber.h"

void LogSession::Create(const QString& path, TDateTime now)
{
    LogRecordIndex = -1;
    StartLogBlock(Start::NewFile, now, path);
    LogFileName = path;
    LoggingOn = true;
    BeginSeal(true);
}

void LogSession::Continue(const QString& path, TDateTime now)
{
    // A sidecar that would change what the seal holds is no power cut's.
    file_.SetRepairGuard([path](qint64 index, const QByteArray& current, const QByteArray& repaired) {
        return SealedContentChange(SealPathOf(path), index, current, repaired);
    });
    LogRecordIndex = -1;
    StartLogBlock(Start::ExistingFile, now, path);
    LogFileName = path;
    LoggingOn = true;
    BeginSeal(false);
}

void LogSession::Stop()
{
    // The record is never written again: a session that goes on with the
    // log appends a new one.
    if (LoggingOn) {
        seal_.CloseRecord();
        SealCheckpoint();
    }
    seal_.End();
    LoggingOn = false;
    file_.Close();
}

void LogSession::BeginSeal(bool emptied)
{
    loggedInRecord_ = 0;
    unwritten_ = 0;
    try {
        seal_.Begin(LogFileName, emptied, LogRecordIndex, sealKey_, sealIncubator_);
    } catch (const HarvixError& e) {
        seal_.End();
        if (SealFailed)
            SealFailed(e.Message());
    }
}

void LogSession::SealCheckpoint()
{
    try {
        if (const auto checkpoint = seal_.Checkpoint(); checkpoint && Sealed)
            Sealed(*checkpoint);
    } catch (const HarvixError& e) {
        // The minutes stay in the chain for the next checkpoint.
        if (SealFailed)
            SealFailed(e.Message());
    }
}

void LogSession::StartLogBlock(Start start, TDateTime now, const QString& path)
{
    const bool newFile = start != Start::Rotation;
    for (int i = 0; i < kBlockSlots; ++i) {
        CurrentBlock.Temperatures[i].SetLength(0);
        CurrentBlock.Setpoints[i].SetLength(0);
        CurrentBlock.SampleTimes[i] = 0;
    }
    CurrentBlock.MaxTemp = CurrentBlock.MaxTempTime = 0;
    CurrentBlock.MinTemp = CurrentBlock.MinTempTime = 0;
    CurrentBlock.BlockStart = newFile ? now : 0.0;
    CurrentBlock.BlockEnd = 0;
    // The index is the one the file has: an append whose bytes are in the
    // file counts even when they could not be synced.
    try {
        if (start == Start::NewFile)
            file_.Create(path, CurrentBlock);
        else if (start == Start::ExistingFile)
            file_.Continue(path, CurrentBlock);
        else
            file_.Append(CurrentBlock);
    } catch (...) {
        if (!newFile)
            LogRecordIndex = file_.Index();
        throw;
    }
    LogRecordIndex = file_.Index();
}

void LogSession::LogMinute(const MinuteSampler& window, Extremes& extremes, TDateTime now,
                           const std::function<void()>& beforeRotation)
{
    try {
        LogOneMinute(window, extremes, now, beforeRotation);
    } catch (const ELogReplaced&) {
        // Another program has the file now: nothing more goes into it.
        Stop();
        throw;
    }
}

void LogSession::LogOneMinute(const MinuteSampler& window, Extremes& extremes, TDateTime now,
                              const std::function<void()>& beforeRotation)
{
    if (unwritten_++ == 0)
        firstUnwritten_ = window.WindowTimes.back();
    if (!rotationPending_ && ++BlockSampleCount == 120) {
        try {
            if (beforeRotation)
                beforeRotation();
        } catch (...) {
            // The list is a view; the rotation goes on without it.
        }
        rotationPending_ = true;
        // The block is complete and never written again: it is sealed whole.
        seal_.CloseRecord();
        SealCheckpoint();
        loggedInRecord_ = 0;
    }
    ++loggedInRecord_;
    if (rotationPending_) {
        // Until the new record is appended nothing is written, so the
        // completed block is never overwritten; a failure is reported and the
        // rotation is tried again next minute, unless the record got into
        // the file all the same.
        const int before = LogRecordIndex;
        try {
            StartLogBlock(Start::Rotation, now);
        } catch (...) {
            if (LogRecordIndex != before)
                FinishRotation(window, extremes);
            throw;
        }
        FinishRotation(window, extremes);
    }
    for (int i = 0; i < kBlockSlots; ++i) {
        CurrentBlock.Temperatures[i].SetText(StoredNumberText(window.WindowTemps[i]));
        CurrentBlock.Setpoints[i].SetText(StoredNumberText(window.WindowSetpoints[i]));
        CurrentBlock.SampleTimes[i] = window.WindowTimes[i];
    }
    CurrentBlock.MaxTemp = extremes.MaxTemp;
    CurrentBlock.MaxTempTime = extremes.MaxTempTime;
    CurrentBlock.MinTemp = extremes.MinTemp;
    CurrentBlock.MinTempTime = extremes.MinTempTime;
    if (BlockSampleCount == 0)
        CurrentBlock.BlockStart = now;
    CurrentBlock.BlockEnd = now;
    file_.Write(CurrentBlock);
    if (unwritten_ > kBlockSlots && MinutesLost) {
        // The oldest of them slid out of the window before the disk took a
        // write again: no record holds them.
        const int lost = unwritten_ - kBlockSlots;
        MinutesLost(lost, firstUnwritten_, firstUnwritten_ + (lost - 1) / 1440.0);
    }
    unwritten_ = 0;
    seal_.Written(CurrentBlock, loggedInRecord_);
    if (seal_.HourDue())
        SealCheckpoint();
}

void LogSession::FinishRotation(const MinuteSampler& window, Extremes& extremes)
{
    rotationPending_ = false;
    // The new record owns every minute no record in the file holds yet: the
    // ones since the last write that got through (rotations or writes that
    // failed on a full disk), as far as the window still holds them. Its
    // block starts with the oldest of them and ends 120 minutes after it,
    // so none of them slides out of it unwritten.
    const int owned = std::min(unwritten_, kBlockSlots);
    BlockSampleCount = owned - 1;
    loggedInRecord_ = owned;
    if (owned > 1)
        CurrentBlock.BlockStart = window.WindowTimes[static_cast<size_t>(kBlockSlots - owned)];
    extremes.Reset();
    seal_.RecordStarted(LogRecordIndex);
}
