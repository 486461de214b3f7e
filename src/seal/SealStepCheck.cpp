#include "SealStepCheck.h"

#include "Errors.h"
#include "EveryCore.h"
#include "IsoTime.h"
#include "JournalReader.h"
#include "LocalTimeMapper.h"
#include "LogRecordReader.h"
#include "SealStep.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <thread>

namespace {

QString Count(qint64 n) { return QLocale(QLocale::English).toString(n); }

// A checkpoint names its minute to the second, as ISO 8601 writes it; a
// sample's time has its milliseconds.
qint64 WholeSeconds(qint64 ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

TDateTime SlotTime(const char* record, int slot)
{
    return ReadLittleEndianDouble(record + LogRecordLayout::SampleTime(slot));
}

qint64 SlotLocalMs(const char* record, int slot)
{
    const TDateTime t = SlotTime(record, slot);
    return IsPlausibleLogTime(t) ? LocalMsFromLogTime(t) : 0;
}

QString SlotText(const char* record, int slot, const QString& zone)
{
    LocalTimeMapper mapper{QTimeZone(zone.toLatin1())};
    return IsoLocalTime(mapper.Resolve(SlotLocalMs(record, slot), nullptr));
}

// Where the minutes a checkpoint sealed in a record end: the newest slot
// showing the checkpoint's minute (minutes logged after it lie behind it).
std::optional<int> EndSlot(const char* record, const SealCheckpoint& c)
{
    const qint64 wanted = WholeSeconds(c.last.LocalMs());
    for (int slot = kBlockSlots - 1; slot >= c.logged - 1 && slot >= 0; --slot)
        if (WholeSeconds(SlotLocalMs(record, slot)) == wanted)
            return slot;
    return std::nullopt;
}

// Whether `before`, the line before `c` in its chain, sealed minutes of the
// record `c` is about and left it open.
bool SealedItOpen(const SealCheckpoint& c, const SealCheckpoint* before)
{
    return before && before->record == c.record && !(before->closesFirst >= 0 && before->closesLast >= c.record);
}

// The minutes `c` seals in its record: those logged into it since `before`.
int MinutesSince(const SealCheckpoint& c, const SealCheckpoint* before)
{
    return c.logged - (SealedItOpen(c, before) ? before->logged : 0);
}

struct StepJob {
    const NumberedCheckpoint* numbered = nullptr;
    SealHash previous{};
    std::vector<QByteArray> closed;  // the records the line closes, in order
    QByteArray open;                 // the record whose minutes it seals, when not closed
    int firstSlot = 0, endSlot = -1; // those minutes
    QString located;                 // why they could not be found in the record
    int closedSince = -1;            // in the newest closed record, the first slot no earlier line sealed
};

struct StepOutcome {
    bool holds = true;
    QString finding;
};

StepOutcome Check(const StepJob& job)
{
    const SealCheckpoint& c = job.numbered->checkpoint;
    StepOutcome out;
    if (!job.located.isEmpty()) {
        out.holds = false;
        out.finding = job.located;
        return out;
    }
    SealStep step(job.previous, SealLineMeta(c));
    for (const QByteArray& record : job.closed)
        step.AddRecord(record.constData());
    for (int slot = job.firstSlot; slot <= job.endSlot; ++slot)
        step.AddMinute(job.open.constData(), slot);
    if (step.Final() == c.hash)
        return out;
    out.holds = false;
    QStringList parts;
    if (!job.closed.empty()) {
        const QByteArray& newest = job.closed.back();
        const int logged = c.record == c.closesLast ? c.logged : kBlockSlots;
        // Minutes an earlier line of the record sealed, and that still
        // check, are not in doubt: the change lies after them.
        const int since = job.closedSince >= 0 ? job.closedSince : kBlockSlots - logged;
        const QString records = c.closesFirst == c.closesLast
                                    ? QString("record %1").arg(c.closesFirst)
                                    : QString("records %1 to %2").arg(c.closesFirst).arg(c.closesLast);
        parts << QString("%1: its minutes from %2 to %3, or its other slots, extremes or period,")
                     .arg(records, SlotText(newest.constData(), std::min(since, kBlockSlots - 1), c.zone),
                          SlotText(newest.constData(), kBlockSlots - 1, c.zone));
    }
    if (job.endSlot >= job.firstSlot)
        parts << QString("record %1: the minutes from %2 to %3")
                     .arg(c.record)
                     .arg(SlotText(job.open.constData(), job.firstSlot, c.zone),
                          SlotText(job.open.constData(), job.endSlot, c.zone));
    out.finding = parts.join(", or ") + QString(" differ from what was sealed (seal line %1)").arg(job.numbered->line);
    return out;
}

std::vector<StepOutcome> CheckAll(const std::vector<StepJob>& jobs)
{
    return OnEveryCore(jobs, [](const StepJob& job) { return Check(job); });
}

}  // namespace

ChainResult CheckStepChains(const QString& logPath, const std::vector<NumberedCheckpoint>& lines)
{
    ChainResult result;
    if (lines.empty())
        return result;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i + 1 == lines.size() || lines[i + 1].checkpoint.firstRecord != lines[i].checkpoint.firstRecord)
            result.chainEnds.insert(lines[i].line);

