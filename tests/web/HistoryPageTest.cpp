// The history page's request and page as tables: which periods a query
// asks for, and every text from outside shown as text.
#include "HistoryPage.h"
#include "HistorySvg.h"
#include "HtmlText.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

const QTimeZone kBerlin("Europe/Berlin");

qint64 BerlinMs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), kBerlin).toMSecsSinceEpoch();
}

// 2026-11-10 12:00:30 in Berlin (UTC+1).
const qint64 kNow = BerlinMs(2026, 11, 10, 12, 0, 30);

}  // namespace

TEST(HistoryPeriod, GoodQueries)
{
    struct Case {
        const char* query;
        qint64 from, until;
        const char* fromText;
    };
    const Case cases[] = {
        // The last 24 hours, to the end of this second.
        {"", kNow - 86400000, kNow + 1000, "2026-11-09T12:00:30+01:00"},
        {"from=&to=", kNow - 86400000, kNow + 1000, "2026-11-09T12:00:30+01:00"},
        {"from=2026-10-01&to=2026-10-31", BerlinMs(2026, 10, 1), BerlinMs(2026, 11, 1), "2026-10-01"},
        // A form sends a blank as "+"; a "+" of an offset comes as %2B.
        {"from=2026-10-01+06:30&to=2026-10-01T07:00:15", BerlinMs(2026, 10, 1, 6, 30), BerlinMs(2026, 10, 1, 7, 0, 16),
         "2026-10-01 06:30"},
        {"from=2026-10-01T06:30%2B00:00&to=2026-10-01T09:00Z", BerlinMs(2026, 10, 1, 8, 30),
         BerlinMs(2026, 10, 1, 11, 0, 1), "2026-10-01T06:30+00:00"},
        // The autumn's repeated hour: from takes its first pass, to its second.
        {"from=2026-10-25T02:00&to=2026-10-25T02:59:59", BerlinMs(2026, 10, 25, 0, 0) + 2 * 3600000,
         BerlinMs(2026, 10, 25, 0, 0) + 4 * 3600000, "2026-10-25T02:00"},
    };
    for (const Case& c : cases) {
        QString error;
        const auto period = ParseHistoryPeriod(QUrlQuery(c.query), kBerlin, kNow, error);
        ASSERT_TRUE(period) << c.query << ": " << error.toStdString();
        EXPECT_EQ(period->range.fromMs, c.from) << c.query;
        EXPECT_EQ(period->range.untilMs, c.until) << c.query;
        EXPECT_EQ(period->fromText, c.fromText) << c.query;
        // The links carry the very texts, so hvx reads the same period.
        QString again;
        const auto linked = ParseHistoryPeriod(QUrlQuery(PeriodQuery(*period)), kBerlin, kNow + 3600000, again);
        ASSERT_TRUE(linked) << c.query;
        EXPECT_EQ(linked->range.fromMs, c.from) << c.query;
        EXPECT_EQ(linked->range.untilMs, c.until) << c.query;
    }
}

TEST(HistoryPeriod, BadQueriesSayWhich)
{
    struct Case {
        const char* query;
        std::vector<const char*> said;
    };
    const Case cases[] = {
        {"from=yesterday", {"from 'yesterday'"}},
        {"to=2026-13-01", {"to '2026-13-01'"}},
        {"from=2026-10-01&to=31.10.2026", {"to '31.10.2026'"}},
        {"from=%3Cscript%3E%0Aalert(1)", {"from '<script> alert(1)'"}},
        {"from=2026-10-02&to=2026-10-01", {"ends before it starts", "'2026-10-01'", "'2026-10-02'"}},
        {"to=2026-11-08", {"ends before it starts"}},  // the default from is later
        {"from=2026-10-01&from=2026-10-02", {"from is given more than once"}},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ParseHistoryPeriod(QUrlQuery(c.query), kBerlin, kNow, error)) << c.query;
        for (const char* s : c.said)
            EXPECT_TRUE(error.contains(QString::fromUtf8(s))) << c.query << ": " << error.toStdString();
        EXPECT_FALSE(error.contains('\n')) << c.query;
    }
    QString error;
    ParseHistoryPeriod(QUrlQuery("from=" + QString(5000, 'x')), kBerlin, kNow, error);
    EXPECT_LT(error.size(), 200);
}

