#include "MailOutput.h"

#include "AlarmMail.h"
#include "BoundedProcess.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <memory>

void MailOutput::Deliver(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done)
{
    if (!links_) {
        Send(notice, std::move(done));
        return;
    }
    // One mail a recipient, each with a link that only acknowledges as that
    // recipient; the notice went out when every mail did.
    struct Outcome {
        qsizetype waiting = 0;
        bool ok = true;
        QStringList details;
    };
    auto outcome = std::make_shared<Outcome>();
    outcome->waiting = notice.mailTo.size();
    for (const QString& recipient : notice.mailTo) {
        AlarmNotice own = notice;
        own.mailTo = {recipient};
        own.acknowledgeLink = links_(notice, recipient);
        Send(own, [outcome, done](bool ok, const QString& detail) {
            outcome->ok = outcome->ok && ok;
            outcome->details << detail;
            if (--outcome->waiting == 0)
                done(outcome->ok, outcome->details.join("; "));
        });
    }
}

void MailOutput::Send(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    MailEnvelope envelope;
    envelope.from = from_;
    envelope.to = notice.mailTo;
    envelope.date = InstantOfLocalTime(notice.at);
    const QString domain = from_.mid(from_.lastIndexOf('@') + 1);
    envelope.messageId = QString("harvix.%1.%2@%3").arg(now).arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')).arg(domain);
    ProcessRequest request;
    request.program = sendmail_;
    // -i: a line of a single dot is text, not the end; the recipients are
    // arguments behind "--", so none can be taken for an option.
    request.arguments = QStringList{"-i", "-f", from_, "--"} + notice.mailTo;
    request.input = ComposeAlarmMail(notice, envelope);
    const QString recipients = notice.mailTo.join(", ");
    RunBoundedProcess(request, [done, recipients](bool ok, const QString& detail) {
        done(ok, ok ? "to " + recipients : detail + " (to " + recipients + ")");
    });
}
