/*
 * Writes a log's minutes as CSV through a MinuteSink. CsvRows collects the header and each
 * in-range row in memory and writes to the device once 64 KiB have built up. WriteMinuteCsv
 * streams the timeline into it and flushes the remainder, also when the stream throws, so rows
 * read before a failure still reach the output.
 */
#include "MinuteCsv.h"

#include "Errors.h"
#include "IsoTime.h"
#include "MinuteTimeline.h"

#include <cerrno>

namespace {

constexpr qsizetype kFlushAt = 1 << 16;

class CsvRows : public MinuteSink {
public:
    CsvRows(const TimeRange& range, CsvTimes times, QIODevice& out) : range_(range), times_(times), out_(out)
    {
        // Reserved beyond the flush mark, as a row can push the buffer over it before Flush runs.
        buffer_.reserve(kFlushAt + 256);
        buffer_.append("time,temperature_c,setpoint_c,block,clock_pass\r\n");
    }

    void Minute(const MinuteSample& sample) override
    {
        if (!range_.Contains(sample.time))
            return;
        // For Utc the offset is zeroed, so the same instant prints as UTC with +00:00.
        AppendIsoLocalTime(times_ == CsvTimes::Utc ? Instant{sample.time.utcMs, 0} : sample.time, buffer_);
        buffer_.append(',');
        AppendNumber(sample.temperature, sample.temperatureText);
        buffer_.append(',');
        AppendNumber(sample.setpoint, sample.setpointText);
        buffer_.append(',');
        buffer_.append(QByteArray::number(sample.record));
        buffer_.append(',');
        buffer_.append(QByteArray::number(sample.clockPass));
        buffer_.append("\r\n");
        if (buffer_.size() >= kFlushAt)
            Flush();
    }

    void Flush()
    {
        if (buffer_.isEmpty())
            return;
        // errno is cleared so a stale value is never reported; a failed write that sets none
        // raises EIO.
        errno = 0;
        if (out_.write(buffer_) != buffer_.size())
            RaiseLastOSError(errno != 0 ? errno : EIO);
        buffer_.clear();
    }

private:
    // A number's text is digits with at most one decimal mark: the mark
    // becomes ".", nothing else changes.
    void AppendNumber(const StoredNumber& number, const RawSlot& text)
    {
        if (number.kind != StoredNumberKind::Number)
            return;
        // A length byte above kTextSlotChars is read as kTextSlotChars.
        const int length = std::min<int>(text[0], kTextSlotChars);
        for (int i = 1; i <= length; ++i)
            buffer_.append(text[static_cast<size_t>(i)] == ',' ? '.' : static_cast<char>(text[static_cast<size_t>(i)]));
    }

    // Held by reference: the range must outlive the sink, as it does within WriteMinuteCsv.
    const TimeRange& range_;
    CsvTimes times_;
    QIODevice& out_;
    QByteArray buffer_;
};

}  // namespace

void WriteMinuteCsv(const QString& logPath, const TimeRange& range, const QTimeZone& zone, CsvTimes times,
                    QIODevice& out)
{
    LocalTimeMapper mapper(zone);
    CsvRows rows(range, times, out);
    try {
        StreamMinuteTimeline(logPath, mapper, rows);
    } catch (...) {
        // Should this Flush throw, its error propagates in place of the read error.
        rows.Flush();
        throw;
    }
    rows.Flush();
}
