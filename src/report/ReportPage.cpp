/*
 * Lays out the report's single page from top to bottom with one PageWriter, whose y moves down as
 * each part is set. The parts are the heading, the log and period, the trend graph, the figures
 * table, the clock changes when there are any, and the alarms and changes from the journal. The
 * review lines and the footer are placed from the page's bottom instead. Helpers turn times,
 * temperatures, durations and percentages into text. The lists are cut to fixed row counts, each
 * followed by a line that says how many were left out.
 */
#include "ReportPage.h"

#include "IsoTime.h"
#include "PageStyle.h"
#include "TrendPlot.h"

#include <QFileInfo>
#include <QFontMetricsF>

namespace {

using namespace ReportStyle;

// These caps on the listed alarm and change rows keep both tables within the one page.
constexpr int kAlarmRows = 12;
constexpr int kChangeRows = 8;

// "2026-10-25 02:30 +01:00"; seconds only where the time has them.
QString ShownTime(const Instant& t)
{
    // The ISO string is cut by fixed positions: the date is the first 10 characters, hh:mm starts
    // at 11, the seconds are at 17 and 18, and the offset is the last 6. So "…T02:30:15+01:00"
    // shows as "02:30:15 +01:00" after the date.
    const QString iso = IsoLocalTime(t);  // 2026-10-25T02:30:00+01:00
    const QString date = iso.left(10), offset = iso.right(6);
    const QString clock = iso.mid(17, 2) == "00" ? iso.mid(11, 5) : iso.mid(11, 8);
    return QString("%1 %2 %3").arg(date, clock, offset);
}

QString Celsius(double value) { return QString::number(value, 'f', 2) + " \u00b0C"; }

QString Duration(qint64 minutes)
{
    // For example, 1500 minutes gives 1 day (1500/1440), 1 hour (25 % 24) and 0 minutes, shown as
    // "1 d 1 h 0 min". Once there are days, the hours are shown even when they are zero.
    const qint64 days = minutes / 1440, hours = minutes / 60 % 24, rest = minutes % 60;
    if (days > 0)
        return QString("%1 d %2 h %3 min").arg(days).arg(hours).arg(rest);
    if (hours > 0)
        return QString("%1 h %2 min").arg(hours).arg(rest);
    return QString("%1 min").arg(rest);
}

QString Percent(qint64 part, qint64 whole)
{
    // A whole of zero gives "-" instead of dividing by zero; 30 of 121 gives "24.8 %".
    return whole > 0 ? QString::number(100.0 * static_cast<double>(part) / static_cast<double>(whole), 'f', 1) + " %"
                     : QString("-");
}

std::vector<QStringList> FigureRows(const ReportContent& content)
{
    const PeriodStatistics& s = content.statistics;
    // The minutes that start in the period: 09:30 to 11:30 holds 121.
    const qint64 periodMinutes = (content.request.range.untilMs - content.request.range.fromMs + 59999) / 60000;
    std::vector<QStringList> rows;
    rows.push_back({"Logged minutes", QString("%1 of %2 in the period (%3)")
                                          .arg(s.minutes)
                                          .arg(periodMinutes)
                                          .arg(Percent(s.minutes, periodMinutes))});
    // The minimum, maximum and mean are only meaningful with at least one value, so otherwise a
    // single explanatory row takes their place.
    if (s.temperatureCount > 0) {
        rows.push_back({"Minimum temperature", Celsius(s.minimum) + "   at " + ShownTime(s.minimumAt)});
        rows.push_back({"Maximum temperature", Celsius(s.maximum) + "   at " + ShownTime(s.maximumAt)});
        rows.push_back({"Mean temperature", Celsius(s.Mean())});
    } else {
        rows.push_back({"Temperature", "no sample with a value in the period"});
    }
    // There is no setpoint row when no setpoint was logged; a setpoint that never changed shows as
    // one value instead of a range.
    if (s.setpointCount > 0)
        rows.push_back({"Setpoint", s.setpointMinimum == s.setpointMaximum
                                        ? Celsius(s.setpointMinimum)
                                        : QString("%1 to %2").arg(Celsius(s.setpointMinimum), Celsius(s.setpointMaximum))});
    // This percentage is over comparedMinutes, the minutes with both values, not over all the
    // period's minutes.
    rows.push_back({QString("More than %1 \u00b0C from the setpoint").arg(content.request.tolerance, 0, 'f', 1),
                    QString("%1 (%2 of the minutes with both values)")
                        .arg(Duration(s.outsideToleranceMinutes), Percent(s.outsideToleranceMinutes, s.comparedMinutes))});
    rows.push_back({"Failed samples", QString("%1 (temperature %2, setpoint %3)")
                                          .arg(s.failedSamples)
                                          .arg(s.failedTemperatures)
                                          .arg(s.failedSetpoints)});
    return rows;
}

// "Clock set back 60 min: 2026-11-10 10:19 +01:00, then 2026-11-10 09:20 +01:00"
QString ClockChangeText(const ClockChange& c)
{
    // The same Duration text is used in both directions, so the amount of the jump reads alike
    // either way.
    const QString what = c.kind == ClockChange::Kind::SetBack
                             ? QString("Clock set back %1").arg(Duration(c.Minutes()))
                             : QString("Clock set forward %1 (or no sample taken)").arg(Duration(c.Minutes()));
    return QString("%1: %2, then %3").arg(what, ShownTime(c.before.time), ShownTime(c.after.time));
}

QString EventName(const QString& word)
{
    // The table's heading already says "Alarm", so the three alarm words are shortened to their
    // verb. Any other word passes through unchanged.
    if (word == "alarm-raised")
        return "raised";
    if (word == "alarm-acknowledged")
        return "acknowledged";
    if (word == "alarm-cleared")
        return "cleared";
    return word;
}

}  // namespace

