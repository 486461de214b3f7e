/*
 * Serves the two ways of acknowledging an alarm over the web: a mailed token link and a form for a
 * signed-in user. Routes hands both paths to AnswerLink and AnswerSignedIn, which show the alarm
 * on GET or HEAD and acknowledge only on a form POST. A link is checked by Holding against spent_,
 * the token's expiry and the alarm's raising. Each failed link costs its address a count in
 * failures_, and Refuse holds later answers back by a doubling delay from DelayFor.
 */
#include "AckFront.h"

#include "Alarms.h"
#include "Instant.h"
#include "IsoTime.h"
#include "OneLine.h"
#include "StatusPage.h"

#include <QTimer>

namespace {

// Wrong tokens an address may send before its answers slow down, and the
// longest an answer is held back.
constexpr int kFreeFailures = 3;
constexpr qint64 kMaxDelayMs = 10000;
// Failures are forgotten after a quiet quarter of an hour; past this many
// addresses the oldest memory goes.
constexpr qint64 kForgetMs = 15 * 60 * 1000;
// When a new address arrives with the table at this size, Refuse empties the whole table, not one
// entry.
constexpr qsizetype kMaxAddresses = 4096;

constexpr char kStyle[] = R"(
*{box-sizing:border-box}
body{margin:0;font-family:sans-serif;background:#f4f4f4;color:#1a1a1a}
header{padding:.6em 1em;background:#c62828;color:#fff}
header h1{margin:0;font-size:1.6em;overflow-wrap:anywhere}
main{padding:0 1em 1em;max-width:40em;margin:0 auto}
dl{display:grid;grid-template-columns:max-content 1fr;gap:.3em 1em}
dt{font-weight:bold}dd{margin:0;overflow-wrap:anywhere}
textarea{width:100%;font:inherit;min-height:4em}
button{font:inherit;font-size:1.2em;padding:.5em 1.2em;margin-top:.6em}
)";

// Fixed notation with two decimals, so 37.456 shows as "37.46 °C"; an absent value shows as a
// dash.
QString Degrees(std::optional<double> value) { return value ? QString::number(*value, 'f', 2) + " °C" : QString("–"); }

// Escapes only the title, which fills both the page title and the heading; `body` goes in as it
// is, so each caller escapes its own texts.
WebAnswer Page(int status, const QString& title, const QString& body)
{
    WebAnswer answer;
    answer.status = status;
    answer.contentType = "text/html; charset=utf-8";
    // Nobody else's page may frame these forms.
    answer.headers = {{"X-Frame-Options", "DENY"}, {"Content-Security-Policy", "frame-ancestors 'none'"},
                      {"Referrer-Policy", "no-referrer"}};
    answer.body = QString("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1</title><style>%2</style></head>\n<body><header><h1>%1</h1></header>\n<main>%3"
                          "</main></body></html>\n")
                      .arg(HtmlEscaped(title), QString(kStyle), body)
                      .toUtf8();
    return answer;
}

// Alarm text, incubator, time and recipients are escaped; the kind name and the degrees go in as
// the code produces them.
QString AlarmFacts(const QString& incubator, const AlarmOnPage& alarm)
{
    QString facts = "<dl>";
    facts += "<dt>Incubator</dt><dd id=\"incubator\">" + HtmlEscaped(incubator) + "</dd>";
    facts += "<dt>Alarm</dt><dd id=\"kind\">" + AlarmKindName(alarm.kind) + "</dd>";
    facts += "<dt>Temperature</dt><dd>" + Degrees(alarm.temperature) + "</dd>";
    facts += "<dt>Setpoint</dt><dd>" + Degrees(alarm.setpoint) + "</dd>";
    facts += "<dt>Since</dt><dd id=\"since\">" + HtmlEscaped(IsoLocalTime(alarm.since)) + "</dd>";
    facts += "<dt>What</dt><dd>" + HtmlEscaped(alarm.text) + "</dd>";
    facts += "<dt>Told</dt><dd id=\"told\">" +
             (alarm.told.isEmpty() ? QString("nobody yet") : HtmlEscaped(alarm.told.join("; "))) + "</dd>";
    return facts + "</dl>";
}

// `hidden` is inserted as raw HTML: callers pass either nothing or the form-token input. The
// textarea's maxlength binds only the browser; Reason cuts the text again on the server.
QString ReasonForm(const QString& action, const QString& hidden)
{
    return "<form method=\"post\" action=\"" + HtmlEscaped(action) + "\">" + hidden +
           "<p><label for=\"reason\">Reason</label><br><textarea id=\"reason\" name=\"reason\" maxlength=\"" +
           QString::number(kMaxAcknowledgeReasonLength) +
           "\"></textarea></p><button type=\"submit\">Acknowledge</button></form>";
}

// A form's fields; "+" is a blank in this encoding.
QUrlQuery FormFields(const WebRequest& request)
{
    // Pluses become blanks before QUrlQuery decodes, so a literal plus, sent as %2B, comes out of
    // decoding as "+".
    QByteArray body = request.body;
    body.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(body));
}

QString Reason(const WebRequest& request)
{
    // Trimmed before it is cut, so leading and trailing blanks do not use up the length limit; a
    // missing field gives an empty reason.
    return OneLine(FormFields(request).queryItemValue("reason", QUrl::FullyDecoded)).trimmed().left(kMaxAcknowledgeReasonLength);
}

bool IsForm(const WebRequest& request)
{
    // startsWith, because the header may carry parameters such as "; charset=UTF-8"; the lowering
    // makes the match case-insensitive.
    return request.contentType.trimmed().toLower().startsWith("application/x-www-form-urlencoded");
}

}  // namespace

