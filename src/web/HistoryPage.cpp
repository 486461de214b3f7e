/*
 * Builds the /history page as one UTF-8 HTML string: a fixed style sheet, the period form refilled
 * with the texts as given, the period shown, the graph, a table of figures, the alarm list and the
 * seal's line, then download links carrying the same query. Every value taken from the data or the
 * request goes through E before it enters markup.
 */
#include "HistoryPage.h"

#include "HistorySvg.h"
#include "HtmlText.h"
#include "IsoTime.h"

namespace {

constexpr char kStyle[] = R"(
*{box-sizing:border-box}
body{margin:0;font-family:sans-serif;background:#f4f4f4;color:#1a1a1a}
header{padding:.6em max(1em,calc((100% - 58em)/2));background:#37474f;color:#fff}
header h1{margin:0;font-size:clamp(1.3em,4vw,2.2em);overflow-wrap:anywhere}
main{max-width:58em;margin:0 auto;padding:0 1em 2em}
form{display:flex;flex-wrap:wrap;gap:.5em 1em;align-items:end;margin:1em 0}
label{display:flex;flex-direction:column;font-size:.9em}
input{font-size:1em;padding:.3em;max-width:100%}
button{font-size:1em;padding:.35em 1em}
svg{display:block;width:100%;height:auto;background:#fff}
table{border-collapse:collapse;margin:1em 0}
th,td{text-align:left;padding:.25em .8em .25em 0;vertical-align:top}
td,li{overflow-wrap:anywhere}
ul{padding-left:1.2em}
.problem{color:#b71c1c}
.downloads a{display:inline-block;margin:.3em 1em .3em 0;padding:.4em .8em;background:#fff;border:1px solid #999;border-radius:4px}
)";

QString E(const QString& text) { return HtmlEscaped(text); }
// Two decimals, rounded: 21.5 becomes "21.50 °C".
QString Celsius(double value) { return QString::number(value, 'f', 2) + " \u00b0C"; }
QString Time(const Instant& t) { return "<time>" + E(IsoLocalTime(t)) + "</time>"; }

// Each row carries an id so it can be found in the page by name. Without any temperature reading
// only the minimum row appears, with a note, and the maximum and mean rows are left out.
QString Figures(const HistoryData& d)
{
    const PeriodStatistics& s = d.statistics;
    QString rows;
    const auto row = [&](const QString& id, const QString& name, const QString& value) {
        rows += QString("<tr id=\"%1\"><th>%2</th><td>%3</td></tr>").arg(id, name, value);
    };
    row("logged", "Logged minutes", QString::number(s.minutes));
    if (s.temperatureCount > 0) {
        row("minimum", "Minimum", Celsius(s.minimum) + " at " + Time(s.minimumAt));
        row("maximum", "Maximum", Celsius(s.maximum) + " at " + Time(s.maximumAt));
        row("mean", "Mean", Celsius(s.Mean()));
    } else {
        row("minimum", "Minimum", "no reading in the period");
    }
    row("failed", "Failed samples", QString::number(s.failedSamples));
    // The set-back row appears only when there was one; its note says the minutes of each pass
    // over the repeated time are all counted.
    if (d.clockSetBacks > 0)
        row("clock", "Clock set back", QString("%1 times (the minutes of every pass are counted)").arg(d.clockSetBacks));
    return "<table id=\"figures\">" + rows + "</table>";
}

// The checks run in a fixed order: no journal given, then a journal that could not be read, then
// an empty period, so a read failure is never shown as "None in the period".
QString Alarms(const HistoryData& d)
{
    QString html = "<h2>Alarms</h2>";
    if (!d.journalGiven)
        return html + "<p id=\"alarms\">No event journal was given.</p>";
    if (!d.journalProblem.isEmpty())
        return html + "<p id=\"alarms\" class=\"problem\">The event journal could not be read: " + E(d.journalProblem) +
               "</p>";
    if (d.alarms.empty())
        return html + "<p id=\"alarms\">None in the period.</p>";
    html += "<ul id=\"alarms\">";
    for (const JournalEvent& e : d.alarms) {
        // An event word such as "alarm-raised" loses its six-character prefix to give "raised",
        // used both as the item's class and as its shown word.
        const QString what = e.word.startsWith("alarm-") ? e.word.mid(6) : e.word;
        html += QString("<li class=\"%1\">%2 %3: %4</li>").arg(E(what), Time(e.time), E(what), E(e.text));
    }
    html += "</ul>";
    // alarmCount counts every alarm of the period while the list is capped, so 250 alarms show 200
    // items and "The first 200 of 250".
    if (d.alarmCount > static_cast<qint64>(d.alarms.size()))
        html += QString("<p>The first %1 of %2; the report and \"hvx events\" list them all.</p>")
                    .arg(d.alarms.size())
                    .arg(d.alarmCount);
    return html;
}

}  // namespace

QByteArray HistoryPage(const HistoryPeriod& period, const HistoryData& d, const QTimeZone& zone)
{
    // PeriodQuery's values are percent-encoded already; escaping the whole query turns its & into
    // &amp; for the href attributes it goes into.
    const QString query = E(PeriodQuery(period));
    QString page = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                   "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                   "<title>History of " + E(d.logName) + "</title><style>" + kStyle + "</style></head><body>";
    page += "<header><h1>History of <span id=\"log\">" + E(d.logName) + "</span></h1></header><main>";
    page += "<form method=\"get\" action=\"/history\">"
            "<label>From <input name=\"from\" value=\"" + E(period.fromText) + "\"></label>"
            "<label>To <input name=\"to\" value=\"" + E(period.toText) + "\"></label>"
            "<button type=\"submit\">Show</button></form>";
    // The end is shown one second before untilMs: an untilMs at 00:00:00 shows as 23:59:59.
    page += "<p id=\"period\">" + Time(LocalTimeMapper(zone).AtUtc(period.range.fromMs)) + " to " +
            Time(LocalTimeMapper(zone).AtUtc(period.range.untilMs - 1000)) + "</p>";
    if (!d.logProblem.isEmpty())
        page += "<p id=\"log-problem\" class=\"problem\">The log could not be read to its end: " + E(d.logProblem) +
                "</p>";
    page += HistorySvg(d.buckets, zone);
    page += Figures(d);
    page += Alarms(d);
    page += "<h2>Seal</h2><p id=\"seal\">" + E(d.sealLine) + "</p>";
    if (d.sealCheckedMs > 0) {
        const QDateTime checked = QDateTime::fromMSecsSinceEpoch(d.sealCheckedMs, Qt::UTC);
        // The offset is taken at the check's own instant, so a check made on the other side of a
        // daylight-saving change still shows its own local time.
        page += "<p id=\"seal-checked\">Checked " + Time(Instant{d.sealCheckedMs, zone.offsetFromUtc(checked)}) +
                ", and again when the seal next grows (each hour).</p>";
    }
    page += "<p class=\"downloads\"><a id=\"csv\" href=\"/history.csv?" + query + "\">CSV of the period</a>"
            "<a id=\"report\" href=\"/report.pdf?" + query + "\">Report (PDF)</a></p>";
    page += "</main></body></html>\n";
    return page.toUtf8();
}
