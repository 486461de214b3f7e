#pragma once
// Telling people of alarms: on every alarm change, on escalation and on
// reminders, one notice goes to each configured output (mail, a command).
// Outputs deliver asynchronously and report back; nothing they do, hang or
// fail holds up the engine's steps. Every delivery and every failure is a
// journal line, and a failed delivery is tried again when the next reminder
// would fall due. Durations run on the steady clock.
#include "AlarmKinds.h"
#include "Alarms.h"
#include "Clock.h"
#include "DateTime.h"
#include "EventJournal.h"
#include "NotifySettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Test: asked for by someone to see that the outputs work; no alarm behind it.
enum class NoticeKind { Raised, Acknowledged, Cleared, Escalated, Reminder, Test };
// "raised", "acknowledged", "cleared", "escalated", "reminder", "test".
QString NoticeWord(NoticeKind kind);

// One notice about one alarm, as the outputs render it.
struct AlarmNotice {
    QString incubator;
    AlarmKind alarm = AlarmKind::Deviation;
    NoticeKind kind = NoticeKind::Raised;
    std::optional<double> temperature, setpoint;
    TDateTime since = 0;       // when the alarm was raised (wall time)
    TDateTime at = 0;          // when this notice was made
    QString text;              // the alarm's own words, as journaled
    QString host;
    QString acknowledgeHint;   // how to acknowledge it, for the reader
    QString acknowledgeLink;   // a mail's own link that acknowledges it; empty: none
    QStringList mailTo;        // the mail output's recipients; empty: no mail
};

// Where notices go. Deliver() returns at once; `done` is called later, from
// the event loop, with whether the notice went out and the detail for the
// journal (the recipients, or why not).
class NoticeOutput {
public:
    virtual ~NoticeOutput() = default;
    virtual QString Name() const = 0;  // "mail", "command"
    // Whether this output takes the notice (mail only with recipients).
    virtual bool Takes(const AlarmNotice& notice) const = 0;
    virtual void Deliver(const AlarmNotice& notice, std::function<void(bool ok, const QString& detail)> done) = 0;
};

// Who is told what and when, without any output: the rules of escalation
// and reminders as a table-testable value.
class NotificationPlan {
public:
    struct Notice {
        AlarmKind alarm;
        NoticeKind kind;
        QStringList mailTo;
    };

    void SetSettings(const NotifySettings& settings) { settings_ = settings; }
    // An alarm changed now: the notices to send.
    std::vector<Notice> Changed(AlarmKind alarm, Alarm::Change change, qint64 steadyMs);
    // The escalations and reminders that have fallen due by now.
    std::vector<Notice> Due(qint64 steadyMs);
    // When the next one falls due; none while nothing is pending.
    std::optional<qint64> NextDueMs() const;

private:
    struct State {
        bool active = false, acknowledged = false, escalated = false;
        qint64 raisedMs = 0, remindedMs = 0;
        QStringList told;
    };
    State& Of(AlarmKind alarm) { return states_[static_cast<size_t>(alarm)]; }

    NotifySettings settings_;
    std::array<State, kAlarmKindCount> states_{};
};

class AlarmNotifier {
public:
    explicit AlarmNotifier(const Clock& clock) : clock_(clock) {}

    void SetSettings(const NotifySettings& settings);
    const NotifySettings& Settings() const { return settings_; }
    void SetJournal(EventJournal* journal) { journal_ = journal; }
    void AddOutput(std::unique_ptr<NoticeOutput> output) { outputs_.push_back(std::move(output)); }
    // Forgets the outputs and the deliveries waiting to be tried again: the
    // settings have changed.
    void ClearOutputs()
    {
        outputs_.clear();
        retries_.clear();
    }
    // What every notice says of where it comes from.
    void SetIncubator(const QString& name, const QString& acknowledgeHint);

    // An alarm event of the monitor, told at once, with the last reading.
    void Changed(const AlarmMonitor::Event& event, std::optional<double> temperature, std::optional<double> setpoint);
    // Escalations, reminders and retries that have fallen due.
    void Tick(std::optional<double> temperature, std::optional<double> setpoint);
    std::optional<qint64> NextDueMs() const;

    // When the alarm's present raising was told here (0: never raised), the
    // time its notices carry as `since`; and who has been told of it, one
    // delivery a line ("mail to a@lab.example").
    TDateTime RaisedAt(AlarmKind kind) const { return raisedAt_[static_cast<size_t>(kind)]; }
    const QStringList& Told(AlarmKind kind) const { return told_[static_cast<size_t>(kind)]; }
    const QString& RaisedText(AlarmKind kind) const { return raisedText_[static_cast<size_t>(kind)]; }

private:
    void Send(const NotificationPlan::Notice& notice, const QString& text, std::optional<double> temperature,
              std::optional<double> setpoint);
    void Deliver(size_t output, const AlarmNotice& notice);
    qint64 RetryDelayMs() const;

    const Clock& clock_;
    NotifySettings settings_;
    NotificationPlan plan_;
    std::vector<std::unique_ptr<NoticeOutput>> outputs_;
    EventJournal* journal_ = nullptr;
    QString incubator_, acknowledgeHint_, host_;
    // Per alarm kind: when it was raised and the words it was raised with,
    // for the escalations and reminders that follow.
    std::array<TDateTime, kAlarmKindCount> raisedAt_{};
    std::array<QString, kAlarmKindCount> raisedText_{};
    static constexpr qsizetype kMaxToldKept = 50;
    std::array<QStringList, kAlarmKindCount> told_{};
    struct Retry {
        size_t output;
        AlarmNotice notice;
        qint64 atMs;
    };
    std::vector<Retry> retries_;
    // Outputs report back on the event loop, maybe after this object is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
