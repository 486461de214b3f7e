/*
 * Turns the [notify] settings into notice outputs and installs them into a notifier.
 * MakeNotifyOutputs decides which outputs exist and in what order. InstallNotifyOutputs clears the
 * notifier, gives it the settings, then adds each output in that order.
 */
#include "NotifyOutputs.h"

#include "CommandOutput.h"
#include "MailOutput.h"

std::vector<std::unique_ptr<NoticeOutput>> MakeNotifyOutputs(const NotifySettings& settings, MailOutput::LinkMaker links)
{
    std::vector<std::unique_ptr<NoticeOutput>> outputs;
    // Either list having an address is enough, so a set-up that only escalates still gets a mail
    // output.
    if (!settings.mailTo.isEmpty() || !settings.escalateTo.isEmpty())
        outputs.push_back(std::make_unique<MailOutput>(settings.sendmail, settings.Sender(), std::move(links)));
    if (!settings.command.isEmpty())
        outputs.push_back(std::make_unique<CommandOutput>(settings.command));
    return outputs;
}

void InstallNotifyOutputs(AlarmNotifier& notifier, const NotifySettings& settings, MailOutput::LinkMaker links)
{
    // Clearing first lets a second install replace the outputs rather than add a second mail or
    // command output.
    notifier.ClearOutputs();
    notifier.SetSettings(settings);
    for (std::unique_ptr<NoticeOutput>& output : MakeNotifyOutputs(settings, std::move(links)))
        notifier.AddOutput(std::move(output));
}
