/*
 * Wires the recorder into the web front. The acknowledgement pages reach the engine and
 * acknowledge through the recorder; the history pages take the log, journal and public key from
 * the settings; and the mails get links built from an existing front.
 */
#include "WebAcknowledge.h"

#include "EngineAckDesk.h"
#include "SealKey.h"


std::unique_ptr<AckFront> MakeRecorderAckFront(Recorder& recorder, const Clock& clock, const QString& incubator,
                                               const QString& secretPath, QString& error)
{
    auto tokens = AckTokens::Open(secretPath, error);
    if (!tokens)
        return nullptr;
    // The lambdas hold the recorder by reference, so the recorder must outlive the returned front.
    AckDesk desk = EngineAckDesk(
        incubator, [&recorder] { return &recorder.Engine(); },
        [&recorder](std::optional<AlarmKind> kind, const Acknowledger& by) {
            // No kind acknowledges every alarm; a given kind acknowledges only that one.
            if (kind)
                recorder.AcknowledgeAlarm(*kind, by);
            else
                recorder.AcknowledgeAlarms(by);
        },
        clock);
    return std::make_unique<AckFront>(std::move(*tokens), std::move(desk));
}

HistorySources RecorderHistorySources(const RecorderSettings& settings)
{
    HistorySources sources;
    sources.logPath = settings.Log;
    sources.journalPath = settings.Events;
    QString error;
    // A key that does not load leaves publicKey unset and its error is dropped; the log and
    // journal paths are still returned.
    if (const auto key = LoadSealKey(settings.SealKey, error))
        sources.publicKey = PublicKeyText(key->publicKey);
    return sources;
}

void GiveMailsLinks(Recorder& recorder, const AckFront& front, const QString& baseUrl)
{
    recorder.SetMailLinks(MailLinks(front, baseUrl));
}
