#pragma once
// The period a history request asks for: its `from` and `to` in the forms
// "hvx csv --from/--to" takes (one parser, TimeRange.h), the last 24 hours
// up to now when either is missing or empty. The texts are kept as given so
// that the download links and the hvx run they lead to read the very same
// period as the page.
#include "TimeRange.h"

#include <QString>
#include <QTimeZone>
#include <QUrlQuery>

#include <optional>

inline constexpr qint64 kDefaultHistoryMs = 24 * 3600 * 1000;

struct HistoryPeriod {
    QString fromText, toText;  // as hvx's --from and --to take them
    TimeRange range;           // bounded
};

// `nowUtcMs` for the default. On a bad request: nothing, and the reason (a
// bad date names the parameter and shows its value as printable text).
std::optional<HistoryPeriod> ParseHistoryPeriod(const QUrlQuery& query, const QTimeZone& zone, qint64 nowUtcMs,
                                                QString& error);

// A query's value as a form sends it: "+" for a blank, then percent-decoded.
// Null when the key is missing; `twice` set when it comes more than once.
QString FormValue(const QUrlQuery& query, const QString& key, bool& twice);

// "from=...&to=..." for a link to the same period, each value encoded.
QString PeriodQuery(const HistoryPeriod& period);
