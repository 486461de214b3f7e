#pragma once
// The outputs the settings ask for, installed into a notifier: the one place
// where the window and the recorder turn [notify] into mail and a command.
#include "AlarmNotifier.h"
#include "MailOutput.h"
#include "NotifySettings.h"

#include <memory>
#include <vector>

// Mail first (when any address is set), then the command (when one is).
// `links`: each mail's own acknowledgement link (the web front's), if any.
std::vector<std::unique_ptr<NoticeOutput>> MakeNotifyOutputs(const NotifySettings& settings,
                                                             MailOutput::LinkMaker links = {});
void InstallNotifyOutputs(AlarmNotifier& notifier, const NotifySettings& settings, MailOutput::LinkMaker links = {});