void PaintReportPage(QPainter& painter, const QSizeF& page, double dpi, const ReportContent& content)
{
    // Device units per point: about 4.17 at 300 dpi for the PDF, and about 2.08 at 150 dpi for the
    // PNG.
    const double pt = dpi / 72.0;
    const ReportRequest& request = content.request;
    PageWriter w(painter, pt, page.width());
    // Whitens the whole page first, whatever the device held before.
    painter.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
    w.y = w.Pt(kMargin);

    w.Line("Incubator temperature report", Font(18, true), kHeading, 2);
    painter.fillRect(QRectF(w.Left(), w.y, w.TextWidth(), w.Pt(1.5)), kHeading);
    w.y += w.Pt(8);
    w.Line("Log: " + QFileInfo(request.logPath).fileName(), Font(12, true));
    w.Line(QFileInfo(request.logPath).absoluteFilePath(), Font(7.5), kQuiet, 4);
    const Instant from = LocalTimeMapper(request.zone).AtUtc(request.range.fromMs);
    // The period is shown ending one second before untilMs, so a range that ends at 11:30:00 reads
    // "11:29:59".
    const Instant last = LocalTimeMapper(request.zone).AtUtc(request.range.untilMs - 1000);
    w.Line(QString("Period: %1  to  %2").arg(ShownTime(from), ShownTime(last)), Font(10.5, true));
    w.Line(QString("Times in %1; the log stores wall-clock times of that zone.").arg(QString::fromUtf8(request.zone.id())),
           Font(7.5), kQuiet, content.sealStatus.isEmpty() ? 8 : 2);
    if (!content.sealStatus.isEmpty())
        w.Line("Seal of the log: " + content.sealStatus, Font(7.5), kQuiet, 8);

    // The graph gets a fixed 250 points of height; the text below is set from its bottom.
    const double graphHeight = w.Pt(250);
    PaintTrendPlot(painter, QRectF(w.Left(), w.y, w.TextWidth(), graphHeight), pt, content.buckets, request.zone,
                   request.tolerance);
    w.y += graphHeight + w.Pt(12);

    w.Line("Figures for the period", Font(11, true), kHeading, 3);
    // The second column starts 190 points in; false leaves the table headless, so the shading
    // starts on its second row.
    w.Table(FigureRows(content), {0, 190}, Font(9), false);
    w.y += w.Pt(12);

    if (content.clockChangeCount > 0) {
        // Minutes after a set back repeat times already shown: all are in
        // the figures and the graph, and the reader is told why.
        w.Line("Clock changes in the period", Font(11, true), kHeading, 3);
        for (const ClockChange& c : content.clockChanges)
            w.Line(ClockChangeText(c), Font(9));
        // The "more" line appears only when changes were counted beyond the ones that were kept.
        if (content.clockChangeCount > static_cast<qint64>(content.clockChanges.size()))
            w.Line(QString("... and %1 more; \"hvx verify\" lists them all.")
                       .arg(content.clockChangeCount - static_cast<qint64>(content.clockChanges.size())),
                   Font(8.5), kQuiet);
        w.y += w.Pt(12);
    }

    w.Line("Alarms in the period", Font(11, true), kHeading, 3);
    if (request.journalPath.isEmpty()) {
        w.Line("No event journal was given (--events FILE): alarms are not listed.", Font(9), kQuiet);
    } else if (content.alarms.empty()) {
        w.Line("None: the event journal " + QFileInfo(request.journalPath).fileName() +
                   " records no alarm in the period.",
               Font(9));
    } else {
        std::vector<QStringList> rows{{"Time", "Event", "Alarm"}};
        // At most kAlarmRows (12) alarm events are listed, in journal order.
        const size_t shown = std::min<size_t>(content.alarms.size(), kAlarmRows);
        for (size_t i = 0; i < shown; ++i) {
            const JournalEvent& e = content.alarms[i];
            rows.push_back({ShownTime(e.time), EventName(e.word), e.text});
        }
        w.Table(rows, {0, 140, 215}, Font(8.5), true);
        // The alarms beyond the ones shown are only counted, pointing the reader to the journal by
        // name.
        if (content.alarms.size() > shown)
            w.Line(QString("... and %1 more alarm events in %2.")
                       .arg(content.alarms.size() - shown)
                       .arg(QFileInfo(request.journalPath).fileName()),
                   Font(8.5), kQuiet);
    }
    // Who changed what while these minutes were logged, after what the
    // alarms were: an inspector's next question.
    w.y += w.Pt(12);
    w.Line("Changes in this period", Font(11, true), kHeading, 3);
    if (request.journalPath.isEmpty()) {
        w.Line("No event journal was given (--events FILE): changes are not listed.", Font(9), kQuiet);
    } else if (content.changes.empty()) {
        w.Line("None: the event journal " + QFileInfo(request.journalPath).fileName() +
                   " records no change of settings, program, seal key or log in the period.",
               Font(9));
    } else {
        std::vector<QStringList> rows{{"Time", "Change", "What"}};
        // At most kChangeRows (8) changes are listed; the rest are counted on the line after the
        // table.
        const size_t shown = std::min<size_t>(content.changes.size(), kChangeRows);
        for (size_t i = 0; i < shown; ++i) {
            const JournalEvent& e = content.changes[i];
            rows.push_back({ShownTime(e.time), e.word, e.text});
        }
        w.Table(rows, {0, 140, 235}, Font(8.5), true);
        if (content.changes.size() > shown)
            w.Line(QString("... and %1 more; \"hvx events --changes --since\" lists them all.")
                       .arg(content.changes.size() - shown),
                   Font(8.5), kQuiet);
    }
    // One note covers the unreadable lines of both lists, with the noun and verb matched to the
    // count.
    if (content.unreadableJournalLines > 0)
        w.Line(QString(content.unreadableJournalLines == 1 ? "%1 line of the journal could not be read and is not listed."
                                                           : "%1 lines of the journal could not be read and are not listed.")
                   .arg(content.unreadableJournalLines),
               Font(8), kQuiet);

    // Signature lines, at the foot of the page.
    const double signatureTop = page.height() - w.Pt(kMargin + 70);
    // The signature block sits kMargin + 70 points above the page's bottom, or 10 points below the
    // content when the content runs lower than that.
    w.y = std::max(w.y + w.Pt(10), signatureTop);
    w.Line("Reviewed", Font(11, true), kHeading, 22);
    const double lineY = w.y;
    const QString captions[] = {"Name", "Signature", "Date"};
    const double gap = w.Pt(18);
    // Three equal fields share the text width minus the two 18-point gaps between them.
    const double each = (w.TextWidth() - 2 * gap) / 3;
    painter.setFont(Font(8));
    for (int i = 0; i < 3; ++i) {
        const double x = w.Left() + i * (each + gap);
        painter.setPen(QPen(Qt::black, 0.6 * pt));
        painter.drawLine(QPointF(x, lineY), QPointF(x + each, lineY));
        painter.setPen(kQuiet);
        painter.drawText(QPointF(x, lineY + w.Pt(11)), captions[i]);
    }
    // The footer is set 8 points into the bottom margin, below where the content area ends.
    w.y = page.height() - w.Pt(kMargin) + w.Pt(8);
    w.Line(QString("Made %1 by hvx report from the log file named above.  Page 1 of 1.")
               .arg(ShownTime(LocalTimeMapper(request.zone).AtUtc(content.createdAt.toMSecsSinceEpoch()))),
           Font(7), kQuiet);
}
