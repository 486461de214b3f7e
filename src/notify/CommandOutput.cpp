#include "CommandOutput.h"

#include "AlarmMail.h"
#include "BoundedProcess.h"
#include "IsoTime.h"
#include "OneLine.h"

QProcessEnvironment NoticeEnvironment(const AlarmNotice& notice, QProcessEnvironment base)
{
    const auto number = [](const std::optional<double>& v) { return v ? QString::number(*v, 'f', 2) : QString(); };
    // A name leaves as one line here as in a mail header: a program that
    // writes it to a log or a chat must not be handed a line break.
    base.insert("HARVIX_INCUBATOR", OneLine(notice.incubator));
    // A test has no alarm behind it: a program that pages on the kind pages "test".
    base.insert("HARVIX_ALARM_KIND", notice.kind == NoticeKind::Test ? QString("test") : AlarmKindName(notice.alarm));
    base.insert("HARVIX_ALARM_CHANGE", NoticeWord(notice.kind));
    base.insert("HARVIX_TEMPERATURE", number(notice.temperature));
    base.insert("HARVIX_SETPOINT", number(notice.setpoint));
    base.insert("HARVIX_SINCE", notice.since > 0 ? IsoLocalTime(InstantOfLocalTime(notice.since)) : QString());
    base.insert("HARVIX_MESSAGE", NoticeSummary(notice));
    return base;
}

void CommandOutput::Deliver(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done)
{
    ProcessRequest request;
    request.program = program_;
    request.environment = NoticeEnvironment(notice, QProcessEnvironment::systemEnvironment());
    request.timeoutMs = timeoutMs_;
    const QString program = program_;
    RunBoundedProcess(request, [done, program](bool ok, const QString& detail) { done(ok, ok ? program : detail); });
}
