/*
 * Encodes and decodes the one-line JSON exchange between the control client and a recorder. Each
 * Write function builds a JSON object and turns it into a compact line through Line. Each Read
 * function parses with ObjectOf, checks the types of the members it needs, and passes every text
 * from the other end through OneLine. The reason and each test output's detail are bounded in
 * length. The answer never names its command, so ReadControlAnswer must be told which command was
 * sent in order to know which members to look for.
 */
#include "ControlProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// The command names are shared by WriteControlRequest and ReadControlRequest, so the sending and
// receiving ends always use the same spelling.
const QString kStatus = "status";
const QString kAcknowledge = "ack";
const QString kTestNotify = "test-notify";

// Text from the other end as one line: what it sends may reach the journal,
// standard error or a terminal, where a line break would start a line of its
// own and an escape sequence would act.
QString OneLine(const QString& text)
{
    // Each control character (tab, CR, LF, ESC and the rest) and each Unicode line or paragraph
    // separator becomes one blank, and only the ends are trimmed. For example, "door\r\nopen\n"
    // becomes "door  open", with two blanks between the words.
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u' ';
    return line.trimmed();
}

// Compact output has no line breaks of its own, and JSON escapes control characters inside
// strings, so the newline added here is the only one in the line.
QByteArray Line(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

std::optional<QJsonObject> ObjectOf(QByteArrayView line)
{
    QJsonParseError error{};
    // Trimming drops a trailing "\n" or "\r\n", so a line reads the same with or without its
    // newline. A parse error, or a top level that is an array or a scalar, gives no object.
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray().trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Optional members are left out rather than written as null: state when it is empty,
// clock_synchronized and last_reading when they are absent, and setpoint when there is none. The
// alarms array is always written, and it may be empty.
QJsonObject StatusObject(const RecorderStatus& s)
{
    QJsonObject status{{"name", s.name}, {"port", s.port}, {"port_open", s.portOpen}, {"logging", s.logging},
                       {"log", s.log}};
    if (!s.state.isEmpty())
        status.insert("state", s.state);
    if (s.clockSynchronized)
        status.insert("clock_synchronized", *s.clockSynchronized);
    if (s.lastReading) {
        QJsonObject reading{{"time", s.lastReading->time}, {"temperature", s.lastReading->temperature}};
        if (s.lastReading->setpoint)
            reading.insert("setpoint", *s.lastReading->setpoint);
        status.insert("last_reading", reading);
    }
    QJsonArray alarms;
    for (const RecorderStatus::AlarmState& a : s.alarms)
        alarms.append(QJsonObject{{"kind", a.kind}, {"active", a.active}, {"acknowledged", a.acknowledged}});
    status.insert("alarms", alarms);
    return status;
}

// A missing or wrongly typed member reads as an empty text or false, and does not refuse the
// status. Only a last_reading object whose temperature is not a number makes the whole status
// unreadable.
std::optional<RecorderStatus> StatusOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    RecorderStatus s;
    s.name = OneLine(o.value("name").toString());
    s.port = OneLine(o.value("port").toString());
    s.portOpen = o.value("port_open").toBool();
    s.logging = o.value("logging").toBool();
    s.log = OneLine(o.value("log").toString());
    s.state = OneLine(o.value("state").toString());
    if (o.value("clock_synchronized").isBool())
        s.clockSynchronized = o.value("clock_synchronized").toBool();
    if (const QJsonValue reading = o.value("last_reading"); reading.isObject()) {
        const QJsonObject r = reading.toObject();
        if (!r.value("temperature").isDouble())
            return std::nullopt;
        s.lastReading = RecorderStatus::Reading{OneLine(r.value("time").toString()), r.value("temperature").toDouble(),
                                                std::nullopt};
        if (r.value("setpoint").isDouble())
            s.lastReading->setpoint = r.value("setpoint").toDouble();
    }
    // A member that is not an array gives no alarms. An entry that is not an object reads as an
    // alarm with an empty kind and both flags false.
    for (const QJsonValue alarm : o.value("alarms").toArray()) {
        const QJsonObject a = alarm.toObject();
        s.alarms.push_back({OneLine(a.value("kind").toString()), a.value("active").toBool(),
                            a.value("acknowledged").toBool()});
    }
    return s;
}

}  // namespace

// Status and test-notify return from inside the switch. Acknowledge breaks out to the last line,
// which always carries a reason, even an empty one.
QByteArray WriteControlRequest(const ControlRequest& request)
{
    switch (request.command) {
    case ControlRequest::Command::Status: return Line({{"command", kStatus}});
    case ControlRequest::Command::TestNotify: return Line({{"command", kTestNotify}});
    case ControlRequest::Command::Acknowledge: break;
    }
    return Line({{"command", kAcknowledge}, {"reason", request.reason}});
}

