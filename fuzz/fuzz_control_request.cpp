// A recorder's control socket: any local user may connect, and what a
// request asks is done as that user. Its reader, and the client's reader of
// the recorder's answers.
//
// Input: one line as the peer sends it. Beyond not crashing:
// - a request that reads is what its writer makes of it: written again and
//   read back, it is the same request;
// - a reason is one line, trimmed, within its bound; a status has none;
// - an answer that reads (status, acknowledgement or a test's outcome) is
//   written again and read back to the same values, with no line break in
//   any text, and a test's details within their bound.
#include "ControlProtocol.h"
#include "FuzzCheck.h"

#include <cstdint>

namespace {

bool OneLineText(const QString& text)
{
    if (text != text.trimmed())
        return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return false;
    return true;
}

void CheckRequest(QByteArrayView line)
{
    const ParsedControlRequest parsed = ReadControlRequest(line);
    FUZZ_CHECK(parsed.request.has_value() == parsed.error.isEmpty(), parsed.error);
    if (!parsed.request)
        return;
    const ControlRequest& r = *parsed.request;
    if (r.command == ControlRequest::Command::Status)
        FUZZ_CHECK(r.reason.isEmpty(), r.reason);
    FUZZ_CHECK(OneLineText(r.reason) && r.reason.size() <= ControlLimits::kMaxReasonLength, r.reason);
    const QByteArray again = WriteControlRequest(r);
    FUZZ_CHECK(again.endsWith('\n') && again.count('\n') == 1, QString::fromUtf8(again));
    const ParsedControlRequest back = ReadControlRequest(again);
    FUZZ_CHECK(back.request && back.request->command == r.command && back.request->reason == r.reason,
               QString::fromUtf8(again) + ": " + back.error);
}

void CheckStatusAnswer(QByteArrayView line)
{
    const ControlAnswer answer = ReadControlAnswer(line, ControlRequest::Command::Status);
    FUZZ_CHECK(!answer.acknowledged && !answer.tested, "another answer read for a status");
    FUZZ_CHECK(answer.status.has_value() == answer.error.isEmpty(), answer.error);
    FUZZ_CHECK(OneLineText(answer.error), answer.error);
    if (!answer.status)
        return;
    const RecorderStatus& s = *answer.status;
    FUZZ_CHECK(OneLineText(s.name) && OneLineText(s.port) && OneLineText(s.log), s.name);
    for (const RecorderStatus::AlarmState& a : s.alarms)
        FUZZ_CHECK(OneLineText(a.kind), a.kind);
    const QByteArray again = WriteStatusAnswer(s);
    const ControlAnswer back = ReadControlAnswer(again, ControlRequest::Command::Status);
    FUZZ_CHECK(back.status && *back.status == s, QString::fromUtf8(again) + ": " + back.error);
}

void CheckAcknowledgeAnswer(QByteArrayView line)
{
    const ControlAnswer answer = ReadControlAnswer(line, ControlRequest::Command::Acknowledge);
    FUZZ_CHECK(!answer.status, "a status read for an acknowledgement");
    FUZZ_CHECK(answer.acknowledged.has_value() == answer.error.isEmpty(), answer.error);
    FUZZ_CHECK(OneLineText(answer.error), answer.error);
    if (!answer.acknowledged)
        return;
    FUZZ_CHECK(OneLineText(answer.acknowledged->user), answer.acknowledged->user);
    for (const QString& kind : answer.acknowledged->acknowledged)
        FUZZ_CHECK(OneLineText(kind), kind);
    const QByteArray again = WriteAcknowledgeAnswer(*answer.acknowledged);
    const ControlAnswer back = ReadControlAnswer(again, ControlRequest::Command::Acknowledge);
    FUZZ_CHECK(back.acknowledged && *back.acknowledged == *answer.acknowledged,
               QString::fromUtf8(again) + ": " + back.error);
}

void CheckTestNotifyAnswer(QByteArrayView line)
{
    const ControlAnswer answer = ReadControlAnswer(line, ControlRequest::Command::TestNotify);
    FUZZ_CHECK(!answer.status && !answer.acknowledged, "another answer read for a test");
    FUZZ_CHECK(answer.tested.has_value() == answer.error.isEmpty(), answer.error);
    FUZZ_CHECK(OneLineText(answer.error), answer.error);
    if (!answer.tested)
        return;
    FUZZ_CHECK(OneLineText(answer.tested->user), answer.tested->user);
    for (const TestNotifyResult::Output& o : answer.tested->outputs)
        FUZZ_CHECK(OneLineText(o.output) && OneLineText(o.detail) && o.detail.size() <= ControlLimits::kMaxDetailLength,
                   o.detail);
    const QByteArray again = WriteTestNotifyAnswer(*answer.tested);
    const ControlAnswer back = ReadControlAnswer(again, ControlRequest::Command::TestNotify);
    FUZZ_CHECK(back.tested && *back.tested == *answer.tested, QString::fromUtf8(again) + ": " + back.error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckRequest(line);
    CheckStatusAnswer(line);
    CheckAcknowledgeAnswer(line);
    CheckTestNotifyAnswer(line);
    return 0;
}
