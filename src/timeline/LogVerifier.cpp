#include "LogVerifier.h"

#include "LogFile.h"
#include "LogRecordReader.h"
#include "StoredNumber.h"
#include "TornRecords.h"

#include <cmath>
#include <utility>

namespace {

constexpr qint64 kMsPerMinute = 60000;
// A stored number is the reading rounded to two decimals.
constexpr double kRoundingAllowance = 0.005 + 1e-9;
constexpr double kExtremeNotSetHigh = -1000.0, kExtremeNotSetLow = 1000.0;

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

LogVerifier::LogVerifier(const QTimeZone& zone, FindingSink sink) : mapper_(zone), sink_(std::move(sink)) {}

void LogVerifier::Report(const QString& finding)
{
    ++findings_;
    sink_(finding);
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

void LogVerifier::CheckStep(qint64 index, int a, qint64 localA, int b, qint64 localB)
{
    if (MinuteOf(localB) - MinuteOf(localA) == 1 || b == tornSlot_)
        return;
    // Across a clock change the wall clock jumps while the samples do not:
    // the step that counts is the one between instants. Of the readings of
    // both times, take the smallest step forward, else the one closest to it.
    Instant ca[2], cb[2];
    const int na = mapper_.Candidates(localA, ca);
    const int nb = mapper_.Candidates(localB, cb);
    qint64 step = MinuteOf(localB) - MinuteOf(localA);
    bool haveForward = step > 0;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            const qint64 s = MinuteOf(cb[j].utcMs) - MinuteOf(ca[i].utcMs);
            if (s > 0 && (!haveForward || s < step)) {
                step = s;
                haveForward = true;
            } else if (!haveForward && s > step) {
                step = s;
            }
        }
    if (step == 1)
        return;
    const QString where = QString("record %1, samples %2 and %3: ").arg(index).arg(a).arg(b);
    if (step == 0)
        Report(where + "in the same minute");
    else if (step < 0)
        Report(where + QString("time goes back %1 minutes").arg(-step));
    else
        Report(where + QString("%1 minutes apart").arg(step));
}

void LogVerifier::CheckRecord(qint64 index, const char* record)
{
    namespace L = LogRecordLayout;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    const QString at = "record " + QString::number(index);
    tornSlot_ = ReportTornRecord(index, record, [this](const QString& finding) { Report(finding); });

    double values[kBlockSlots] = {};
    bool hasValue[kBlockSlots] = {};
    double times[kBlockSlots] = {};
    bool filled[kBlockSlots] = {};
    for (int i = 0; i < kBlockSlots; ++i) {
        const unsigned char* temperature = bytes + L::Temperatures + 11 * i;
        const unsigned char* setpoint = bytes + L::Setpoints + 11 * i;
        if (temperature[0] > kTextSlotChars)
            Report(QString("%1, temperature slot %2: length byte %3 is above 10").arg(at).arg(i).arg(temperature[0]));
        if (setpoint[0] > kTextSlotChars)
            Report(QString("%1, setpoint slot %2: length byte %3 is above 10").arg(at).arg(i).arg(setpoint[0]));
        filled[i] = temperature[0] != 0;
        hasValue[i] = false;
        if (filled[i]) {
            const StoredNumber t = ReadStoredNumber(temperature);
            if (t.kind == StoredNumberKind::NotANumber)
                Report(QString("%1, temperature slot %2: %3 is not a number").arg(at).arg(i).arg(QuotedSlotText(temperature)));
            const StoredNumber s = ReadStoredNumber(setpoint);
            if (s.kind == StoredNumberKind::NotANumber || s.kind == StoredNumberKind::Empty)
                Report(QString("%1, setpoint slot %2: %3 is not a number").arg(at).arg(i).arg(QuotedSlotText(setpoint)));
            hasValue[i] = t.kind == StoredNumberKind::Number;
            values[i] = t.value;
        }
        times[i] = ReadLittleEndianDouble(record + L::SampleTimes + 8 * i);
        if (!TimeIsFine(times[i]))
            CheckTime(QString("%1, sample %2").arg(at).arg(i), times[i]);
    }

    int previous = -1;
    qint64 previousLocal = 0;
    for (int i = 0; i < kBlockSlots; ++i) {
        if (!filled[i] || !IsPlausibleLogTime(times[i]))
            continue;
        const qint64 local = LocalMsFromLogTime(times[i]);
        if (previous >= 0)
            CheckStep(index, previous, previousLocal, i, local);
        previous = i;
        previousLocal = local;
    }

    const double maxTemp = ReadLittleEndianDouble(record + L::MaxTemp);
    const double minTemp = ReadLittleEndianDouble(record + L::MinTemp);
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

    // The extremes cover the readings since the block began; the sample of
    // the block's first minute was read before they were reset.
    if (!startSet)
        return;
    int highest = -1, lowest = -1;
    for (int i = 0; i < kBlockSlots; ++i) {
        if (!hasValue[i] || !IsPlausibleLogTime(times[i]) || !(times[i] > start))
            continue;
        if (highest < 0 || values[i] > values[highest])
            highest = i;
        if (lowest < 0 || values[i] < values[lowest])
            lowest = i;
    }
    if (highest >= 0 && std::isfinite(maxTemp) && maxTemp != kExtremeNotSetHigh &&
        values[highest] > maxTemp + kRoundingAllowance)
        Report(QString("%1: sample %2 at %3 is above MaxTemp %4")
                   .arg(at).arg(highest).arg(values[highest], 0, 'f', 2).arg(maxTemp, 0, 'f', 2));
    if (lowest >= 0 && std::isfinite(minTemp) && minTemp != kExtremeNotSetLow &&
        values[lowest] < minTemp - kRoundingAllowance)
        Report(QString("%1: sample %2 at %3 is below MinTemp %4")
                   .arg(at).arg(lowest).arg(values[lowest], 0, 'f', 2).arg(minTemp, 0, 'f', 2));
}
