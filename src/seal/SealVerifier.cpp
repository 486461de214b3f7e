#include "SealVerifier.h"

#include "Errors.h"
#include "IsoTime.h"
#include "JournalReader.h"
#include "LogRecordReader.h"
#include "EveryCore.h"
#include "SealLine.h"
#include "SealStepCheck.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

// Signatures are checked where they prove something. The chain of a seal's
// last checkpoint covers every minute before it, so once the log's own
// minutes hash to every checkpoint's value, the last checkpoint's signature
// proves them all; a checkpoint whose value differs has its signature
// checked to tell a changed log from a forged line. Checking all of them
// would cost a ten-year log more than its hashing.

namespace {

QString Count(qint64 n) { return QLocale(QLocale::English).toString(n); }

// A checkpoint names its minute to the second, as ISO 8601 writes it; a
// sample's time has its milliseconds.
qint64 WholeSeconds(qint64 ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

qint64 SlotLocalSeconds(const char* record, int slot)
{
    const TDateTime t = ReadLittleEndianDouble(record + LogRecordLayout::SampleTime(slot));
    return WholeSeconds(IsPlausibleLogTime(t) ? LocalMsFromLogTime(t) : 0);
}

// Where the record's sealed minutes end: slot 119, unless minutes were
// logged into it after its last checkpoint (the session did not end
// cleanly); then the newest slot showing the checkpoint's minute.
int SealedEndSlot(const char* record, const SealCheckpoint& last)
{
    const qint64 wanted = WholeSeconds(last.last.LocalMs());
    for (int slot = kBlockSlots - 1; slot >= last.logged - 1; --slot)
        if (SlotLocalSeconds(record, slot) == wanted)
            return slot;
    return kBlockSlots - 1;
}


// Where a record's part of a chain starts: nothing for a chain's first
// record, else the checkpoint before it, taken as it says. Each record is
// then checked on its own, all of them at once on every core: when every
// record's minutes lead from the checkpoint before to its own checkpoints,
// the chain holds from the first minute to the last (and the last
// checkpoint's signature proves it).
struct RecordJob {
    qint64 index = 0;
    const char* bytes = nullptr;
    const std::vector<const NumberedCheckpoint*>* checkpoints = nullptr;
    const SealCheckpoint* before = nullptr;
};

struct RecordOutcome {
    std::vector<QString> findings;
    // The first checkpoint of the record whose value the log does not give.
    std::optional<qint64> differingLine;
};

RecordOutcome CheckRecord(const RecordJob& job)
{
    RecordOutcome out;
    const auto& checkpoints = *job.checkpoints;
    const SealCheckpoint& first = checkpoints.front()->checkpoint;
    SealChain chain(QTimeZone(first.zone.toLatin1()));
    if (job.before)
        chain.Resume(job.before->minutes, job.before->hash, job.before->last);
    const SealCheckpoint& last = checkpoints.back()->checkpoint;
    const int end = SealedEndSlot(job.bytes, last);
    if (end < kBlockSlots - 1)
        out.findings.push_back(QString("record %1: %2 minutes after %3 are not sealed (the session ended without "
                                       "closing its seal, or they were added)")
                                   .arg(job.index)
                                   .arg(kBlockSlots - 1 - end)
                                   .arg(IsoLocalTime(last.last)));
    const int begin = end - last.logged + 1;
    std::optional<Instant> since;
    auto next = checkpoints.begin();
    for (int slot = begin; slot <= end && next != checkpoints.end(); ++slot) {
        const Instant at = chain.AddFromRecord(job.bytes, slot);
        if (!since)
            since = at;
        const NumberedCheckpoint& numbered = **next;
        const SealCheckpoint& c = numbered.checkpoint;
        if (slot - begin + 1 < c.logged)
            continue;
        ++next;
        const bool countAgrees = chain.Count() == c.minutes;
        if (countAgrees && chain.Hash() == c.hash && WholeSeconds(chain.Last().utcMs) == WholeSeconds(c.last.utcMs)) {
            since.reset();
            continue;
        }
        out.differingLine = numbered.line;
        if (!countAgrees)
            out.findings.push_back(QString("record %1: the seal (line %2) counts %3 minutes up to %4, the log %5: "
                                           "minutes were added or removed")
                                       .arg(job.index)
                                       .arg(numbered.line)
                                       .arg(Count(c.minutes), IsoLocalTime(c.last), Count(chain.Count())));
        else
            out.findings.push_back(
                QString("record %1: the minutes from %2 to %3 differ from what was sealed (seal line %4)")
                    .arg(job.index)
                    .arg(IsoLocalTime(*since), IsoLocalTime(c.last))
                    .arg(numbered.line));
        break;  // the record's later checkpoints rest on this one
    }
    return out;
}

// Checks a batch of records on every core; outcomes in the jobs' order.
std::vector<RecordOutcome> CheckRecords(const std::vector<RecordJob>& jobs)
{
    return OnEveryCore(jobs, [](const RecordJob& job) { return CheckRecord(job); });
}

// Takes the outcomes of one batch: the first record of a chain that differs
// is told whole, the later ones are counted.
class OutcomeCollector {
public:
    explicit OutcomeCollector(ChainResult& result) : result_(result) {}
    void Take(const RecordJob& job, const RecordOutcome& outcome)
    {
        const qint64 chain = job.checkpoints->front()->checkpoint.firstRecord;
        if (chain != chain_) {
            Flush();
            chain_ = chain;
            broken_ = false;
        }
        if (outcome.differingLine) {
            result_.differing.insert(*outcome.differingLine);
            if (!broken_) {
                result_.findings.insert(result_.findings.end(), outcome.findings.begin(), outcome.findings.end());
                broken_ = true;
                return;
            }
            ++laterDiffering_;
            lastDifferingLine_ = *outcome.differingLine;
            return;
        }
        result_.findings.insert(result_.findings.end(), outcome.findings.begin(), outcome.findings.end());
        if (!broken_)
            result_.sealedMinutes = job.checkpoints->back()->checkpoint.minutes;
    }
    void Flush()
    {
        if (laterDiffering_ > 0)
            result_.findings.push_back(QString("%1 more records of the chain differ from what was sealed, up to "
                                               "seal line %2")
                                           .arg(Count(laterDiffering_))
                                           .arg(lastDifferingLine_));
        laterDiffering_ = 0;
    }

private:
    ChainResult& result_;
    qint64 chain_ = -1;
    bool broken_ = false;
    qint64 laterDiffering_ = 0, lastDifferingLine_ = 0;
};

// `until`: the first record of the seal's second-construction chains, which
// the first construction's lines never reach.
ChainResult CheckChains(const QString& logPath, const std::vector<NumberedCheckpoint>& lines, qint64 until)
{
    ChainResult result;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i + 1 == lines.size() || lines[i + 1].checkpoint.firstRecord != lines[i].checkpoint.firstRecord)
            result.chainEnds.insert(lines[i].line);
    std::map<qint64, std::vector<const NumberedCheckpoint*>> byRecord;
    for (const NumberedCheckpoint& line : lines)
        byRecord[line.checkpoint.record].push_back(&line);

    // Records are read in batches of a few megabytes and each batch checked
    // on every core.
    constexpr size_t kBatchRecords = 1024;
    std::vector<char> batch(kBatchRecords * kLogRecordSize);
    std::vector<RecordJob> jobs;
    OutcomeCollector collector(result);
    const auto checkBatch = [&] {
        const std::vector<RecordOutcome> outcomes = CheckRecords(jobs);
        for (size_t i = 0; i < jobs.size(); ++i)
            collector.Take(jobs[i], outcomes[i]);
        jobs.clear();
    };

    LogRecordReader log(logPath);
    const qint64 sealBegan = lines.front().checkpoint.firstRecord;
    const SealCheckpoint* before = nullptr;  // the last checkpoint of the record before
    auto next = byRecord.begin();
    while (const char* bytes = log.Next()) {
        const qint64 index = log.Index();
        if (next == byRecord.end() || index >= until)
            break;
        if (next->first != index) {
            // A crash before the record's first checkpoint: the chain went
            // on behind it, and its minutes are in no seal.
            if (index >= sealBegan) {
                checkBatch();  // the findings stay in the records' order
                result.findings.push_back(
                    QString("record %1 is not sealed (its session ended before its first checkpoint)").arg(index));
            }
            continue;
        }
        const auto& checkpoints = next->second;
        const bool chainGoesOn = before && before->firstRecord == checkpoints.front()->checkpoint.firstRecord;
        char* copy = batch.data() + jobs.size() * kLogRecordSize;
        std::copy(bytes, bytes + kLogRecordSize, copy);
        jobs.push_back({index, copy, &checkpoints, chainGoesOn ? before : nullptr});
        before = &checkpoints.back()->checkpoint;
        ++next;
        if (jobs.size() == kBatchRecords)
            checkBatch();
    }
    checkBatch();
    collector.Flush();
    const SealCheckpoint& last = lines.back().checkpoint;
    if (next != byRecord.end()) {
        result.findings.push_back(QString("the log ends at record %1, but the seal covers records up to %2 (%3 "
                                          "minutes up to %4): records were removed or the log was cut short")
                                      .arg(log.RecordCount() - 1)
                                      .arg(last.record)
                                      .arg(Count(last.minutes), IsoLocalTime(last.last)));
    } else if (const qint64 unsealed = std::min(log.RecordCount(), until) - 1 - last.record; unsealed > 0) {
        result.findings.push_back(QString("%1 records after the last checkpoint (record %2, %3) are not sealed")
                                      .arg(unsealed)
                                      .arg(last.record)
                                      .arg(IsoLocalTime(last.last)));
    }
    return result;
}

// The lines numbered in `wanted` whose signature does not hold.
std::set<qint64> ForgedLines(const QString& sealPath, const std::set<qint64>& wanted)
{
    std::set<qint64> forged;
    JournalReader reader(sealPath);
    QByteArray bytes;
    qint64 number = 0;
    while (reader.Next(bytes) && number < *wanted.rbegin())
        if (wanted.count(++number) && !SealSignatureHolds(QString::fromUtf8(bytes)))
            forged.insert(number);
    return forged;
}
}  // namespace

