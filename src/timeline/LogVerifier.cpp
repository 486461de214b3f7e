#include "LogVerifier.h"

#include "IsoTime.h"
#include "LogFile.h"
#include "LogRecordReader.h"
#include "StoredNumber.h"
#include "PossibleTears.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr qint64 kMsPerMinute = 60000;
// A stored number is the reading rounded to two decimals.
constexpr double kRoundingAllowance = 0.005 + 1e-9;

// 0.0 stands for "never set".
bool TimeIsFine(double value) { return value == 0 || IsPlausibleLogTime(value); }

qint64 MinuteOf(qint64 ms) { return ms / kMsPerMinute - (ms % kMsPerMinute < 0); }

QString Number17(double value) { return QString::asprintf("%.17g", value); }

// The slot's characters with anything but printable ASCII as \xNN.
QString QuotedSlotText(const unsigned char* slot)
{
    const int length = std::min<int>(slot[0], kTextSlotChars);
    QString text = "\"";
    for (int i = 1; i <= length; ++i) {
        const unsigned char c = slot[i];
        if (c == '"' || c == '\\')
            text += QString('\\') + QChar(c);
        else if (c >= 0x20 && c < 0x7f)
            text += QChar(c);
        else
            text += QString::asprintf("\\x%02X", c);
    }
    return text + '"';
}

}  // namespace

LogVerifier::LogVerifier(const QTimeZone& zone, FindingSink sink, FindingSink notes)
    : mapper_(zone), sink_(std::move(sink)), noteSink_(std::move(notes))
{
}

void LogVerifier::Report(const QString& finding)
{
    ++findings_;
    sink_(finding);
}

void LogVerifier::Note(const QString& note)
{
    ++notes_;
    if (noteSink_)
        noteSink_(note);
}

qint64 LogVerifier::Verify(const QString& path)
{
    LogRecordReader reader(path);
    const qint64 size = reader.FileSize();
    if (size == 0)
        Report("file: empty, holds no record");
    else if (size % kLogRecordSize != 0)
        Report(QString("file: %1 bytes is not a whole number of %2-byte records (%3 records and %4 bytes over)")
                   .arg(size)
                   .arg(kLogRecordSize)
                   .arg(size / kLogRecordSize)
                   .arg(size % kLogRecordSize));
    while (const char* record = reader.Next()) {
        CheckRecord(reader.Index(), record);
        ++records_;
    }
    return findings_;
}

void LogVerifier::CheckTime(const QString& where, double value)
{
    if (std::isnan(value))
        Report(where + ": time is NaN");
    else if (std::isinf(value))
        Report(where + (value > 0 ? ": time is infinite" : ": time is minus infinite"));
    else
        Report(where + ": time " + Number17(value) + " is outside the years 1900 to 2200");
}

// Whether `later` is at or after `earlier` for some reading of both in the
// zone: a record stamped in the second pass of a repeated hour may show an
// earlier wall-clock time than one from the first pass.
bool LogVerifier::NotBefore(double later, double earlier)
{
    if (later >= earlier)
        return true;
    Instant a[2], b[2];
    const int na = mapper_.Candidates(LocalMsFromLogTime(later), a);
    const int nb = mapper_.Candidates(LocalMsFromLogTime(earlier), b);
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            if (a[i].utcMs >= b[j].utcMs)
                return true;
    return false;
}

// Across a zone's clock change the wall clock jumps while the samples do
// not: the step that counts is the one between instants. Of the readings of
// both times, the smallest step forward, else the one closest to it.
LogVerifier::Step LogVerifier::StepBetween(qint64 localA, qint64 localB)
{
    Instant ca[2], cb[2];
    const int na = mapper_.Candidates(localA, ca);
    const int nb = mapper_.Candidates(localB, cb);
    if (na == 0)
        ca[0] = mapper_.Resolve(localA, nullptr);
    if (nb == 0)
        cb[0] = mapper_.Resolve(localB, nullptr);
    Step best{ca[0], cb[0], MinuteOf(localB) - MinuteOf(localA)};
    bool haveForward = false, haveAny = false;
    for (int i = 0; i < std::max(na, 1); ++i)
        for (int j = 0; j < std::max(nb, 1); ++j) {
            const qint64 s = MinuteOf(cb[j].utcMs) - MinuteOf(ca[i].utcMs);
            const bool better = !haveAny || (s > 0 && (!haveForward || s < best.minutes)) ||
                                (!haveForward && s <= 0 && s > best.minutes);
            if (better)
                best = {ca[i], cb[j], s};
            haveAny = true;
            haveForward = haveForward || s > 0;
        }
    return best;
}

