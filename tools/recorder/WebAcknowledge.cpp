#include "WebAcknowledge.h"

#include "SealKey.h"

#include <QDir>
#include <QFileInfo>

QString LinkSecretPath(const QString& sealKeyPath) { return QFileInfo(sealKeyPath).dir().filePath("web-link.key"); }

std::unique_ptr<AckFront> MakeRecorderAckFront(Recorder& recorder, const Clock& clock, const QString& incubator,
                                               const QString& secretPath, QString& error)
{
    auto tokens = AckTokens::Open(secretPath, error);
    if (!tokens)
        return nullptr;
    AckDesk desk;
    desk.incubator = incubator;
    desk.active = [&recorder](AlarmKind kind) -> std::optional<AlarmOnPage> {
        const Acquisition& engine = recorder.Engine();
        const EngineSnapshot snapshot = engine.Snapshot();
        const AlarmSnapshot& alarm = snapshot.Alarm(kind);
        const TDateTime raised = engine.Notifier().RaisedAt(kind);
        if (!alarm.active || raised == 0)
            return std::nullopt;
        AlarmOnPage page;
        page.kind = kind;
        page.since = InstantOfLocalTime(raised);
        page.acknowledged = alarm.acknowledged;
        if (snapshot.reading) {
            page.temperature = snapshot.reading->temperature;
            page.setpoint = snapshot.reading->setpoint;
        }
        page.text = engine.Notifier().RaisedText(kind);
        page.told = engine.Notifier().Told(kind);
        return page;
    };
    desk.acknowledge = [&recorder](std::optional<AlarmKind> kind, const QString& who, const QString& reason) {
        if (kind)
            recorder.AcknowledgeAlarm(*kind, {who, reason});
        else
            recorder.AcknowledgeAlarms({who, reason});
    };
    desk.nowMs = [&clock] { return InstantOfLocalTime(clock.Now()).utcMs; };
    return std::make_unique<AckFront>(std::move(*tokens), std::move(desk));
}

HistorySources RecorderHistorySources(const RecorderSettings& settings)
{
    HistorySources sources;
    sources.logPath = settings.Log;
    sources.journalPath = settings.Events;
    QString error;
    if (const auto key = LoadSealKey(settings.SealKey, error))
        sources.publicKey = PublicKeyText(key->publicKey);
    return sources;
}

void GiveMailsLinks(Recorder& recorder, const AckFront& front, const QString& baseUrl)
{
    recorder.SetMailLinks([&front, baseUrl](const AlarmNotice& notice, const QString& recipient) {
        return front.LinkFor(baseUrl, notice.alarm, InstantOfLocalTime(notice.since).utcMs, recipient);
    });
}
