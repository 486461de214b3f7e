#pragma once
// The acknowledgement pages' desk over an engine, for the recorder and the
// window alike: the active alarms as the engine and its notifier know them,
// and an acknowledgement handed to the program's own way of making one.
#include "AckFront.h"
#include "Acquisition.h"
#include "Clock.h"

#include <functional>

using AcknowledgeFunction = std::function<void(std::optional<AlarmKind> kind, const Acknowledger& by)>;

// Each alarm mail's own link to `baseUrl`, for its recipient.
std::function<QString(const AlarmNotice&, const QString& recipient)> MailLinks(const AckFront& front, const QString& baseUrl);

// `engine`: nullptr while there is none (the window before its interface
// window).
AckDesk EngineAckDesk(const QString& incubator, std::function<const Acquisition*()> engine,
                      AcknowledgeFunction acknowledge, const Clock& clock);
