#pragma once
// The outputs the settings ask for, installed into a notifier: the one place
// where the window and the recorder turn [notify] into mail and a command.
#include "AlarmNotifier.h"
#include "NotifySettings.h"

void InstallNotifyOutputs(AlarmNotifier& notifier, const NotifySettings& settings);
