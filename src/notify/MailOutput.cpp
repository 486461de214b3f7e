#include "MailOutput.h"

#include "AlarmMail.h"
#include "BoundedProcess.h"

#include <QDateTime>
#include <QRandomGenerator>

void MailOutput::Deliver(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done)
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
