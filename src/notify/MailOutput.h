#pragma once
// Notices as mail, handed to the system's sendmail (msmtp-mta, postfix or
// exim4 provide it), the way cron and smartd send theirs.
#include "AlarmNotifier.h"

#include <functional>

class MailOutput final : public NoticeOutput {
public:
    // A link that acknowledges the notice's alarm, for one recipient alone;
    // empty when there is none to give.
    using LinkMaker = std::function<QString(const AlarmNotice& notice, const QString& recipient)>;

    // `sendmail`: the program; `from`: the sender; `links`: when set, each
    // recipient gets a mail of their own with their own link.
    MailOutput(QString sendmail, QString from, LinkMaker links = {})
        : sendmail_(std::move(sendmail)), from_(std::move(from)), links_(std::move(links))
    {
    }
    QString Name() const override { return "mail"; }
    bool Takes(const AlarmNotice& notice) const override { return !notice.mailTo.isEmpty(); }
    void Deliver(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done) override;

private:
    void Send(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done);

    QString sendmail_;
    QString from_;
    LinkMaker links_;
};