    LogRecordReader log(logPath);
    std::map<qint64, QByteArray> held;
    qint64 read = 0;  // records read so far
    const auto fetch = [&](qint64 index) -> const QByteArray* {
        while (read <= index) {
            const char* bytes = log.Next();
            if (!bytes)
                return nullptr;
            read = log.Index() + 1;
            held[log.Index()] = QByteArray(bytes, kLogRecordSize);
        }
        const auto it = held.find(index);
        return it == held.end() ? nullptr : &it->second;
    };

    // Where each record's sealed minutes end. Its last line tells: a record
    // it closes ends them in its newest slot; in any other, minutes logged
    // after the line lie behind its minute, which is looked for once. A
    // line before it in the same record ends as many slots earlier as it
    // counts minutes fewer (a search for its own minute could find the
    // other pass of an autumn's repeated hour).
    struct RecordEnd {
        const SealCheckpoint* last = nullptr;
        bool closed = false;
        std::optional<int> slot;  // found when the record is first fetched
        bool looked = false;
    };
    std::map<qint64, RecordEnd> ends;
    for (const NumberedCheckpoint& n : lines) {
        const SealCheckpoint& c = n.checkpoint;
        const bool recordClosed = c.closesFirst >= 0 && c.record <= c.closesLast;
        ends[c.record] = {&c, recordClosed, std::nullopt, false};
    }

    // What each record got from the seal: closed whole, or minutes sealed up
    // to a slot.
    std::set<qint64> closed;
    struct OpenEnd {
        int slot = kBlockSlots - 1;
        Instant last;
    };
    std::map<qint64, OpenEnd> open;

    // Outcomes in the lines' order: the first line of a chain that does not
    // hold is told whole, the later ones counted.
    qint64 chain = -1;
    bool broken = false;
    qint64 laterDiffering = 0, lastDifferingLine = 0;
    const auto flush = [&] {
        if (laterDiffering > 0)
            result.findings.push_back(QString("%1 more %2 of the chain from what was sealed, up to seal line %3")
                                          .arg(Count(laterDiffering))
                                          .arg(laterDiffering == 1 ? "checkpoint differs" : "checkpoints differ")
                                          .arg(lastDifferingLine));
        laterDiffering = 0;
    };
    std::vector<StepJob> jobs;
    const auto checkBatch = [&] {
        const std::vector<StepOutcome> outcomes = CheckAll(jobs);
        for (size_t i = 0; i < jobs.size(); ++i) {
            const NumberedCheckpoint& n = *jobs[i].numbered;
            if (n.checkpoint.firstRecord != chain) {
                flush();
                chain = n.checkpoint.firstRecord;
                broken = false;
            }
            if (outcomes[i].holds) {
                if (!broken)
                    result.sealedMinutes = n.checkpoint.minutes;
                continue;
            }
            result.differing.insert(n.line);
            if (!broken) {
                result.findings.push_back(outcomes[i].finding);
                broken = true;
            } else {
                ++laterDiffering;
                lastDifferingLine = n.line;
            }
        }
        jobs.clear();
    };

    constexpr size_t kBatchLines = 1024;
    const NumberedCheckpoint* previous = nullptr;
    bool cut = false;
    for (const NumberedCheckpoint& numbered : lines) {
        const SealCheckpoint& c = numbered.checkpoint;
        const bool sameChain = previous && previous->checkpoint.firstRecord == c.firstRecord;
        StepJob job;
        job.numbered = &numbered;
        if (sameChain)
            job.previous = previous->checkpoint.hash;
        for (qint64 r = c.closesFirst; r >= 0 && r <= c.closesLast && !cut; ++r) {
            if (const QByteArray* bytes = fetch(r)) {
                job.closed.push_back(*bytes);
                closed.insert(r);
            } else {
                cut = true;
            }
        }
        const bool recordClosed = c.closesFirst >= 0 && c.record <= c.closesLast;
        const SealCheckpoint* before = sameChain ? &previous->checkpoint : nullptr;
        if (recordClosed && SealedItOpen(c, before))
            job.closedSince = kBlockSlots - MinutesSince(c, before);
        if (!recordClosed && !cut) {
            if (const QByteArray* bytes = fetch(c.record)) {
                job.open = *bytes;
                const int count = MinutesSince(c, before);
                RecordEnd& recordEnd = ends[c.record];
                if (!recordEnd.looked) {
                    recordEnd.looked = true;
                    recordEnd.slot = recordEnd.closed ? std::optional<int>(kBlockSlots - 1)
                                                      : EndSlot(bytes->constData(), *recordEnd.last);
                }
                std::optional<int> end;
                if (recordEnd.slot)
                    end = *recordEnd.slot - (recordEnd.last->logged - c.logged);
                if (!end || *end > kBlockSlots - 1 || count < 0 || *end - count + 1 < 0)
                    job.located = QString("record %1: the minute %2 that seal line %3 ends with is not in it")
                                      .arg(c.record)
                                      .arg(IsoLocalTime(c.last))
                                      .arg(numbered.line);
                else {
                    job.firstSlot = *end - count + 1;
                    job.endSlot = *end;
                    open[c.record] = {*end, c.last};
                }
            } else {
                cut = true;
            }
        }
        if (cut) {
            checkBatch();
            flush();
            const SealCheckpoint& last = lines.back().checkpoint;
            result.findings.push_back(QString("the log ends at record %1, but the seal covers records up to %2 (%3 "
                                              "minutes up to %4): records were removed or the log was cut short")
                                          .arg(log.RecordCount() - 1)
                                          .arg(last.record)
                                          .arg(Count(last.minutes), IsoLocalTime(last.last)));
            return result;
        }
        jobs.push_back(std::move(job));
        previous = &numbered;
        // Records no later line needs.
        held.erase(held.begin(), held.lower_bound(c.record));
        if (jobs.size() == kBatchLines)
            checkBatch();
    }
    checkBatch();
    flush();

