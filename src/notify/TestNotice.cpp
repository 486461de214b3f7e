/*
 * Sends a test notice through the same outputs an alarm uses and gathers one outcome per output.
 * SendTestNotice builds the notice and the outputs, and keeps them with the outcomes in one shared
 * Pending object that every delivery callback holds. JournalTestNotice turns the finished outcomes
 * into journal lines.
 */
#include "TestNotice.h"

#include "AlarmNotifier.h"
#include "JournalWords.h"
#include "NotifyOutputs.h"
#include "SendmailCheck.h"

#include <QSysInfo>

#include <memory>

void SendTestNotice(const NotifySettings& settings, const TestNoticeRequest& request,
                    std::function<void(const std::vector<OutputOutcome>&)> done)
{
    AlarmNotice notice;
    notice.incubator = request.incubator;
    notice.kind = NoticeKind::Test;
    notice.at = notice.since = request.at;
    notice.text = "by " + request.askedBy;
    notice.host = QSysInfo::machineHostName();
    // The first list is who hears of every alarm; a set-up that only
    // escalates is tested on the escalation's list.
    notice.mailTo = settings.mailTo.isEmpty() ? settings.escalateTo : settings.mailTo;

    // Shared by the outputs' reports, which may come in any order.
    struct Pending {
        std::vector<std::unique_ptr<NoticeOutput>> outputs;
        std::vector<OutputOutcome> outcomes;
        size_t left = 0;
        std::function<void(const std::vector<OutputOutcome>&)> done;
    };
    // Each report lambda holds this pointer, so the outputs and `done` stay alive after this
    // function returns, until the last asynchronous report has run.
    auto pending = std::make_shared<Pending>();
    pending->outputs = MakeNotifyOutputs(settings);
    pending->outcomes.resize(pending->outputs.size());
    pending->left = pending->outputs.size();
    pending->done = std::move(done);
    // With no outputs the count could never reach zero, so `done` is called here with an empty
    // list.
    if (pending->outputs.empty()) {
        pending->done({});
        return;
    }
    // Outcomes are written by index, so their order stays that of the outputs, mail first,
    // whatever order reports arrive in; `done` runs when `left` reaches zero.
    const auto report = [pending](size_t i, bool ok, const QString& detail) {
        pending->outcomes[i].delivered = ok;
        pending->outcomes[i].detail = detail;
        if (--pending->left == 0)
            pending->done(pending->outcomes);
    };
    // Checked once, before any output runs; a mail output whose sendmail cannot start is reported
    // failed without running sendmail.
    const QString mailProblem = MailSetupProblem(settings);
    for (size_t i = 0; i < pending->outputs.size(); ++i) {
        NoticeOutput& output = *pending->outputs[i];
        pending->outcomes[i].output = output.Name();
        // The mail output is recognised by its Name(); its detail is the short ProgramStartProblem
        // text plus the recipients, not the longer MailSetupProblem advice.
        if (output.Name() == "mail" && !mailProblem.isEmpty())
            report(i, false, ProgramStartProblem(settings.sendmail) + " (to " + notice.mailTo.join(", ") + ')');
        else
            output.Deliver(notice, [report, i](bool ok, const QString& detail) { report(i, ok, detail); });
    }
}

void JournalTestNotice(const std::function<void(const QString& word, const QString& text)>& write,
                       const QString& askedBy, const std::vector<OutputOutcome>& outcomes)
{
    // e.g. {"command", false, "exit status 1"} asked by "operator" writes NotifyFailed with "test
    // by command, asked by operator: exit status 1".
    for (const OutputOutcome& o : outcomes)
        write(o.delivered ? JournalWord::Notified : JournalWord::NotifyFailed,
              QString("test by %1, asked by %2: %3").arg(o.output, askedBy, o.detail));
}