QString PeerText(const QHostAddress& peer)
{
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    // A plain IPv4 peer also reports mapped, so a client reads the same over IPv4 and IPv4-mapped
    // IPv6, and failures_ counts it under one key.
    return mapped ? QHostAddress(v4).toString() : peer.toString();
}

AckFront::AckFront(AckTokens tokens, AckDesk desk, qint64 firstDelayMs)
    : tokens_(std::move(tokens)), desk_(std::move(desk)), firstDelayMs_(firstDelayMs)
{
}

QString AckFront::LinkFor(const QString& baseUrl, AlarmKind kind, qint64 raisedMs, const QString& recipient) const
{
    QString base = baseUrl;
    while (base.endsWith('/'))
        base.chop(1);
    // The expiry is fixed when the link is made, from the desk's clock, not the system clock.
    return base + "/ack/" + tokens_.Issue({kind, raisedMs, recipient, desk_.nowMs() + AckTokens::kLifetimeMs});
}

std::vector<WebRoute> AckFront::Routes()
{
    WebRoute link;
    link.serves = [](const WebRequest& r) { return r.path.startsWith("/ack/"); };
    link.open = true;
    link.changes = true;
    // Both handlers capture `this`: the routes must not be used after this AckFront is gone.
    link.answer = [this](const WebRequest& r, const QString&, std::function<void(WebAnswer)> done) {
        AnswerLink(r, std::move(done));
    };
    WebRoute signedIn;
    signedIn.serves = [](const WebRequest& r) { return r.path == "/acknowledge"; };
    signedIn.changes = true;
    signedIn.answer = [this](const WebRequest& r, const QString& user, std::function<void(WebAnswer)> done) {
        AnswerSignedIn(r, user, std::move(done));
    };
    return {link, signedIn};
}

std::optional<std::pair<AckTarget, AlarmOnPage>> AckFront::Holding(QStringView token) const
{
    // A used token is refused before it is even read.
    if (spent_.count(token.toString()))
        return std::nullopt;
    const auto target = tokens_.Read(token);
    if (!target || desk_.nowMs() > target->expiresMs)
        return std::nullopt;
    const auto alarm = desk_.active(target->kind);
    // A token names the raising's time: after an alarm ends and the same kind is raised again, an
    // older link no longer matches.
    if (!alarm || alarm->acknowledged || alarm->since.utcMs != target->raisedMs)
        return std::nullopt;
    return std::pair{*target, *alarm};
}

qint64 AckFront::DelayFor(const QString& peer) const
{
    const auto it = failures_.constFind(peer);
    if (it == failures_.cend() || it->count < kFreeFailures)
        return 0;
    // With 250 ms: count 3 waits 250 ms, 4 waits 500, 9 would wait 16000 and is capped at 10000.
    // Capping the shift at 10 keeps it bounded however high the count climbs.
    return std::min<qint64>(kMaxDelayMs, firstDelayMs_ << std::min(it->count - kFreeFailures, 10));
}

void AckFront::Refuse(const WebRequest& request, std::function<void(WebAnswer)> done)
{
    const QString peer = PeerText(request.peer);
    const qint64 now = desk_.nowMs();
    if (failures_.size() >= kMaxAddresses && !failures_.contains(peer))
        failures_.clear();
    Failures& f = failures_[peer];
    // After a quiet spell the count starts again from zero, so this failure counts as the first.
    if (now - f.lastMs > kForgetMs)
        f.count = 0;
    ++f.count;
    f.lastMs = now;
    // One answer for every cause, so a caller cannot tell which check failed.
    WebAnswer answer = Page(404, "Not a valid link",
                            "<p>This link acknowledges nothing: it may have been used already, its alarm may be over "
                            "or acknowledged, or it is older than 24 hours.</p>");
    // The count is raised first: with the defaults the first two failures are answered at once,
    // the third after 250 ms, the fourth after 500 ms.
    const qint64 delay = DelayFor(peer);
    if (delay == 0) {
        done(std::move(answer));
        return;
    }
    // The timer's context is `this`: if the AckFront is destroyed first, the held answer is never
    // sent.
    QTimer::singleShot(delay, this, [done, answer = std::make_shared<WebAnswer>(std::move(answer))]() mutable {
        done(std::move(*answer));
    });
}

