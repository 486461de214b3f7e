/*
 * Turns alarm changes into notices and hands them to the configured outputs. NotificationPlan
 * keeps a state for each alarm (active, acknowledged, escalated, who was told, steady times of the
 * raise and last reminder) and decides which notices a change, or the passing of time, calls for.
 * AlarmNotifier records each raise's time and text, builds an AlarmNotice for each planned notice,
 * delivers it to every output that takes it, journals each result and queues failed deliveries for
 * retry. Tick must be run repeatedly for escalations, reminders and retries to go out; NextDueMs
 * says when the next run is needed.
 */
#include "AlarmNotifier.h"

#include "JournalWords.h"

#include <QSysInfo>

#include <algorithm>

namespace {
// Settings count minutes, while the plan and the retries count steady milliseconds.
constexpr qint64 kMsPerMinute = 60000;
}

QString NoticeWord(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::Raised: return "raised";
    case NoticeKind::Acknowledged: return "acknowledged";
    case NoticeKind::Cleared: return "cleared";
    case NoticeKind::Escalated: return "escalated";
    case NoticeKind::Reminder: return "reminder";
    case NoticeKind::Test: return "test";
    }
    // Reached only for a value outside the listed kinds; the word is then empty.
    return {};
}

std::vector<NotificationPlan::Notice> NotificationPlan::Changed(AlarmKind alarm, Alarm::Change change,
                                                                qint64 steadyMs)
{
    State& s = Of(alarm);
    switch (change) {
    case Alarm::Change::Raised:
        // A raise wipes the earlier state, so a re-raised alarm waits the full delay again before
        // escalating, and starts with only mailTo as told.
        s = State{};
        s.active = true;
        s.raisedMs = s.remindedMs = steadyMs;
        s.told = settings_.mailTo;
        return {{alarm, NoticeKind::Raised, s.told}};
    case Alarm::Change::Acknowledged:
        // Acknowledging an alarm that is not active sends nothing; an acknowledged one gets no
        // escalation or reminder from Due.
        if (!s.active)
            return {};
        s.acknowledged = true;
        return {{alarm, NoticeKind::Acknowledged, s.told}};
    case Alarm::Change::Cleared: {
        // Everyone who was told hears that it is over.
        const QStringList told = s.told;
        const bool wasActive = s.active;
        // The state is reset even when the alarm was not active, which then clears silently.
        s = State{};
        if (!wasActive)
            return {};
        return {{alarm, NoticeKind::Cleared, told}};
    }
    case Alarm::Change::None:
        break;
    }
    return {};
}

std::vector<NotificationPlan::Notice> NotificationPlan::Due(qint64 steadyMs)
{
    std::vector<Notice> notices;
    for (const AlarmKind alarm : kAlarmKinds) {
        State& s = Of(alarm);
        if (!s.active || s.acknowledged)
            continue;
        if (settings_.escalateAfterMinutes > 0 && !s.escalated &&
            steadyMs - s.raisedMs >= settings_.escalateAfterMinutes * kMsPerMinute) {
            s.escalated = true;
            QStringList newly;
            for (const QString& address : settings_.escalateTo)
                if (!s.told.contains(address))
                    newly << address;
            s.told << newly;
            notices.push_back({alarm, NoticeKind::Escalated, newly});
        }
        // Counted from the raise or the last reminder; one tick may yield both an escalation and a
        // reminder.
        if (settings_.remindEveryMinutes > 0 && steadyMs - s.remindedMs >= settings_.remindEveryMinutes * kMsPerMinute) {
            s.remindedMs = steadyMs;
            notices.push_back({alarm, NoticeKind::Reminder, s.told});
        }
    }
    return notices;
}

std::optional<qint64> NotificationPlan::NextDueMs() const
{
    std::optional<qint64> next;
    // Keeps the earliest time offered; stays empty when no active, unacknowledged alarm has a
    // timer.
    const auto atOrBefore = [&](qint64 t) { next = next ? std::min(*next, t) : t; };
    for (const State& s : states_) {
        if (!s.active || s.acknowledged)
            continue;
        if (settings_.escalateAfterMinutes > 0 && !s.escalated)
            atOrBefore(s.raisedMs + settings_.escalateAfterMinutes * kMsPerMinute);
        if (settings_.remindEveryMinutes > 0)
            atOrBefore(s.remindedMs + settings_.remindEveryMinutes * kMsPerMinute);
    }
    return next;
}