    // Records of the chains that no line sealed, and minutes after a
    // record's last checkpoint.
    const qint64 began = lines.front().checkpoint.firstRecord;
    const SealCheckpoint& last = lines.back().checkpoint;
    for (qint64 r = began; r <= last.record; ++r) {
        if (closed.count(r))
            continue;
        const auto it = open.find(r);
        if (it == open.end()) {
            result.findings.push_back(
                QString("record %1 is not sealed (its session ended before its first checkpoint)").arg(r));
            continue;
        }
        if (it->second.slot < kBlockSlots - 1)
            result.findings.push_back(QString("record %1: %2 minutes after %3 are not sealed (the session ended "
                                              "without closing its seal, or they were added)")
                                          .arg(r)
                                          .arg(kBlockSlots - 1 - it->second.slot)
                                          .arg(IsoLocalTime(it->second.last)));
    }
    if (const qint64 unsealed = log.RecordCount() - 1 - last.record; unsealed > 0)
        result.findings.push_back(QString("%1 records after the last checkpoint (record %2, %3) are not sealed")
                                      .arg(unsealed)
                                      .arg(last.record)
                                      .arg(IsoLocalTime(last.last)));
    return result;
}

namespace {

// The minutes `c` seals in the record it is about: their first and last slot.
std::optional<std::pair<int, int>> SealedMinutes(const SealCheckpoint& c, const SealCheckpoint* before,
                                                 const char* record)
{
    const int count = MinutesSince(c, before);
    const std::optional<int> end = EndSlot(record, c);
    if (!end || count < 0 || *end - count + 1 < 0)
        return std::nullopt;
    return std::pair{*end - count + 1, *end};
}

}  // namespace

std::optional<bool> CheckpointHoldsFor(const SealCheckpoint& c, const SealCheckpoint* before, const char* record)
{
    const bool closesIt = c.closesFirst >= 0 && c.closesFirst == c.closesLast && c.closesLast == c.record;
    if (c.version != 2 || !(closesIt || c.closesFirst < 0))
        return std::nullopt;
    const SealHash previous = before ? before->hash : SealHash{};
    SealStep step(previous, SealLineMeta(c));
    if (closesIt) {
        step.AddRecord(record);
    } else {
        const auto minutes = SealedMinutes(c, before, record);
        if (!minutes)
            return false;
        for (int slot = minutes->first; slot <= minutes->second; ++slot)
            step.AddMinute(record, slot);
    }
    return step.Final() == c.hash;
}

QString SealedContentChange(const QString& sealPath, qint64 index, const QByteArray& current,
                            const QByteArray& repaired)
{
    try {
        JournalReader reader(sealPath);
        QByteArray bytes;
        qint64 number = 0;
        std::optional<SealCheckpoint> before;
        struct About {
            qint64 line;
            SealCheckpoint checkpoint;
            std::optional<SealCheckpoint> before;
        };
        std::optional<About> lastAbout;
        while (reader.Next(bytes)) {
            ++number;
            const ParsedSealLine parsed = ParseSealLine(QString::fromUtf8(bytes), SealSignature::Defer);
            if (parsed.check != SealLineCheck::Good) {
                before.reset();
                continue;
            }
            const SealCheckpoint& c = parsed.checkpoint;
            const SealCheckpoint* previous =
                before && before->firstRecord == c.firstRecord && before->version == c.version ? &*before : nullptr;
            if (c.record == index || (c.closesFirst >= 0 && c.closesFirst <= index && index <= c.closesLast))
                lastAbout = {number, c, previous ? std::optional(*previous) : std::nullopt};
            before = c;
        }
        // The record's last checkpoint: it seals every minute of the record
        // that any checkpoint sealed.
        if (lastAbout) {
            const SealCheckpoint* previous = lastAbout->before ? &*lastAbout->before : nullptr;
            const auto now = CheckpointHoldsFor(lastAbout->checkpoint, previous, current.constData());
            const auto then = CheckpointHoldsFor(lastAbout->checkpoint, previous, repaired.constData());
            if (now.value_or(false) && !then.value_or(false))
                return QString("it would change what seal line %1 sealed").arg(lastAbout->line);
        }
    } catch (const HarvixError&) {
        // no seal to keep
    }
    return {};
}