void AckFront::AnswerLink(const WebRequest& request, std::function<void(WebAnswer)> done)
{
    // Everything after "/ack/" is the token, further slashes included.
    const QString token = request.path.mid(int(strlen("/ack/")));
    const bool post = request.method == "POST";
    if (!post && request.method != "GET" && request.method != "HEAD") {
        done(MethodNotAllowed("GET, HEAD, POST"));
        return;
    }
    const auto holding = Holding(token);
    if (!holding) {
        Refuse(request, std::move(done));
        return;
    }
    const auto& [target, alarm] = *holding;
    // GET and HEAD only show the form; it posts back to the same path, so the POST carries the
    // token as well.
    if (!post) {
        done(Page(200, "Acknowledge the " + AlarmKindName(alarm.kind) + " alarm of " + desk_.incubator,
                  AlarmFacts(desk_.incubator, alarm) + "<p>You acknowledge it as <b id=\"recipient\">" +
                      HtmlEscaped(target.recipient) + "</b>.</p>" + ReasonForm(request.path, {})));
        return;
    }
    // A POST of the wrong type neither spends the token nor counts as a failure.
    if (!IsForm(request)) {
        done(PlainAnswer(415, "Unsupported Media Type: the form's fields are expected"));
        return;
    }
    const QString reason = Reason(request);
    const QString who = OneLine(target.recipient) + " (mail link, from " + PeerText(request.peer) + ")";
    // Spent before the acknowledgement runs, so the token holds no more whatever acknowledge does;
    // success also clears this address's failures.
    spent_.insert(token);
    desk_.acknowledge(alarm.kind, who, reason);
    failures_.remove(PeerText(request.peer));
    done(Page(200, "Acknowledged",
              "<p id=\"done\">The " + AlarmKindName(alarm.kind) + " alarm of " + HtmlEscaped(desk_.incubator) +
                  " is acknowledged by " + HtmlEscaped(who) + (reason.isEmpty() ? QString() : ": " + HtmlEscaped(reason)) +
                  ".</p>"));
}

void AckFront::AnswerSignedIn(const WebRequest& request, const QString& user, std::function<void(WebAnswer)> done)
{
    // Without users nobody signs in, and nobody acknowledges here without
    // a name.
    if (user.isEmpty()) {
        // The user name is empty when nobody signed in, as with no users configured.
        done(PlainAnswer(403, "Forbidden: acknowledging here needs a user of the web configuration"));
        return;
    }
    const bool post = request.method == "POST";
    if (!post && request.method != "GET" && request.method != "HEAD") {
        done(MethodNotAllowed("GET, HEAD, POST"));
        return;
    }
    QString facts;
    for (const AlarmKind kind : kAlarmKinds)
        if (const auto alarm = desk_.active(kind); alarm && !alarm->acknowledged)
            facts += AlarmFacts(desk_.incubator, *alarm);
    if (!post) {
        // The form token is bound to this user; the POST is checked against it by FormTokenHolds.
        const QString hidden = "<input type=\"hidden\" name=\"form\" value=\"" + tokens_.FormToken(user) + "\">";
        done(Page(200, "Acknowledge the alarms of " + desk_.incubator,
                  facts.isEmpty() ? QString("<p id=\"none\">No alarm waits to be acknowledged.</p>")
                                  : facts + "<p>You acknowledge them as <b id=\"user\">" + HtmlEscaped(user) +
                                        "</b>.</p>" + ReasonForm("/acknowledge", hidden)));
        return;
    }
    // The form's own token: a page on another site that posts here with the
    // browser's remembered password cannot know it.
    if (!IsForm(request) || !tokens_.FormTokenHolds(user, FormFields(request).queryItemValue("form"))) {
        done(PlainAnswer(403, "Forbidden: post the form of this page"));
        return;
    }
    const QString reason = Reason(request);
    const QString who = OneLine(user) + " (web, from " + PeerText(request.peer) + ")";
    // No kind: every active alarm is acknowledged, even when none was listed on the page.
    desk_.acknowledge(std::nullopt, who, reason);
    done(Page(200, "Acknowledged",
              "<p id=\"done\">The alarms of " + HtmlEscaped(desk_.incubator) + " are acknowledged by " +
                  HtmlEscaped(who) + (reason.isEmpty() ? QString() : ": " + HtmlEscaped(reason)) + ".</p>"));
}
