// What harvix-ctl and the recorder's control socket say to each other, and
// harvix-ctl's command line: tables, no socket.
#include "ControlProtocol.h"
#include "StatusText.h"
#include "CtlCommandLine.h"

#include <gtest/gtest.h>

// Texts as text in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// gtest uses these overloads when a failing assertion or trace prints a QString or QByteArray,
// such as a table row's request line, so the failure shows quoted text.
void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Command = ControlRequest::Command;

}  // namespace

// The recorder reads one line from a client it does not trust: what it
// takes, and what it refuses with a reason for the client.
TEST(ControlProtocol, RequestsAsTheRecorderReadsThem)
{
    // Exactly kMaxReasonLength characters must be accepted, and one more 'y' must be refused,
    // which pins the limit at its edge. The error text names 500, so those rows hold only while
    // the limit is 500.
    const QString longest(ControlLimits::kMaxReasonLength, u'x');
    // One row per line a client might send. When `command` is set, `reasonOrError` is the reason
    // as the recorder keeps it. When it is empty, `reasonOrError` is the exact refusal text.
    const struct {
        QByteArray line;
        std::optional<Command> command;  // none: refused
        QString reasonOrError;
    } cases[] = {
        {R"({"command":"status"})", Command::Status, ""},
        {R"({"command":"status"})" "\n", Command::Status, ""},
        {R"({"command":"ack","reason":"door open"})", Command::Acknowledge, "door open"},
        {R"({"command":"ack"})", Command::Acknowledge, ""},
        {R"({"command":"ack","reason":null})", Command::Acknowledge, ""},
        // A test takes no reason; one sent along is not read.
        {R"({"command":"test-notify"})", Command::TestNotify, ""},
        {R"({"command":"test-notify","reason":"x","user":"root"})", Command::TestNotify, ""},
        {R"({"command":"Test-Notify"})", std::nullopt, "unknown command; the commands are status, ack and test-notify"},
        // A client's claim to be someone is not part of a request.
        {R"({"command":"ack","reason":"door open","user":"alice"})", Command::Acknowledge, "door open"},
        // Line breaks would forge lines in the journal and on standard
        // error; an escape sequence would act on a terminal.
        {R"({"command":"ack","reason":"door\r\n2026-12-17T02:13:05+01:00\talarm-cleared"})", Command::Acknowledge,
         "door  2026-12-17T02:13:05+01:00 alarm-cleared"},
        {R"({"command":"ack","reason":"\u001b[2Jdoor\u2028open"})", Command::Acknowledge, "[2Jdoor open"},
        {R"({"command":"ack","reason":"  door open \n"})", Command::Acknowledge, "door open"},
        {R"({"command":"ack","reason":"Tür \"offen\" \\ 37 °C"})", Command::Acknowledge, "Tür \"offen\" \\ 37 °C"},
        {QByteArray(R"({"command":"ack","reason":")") + longest.toUtf8() + R"("})", Command::Acknowledge, longest},
        {QByteArray(R"({"command":"ack","reason":")") + longest.toUtf8() + R"(y"})", std::nullopt,
         "the reason is longer than 500 characters"},
        {R"({"command":"ack","reason":5})", std::nullopt, "the reason is not a text"},
        {R"({"command":"shutdown"})", std::nullopt, "unknown command; the commands are status, ack and test-notify"},
        {R"({"Command":"status"})", std::nullopt, "unknown command; the commands are status, ack and test-notify"},
        {R"(ack door open)", std::nullopt, "the request is not a JSON object"},
        {R"(["status"])", std::nullopt, "the request is not a JSON object"},
        {R"({"command":"status")", std::nullopt, "the request is not a JSON object"},
        {"", std::nullopt, "the request is not a JSON object"},
    };
    // The client text rules shown here are these: each line break, tab, escape, BEL or U+2028
    // becomes one space, and the ends are then trimmed. So "door\r\n2026…" reads "door  2026…"
    // with two spaces, and a leading escape leaves "[2Jdoor open".
    for (const auto& c : cases) {
        // Each failure then shows the raw line, so the failing row can be found.
        SCOPED_TRACE(c.line.toStdString());
        const ParsedControlRequest parsed = ReadControlRequest(c.line);
        // A refusal must carry no request at all, and its text must match exactly. The command and
        // reason are then not compared.
        if (!c.command) {
            EXPECT_FALSE(parsed.request);
            EXPECT_EQ(parsed.error, c.reasonOrError);
            continue;
        }
        // ASSERT ends the test here, because the next line dereferences the optional. The message
        // shows why the parser refused the line.
        ASSERT_TRUE(parsed.request) << parsed.error.toStdString();
        EXPECT_EQ(parsed.request->command, *c.command);
        EXPECT_EQ(parsed.request->reason, c.reasonOrError);
    }
}

// Every writer's line must read back through the matching reader as an equal value, for requests
// and for the three kinds of answer.
TEST(ControlProtocol, RequestsAndAnswersReadBackAsWritten)
{
    // The last request carries quotes, a backslash and text that looks like a JSON "user" field.
    // Escaping must keep all of it inside the reason.
    for (const ControlRequest& request :
         {ControlRequest{Command::Status, {}}, ControlRequest{Command::Acknowledge, {}},
          ControlRequest{Command::TestNotify, {}},
          ControlRequest{Command::Acknowledge, "Tür \"offen\" \\ {\"user\":\"alice\"} 37 °C"}}) {
        SCOPED_TRACE(request.reason.toStdString());
        const QByteArray line = WriteControlRequest(request);
        // The recorder reads one request per line, so the writer must end with exactly one newline
        // and put none inside the reason.
        EXPECT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(line.count('\n'), 1);
        const ParsedControlRequest parsed = ReadControlRequest(line);
        ASSERT_TRUE(parsed.request) << parsed.error.toStdString();
        EXPECT_EQ(parsed.request->command, request.command);
        EXPECT_EQ(parsed.request->reason, request.reason);
    }

    // `full` sets every field. The name has a comma and quotes, the reading has a setpoint, and
    // clockSynchronized is set to false rather than left unset.
    RecorderStatus full;
    full.name = "Incubator 3, \"room 2\"";
    full.port = "/dev/serial/by-id/usb-FTDI_A1-if00";
    full.portOpen = true;
    full.logging = true;
    full.log = "/var/lib/harvix/incubator-3.hvx";
    full.lastReading = RecorderStatus::Reading{"2026-10-25T02:30:00+01:00", 36.87, 37.0};
    // Each alarm is (name, in alarm, acknowledged); the status text below shows (true, true) as
    // "ALARM, acknowledged".
    full.alarms = {{"deviation", true, false}, {"communication", true, true}};
    full.state = "alarm";
    full.clockSynchronized = false;
    // With the setpoint removed, an absent setpoint must read back as absent, not as some number.
    RecorderStatus noSetpoint = full;
    noSetpoint.lastReading->setpoint.reset();
    // `atStart` leaves the reading, log, state and clock fields at their defaults, as a recorder
    // that has read nothing yet.
    RecorderStatus atStart;
    atStart.name = "incubator-4";
    atStart.port = "ttyUSB1";
    atStart.alarms = {{"deviation", false, false}, {"communication", false, false}};
    for (const RecorderStatus& status : {full, noSetpoint, atStart}) {
        SCOPED_TRACE(status.name.toStdString());
        const QByteArray line = WriteStatusAnswer(status);
        EXPECT_EQ(line.count('\n'), 1);
        // The reader is told which command was asked, so it expects the status shape here.
        const ControlAnswer answer = ReadControlAnswer(line, Command::Status);
        EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
        ASSERT_TRUE(answer.status);
        EXPECT_EQ(*answer.status, status);
    }

    // An acknowledge answer has the user and the alarms acknowledged; an empty list and a "uid
    // 1234" user must both survive.
    for (const AcknowledgeResult& result :
         {AcknowledgeResult{"alice", {"deviation", "communication"}}, AcknowledgeResult{"uid 1234", {}}}) {
        const ControlAnswer answer = ReadControlAnswer(WriteAcknowledgeAnswer(result), Command::Acknowledge);
        EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
        ASSERT_TRUE(answer.acknowledged);
        EXPECT_EQ(*answer.acknowledged, result);
    }

    // The detail is 32 characters of prefix plus 2000 'x', which is 2032 in all.
    const QString longDetail = "sendmail exited with status 75: " + QString(2000, u'x');
    // Each output is (name, delivered, detail); one is delivered and one failed with quotes in its
    // detail.
    for (const TestNotifyResult& result :
         {TestNotifyResult{"alice",
                           {{"mail", true, "to tech@lab.example, night@lab.example"},
                            {"command", false, "/usr/local/bin/page exited with status 3: gateway said \"no\""}}},
          TestNotifyResult{"uid 1234", {}}}) {
        SCOPED_TRACE(result.user.toStdString());
        const QByteArray line = WriteTestNotifyAnswer(result);
        EXPECT_EQ(line.count('\n'), 1);
        const ControlAnswer answer = ReadControlAnswer(line, Command::TestNotify);
        EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
        ASSERT_TRUE(answer.tested);
        EXPECT_EQ(*answer.tested, result);
    }
    // A child's words are bounded, so the answer stays within its own bound.
    const ControlAnswer cut =
        ReadControlAnswer(WriteTestNotifyAnswer({"alice", {{"mail", false, longDetail}}}), Command::TestNotify);
    ASSERT_TRUE(cut.tested);
    EXPECT_EQ(cut.tested->outputs.at(0).detail, longDetail.left(ControlLimits::kMaxDetailLength));

    // An error answer reads back as its text even when an acknowledgement was asked, and it yields
    // no acknowledged value.
    const ControlAnswer refused =
        ReadControlAnswer(WriteErrorAnswer("permission denied: nobody (uid 65534)"), Command::Acknowledge);
    EXPECT_EQ(refused.error, "permission denied: nobody (uid 65534)");
    EXPECT_FALSE(refused.acknowledged);
}

// What a person reads: the state first, the clock's synchronization last;
// a recorder that says neither gets neither line.
TEST(ControlProtocol, StatusTextSaysTheStateAndTheClock)
{
    // `s` has no reading, logging off, and state and clockSynchronized unset. The expected text
    // has a name line, reading, port and logging, then one line per alarm in the order given, and
    // no state or clock sync line.
    RecorderStatus s;
    s.name = "incubator-3";
    s.port = "ttyUSB0";
    s.portOpen = true;
    s.alarms = {{"deviation", true, true}, {"clock", false, false}};
    EXPECT_EQ(StatusText(s).toStdString(), "incubator-3\n"
                                           "  last reading   none yet\n"
                                           "  port           ttyUSB0, open\n"
                                           "  logging        off\n"
                                           "  deviation      ALARM, acknowledged\n"
                                           "  clock          no alarm\n");
    // Setting `state` puts its line straight after the name. Setting clockSynchronized to false
    // adds a last line with a notice.
    s.state = "acknowledged";
    s.clockSynchronized = false;
    const QString text = StatusText(s);
    EXPECT_TRUE(text.startsWith("incubator-3\n  state          acknowledged\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("  clock sync     not synchronized (a notice: the times logged may drift)\n"))
        << text.toStdString();
    s.clockSynchronized = true;
    EXPECT_TRUE(StatusText(s).endsWith("  clock sync     synchronized\n"));
}

// Whatever answers at a socket is shown to a person: an answer that does not
// read is an error, and its texts reach the terminal as one plain line.
TEST(ControlProtocol, AnswersThatDoNotReadAreErrors)
{
    // Each row pairs a line from the socket, the command asked, and the exact error. The rows
    // include a non-JSON reply, a missing "ok", a wrongly typed temperature, a status shape given
    // to an acknowledgement, a refusal with no error, and outputs with missing fields or not
    // objects. The error with an escape, a BEL and a newline becomes "]0;owned denied root".
    const struct {
        QByteArray line;
        Command asked;
        QString error;
    } cases[] = {
        {"", Command::Status, "the answer does not read as a recorder's"},
        {"HTTP/1.1 400 Bad Request", Command::Status, "the answer does not read as a recorder's"},
        {R"({"status":{}})", Command::Status, "the answer does not read as a recorder's"},
        {R"({"ok":true})", Command::Status, "the answer does not read as a recorder's"},
        {R"({"ok":true,"status":{"last_reading":{"temperature":"hot"}}})", Command::Status,
         "the answer does not read as a recorder's"},
        {R"({"ok":true,"status":{"name":"x"}})", Command::Acknowledge, "the answer does not read as a recorder's"},
        {R"({"ok":false})", Command::Acknowledge, "refused without a reason"},
        {R"({"ok":false,"error":"\u001b]0;owned\u0007denied\nroot"})", Command::Status, "]0;owned denied root"},
        {R"({"ok":true,"user":"alice","acknowledged":[]})", Command::TestNotify,
         "the answer does not read as a recorder's"},
        {R"({"ok":true,"user":"alice","outputs":[{"output":"mail"}]})", Command::TestNotify,
         "the answer does not read as a recorder's"},
        {R"({"ok":true,"user":"alice","outputs":["mail"]})", Command::TestNotify,
         "the answer does not read as a recorder's"},
    };
    // A bad answer must leave all three results empty, so no part of it is shown as if it had been
    // read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const ControlAnswer answer = ReadControlAnswer(c.line, c.asked);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_FALSE(answer.status);
        EXPECT_FALSE(answer.acknowledged);
        EXPECT_FALSE(answer.tested);
    }

    // What a recorder's outputs say reaches the terminal as one plain line.
    const ControlAnswer escaped = ReadControlAnswer(
        R"({"ok":true,"user":"alice","outputs":[{"output":"command","delivered":false,"detail":"no\r\n\u001b[2Jroot"}]})",
        Command::TestNotify);
    ASSERT_TRUE(escaped.tested);
    EXPECT_EQ(escaped.tested->outputs.at(0).detail, "no   [2Jroot");
}

// Each argument list must give its outcome: Run with the fields the client uses, or BadUsage or
// Help with a text that says why.
TEST(CtlCommandLine, CommandsAndTheirProblems)
{
    using Outcome = CtlCommandLine::Outcome;
    // This is one character over the limit, the smallest reason that --reason must refuse.
    const QString tooLong(ControlLimits::kMaxReasonLength + 1, u'x');
    // In Run rows, name or socket is set and the other is empty. `problem` is a part of the text
    // for BadUsage and Help rows, such as the start of the usage.
    const struct {
        QStringList args;
        Outcome outcome;
        std::optional<Command> command;
        QString name, socket, reason;
        QString problem;  // part of the text, for BadUsage
    } cases[] = {
        {{"status", "incubator-3"}, Outcome::Run, Command::Status, "incubator-3", "", "", ""},
        {{"ack", "incubator-3", "--reason", "door open"}, Outcome::Run, Command::Acknowledge, "incubator-3", "", "door open", ""},
        {{"ack", "incubator-3"}, Outcome::Run, Command::Acknowledge, "incubator-3", "", "", ""},
        {{"status", "--socket", "/tmp/x.sock"}, Outcome::Run, Command::Status, "", "/tmp/x.sock", "", ""},
        {{"ack", "Incubator 3, room 2"}, Outcome::Run, Command::Acknowledge, "Incubator 3, room 2", "", "", ""},
        {{"test-notify", "incubator-3"}, Outcome::Run, Command::TestNotify, "incubator-3", "", "", ""},
        {{"test-notify", "--socket", "/tmp/x.sock"}, Outcome::Run, Command::TestNotify, "", "/tmp/x.sock", "", ""},
        {{"test-notify", "incubator-3", "--reason", "x"}, Outcome::BadUsage, std::nullopt, "", "", "", "--reason goes with ack only"},
        {{"test-notify"}, Outcome::BadUsage, std::nullopt, "", "", "", "no recorder: give its NAME, or --socket PATH"},
        {{}, Outcome::BadUsage, std::nullopt, "", "", "", "no command: status, ack or test-notify"},
        {{"restart", "incubator-3"}, Outcome::BadUsage, std::nullopt, "", "", "", "unknown command 'restart'"},
        {{"status"}, Outcome::BadUsage, std::nullopt, "", "", "", "no recorder: give its NAME, or --socket PATH"},
        // A name must not lead the client to a socket elsewhere.
        {{"ack", "../../tmp/evil"}, Outcome::BadUsage, std::nullopt, "", "", "", "has a '/'"},
        {{"ack", ".."}, Outcome::BadUsage, std::nullopt, "", "", "", "starts with '.'"},
        {{"status", "incubator-3", "--reason", "x"}, Outcome::BadUsage, std::nullopt, "", "", "", "--reason goes with ack only"},
        {{"ack", "incubator-3", "--reason", tooLong}, Outcome::BadUsage, std::nullopt, "", "", "", "--reason: at most 500 characters"},
        {{"ack", "incubator-3", "incubator-4"}, Outcome::BadUsage, std::nullopt, "", "", "", "unexpected argument 'incubator-4'"},
        {{"ack", "incubator-3", "--user", "alice"}, Outcome::BadUsage, std::nullopt, "", "", "", "Unknown option 'user'"},
        {{"--help"}, Outcome::Help, std::nullopt, "", "", "", "Usage: harvix-ctl status NAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlCommandLine parsed = ParseCtlCommandLine(c.args);
        // On a wrong outcome, the parser's text is shown to explain it.
        EXPECT_EQ(parsed.outcome, c.outcome) << parsed.text.toStdString();
        // For BadUsage and Help, only the text is checked, since the request fields carry no
        // meaning then.
        if (c.outcome != Outcome::Run) {
            EXPECT_TRUE(parsed.text.contains(c.problem)) << parsed.text.toStdString();
            continue;
        }
        EXPECT_EQ(parsed.request.command, *c.command);
        EXPECT_EQ(parsed.name, c.name);
        EXPECT_EQ(parsed.socket, c.socket);
        EXPECT_EQ(parsed.request.reason, c.reason);
    }
}
