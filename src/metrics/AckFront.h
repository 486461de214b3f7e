#pragma once
// Acknowledging an alarm from the web front:
//   - GET /ack/TOKEN, from an alarm mail's link, needs no password: the
//     token is the credential, for that alarm's raising and that recipient
//     alone. It shows the alarm and a form; only the form's POST
//     acknowledges, since mail scanners and link previews open links.
//   - GET /acknowledge, for a user signed in with the web configuration's
//     users: the active alarms and a form; its POST acknowledges them.
// A link that does not hold (unknown, edited, used, expired, its alarm over
// or acknowledged) gets one plain answer, whatever the reason, and an
// address that keeps trying is answered more and more slowly.
#include "AckTokens.h"
#include "AlarmKinds.h"
#include "Instant.h"
#include "WebRoute.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

// An active alarm as the pages show it.
struct AlarmOnPage {
    AlarmKind kind = AlarmKind::Deviation;
    Instant since;  // the raising's time as its notices carry it; a link names its utcMs
    bool acknowledged = false;
    std::optional<double> temperature, setpoint;
    QString text;     // the alarm's own words
    QStringList told;  // "mail to a@lab.example", one delivery a line
};

// What the pages need of the program.
struct AckDesk {
    QString incubator;
    // The alarm of that kind while it is active.
    std::function<std::optional<AlarmOnPage>(AlarmKind)> active;
    // Acknowledges the alarm (all active ones: none) as `who`, for `reason`.
    std::function<void(std::optional<AlarmKind>, const QString& who, const QString& reason)> acknowledge;
    // UTC ms since the epoch, the program's clock.
    std::function<qint64()> nowMs;
};

class AckFront final : public QObject {
public:
    // `firstDelayMs`: how long the first answer held back waits; each
    // further one twice as long, up to ten seconds.
    AckFront(AckTokens tokens, AckDesk desk, qint64 firstDelayMs = 250);

    // The link for one recipient of a notice of the alarm raised at
    // `raisedMs` (its Instant's utcMs): `baseUrl` + "/ack/" + a token valid
    // for 24 hours.
    QString LinkFor(const QString& baseUrl, AlarmKind kind, qint64 raisedMs, const QString& recipient) const;

    std::vector<WebRoute> Routes();

private:
    struct Failures {
        int count = 0;
        qint64 lastMs = 0;
    };

    void AnswerLink(const WebRequest& request, std::function<void(WebAnswer)> done);
    void AnswerSignedIn(const WebRequest& request, const QString& user, std::function<void(WebAnswer)> done);
    // The link's alarm when it holds now.
    std::optional<std::pair<AckTarget, AlarmOnPage>> Holding(QStringView token) const;
    void Refuse(const WebRequest& request, std::function<void(WebAnswer)> done);
    qint64 DelayFor(const QString& peer) const;

    AckTokens tokens_;
    AckDesk desk_;
    qint64 firstDelayMs_;
    std::set<QString> spent_;
    QHash<QString, Failures> failures_;
};

// The peer as a person reads it: 192.0.2.7 rather than ::ffff:192.0.2.7.
QString PeerText(const QHostAddress& peer);
