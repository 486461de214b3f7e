#pragma once
// The recorder's alarms as the web front's acknowledgement pages see and
// acknowledge them, the links its mails carry, and what its history pages
// read.
#include "AckFront.h"
#include "Clock.h"
#include "HistorySources.h"
#include "Recorder.h"

#include <memory>

// The pages for `recorder`; none, with `error`, when the link secret
// cannot be read or made.
std::unique_ptr<AckFront> MakeRecorderAckFront(Recorder& recorder, const Clock& clock, const QString& incubator,
                                               const QString& secretPath, QString& error);

// What the history pages read: the recorder's log, journal and the public
// half of its seal key.
HistorySources RecorderHistorySources(const RecorderSettings& settings);

// Every alarm mail then carries a link to `baseUrl` for its recipient.
void GiveMailsLinks(Recorder& recorder, const AckFront& front, const QString& baseUrl);
