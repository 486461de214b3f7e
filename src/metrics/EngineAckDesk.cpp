/*
 * Builds the callbacks that the acknowledgement pages and alarm mails use over an engine.
 * MailLinks turns each notice into the front's link, stamped with the UTC milliseconds of the
 * moment the alarm was raised. EngineAckDesk fills a desk: its active callback reads a fresh
 * snapshot and the notifier on every call, its acknowledge callback forwards to the given
 * function, and its nowMs callback reads the given clock. The front and the clock are captured by
 * reference, so both must outlive the returned callbacks.
 */
#include "EngineAckDesk.h"

std::function<QString(const AlarmNotice&, const QString& recipient)> MailLinks(const AckFront& front, const QString& baseUrl)
{
    return [&front, baseUrl](const AlarmNotice& notice, const QString& recipient) {
        return front.LinkFor(baseUrl, notice.alarm, InstantOfLocalTime(notice.since).utcMs, recipient);
    };
}

AckDesk EngineAckDesk(const QString& incubator, std::function<const Acquisition*()> engine,
                      AcknowledgeFunction acknowledge, const Clock& clock)
{
    AckDesk desk;
    desk.incubator = incubator;
    // The engine is asked anew on each call, so one that appears later is seen; no engine, an
    // inactive alarm or a raise time of zero all give no page.
    desk.active = [engine](AlarmKind kind) -> std::optional<AlarmOnPage> {
        const Acquisition* acquisition = engine();
        if (!acquisition)
            return std::nullopt;
        const EngineSnapshot snapshot = acquisition->Snapshot();
        const AlarmSnapshot& alarm = snapshot.Alarm(kind);
        const TDateTime raised = acquisition->Notifier().RaisedAt(kind);
        if (!alarm.active || raised == 0)
            return std::nullopt;
        AlarmOnPage page;
        page.kind = kind;
        page.since = InstantOfLocalTime(raised);
        page.acknowledged = alarm.acknowledged;
        // Without a reading, temperature and setpoint stay as AlarmOnPage leaves them.
        if (snapshot.reading) {
            page.temperature = snapshot.reading->temperature;
            page.setpoint = snapshot.reading->setpoint;
        }
        page.text = acquisition->Notifier().RaisedText(kind);
        page.told = acquisition->Notifier().Told(kind);
        return page;
    };
    desk.acknowledge = [acknowledge = std::move(acknowledge)](std::optional<AlarmKind> kind, const QString& who,
                                                              const QString& reason) { acknowledge(kind, {who, reason}); };
    desk.nowMs = [&clock] { return InstantOfLocalTime(clock.Now()).utcMs; };
    return desk;
}
