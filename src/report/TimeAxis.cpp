/*
 * Picks a tick step for a time axis from a ladder of round steps, then walks round wall-clock
 * times of that step in the zone. RoundDown aligns the first tick at or before the period's start.
 * Advance moves forward by the step in local calendar terms. Only ticks inside the period are
 * kept. Label picks each tick's text by the step and by whether the period covers more than one
 * local date.
 */
#include "TimeAxis.h"

#include <QDateTime>

namespace {

enum class Unit { Minute, Hour, Day, Month, Year };

struct Step {
    Unit unit;
    int count;
    qint64 approxMs;
};

constexpr qint64 kMinute = 60000, kHour = 60 * kMinute, kDay = 24 * kHour;

// The steps rise in length, and approxMs is used only to compare against the span, so approximate
// month and year lengths are enough.
const Step kSteps[] = {
    {Unit::Minute, 1, kMinute},      {Unit::Minute, 2, 2 * kMinute},   {Unit::Minute, 5, 5 * kMinute},
    {Unit::Minute, 10, 10 * kMinute}, {Unit::Minute, 15, 15 * kMinute}, {Unit::Minute, 30, 30 * kMinute},
    {Unit::Hour, 1, kHour},           {Unit::Hour, 2, 2 * kHour},       {Unit::Hour, 3, 3 * kHour},
    {Unit::Hour, 6, 6 * kHour},       {Unit::Hour, 12, 12 * kHour},     {Unit::Day, 1, kDay},
    {Unit::Day, 2, 2 * kDay},         {Unit::Day, 7, 7 * kDay},         {Unit::Day, 14, 14 * kDay},
    {Unit::Month, 1, 30 * kDay},      {Unit::Month, 2, 61 * kDay},      {Unit::Month, 3, 91 * kDay},
    {Unit::Month, 6, 182 * kDay},     {Unit::Year, 1, 365 * kDay},      {Unit::Year, 2, 730 * kDay},
    {Unit::Year, 5, 1826 * kDay},     {Unit::Year, 10, 3652 * kDay},    {Unit::Year, 50, 18262 * kDay},
};

QDateTime Local(qint64 utcMs, const QTimeZone& zone) { return QDateTime::fromMSecsSinceEpoch(utcMs, zone); }

// The first round wall-clock time of the step at or before `t`.
QDateTime RoundDown(const QDateTime& t, const Step& step, const QTimeZone& zone)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    switch (step.unit) {
    case Unit::Minute:
        // With a 15-minute step, 10:37 rounds to 10:30; an hour step of 6 turns 14:xx into 12:00.
        return QDateTime(d, QTime(tm.hour(), tm.minute() / step.count * step.count), zone);
    case Unit::Hour:
        return QDateTime(d, QTime(tm.hour() / step.count * step.count, 0), zone);
    case Unit::Day:
        return QDateTime(d, QTime(0, 0), zone);
    case Unit::Month:
        // With a 3-month step, month 8 gives (7 / 3) * 3 + 1 = 7, the start of the quarter.
        return QDateTime(QDate(d.year(), (d.month() - 1) / step.count * step.count + 1, 1), QTime(0, 0), zone);
    case Unit::Year:
        return QDateTime(QDate(d.year() / step.count * step.count, 1, 1), QTime(0, 0), zone);
    }
    return t;
}

QDateTime Advance(const QDateTime& t, const Step& step, const QTimeZone& zone)
{
    switch (step.unit) {
    case Unit::Minute:
    case Unit::Hour:
        // Minutes and hours are added as elapsed seconds. Days, months and years rebuild local
        // midnight from the date, so their ticks stay on midnight across a change of UTC offset.
        return t.addSecs((step.unit == Unit::Minute ? 60 : 3600) * qint64{step.count});
    case Unit::Day:
        return QDateTime(t.date().addDays(step.count), QTime(0, 0), zone);
    case Unit::Month:
        return QDateTime(t.date().addMonths(step.count), QTime(0, 0), zone);
    case Unit::Year:
        return QDateTime(t.date().addYears(step.count), QTime(0, 0), zone);
    }
    return t;
}

QString Label(const QDateTime& t, const Step& step, bool spansDays)
{
    const QLocale c = QLocale::c();
    if (!spansDays)
        return c.toString(t, "HH:mm");
    switch (step.unit) {
    case Unit::Minute:
    case Unit::Hour:
        return c.toString(t, "MM-dd HH:mm");
    case Unit::Day:
        return c.toString(t, "yyyy-MM-dd");
    case Unit::Month:
        return c.toString(t, "yyyy-MM");
    case Unit::Year:
        return c.toString(t, "yyyy");
    }
    return {};
}

}  // namespace

TimeAxis MakeTimeAxis(const TimeRange& range, const QTimeZone& zone, int maxTicks)
{
    TimeAxis axis;
    const QDateTime first = Local(range.fromMs, zone);
    // untilMs is treated as exclusive, so a period that ends exactly at midnight still counts as
    // one day.
    const QDateTime last = Local(range.untilMs - 1, zone);
    const bool spansDays = first.date() != last.date();
    const QString zoneName = QString::fromUtf8(zone.id());
    axis.caption = spansDays ? QString("Time (%1)").arg(zoneName)
                             : QString("Time on %1 (%2)").arg(QLocale::c().toString(first.date(), "yyyy-MM-dd"), zoneName);

    const qint64 span = range.untilMs - range.fromMs;
    // When no step fits maxTicks, the largest step is used.
    const Step* step = &kSteps[std::size(kSteps) - 1];
    // This takes the first step that fits. A 6-hour span with maxTicks 8 gives 360 ticks at 1
    // minute, and so on up to 12 ticks at 30 minutes, then 6 ticks at 1 hour, which is chosen.
    for (const Step& s : kSteps)
        if (span / s.approxMs <= maxTicks) {
            step = &s;
            break;
        }
    for (QDateTime t = RoundDown(first, *step, zone); t.toMSecsSinceEpoch() < range.untilMs;
         t = Advance(t, *step, zone)) {
        // An invalid time ends the walk instead of looping on it.
        if (!t.isValid())
            break;
        const qint64 ms = t.toMSecsSinceEpoch();
        // Ticks rounded down before the start are skipped. A tick that is not strictly later than
        // the last kept one is dropped, so the ticks rise in time.
        if (ms >= range.fromMs && (axis.ticks.empty() || ms > axis.ticks.back().utcMs))
            axis.ticks.push_back({ms, Label(t, *step, spansDays)});
        // Stops the walk once more than maxTicks + 1 ticks are kept.
        if (static_cast<int>(axis.ticks.size()) > maxTicks + 1)
            break;
    }
    return axis;
}