QString LogVerifier::SetBackText(const Step& step)
{
    // One sample a minute: the later one was due a minute after the earlier.
    const qint64 back = (step.from.utcMs + kMsPerMinute - step.to.utcMs + kMsPerMinute / 2) / kMsPerMinute;
    return QString("clock set back %1 minutes, from %2 to %3")
        .arg(std::max<qint64>(back, 1))
        .arg(IsoLocalTime(step.from), IsoLocalTime(step.to));
}

void LogVerifier::CheckStep(qint64 index, int a, qint64 localA, int b, qint64 localB)
{
    if (MinuteOf(localB) - MinuteOf(localA) == 1 || b == tornSlot_)
        return;
    const Step step = StepBetween(localA, localB);
    if (step.minutes == 1)
        return;
    const QString where = QString("record %1, samples %2 and %3: ").arg(index).arg(a).arg(b);
    if (step.minutes == 0)
        Report(where + "in the same minute");
    else if (step.minutes < 0)
        Report(where + SetBackText(step));
    else
        Note(where + QString("%1 minutes apart, from %2 to %3")
                           .arg(step.minutes)
                           .arg(IsoLocalTime(step.from), IsoLocalTime(step.to)));
}

void LogVerifier::CheckRecord(qint64 index, const char* record)
{
    tornSlot_ = ReportPossibleTear(index, record, [this](const QString& finding) { Report(finding); });
    const RecordSlots found = CheckSlots(index, record);
    CheckSampleSteps(index, found);
    const double start = CheckPeriod(index, record);
    CheckExtremes(index, record, found, start);
}

LogVerifier::RecordSlots LogVerifier::CheckSlots(qint64 index, const char* record)
{
    namespace L = LogRecordLayout;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    const QString at = "record " + QString::number(index);
    RecordSlots found;
    for (int i = 0; i < kBlockSlots; ++i) {
        const unsigned char* temperature = bytes + L::TemperatureSlot(i);
        const unsigned char* setpoint = bytes + L::SetpointSlot(i);
        if (temperature[0] > kTextSlotChars)
            Report(QString("%1, temperature slot %2: length byte %3 is above 10").arg(at).arg(i).arg(temperature[0]));
        if (setpoint[0] > kTextSlotChars)
            Report(QString("%1, setpoint slot %2: length byte %3 is above 10").arg(at).arg(i).arg(setpoint[0]));
        found.filled[i] = temperature[0] != 0;
        if (found.filled[i]) {
            const StoredNumber t = ReadStoredNumber(temperature);
            if (t.kind == StoredNumberKind::NotANumber)
                Report(QString("%1, temperature slot %2: %3 is not a number").arg(at).arg(i).arg(QuotedSlotText(temperature)));
            const StoredNumber s = ReadStoredNumber(setpoint);
            if (s.kind == StoredNumberKind::NotANumber || s.kind == StoredNumberKind::Empty)
                Report(QString("%1, setpoint slot %2: %3 is not a number").arg(at).arg(i).arg(QuotedSlotText(setpoint)));
            found.hasValue[i] = t.kind == StoredNumberKind::Number;
            found.values[i] = t.value;
        }
        found.times[i] = ReadLittleEndianDouble(record + L::SampleTime(i));
        if (!TimeIsFine(found.times[i]))
            CheckTime(QString("%1, sample %2").arg(at).arg(i), found.times[i]);
    }
    return found;
}

void LogVerifier::CheckSampleSteps(qint64 index, const RecordSlots& found)
{
    int previous = -1, first = -1;
    qint64 previousLocal = 0, firstLocal = 0;
    for (int i = 0; i < kBlockSlots; ++i) {
        if (!found.filled[i] || !IsPlausibleLogTime(found.times[i]))
            continue;
        const qint64 local = LocalMsFromLogTime(found.times[i]);
        if (previous >= 0)
            CheckStep(index, previous, previousLocal, i, local);
        else {
            first = i;
            firstLocal = local;
        }
        previous = i;
        previousLocal = local;
    }
    if (first >= 0)
        CheckStepFromPreviousRecord(index, first, {found.times[first], found.hasValue[first], found.values[first]},
                                    firstLocal);
    // What the next record is compared with.
    lastTaken_.clear();
    for (int i = 0; i < kBlockSlots; ++i)
        if (found.filled[i] && IsPlausibleLogTime(found.times[i]))
            lastTaken_.push_back({found.times[i], found.hasValue[i], found.values[i]});
    if (previous >= 0) {
        lastTakenIndex_ = index;
        lastTakenSlot_ = previous;
        lastTakenLocal_ = previousLocal;
    }
}

