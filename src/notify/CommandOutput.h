#pragma once
// Notices handed to a program of the lab's (an SMS gateway, a chat webhook,
// a warning lamp): started with no arguments, the alarm in its environment,
// ended after 30 seconds.
//   HARVIX_INCUBATOR     the incubator's name (control characters as blanks)
//   HARVIX_ALARM_KIND    deviation | communication | clock | test
//   HARVIX_ALARM_CHANGE  raised | acknowledged | cleared | escalated | reminder | test
//   HARVIX_TEMPERATURE   the last temperature, "34.10" (empty before any)
//   HARVIX_SETPOINT      the last setpoint
//   HARVIX_SINCE         when the alarm was raised, ISO 8601 with its offset
//   HARVIX_MESSAGE       one line: "incubator-3: deviation alarm raised (...)"
#include "AlarmNotifier.h"

#include <QProcessEnvironment>

class CommandOutput final : public NoticeOutput {
public:
    explicit CommandOutput(QString program, int timeoutMs = 30000)
        : program_(std::move(program)), timeoutMs_(timeoutMs) {}
    QString Name() const override { return "command"; }
    bool Takes(const AlarmNotice&) const override { return true; }
    void Deliver(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done) override;

private:
    QString program_;
    int timeoutMs_;
};

// The variables above, added to `base`.
QProcessEnvironment NoticeEnvironment(const AlarmNotice& notice, QProcessEnvironment base);