ParsedControlRequest ReadControlRequest(QByteArrayView line)
{
    const std::optional<QJsonObject> object = ObjectOf(line);
    if (!object)
        return {std::nullopt, "the request is not a JSON object"};
    const QJsonValue command = object->value("command");
    // The command is compared as a JSON value, so a command that is not a text, such as 1, matches
    // none of the names and is reported as an unknown command.
    if (command == kStatus)
        return {ControlRequest{ControlRequest::Command::Status, {}}, {}};
    if (command == kTestNotify)
        return {ControlRequest{ControlRequest::Command::TestNotify, {}}, {}};
    if (command != kAcknowledge)
        return {std::nullopt, "unknown command; the commands are status, ack and test-notify"};
    const QJsonValue reason = object->value("reason");
    // An absent or null reason is taken as an empty text. Any other value that is not a string is
    // refused.
    if (!reason.isUndefined() && !reason.isNull() && !reason.isString())
        return {std::nullopt, "the reason is not a text"};
    const QString text = OneLine(reason.toString());
    // The length is measured after OneLine, in UTF-16 code units: 500 units are accepted and 501
    // are refused.
    if (text.size() > ControlLimits::kMaxReasonLength)
        return {std::nullopt, QString("the reason is longer than %1 characters").arg(ControlLimits::kMaxReasonLength)};
    return {ControlRequest{ControlRequest::Command::Acknowledge, text}, {}};
}

QByteArray WriteStatusAnswer(const RecorderStatus& status)
{
    return Line({{"ok", true}, {"status", StatusObject(status)}});
}

QByteArray WriteAcknowledgeAnswer(const AcknowledgeResult& result)
{
    return Line({{"ok", true}, {"user", result.user}, {"acknowledged", QJsonArray::fromStringList(result.acknowledged)}});
}

QByteArray WriteTestNotifyAnswer(const TestNotifyResult& result)
{
    QJsonArray outputs;
    for (const TestNotifyResult::Output& o : result.outputs)
        outputs.append(QJsonObject{{"output", o.output},
                                   {"delivered", o.delivered},
                                   {"detail", o.detail.left(ControlLimits::kMaxDetailLength)}});
    return Line({{"ok", true}, {"user", result.user}, {"outputs", outputs}});
}

QByteArray WriteErrorAnswer(const QString& error) { return Line({{"ok", false}, {"error", error}}); }

// The answer must have a boolean "ok". When it is false, the error is the recorder's own text
// after OneLine, or a fixed text when that is empty. When it is true, the members are read
// according to the command that was asked, and Acknowledge is the remaining case.
ControlAnswer ReadControlAnswer(QByteArrayView line, ControlRequest::Command asked)
{
    const QString unreadable = "the answer does not read as a recorder's";
    const std::optional<QJsonObject> object = ObjectOf(line);
    if (!object || !object->value("ok").isBool())
        return {unreadable, {}, {}, {}};
    if (!object->value("ok").toBool()) {
        const QString error = OneLine(object->value("error").toString());
        return {error.isEmpty() ? "refused without a reason" : error, {}, {}, {}};
    }
    ControlAnswer answer;
    if (asked == ControlRequest::Command::Status) {
        answer.status = StatusOf(object->value("status"));
        if (!answer.status)
            answer.error = unreadable;
        return answer;
    }
    if (asked == ControlRequest::Command::TestNotify) {
        if (!object->value("user").isString() || !object->value("outputs").isArray())
            return {unreadable, {}, {}, {}};
        TestNotifyResult result{OneLine(object->value("user").toString()), {}};
        // One output that lacks a string "output" or a boolean "delivered" makes the whole answer
        // unreadable. The detail is optional. It is cut again here and then trimmed, because the
        // cut can leave a blank at its end.
        for (const QJsonValue output : object->value("outputs").toArray()) {
            const QJsonObject o = output.toObject();
            if (!o.value("output").isString() || !o.value("delivered").isBool())
                return {unreadable, {}, {}, {}};
            result.outputs.push_back({OneLine(o.value("output").toString()), o.value("delivered").toBool(),
                                      OneLine(o.value("detail").toString()).left(ControlLimits::kMaxDetailLength).trimmed()});
        }
        answer.tested = result;
        return answer;
    }
    if (!object->value("user").isString() || !object->value("acknowledged").isArray())
        return {unreadable, {}, {}, {}};
    AcknowledgeResult result{OneLine(object->value("user").toString()), {}};
    // An entry that is not a string is read as an empty kind instead of refusing the answer.
    for (const QJsonValue kind : object->value("acknowledged").toArray())
        result.acknowledged << OneLine(kind.toString());
    answer.acknowledged = result;
    return answer;
}
