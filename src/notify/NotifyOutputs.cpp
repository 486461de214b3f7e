#include "NotifyOutputs.h"

#include "CommandOutput.h"
#include "MailOutput.h"

void InstallNotifyOutputs(AlarmNotifier& notifier, const NotifySettings& settings, MailOutput::LinkMaker links)
{
    notifier.ClearOutputs();
    notifier.SetSettings(settings);
    if (!settings.mailTo.isEmpty() || !settings.escalateTo.isEmpty())
        notifier.AddOutput(std::make_unique<MailOutput>(settings.sendmail, settings.Sender(), std::move(links)));
    if (!settings.command.isEmpty())
        notifier.AddOutput(std::make_unique<CommandOutput>(settings.command));
}
