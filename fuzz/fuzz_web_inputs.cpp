// What a web client sends that the front reads before anyone is known: an
// Authorization header, a mail link's token, a history page's query.
//
// Input: the first byte chooses which, the rest is the text. Beyond not
// crashing:
// - credentials read back are a user without a colon, and what they read
//   from, written again, reads back the same;
// - a token that reads is one the secret issued: issued again it is the
//   same text;
// - a period that reads is bounded, from before to, its error (when it does
//   not read) one line, and its link's query reads back the same period.
#include "AckTokens.h"
#include "FuzzCheck.h"
#include "HistoryPeriod.h"
#include "WebUsers.h"

#include <array>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 3) {
    case 0: {
        const auto credentials = ReadBasicCredentials(text);
        if (!credentials)
            break;
        FUZZ_CHECK(!credentials->user.isEmpty() && !credentials->user.contains(':'), credentials->user);
        const QByteArray again =
            "Basic " + (credentials->user.toUtf8() + ':' + credentials->password).toBase64();
        const auto reread = ReadBasicCredentials(again);
        FUZZ_CHECK(reread && reread->user == credentials->user && reread->password == credentials->password,
                   QString::fromLatin1(again));
        break;
    }
    case 1: {
        std::array<unsigned char, 32> secret{};
        secret.fill(0x5a);
        const AckTokens tokens(secret);
        const QString token = QString::fromLatin1(text);
        if (const auto target = tokens.Read(token))
            FUZZ_CHECK(tokens.Read(tokens.Issue(*target)) == target, token);
        break;
    }
    default: {
        QString error;
        const qint64 now = 1'800'000'000'000;
        const auto period = ParseHistoryPeriod(QUrlQuery(QString::fromUtf8(text)), QTimeZone("Europe/Berlin"), now, error);
        if (!period) {
            FUZZ_CHECK(!error.contains('\n') && !error.contains('\r'), error);
            break;
        }
        FUZZ_CHECK(period->range.IsBounded() && period->range.fromMs <= period->range.untilMs, PeriodQuery(*period));
        QString again;
        const auto reread = ParseHistoryPeriod(QUrlQuery(PeriodQuery(*period)), QTimeZone("Europe/Berlin"), now, again);
        FUZZ_CHECK(reread && reread->range.fromMs == period->range.fromMs && reread->range.untilMs == period->range.untilMs,
                   PeriodQuery(*period) + " / " + again);
        break;
    }
    }
    return 0;
}