QString SealSummary::Text() const
{
    if (checkpoints == 0)
        return "not sealed";
    QString text = QString("sealed: %1 minutes in %2 checkpoints, key %3")
                       .arg(Count(sealedMinutes), Count(checkpoints), keyId);
    if (!incubator.isEmpty())
        text += ", incubator " + incubator;
    if (!logId.isEmpty())
        text += ", log " + logId.left(8);
    if (findings > 0)
        return text + QString(", %1 findings").arg(Count(findings));
    return text + (keyGiven ? ", verified" : ", verified against the seal's own key");
}

SealVerifier::SealVerifier(Say finding, Say note) : finding_(std::move(finding)), note_(std::move(note)) {}

SealSummary SealVerifier::Verify(const QString& logPath, const std::optional<QByteArray>& publicKey,
                                 const SealExpectations& expect)
{
    SealSummary summary;
    summary.keyGiven = publicKey.has_value();
    const auto found = [&](const QString& text) {
        ++summary.findings;
        finding_(text);
    };
    { LogRecordReader log(logPath); }  // a log that cannot be read is the caller's error, before anything is said

    // The seal's lines: each one of the right form, key and order kept, all
    // others named.
    const QString sealPath = SealPathOf(logPath);
    std::vector<NumberedCheckpoint> lines;
    try {
        JournalReader reader(sealPath);
        QByteArray bytes;
        qint64 number = 0;
        QByteArray reference = publicKey.value_or(QByteArray());
        while (reader.Next(bytes)) {
            ++number;
            const ParsedSealLine parsed = ParseSealLine(QString::fromUtf8(bytes), SealSignature::Defer);
            if (parsed.check != SealLineCheck::Good) {
                found(QString("seal line %1 is damaged").arg(number));
                continue;
            }
            SealCheckpoint c = parsed.checkpoint;
            if (reference.isEmpty())
                reference = c.publicKey;
            if (c.publicKey != reference) {
                found(publicKey ? QString("seal line %1 is signed by key %2, not by the key given (%3)")
                                      .arg(number)
                                      .arg(PublicKeyId(c.publicKey), PublicKeyId(reference))
                                : QString("seal line %1 is signed by key %2, other lines by %3")
                                      .arg(number)
                                      .arg(PublicKeyId(c.publicKey), PublicKeyId(reference)));
                continue;
            }
            if (!QTimeZone(c.zone.toLatin1()).isValid()) {
                found(QString("seal line %1 names the time zone %2, which this system does not know")
                          .arg(number)
                          .arg(c.zone));
                continue;
            }
            if (!lines.empty()) {
                const SealCheckpoint& before = lines.back().checkpoint;
                const bool sameChain = c.firstRecord == before.firstRecord && c.version == before.version;
                // A second-construction line may close a record without a
                // new minute; it never closes one twice, nor one before the
                // line before it; a first-construction line never follows one.
                const bool closing = c.version == 2 && c.closesFirst >= 0;
                const bool inOrder =
                    c.version >= before.version &&
                    (sameChain ? (c.minutes > before.minutes || (closing && c.minutes == before.minutes)) &&
                                     c.record >= before.record &&
                                     (!closing || (c.closesFirst >= before.record && c.closesFirst > before.closesLast))
                               : c.firstRecord > before.record);
                if (!inOrder) {
                    found(QString("seal line %1 is out of order: %2 minutes up to record %3 after %4 minutes up "
                                  "to record %5")
                              .arg(number)
                              .arg(Count(c.minutes))
                              .arg(c.record)
                              .arg(Count(before.minutes))
                              .arg(before.record));
                    continue;
                }
            }
            // A ten-year seal has 87,600 lines: they share one key and one
            // zone text, and their signatures are read again where checked.
            c.publicKey = reference;
            if (!lines.empty()) {
                const SealCheckpoint& before = lines.back().checkpoint;
                if (before.zone == c.zone)
                    c.zone = before.zone;
                if (before.logId == c.logId)
                    c.logId = before.logId;
                if (before.incubator == c.incubator)
                    c.incubator = before.incubator;
            }
            c.signature.clear();
            lines.push_back({number, std::move(c)});
        }
        summary.keyId = reference.isEmpty() ? QString() : PublicKeyId(reference);
    } catch (const HarvixError& e) {
        found(QString("no seal can be read: %1").arg(e.Message()));
        return summary;
    }

    // The second construction names the log and its incubator.
    for (const NumberedCheckpoint& n : lines) {
        const SealCheckpoint& c = n.checkpoint;
        if (c.version != 2)
            continue;
        if (summary.logId.isEmpty()) {
            summary.logId = c.logId;
            summary.incubator = c.incubator;
        } else if (c.logId != summary.logId) {
            found(QString("seal line %1 names another log (%2) than the lines before it (%3): the seals of two logs "
                          "were put together")
                      .arg(n.line)
                      .arg(c.logId, summary.logId));
        }
    }
    if (!expect.incubator.isEmpty() && !summary.logId.isEmpty() && summary.incubator != expect.incubator)
        found(QString("the seal is of incubator \"%1\", not of \"%2\"").arg(summary.incubator, expect.incubator));

    // The log against the checkpoints; a line whose signature fails where it
    // is checked is named and left out, and the log checked again without it.
    ChainResult result;
    while (!lines.empty()) {
        // The first construction's lines come before the second's (a line
        // out of that order was left out above); a seal of one construction
        // is checked without copying its lines.
        const auto split = std::find_if(lines.begin(), lines.end(),
                                        [](const NumberedCheckpoint& n) { return n.checkpoint.version == 2; });
        const bool mixed = split != lines.begin() && split != lines.end();
        const qint64 until = split == lines.end() ? std::numeric_limits<qint64>::max() : split->checkpoint.firstRecord;
        if (split == lines.begin())
            result = ChainResult{};
        else
            result = CheckChains(logPath, mixed ? std::vector<NumberedCheckpoint>(lines.begin(), split) : lines, until);
        if (split != lines.end()) {
            ChainResult later =
                CheckStepChains(logPath, mixed ? std::vector<NumberedCheckpoint>(split, lines.end()) : lines);
            result.findings.insert(result.findings.end(), later.findings.begin(), later.findings.end());
            result.differing.insert(later.differing.begin(), later.differing.end());
            result.chainEnds.insert(later.chainEnds.begin(), later.chainEnds.end());
            result.sealedMinutes = later.sealedMinutes;
        }
        std::set<qint64> wanted = result.chainEnds;
        wanted.insert(result.differing.begin(), result.differing.end());
        const std::set<qint64> forged = ForgedLines(sealPath, wanted);
        if (forged.empty())
            break;
        for (const qint64 line : forged)
            found(QString("seal line %1: its signature does not match its text").arg(line));
        std::erase_if(lines, [&](const NumberedCheckpoint& n) { return forged.count(n.line) > 0; });
    }
    summary.checkpoints = qint64(lines.size());
    if (lines.empty()) {
        if (summary.findings == 0)
            found(QString("%1 holds no checkpoint").arg(sealPath));
        return summary;
    }
    if (!publicKey)
        note_(QString("checked against the seal's own key %1: this proves that the log and its seal agree, "
                      "not who sealed them; give --key to check against the lab's key")
                  .arg(PublicKeyText(lines.front().checkpoint.publicKey)));
    if (const qint64 began = lines.front().checkpoint.firstRecord; began > 0)
        note_(QString("records 0 to %1 were logged before the seal began").arg(began - 1));
    for (const QString& finding : result.findings)
        found(finding);
    summary.sealedMinutes = result.sealedMinutes;
    std::optional<SealWitness> w;
    if (expect.witnesses && !summary.logId.isEmpty()) {
        if (const auto it = expect.witnesses->find(summary.logId); it != expect.witnesses->end())
            w = it->second;
        else
            note_(QString("the journal names no checkpoint of this log (%1)").arg(summary.logId));
    }
    if (w) {
        // The journal saw this checkpoint written: a seal without it, or
        // with another in its place, was cut or changed at its end together
        // with the log.
        const auto same = std::find_if(lines.begin(), lines.end(), [&](const NumberedCheckpoint& n) {
            return n.checkpoint.version == 2 && n.checkpoint.minutes == w->minutes;
        });
        if (same == lines.end())
            found(QString("the journal witnessed a checkpoint of %1 minutes (hash %2) that the seal does not hold: "
                          "the log and its seal were cut short or changed at their end")
                      .arg(Count(w->minutes), SealHashText(w->hash)));
        else if (same->checkpoint.hash != w->hash)
            found(QString("seal line %1 is not the checkpoint of %2 minutes that the journal witnessed (hash %3)")
                      .arg(same->line)
                      .arg(Count(w->minutes), SealHashText(w->hash)));
    }
    return summary;
}
