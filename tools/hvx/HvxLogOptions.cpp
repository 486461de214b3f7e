/*
 * Parses the shared command line of csv, verify and report. It first sorts the arguments into the
 * file, valued options and flags, then reads --tz into a zone. Last it reads --from and --to
 * through a LocalTimeMapper in that zone. The zone must come before the period, because bounds
 * without an offset are read in it. Each failure sets `error` and returns nothing.
 */
#include "HvxLogOptions.h"

#include "Errors.h"

namespace {

std::optional<QTimeZone> HvxZone(const HvxLogArguments& arguments, QString& error);
std::optional<TimeRange> HvxPeriod(const HvxLogArguments& arguments, LocalTimeMapper& mapper, QString& error);

}  // namespace

// The first argument not starting with "--" is the file. The argument after a valued option is
// always taken as its value, even if it starts with "--".
std::optional<HvxLogArguments> ParseHvxLogArguments(const QStringList& arguments, const QStringList& valued,
                                                    const QStringList& flags, QString& error)
{
    HvxLogArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (!a.startsWith("--")) {
            if (!parsed.file.isEmpty()) {
                error = QString("unexpected argument '%1'").arg(a);
                return std::nullopt;
            }
            parsed.file = a;
            continue;
        }
        // The repeat check comes before the option is classified, so a repeated flag and a
        // repeated valued option both report "given twice".
        if (parsed.options.contains(a) || parsed.flags.contains(a)) {
            error = QString("%1 given twice").arg(a);
            return std::nullopt;
        }
        if (flags.contains(a)) {
            parsed.flags.append(a);
            continue;
        }
        // The caller decides which options exist, so the same option may be valid for one command
        // and unknown for another.
        if (!valued.contains(a)) {
            error = QString("unknown option '%1'").arg(a);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            error = QString("%1 needs a value").arg(a);
            return std::nullopt;
        }
        parsed.options.insert(a, arguments.at(++i));
    }
    if (parsed.file.isEmpty()) {
        error = "no log file given";
        return std::nullopt;
    }
    // The zone is resolved first, because the mapper that reads the period bounds is built from
    // it.
    const std::optional<QTimeZone> zone = HvxZone(parsed, error);
    if (!zone)
        return std::nullopt;
    parsed.zone = *zone;
    LocalTimeMapper mapper(parsed.zone);
    const std::optional<TimeRange> range = HvxPeriod(parsed, mapper, error);
    if (!range)
        return std::nullopt;
    parsed.range = *range;
    return parsed;
}

namespace {

// Without --tz the system zone is used. The name is passed to QTimeZone as a UTF-8 id, and an id
// it does not know is refused.
std::optional<QTimeZone> HvxZone(const HvxLogArguments& arguments, QString& error)
{
    if (!arguments.options.contains("--tz"))
        return QTimeZone::systemTimeZone();
    const QString name = arguments.options.value("--tz");
    const QTimeZone zone(name.toUtf8());
    if (!zone.isValid()) {
        error = QString("unknown time zone '%1' (give an IANA name such as Europe/Berlin or UTC)").arg(name);
        return std::nullopt;
    }
    return zone;
}

// Each bound is optional, and a missing one leaves that end of the TimeRange as constructed. The
// side tells ParseTimeBound which end it reads, so that, as the help says, a --to date alone
// covers its whole day.
std::optional<TimeRange> HvxPeriod(const HvxLogArguments& arguments, LocalTimeMapper& mapper, QString& error)
{
    TimeRange range;
    for (const auto& [option, side] : {std::pair{QString("--from"), BoundSide::From},
                                       std::pair{QString("--to"), BoundSide::To}}) {
        if (!arguments.options.contains(option))
            continue;
        const QString text = arguments.options.value(option);
        const std::optional<qint64> bound = ParseTimeBound(text, side, mapper);
        if (!bound) {
            error = QString("%1 '%2' is not an ISO date (2026-10-25) or date and time (2026-10-25T02:30)")
                        .arg(option, text);
            return std::nullopt;
        }
        (side == BoundSide::From ? range.fromMs : range.untilMs) = *bound;
    }
    // Equal bounds are refused as well: the start must lie strictly before the end.
    if (range.fromMs >= range.untilMs) {
        error = "the period ends before it starts (--to before --from)";
        return std::nullopt;
    }
    return range;
}

}  // namespace

// Only an EInOutError with kIoNotRegularFile skips the prefix; every other error becomes "path:
// message".
QString HvxFileErrorText(const QString& path, const HarvixError& error)
{
    // Messages of their own already name their file.
    if (const auto* io = dynamic_cast<const EInOutError*>(&error); io && io->ErrorCode() == kIoNotRegularFile)
        return error.Message();
    return path + ": " + error.Message();
}

QString HvxZoneHelp()
{
    return "--tz ZONE    the time zone the log was written in, an IANA name such as\n"
           "             Europe/Berlin or UTC; the system's zone without it. The log\n"
           "             stores wall-clock times; the zone gives them their offset.";
}

QString HvxPeriodHelp()
{
    return "--from T, --to T   the period: an ISO date (2026-10-25) or date and time\n"
           "             (2026-10-25T02:30, seconds optional), in the zone unless an\n"
           "             offset (+01:00) or Z is given. Both ends are included; --to\n"
           "             with a date alone includes that whole day. In a repeated\n"
           "             autumn hour --from means its first pass, --to its second.";
}