namespace {

MinuteSample At(qint64 utcMs, double temperature, double setpoint)
{
    MinuteSample m;
    m.time = {utcMs, 3600};
    if (temperature > -1000)
        m.temperature = {StoredNumberKind::Number, temperature};
    else
        m.temperature = {StoredNumberKind::Failed, temperature};
    m.setpoint = {StoredNumberKind::Number, setpoint};
    return m;
}

HistoryPeriod Period()
{
    QString error;
    return *ParseHistoryPeriod(QUrlQuery("from=2026-11-10T10:00&to=2026-11-10T10:09:59"), kBerlin, kNow, error);
}

}  // namespace

// Every text from outside (the log's name, the journal's texts, the seal's
// line with its incubator, the journal's problem, the period as typed)
// shows as text, never as markup.
TEST(HistoryPageEscaping, NamesReasonsAndPeriodTexts)
{
    const QString texts[] = {
        "<script>alert(1)</script>",
        "\"quotes\" and 'apostrophes'",
        "&amp; &lt;",
        "\" onmouseover=\"alert(1)",
        "%1 %2 %3",
        "Brutschrank 3 (37 °C) – Zoë",
        "</style><svg onload=alert(1)>",
    };
    for (const QString& text : texts) {
        HistoryPeriod period = Period();
        period.fromText = text;
        HistoryData d(text, MinuteBuckets(period.range, kHistoryGraphColumns));
        d.statistics.temperatureCount = 1;
        d.journalGiven = true;
        JournalEvent alarm{{period.range.fromMs, 3600}, "alarm-acknowledged", "deviation: by " + text + ": " + text, {}};
        d.alarms = {alarm};
        d.alarmCount = 1;
        d.sealLine = "sealed: 10 minutes, incubator " + text + ", verified";
        const QString page = QString::fromUtf8(HistoryPage(period, d, kBerlin));
        const QString shown = HtmlEscaped(text);
        EXPECT_TRUE(page.contains("<span id=\"log\">" + shown + "</span>")) << text.toStdString();
        EXPECT_TRUE(page.contains("<title>History of " + shown + "</title>")) << text.toStdString();
        EXPECT_TRUE(page.contains("acknowledged: deviation: by " + shown + ": " + shown + "</li>")) << text.toStdString();
        EXPECT_TRUE(page.contains("incubator " + shown + ", verified</p>")) << text.toStdString();
        EXPECT_TRUE(page.contains("name=\"from\" value=\"" + shown + "\"")) << text.toStdString();
        for (const char* raw : {"<script", "<svg onload", "\"quotes\"", "'apostrophes'", "\" onmouseover"})
            EXPECT_FALSE(page.contains(raw)) << raw << " in the page of " << text.toStdString();
        EXPECT_EQ(page.count("</style>"), 1) << text.toStdString();

        d.journalProblem = text;
        const QString problem = QString::fromUtf8(HistoryPage(period, d, kBerlin));
        EXPECT_TRUE(problem.contains("could not be read: " + shown + "</p>")) << text.toStdString();
        EXPECT_FALSE(problem.contains("<script")) << text.toStdString();
    }
}

// Ten minutes, a spike in the fourth and two failed: the band keeps the
// spike and the line breaks where nothing was read.
TEST(HistorySvg, SpikeShownAndGapsLeftOpen)
{
    const HistoryPeriod period = Period();
    MinuteBuckets minutes(period.range, 4);  // slices of 2.5 minutes
    const double temps[] = {37.0, 37.1, 37.0, 45.0, 37.1, -1000, -1000, -1000, 37.0, 37.2};
    for (int i = 0; i < 10; ++i)
        minutes.Minute(At(period.range.fromMs + i * 60000, temps[i], 37.0));
    const QString svg = HistorySvg(minutes, kBerlin);
    EXPECT_TRUE(svg.startsWith("<svg ")) << svg.toStdString();
    EXPECT_TRUE(svg.contains("viewBox=")) << svg.toStdString();
    // Slices: [0, 2.5) [2.5, 5) [5, 7.5) [7.5, 10) minutes; the third has
    // no temperature, so the temperature is two runs, the setpoint one.
    EXPECT_EQ(svg.count("class=\"temperature\""), 2) << svg.toStdString();
    EXPECT_EQ(svg.count("class=\"range\""), 2) << svg.toStdString();
    EXPECT_EQ(svg.count("class=\"setpoint\""), 1) << svg.toStdString();
    // The spike is the top of the scale: 45 + 5 % of the span, rounded up.
    EXPECT_TRUE(svg.contains(">46 \u00b0C</text>")) << svg.toStdString();
}
