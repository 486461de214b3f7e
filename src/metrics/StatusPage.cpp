/*
 * Builds the whole status page as one UTF-8 HTML string. It contains an inline stylesheet, a
 * header whose colour comes from the body's state class, the large temperature with setpoint and
 * reading time, port and logging facts, an optional clock notice, the active alarms, an
 * acknowledge link, the trend drawing from TrendSvg and a footer. Every text from outside goes
 * through HtmlEscaped before it is inserted. A meta refresh makes the page reload itself. Ids on
 * the elements that carry values let a program find each one.
 */
#include "StatusPage.h"

#include "IsoTime.h"
#include "TrendSvg.h"

#include <algorithm>
#include <cmath>

namespace {

// The body classes .normal, .alarm, .acknowledged, .no-reading and .port-failed pick the header
// colour. The body class is EngineStateName's word, so these selectors only take effect where the
// two spellings match.
constexpr char kStyle[] = R"(
*{box-sizing:border-box}
body{margin:0;font-family:sans-serif;background:#f4f4f4;color:#1a1a1a}
header{padding:.6em max(1em,calc((100% - 58em)/2));color:#fff}
header h1{margin:0;font-size:clamp(1.5em,4vw,2.6em);overflow-wrap:anywhere}
header p{margin:.2em 0 0;font-size:1.2em;font-weight:bold;text-transform:uppercase;letter-spacing:.05em}
.normal header{background:#2e7d32}
.alarm header{background:#c62828}
.acknowledged header{background:#f9a825;color:#1a1a1a}
.no-reading header{background:#616161}
.port-failed header{background:#5d0b0b}
main{padding:0 1em 1em;max-width:60em;margin:0 auto}
.temperature{font-size:clamp(4rem,22vw,11rem);font-weight:bold;margin:.1em 0 0;line-height:1;font-variant-numeric:tabular-nums}
.temperature small{font-size:.35em;font-weight:normal}
.facts{font-size:1.15em;margin:.4em 0;overflow-wrap:anywhere}
h2{font-size:1.1em;margin:1.2em 0 .4em}
ul.alarms{list-style:none;padding:0;margin:0}
ul.alarms li{padding:.5em .7em;margin:.3em 0;border-left:.4em solid #c62828;background:#fff;overflow-wrap:anywhere}
ul.alarms li.acknowledged{border-color:#f9a825}
svg.trend{display:block;width:100%;height:auto;max-height:50vh;background:#fff;font-size:18px}
svg.trend .plot{fill:none;stroke:#999}
svg.trend .grid{stroke:#ddd}
svg.trend polyline{fill:none;stroke-width:2;stroke-linejoin:round;stroke-linecap:round}
svg.trend .temperature{stroke:#1a237e}
svg.trend .setpoint{stroke:#c62828;stroke-dasharray:6 4}
.legend span{margin-right:1.2em}
.legend .t{color:#1a237e}.legend .s{color:#c62828}
.notice{padding:.5em .7em;margin:.6em 0;border-left:.4em solid #616161;background:#fff}
footer{color:#666;font-size:.85em;margin-top:1.5em}
)";

// These are the words shown in the header and the tab title. Normal breaks out to the return
// below, so a value outside the enum also reads "Normal".
QString StateTitle(EngineState state)
{
    switch (state) {
    case EngineState::PortFailed:
        return "Port failed";
    case EngineState::Alarm:
        return "Alarm";
    case EngineState::Acknowledged:
        return "Alarm acknowledged";
    case EngineState::NoReading:
        return "No reading";
    case EngineState::Normal:
        break;
    }
    return "Normal";
}

// Two decimals, so 37.004 becomes "37.00"; an absent, NaN or infinite value shows an en dash.
QString Degrees(std::optional<double> value)
{
    return value && std::isfinite(*value) ? QString::number(*value, 'f', 2) : QString("–");
}

// A moment as a reader wants it, with the exact instant for programs.
QString TimeElement(const Instant& instant, const QString& id = {})
{
    // The datetime attribute keeps the full ISO text for programs. The visible text is its first
    // 19 characters with the 'T' replaced by a blank.
    const QString iso = IsoLocalTime(instant);
    const QString shown = iso.left(19).replace('T', ' ');
    // The id attribute is written only when one is given, so two alarm times never get the same
    // id.
    return QString("<time%1 datetime=\"%2\">%3</time>").arg(id.isEmpty() ? QString() : " id=\"" + id + "\"", iso, shown);
}

// The kind name is capitalized for the bold heading but kept as it is in data-kind. The class is
// "acknowledged" or "active", and the stylesheet gives acknowledged items a yellow border.
QString AlarmItem(const StatusAlarm& a)
{
    QString kind = AlarmKindName(a.kind);
    kind[0] = kind[0].toUpper();
    QString text = QString("<strong>%1 alarm</strong>").arg(kind);
    if (a.since)
        text += ", raised " + TimeElement(*a.since);
    // Time, person and reason are added only for an acknowledged alarm, and each only when
    // present. The person and reason are escaped because they were typed by whoever acknowledged.
    if (a.acknowledged) {
        text += "; acknowledged";
        if (a.acknowledgedAt)
            text += ' ' + TimeElement(*a.acknowledgedAt);
        if (!a.by.isEmpty())
            text += " by <span class=\"by\">" + HtmlEscaped(a.by) + "</span>";
        if (!a.reason.isEmpty())
            text += ": <span class=\"reason\">" + HtmlEscaped(a.reason) + "</span>";
    }
    return QString("<li class=\"%1\" data-kind=\"%2\">%3</li>")
        .arg(a.acknowledged ? "acknowledged" : "active", AlarmKindName(a.kind), text);
}

}  // namespace

QByteArray StatusPage(const EngineStatus& s)
{
    const EngineState state = s.state;
    // The name is escaped once here and then used in both the title and the header.
    const QString name = HtmlEscaped(s.name);
    QString page;
    page += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    // The browser reloads the page every kStatusPageRefreshSeconds; the footer states the same
    // number.
    page += QString("<meta http-equiv=\"refresh\" content=\"%1\">").arg(kStatusPageRefreshSeconds);
    page += QString("<title>%1: %2</title>").arg(name, StateTitle(state));
    page += "<style>" + QString(kStyle) + "</style></head>\n";
    page += QString("<body class=\"%1\">").arg(EngineStateName(state));
    page += QString("<header><h1 id=\"name\">%1</h1><p id=\"state\" data-state=\"%2\">%3</p></header>\n<main>")
                .arg(name, EngineStateName(state), StateTitle(state));

    // Without a reading, both the temperature and the setpoint show the dash, and the reading time
    // is left out.
    page += QString("<p class=\"temperature\"><span id=\"temperature\">%1</span><small> °C</small></p>")
                .arg(s.reading ? Degrees(s.reading->temperature) : QString("–"));
    page += QString("<p class=\"facts\">Setpoint <span id=\"setpoint\">%1</span> °C")
                .arg(s.reading ? Degrees(s.reading->setpoint) : QString("–"));
    if (s.reading)
        page += " · read " + TimeElement(s.reading->time, "reading-time");
    page += "</p>";
    page += QString("<p class=\"facts\">Port <span id=\"port\">%1</span> %2 · ")
                .arg(HtmlEscaped(s.portName), s.portOpen ? "open" : "not open");
    page += s.loggingOn ? "Logging into <span id=\"log\">" + HtmlEscaped(s.logName) + "</span>"
                        : QString("Not logging");
    page += "</p>\n";
    // A notice, not an alarm: the readings are sound, only their times may drift.
    if (!s.clockSynchronized)
        page += "<p id=\"clock\" class=\"notice\">The system says its clock is not synchronized: the times "
                "logged may drift.</p>\n";

    // Only active alarms are listed; if none is active, the list is replaced by "None.".
    QString items;
    for (const StatusAlarm& a : s.alarms)
        if (a.active)
            items += AlarmItem(a);
    page += "<h2>Alarms</h2>";
    page += items.isEmpty() ? QString("<p id=\"alarms\">None.</p>") : "<ul id=\"alarms\" class=\"alarms\">" + items + "</ul>";
    // The link appears only when the caller allows it and at least one active alarm is still
    // unacknowledged. Active alarms that are all acknowledged do not offer it.
    if (s.offerAcknowledge && std::any_of(s.alarms.begin(), s.alarms.end(), [](const StatusAlarm& a) {
            return a.active && !a.acknowledged;
        }))
        page += "<p><a id=\"acknowledge\" href=\"/acknowledge\">Acknowledge…</a></p>";

    // The heading's 120 minutes matches the span that TrendSvg draws.
    page += "<h2>Last 120 minutes</h2>";
    page += "<p class=\"legend\"><span class=\"t\">━ temperature</span><span class=\"s\">╍ setpoint</span></p>";
    page += TrendSvg(s.minutes);

    // One arg() over all the texts: a chained one would read a "%1" inside
    // a text put in before it.
    page += QString("\n<footer>Harvix %1 · as of %2 · refreshes every %3 s</footer></main></body></html>\n")
                .arg(HtmlEscaped(s.version), TimeElement(s.now, "now"), QString::number(kStatusPageRefreshSeconds));
    // The bytes are UTF-8, matching both the meta charset and the content type.
    return page.toUtf8();
}
