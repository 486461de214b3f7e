/*
 * Reads the from and to values of a history request into a period, filling a missing side from the
 * clock, and builds the query that leads back to the same period.
 */
#include "HistoryPeriod.h"

#include "IsoTime.h"
#include "OneLine.h"

#include <QUrl>

namespace {

// Enough of a hostile value to recognise it, never a page of it.
constexpr qsizetype kShownValueChars = 80;

// Error messages show a value on one line and at most 80 characters, with "..." after a longer
// one.
QString Shown(const QString& value)
{
    QString shown = OneLine(value);
    if (shown.size() > kShownValueChars)
        shown = shown.left(kShownValueChars) + "...";
    return shown;
}

}  // namespace

QString FormValue(const QUrlQuery& query, const QString& key, bool& twice)
{
    const QStringList values = query.allQueryItemValues(key, QUrl::FullyEncoded);
    twice = values.size() > 1;
    if (values.isEmpty())
        return {};
    // FullyEncoded values are ASCII, so Latin-1 loses nothing; a form's "+" becomes %20 before
    // decoding, so "a+b%2Bc" reads as "a b+c", while a plus sent as %2B stays a plus.
    QByteArray encoded = values.first().toLatin1();
    encoded.replace('+', "%20");
    return QUrl::fromPercentEncoding(encoded);
}

std::optional<HistoryPeriod> ParseHistoryPeriod(const QUrlQuery& query, const QTimeZone& zone, qint64 nowUtcMs,
                                                QString& error)
{
    LocalTimeMapper mapper(zone);
    HistoryPeriod period;
    // A missing or empty side becomes now, or now less 24 hours for from, written as local ISO
    // text, so fromText and toText are never empty and the links repeat the very period shown.
    for (const auto& [key, side] : {std::pair{QString("from"), BoundSide::From}, std::pair{QString("to"), BoundSide::To}}) {
        bool twice = false;
        QString text = FormValue(query, key, twice).trimmed();
        if (twice) {
            error = QString("%1 is given more than once").arg(key);
            return std::nullopt;
        }
        if (text.isEmpty()) {
            const qint64 at = side == BoundSide::From ? nowUtcMs - kDefaultHistoryMs : nowUtcMs;
            text = IsoLocalTime(mapper.AtUtc(at));
        }
        const std::optional<qint64> bound = ParseTimeBound(text, side, mapper);
        if (!bound) {
            error = QString("%1 '%2' is not a date (2026-10-25) or date and time (2026-10-25T02:30)")
                        .arg(key, Shown(text));
            return std::nullopt;
        }
        (side == BoundSide::From ? period.fromText : period.toText) = text;
        (side == BoundSide::From ? period.range.fromMs : period.range.untilMs) = *bound;
    }
    // Equal bounds are refused too: the period must hold at least one millisecond.
    if (period.range.fromMs >= period.range.untilMs) {
        error = QString("the period ends before it starts (to '%1' before from '%2')")
                    .arg(Shown(period.toText), Shown(period.fromText));
        return std::nullopt;
    }
    return period;
}

QString PeriodQuery(const HistoryPeriod& period)
{
    return "from=" + QString::fromLatin1(QUrl::toPercentEncoding(period.fromText)) +
           "&to=" + QString::fromLatin1(QUrl::toPercentEncoding(period.toText));
}
