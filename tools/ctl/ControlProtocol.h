#pragma once
// What harvix-ctl and a recorder say to each other over the recorder's
// control socket: the client sends one request line, the recorder answers
// one line and closes. Both lines are JSON objects:
//
//   {"command":"status"}                    {"ok":true,"status":{"name":...}}
//   {"command":"ack","reason":"door open"}  {"ok":true,"user":"alice","acknowledged":["deviation"]}
//   {"command":"test-notify"}               {"ok":true,"user":"alice","outputs":[{"output":"mail",
//                                             "delivered":false,"detail":"cannot start ..."}]}
//   anything refused                        {"ok":false,"error":"permission denied: ..."}
//
// Members a reader does not know are ignored. The request has no member for
// who is asking: the recorder takes the user from the socket's peer, and a
// "user" that a client adds is never read.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ControlLimits {
// A request line, its newline included; a longer one is refused.
inline constexpr qsizetype kMaxRequestBytes = 4096;
// A reason, in UTF-16 code units as it reaches the journal.
inline constexpr qsizetype kMaxReasonLength = 500;
// An answer line, as a client reads it.
inline constexpr qsizetype kMaxAnswerBytes = 65536;
// What an output of a test notice says of itself, in UTF-16 code units; the
// rest is cut off, so that an answer stays within its bound.
inline constexpr qsizetype kMaxDetailLength = 1000;
// A test notice's outputs are each bounded to 30 seconds and run side by
// side: the client waits this long for the answer.
inline constexpr int kTestNotifyAnswerMs = 45000;
}  // namespace ControlLimits

struct ControlRequest {
    enum class Command { Status, Acknowledge, TestNotify };
    Command command = Command::Status;
    QString reason;  // Acknowledge only; may be empty
};

// The request as one line with its newline.
QByteArray WriteControlRequest(const ControlRequest& request);

struct ParsedControlRequest {
    std::optional<ControlRequest> request;
    QString error;  // why there is none, for the answer
};

// One request line (its newline may be there or not). The reason comes back
// as one line of text: control characters and line separators are blanks,
// and the ends are trimmed; a reason longer than the bound is refused.
ParsedControlRequest ReadControlRequest(QByteArrayView line);

// What the recorder tells of itself.
struct RecorderStatus {
    QString name;
    QString port;
    // The incubator at a glance, as status.json says it ("normal", "alarm",
    // "acknowledged", "no-reading", "port-failed"); empty from a recorder
    // that does not say.
    QString state;
    bool portOpen = false;
    bool logging = false;
    QString log;  // the open log; empty while not logging
    struct Reading {
        QString time;  // ISO 8601 with the offset
        double temperature = 0;
        std::optional<double> setpoint;
        bool operator==(const Reading&) const = default;
    };
    std::optional<Reading> lastReading;  // none before the first
    struct AlarmState {
        QString kind;  // "deviation", "communication", "clock"
        bool active = false;
        bool acknowledged = false;  // the present raising; never while not active
        bool operator==(const AlarmState&) const = default;
    };
    std::vector<AlarmState> alarms;
    // Whether the system says its clock is synchronized; none from a
    // recorder that does not say.
    std::optional<bool> clockSynchronized;
    bool operator==(const RecorderStatus&) const = default;
};

// Who acknowledged (the socket's peer) and which kinds were acknowledged;
// none when no alarm was waiting for it.
struct AcknowledgeResult {
    QString user;
    QStringList acknowledged;
    bool operator==(const AcknowledgeResult&) const = default;
};

// Who asked for a test notice (the socket's peer) and what each output the
// recorder has did with it; no output when none is set.
struct TestNotifyResult {
    QString user;
    struct Output {
        QString output;  // "mail", "command"
        bool delivered = false;
        QString detail;  // the recipients or the program; else why not
        bool operator==(const Output&) const = default;
    };
    std::vector<Output> outputs;
    bool operator==(const TestNotifyResult&) const = default;
};

// The answers, each one line with its newline.
QByteArray WriteStatusAnswer(const RecorderStatus& status);
QByteArray WriteAcknowledgeAnswer(const AcknowledgeResult& result);
QByteArray WriteTestNotifyAnswer(const TestNotifyResult& result);
QByteArray WriteErrorAnswer(const QString& error);

// An answer as the client reads it, for the command it sent: the status,
// the acknowledgement or the test's outcome, or an error (the recorder's refusal, or an answer
// that does not read).
struct ControlAnswer {
    QString error;
    std::optional<RecorderStatus> status;
    std::optional<AcknowledgeResult> acknowledged;
    std::optional<TestNotifyResult> tested;
};
ControlAnswer ReadControlAnswer(QByteArrayView line, ControlRequest::Command asked);