// A record that repeats samples of the one before starts with one of them:
// its stored time and its reading; any other first sample was taken after the
// previous record's last. Earlier than that, the clock was set back in
// between. (Later is no finding: logging may have stopped meanwhile.)
void LogVerifier::CheckStepFromPreviousRecord(qint64 index, int slot, const TakenSample& taken, qint64 local)
{
    if (lastTakenIndex_ < 0 || lastTaken_.empty())
        return;
    for (const TakenSample& earlier : lastTaken_)
        if (std::bit_cast<std::uint64_t>(earlier.time) == std::bit_cast<std::uint64_t>(taken.time) &&
            earlier.hasValue == taken.hasValue && (!taken.hasValue || earlier.value == taken.value))
            return;
    const Step step = StepBetween(lastTakenLocal_, local);
    if (step.minutes > 0)
        return;
    Report(QString("records %1 and %2, samples %3 and %4: ")
               .arg(lastTakenIndex_)
               .arg(index)
               .arg(lastTakenSlot_)
               .arg(slot) +
           SetBackText(step));
}

double LogVerifier::CheckPeriod(qint64 index, const char* record)
{
    namespace L = LogRecordLayout;
    const QString at = "record " + QString::number(index);
    const double start = ReadLittleEndianDouble(record + L::BlockStart);
    const double end = ReadLittleEndianDouble(record + L::BlockEnd);
    const std::pair<const char*, double> stamps[] = {
        {"MaxTempTime", ReadLittleEndianDouble(record + L::MaxTempTime)},
        {"MinTempTime", ReadLittleEndianDouble(record + L::MinTempTime)},
        {"BlockStart", start},
        {"BlockEnd", end},
    };
    for (const auto& [name, value] : stamps)
        if (!TimeIsFine(value))
            CheckTime(at + ", " + name, value);

    const bool startSet = IsPlausibleLogTime(start), endSet = IsPlausibleLogTime(end);
    if (startSet && endSet && !NotBefore(end, start))
        Report(at + ": period ends before it starts");
    if (startSet) {
        if (previousIndex_ >= 0 && !NotBefore(start, previousEnd_))
            Report(QString("%1: period starts before the period of record %2 ends").arg(at).arg(previousIndex_));
        previousIndex_ = index;
        previousEnd_ = endSet ? end : start;
    }
    return start;
}

void LogVerifier::CheckExtremes(qint64 index, const char* record, const RecordSlots& found, double start)
{
    namespace L = LogRecordLayout;
    // The extremes cover the readings since they were last reset: when the
    // block began (the sample of its first minute was read before that) and
    // whenever the port was opened again. Where that last reset lies the
    // record does not say, but both extremes were set after it: a sample
    // taken at or after the earlier of their times took a reading from after
    // the reset, and only such samples are held against them.
    if (!IsPlausibleLogTime(start))
        return;
    double resetBy = 0;  // the earlier extreme's time, 0 when neither is set
    for (const qint64 offset : {L::MaxTempTime, L::MinTempTime}) {
        const double at = ReadLittleEndianDouble(record + offset);
        if (IsPlausibleLogTime(at) && (resetBy == 0 || at < resetBy))
            resetBy = at;
    }
    int highest = -1, lowest = -1;
    for (int i = 0; i < kBlockSlots; ++i) {
        if (!found.hasValue[i] || !IsPlausibleLogTime(found.times[i]) || !(found.times[i] > start) ||
            found.times[i] < resetBy)
            continue;
        if (highest < 0 || found.values[i] > found.values[highest])
            highest = i;
        if (lowest < 0 || found.values[i] < found.values[lowest])
            lowest = i;
    }
    const QString at = "record " + QString::number(index);
    const double maxTemp = ReadLittleEndianDouble(record + L::MaxTemp);
    const double minTemp = ReadLittleEndianDouble(record + L::MinTemp);
    if (highest >= 0 && std::isfinite(maxTemp) && maxTemp != kMaxTempNotSet &&
        found.values[highest] > maxTemp + kRoundingAllowance)
        Report(QString("%1: sample %2 at %3 is above MaxTemp %4")
                   .arg(at).arg(highest).arg(found.values[highest], 0, 'f', 2).arg(maxTemp, 0, 'f', 2));
    if (lowest >= 0 && std::isfinite(minTemp) && minTemp != kMinTempNotSet &&
        found.values[lowest] < minTemp - kRoundingAllowance)
        Report(QString("%1: sample %2 at %3 is below MinTemp %4")
                   .arg(at).arg(lowest).arg(found.values[lowest], 0, 'f', 2).arg(minTemp, 0, 'f', 2));
}
