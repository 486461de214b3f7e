#pragma once
// A test notice, sent when someone asks (harvix-ctl test-notify, the alarm
// settings dialog's "Send test") through the very outputs an alarm uses:
// mail through sendmail to the first list, and the command once. Each
// output says what happened, so a lab finds out by day that the night's
// mail would not have gone out.
#include "DateTime.h"
#include "NotifySettings.h"

#include <QString>

#include <functional>
#include <vector>

struct OutputOutcome {
    QString output;  // "mail", "command"
    bool delivered = false;
    QString detail;  // the recipients or the program; else why not
    bool operator==(const OutputOutcome&) const = default;
};

struct TestNoticeRequest {
    QString incubator;
    QString askedBy;  // a user name as the system gives it
    TDateTime at = 0;
};

// Sends the notice through every output the settings name. `done` is
// called once with one outcome per output, mail first: at once when no
// output is set, else from the event loop when the last has reported
// (each is bounded in time as an alarm's is). Mail whose sendmail cannot
// start is not tried: its outcome says why.
void SendTestNotice(const NotifySettings& settings, const TestNoticeRequest& request,
                    std::function<void(const std::vector<OutputOutcome>&)> done);

// One journal line per outcome, `notified` or `notify-failed`:
// "test by mail, asked by alice: to tech@lab.example".
void JournalTestNotice(const std::function<void(const QString& word, const QString& text)>& write,
                       const QString& askedBy, const std::vector<OutputOutcome>& outcomes);