void AlarmNotifier::SetSettings(const NotifySettings& settings)
{
    settings_ = settings;
    plan_.SetSettings(settings);
}

void AlarmNotifier::SetIncubator(const QString& name, const QString& acknowledgeHint)
{
    incubator_ = name;
    acknowledgeHint_ = acknowledgeHint;
    host_ = QSysInfo::machineHostName();
}

void AlarmNotifier::Changed(const AlarmMonitor::Event& event, std::optional<double> temperature,
                            std::optional<double> setpoint)
{
    // The alarm's kind indexes the per-alarm arrays.
    const auto index = static_cast<size_t>(event.kind);
    if (event.change == Alarm::Change::Raised) {
        // This raise time tags every notice of the raise; Deliver compares it so that told_ lists
        // only deliveries for the current raise.
        raisedAt_[index] = clock_.Now();
        raisedText_[index] = event.text;
        told_[index].clear();
    }
    // The notice of a change carries that change's own words.
    for (const NotificationPlan::Notice& notice : plan_.Changed(event.kind, event.change, clock_.SteadyMs()))
        Send(notice, event.text, temperature, setpoint);
}

void AlarmNotifier::Tick(std::optional<double> temperature, std::optional<double> setpoint)
{
    const qint64 now = clock_.SteadyMs();
    for (const NotificationPlan::Notice& notice : plan_.Due(now))
        Send(notice, raisedText_[static_cast<size_t>(notice.alarm)], temperature, setpoint);
    std::vector<Retry> due;
    // Due retries are taken out first, so that a failed delivery's callback appending a new retry
    // does not disturb this walk.
    for (auto it = retries_.begin(); it != retries_.end();) {
        if (it->atMs <= now) {
            due.push_back(std::move(*it));
            it = retries_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Retry& retry : due)
        if (retry.output < outputs_.size())
            Deliver(retry.output, retry.notice);
}

void AlarmNotifier::Send(const NotificationPlan::Notice& notice, const QString& text,
                         std::optional<double> temperature, std::optional<double> setpoint)
{
    AlarmNotice n;
    n.incubator = incubator_;
    n.alarm = notice.alarm;
    n.kind = notice.kind;
    n.temperature = temperature;
    n.setpoint = setpoint;
    n.since = raisedAt_[static_cast<size_t>(notice.alarm)];
    n.at = clock_.Now();
    n.text = text;
    n.host = host_;
    n.acknowledgeHint = acknowledgeHint_;
    n.mailTo = notice.mailTo;
    for (size_t i = 0; i < outputs_.size(); ++i)
        if (outputs_[i]->Takes(n))
            Deliver(i, n);
}

qint64 AlarmNotifier::RetryDelayMs() const
{
    // Failures are retried after the reminder interval, or after an hour when reminders are off.
    return (settings_.remindEveryMinutes > 0 ? settings_.remindEveryMinutes : 60) * kMsPerMinute;
}

void AlarmNotifier::Deliver(size_t output, const AlarmNotice& notice)
{
    const QString what =
        QString("%1 %2 by %3").arg(AlarmKindName(notice.alarm), NoticeWord(notice.kind), outputs_[output]->Name());
    // The callback may run after this notifier is gone; the expired token then makes it return
    // without touching members.
    const std::weak_ptr<bool> alive = alive_;
    outputs_[output]->Deliver(notice, [this, alive, output, notice, what](bool ok, const QString& detail) {
        if (alive.expired())
            return;
        if (journal_)
            journal_->Write(clock_.Now(), ok ? JournalWord::Notified : JournalWord::NotifyFailed, what + ": " + detail);
        QStringList& told = told_[static_cast<size_t>(notice.alarm)];
        // At most kMaxToldKept entries are kept.
        if (ok && notice.since == raisedAt_[static_cast<size_t>(notice.alarm)] && told.size() < kMaxToldKept)
            told << outputs_[output]->Name() + " " + detail;
        // A failed retry queues yet another retry of the same notice to the same output.
        if (!ok)
            retries_.push_back({output, notice, clock_.SteadyMs() + RetryDelayMs()});
    });
}

std::optional<qint64> AlarmNotifier::NextDueMs() const
{
    // Empty when no escalation, reminder or retry is pending.
    std::optional<qint64> next = plan_.NextDueMs();
    for (const Retry& r : retries_)
        next = next ? std::min(*next, r.atMs) : r.atMs;
    return next;
}
