#pragma once
// Notices as mail, handed to the system's sendmail (msmtp-mta, postfix or
// exim4 provide it), the way cron and smartd send theirs.
#include "AlarmNotifier.h"

class MailOutput final : public NoticeOutput {
public:
    // `sendmail`: the program; `from`: the sender.
    MailOutput(QString sendmail, QString from) : sendmail_(std::move(sendmail)), from_(std::move(from)) {}
    QString Name() const override { return "mail"; }
    bool Takes(const AlarmNotice& notice) const override { return !notice.mailTo.isEmpty(); }
    void Deliver(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done) override;

private:
    QString sendmail_;
    QString from_;
};
