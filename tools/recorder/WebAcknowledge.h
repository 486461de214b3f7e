#pragma once
// The recorder's alarms as the web front's acknowledgement pages see and
// acknowledge them, and the links its mails carry.
#include "AckFront.h"
#include "Clock.h"
#include "Recorder.h"

#include <memory>

// The secret for the mails' links: beside the seal key, "web-link.key".
QString LinkSecretPath(const QString& sealKeyPath);

// The pages for `recorder`; none, with `error`, when the link secret
// cannot be read or made.
std::unique_ptr<AckFront> MakeRecorderAckFront(Recorder& recorder, const Clock& clock, const QString& incubator,
                                               const QString& secretPath, QString& error);

// Every alarm mail then carries a link to `baseUrl` for its recipient.
void GiveMailsLinks(Recorder& recorder, const AckFront& front, const QString& baseUrl);
