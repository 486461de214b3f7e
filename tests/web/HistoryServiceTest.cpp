// The history service on the long-history logs (a clock set back, failed
// minutes, many records): its downloads against hvx's own csv and report
// for the same period, its page against what the report states, and one
// heavy request at a time.
#include "HistoryService.h"

#include "../timeline/HvxRun.h"
#include "FakeClock.h"
#include "HtmlText.h"
#include "ScopedTz.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString Data(const QString& name) { return QString(LONG_HISTORY_DATA) + "/" + name; }

HistorySources Sources(const QString& log, const QString& journal = {})
{
    HistorySources s;
    s.logPath = log;
    s.journalPath = journal;
    s.zone = QTimeZone("Europe/Berlin");
    s.hvxPath = HVX_PATH;
    return s;
}

WebAnswer AnswerOf(HistoryService& service, const QString& path, const QString& query)
{
    std::optional<WebAnswer> answer;
    QEventLoop loop;
    bool returned = false;
    service.Answer(path, QUrlQuery(query), [&](WebAnswer a) {
        EXPECT_TRUE(returned) << "answered before Answer returned";
        answer = std::move(a);
        loop.quit();
    });
    returned = true;
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!answer)
        loop.exec();
    EXPECT_TRUE(answer) << path.toStdString() << "?" << query.toStdString() << " not answered";
    return answer ? std::move(*answer) : PlainAnswer(0, "");
}

// As the server takes a stream: what is ready, until its end.
QByteArray ReadToEnd(QIODevice& device)
{
    QByteArray all;
    QElapsedTimer t;
    t.start();
    while (!device.atEnd() && t.elapsed() < 120000) {
        const QByteArray chunk = device.read(1 << 16);
        if (!chunk.isEmpty()) {
            all += chunk;
            continue;
        }
        QEventLoop loop;
        QObject::connect(&device, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(device.atEnd()) << "the stream did not end";
    return all;
}

QString Header(const WebAnswer& a, const QByteArray& name)
{
    for (const auto& [n, v] : a.headers)
        if (n == name)
            return QString::fromUtf8(v);
    return {};
}

class HistoryServiceTest : public ::testing::Test {
protected:
    // The recorder's clock: 2026-11-10 12:00 in Berlin, two hours after
    // the clock-set-back log's day.
    ScopedTz tz_{"Europe/Berlin"};
    FakeClock clock_{EncodeDateTime(2026, 11, 10, 12, 0, 0)};
};

}  // namespace

TEST_F(HistoryServiceTest, CsvIsHvxCsvByteForByte)
{
    struct Case {
        QString log, query;
        QStringList period;  // as given to hvx csv
    };
    const Case cases[] = {
        // The last 24 hours by default; the clock was set back twice in them.
        {Data("clock-set-back/log.hvx"), "", {"--from", "2026-11-09T12:00:00", "--to", "2026-11-10T12:00:00"}},
        // The hour logged twice, asked for as a form sends it.
        {Data("clock-set-back/log.hvx"), "from=2026-11-10+09:50&to=2026-11-10T10:00",
         {"--from", "2026-11-10 09:50", "--to", "2026-11-10T10:00"}},
        // Two days of many records with 40 failed minutes.
        {Data("report/report.hvx"), "from=2026-12-16&to=2026-12-17", {"--from", "2026-12-16", "--to", "2026-12-17"}},
    };
    for (const Case& c : cases) {
        const HvxResult hvx = RunHvxIn(QStringList{"csv", c.log, "--tz", "Europe/Berlin"} + c.period);
        ASSERT_EQ(hvx.status, 0) << hvx.err.toStdString();
        ASSERT_GT(hvx.out.count("\r\n"), 10) << c.query.toStdString();

        HistoryService service(Sources(c.log), clock_);
        WebAnswer a = AnswerOf(service, "/history.csv", c.query);
        ASSERT_EQ(a.status, 200) << a.body.toStdString();
        EXPECT_EQ(a.contentType, "text/csv; charset=utf-8");
        ASSERT_TRUE(a.stream);
        EXPECT_EQ(ReadToEnd(*a.stream), hvx.out) << c.query.toStdString();
        ASSERT_TRUE(a.streamFailed);
        EXPECT_FALSE(a.streamFailed()) << c.query.toStdString();
    }
}

TEST_F(HistoryServiceTest, CsvOfALogThatCannotBeReadEndsFailed)
{
    QTemporaryDir dir;
    HistoryService service(Sources(dir.filePath("missing.hvx")), clock_);
    WebAnswer a = AnswerOf(service, "/history.csv", "");
    ASSERT_TRUE(a.stream);
    ReadToEnd(*a.stream);
    EXPECT_TRUE(a.streamFailed());
}

TEST_F(HistoryServiceTest, ReportIsHvxReportInText)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/install-deps adds them";
    QTemporaryDir dir;
    const QString log = Data("report/report.hvx"), events = Data("report/events.log");
    const HvxResult hvx = RunHvxIn({"report", log, "--from", "2026-12-16", "--to", "2026-12-17", "--tz", "Europe/Berlin",
                                    "--events", events, "--out", dir.filePath("hvx.pdf")});
    ASSERT_EQ(hvx.status, 0) << hvx.err.toStdString();

    HistoryService service(Sources(log, events), clock_);
    const WebAnswer a = AnswerOf(service, "/report.pdf", "from=2026-12-16&to=2026-12-17");
    ASSERT_EQ(a.status, 200) << a.body.toStdString();
    EXPECT_EQ(a.contentType, "application/pdf");
    EXPECT_TRUE(a.body.startsWith("%PDF-"));
    QFile served(dir.filePath("served.pdf"));
    ASSERT_TRUE(served.open(QIODevice::WriteOnly));
    served.write(a.body);
    served.close();

    const auto text = [](const QString& pdf) {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(60000);
        // The line that says when the page was made differs by the minute.
        QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        lines.removeIf([](const QString& l) { return l.trimmed().startsWith("Made "); });
        return lines.join('\n');
    };
    const QString expected = text(dir.filePath("hvx.pdf"));
    ASSERT_TRUE(expected.contains("38.60")) << expected.toStdString();
    EXPECT_EQ(text(served.fileName()), expected);
}

TEST_F(HistoryServiceTest, PageNamesExtremesAlarmsAndSeal)
{
    const QString log = Data("report/report.hvx"), events = Data("report/events.log");
    const QJsonObject expected = LongHistoryJson("report/expected.json").object();
    QTemporaryDir dir;
    // hvx report's seal line, "<file>: <what the seal proves>".
    const HvxResult hvx = RunHvxIn({"report", log, "--from", "2026-12-16", "--to", "2026-12-17", "--tz", "Europe/Berlin",
                                    "--out", dir.filePath("r.pdf")});
    ASSERT_EQ(hvx.status, 0) << hvx.err.toStdString();
    const QString sealLine = QString::fromUtf8(hvx.out).trimmed().mid(log.size() + 2);
    ASSERT_FALSE(sealLine.isEmpty());

    HistoryService service(Sources(log, events), clock_);
    const WebAnswer a = AnswerOf(service, "/history", "from=2026-12-16&to=2026-12-17");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.contentType, "text/html; charset=utf-8");
    const QString page = QString::fromUtf8(a.body);
    // "38.60 °C at 2026-12-16 10:00 +01:00" as the page writes it.
    for (const char* key : {"minimum", "maximum"}) {
        const QString figure = expected[key].toString().replace(
            QRegularExpression(" at (\\d{4}-\\d\\d-\\d\\d) (\\d\\d:\\d\\d) \\+01:00"), " at <time>\\1T\\2:00+01:00</time>");
        EXPECT_TRUE(page.contains(figure)) << figure.toStdString() << "\n" << page.toStdString();
    }
    EXPECT_TRUE(page.contains("<tr id=\"failed\"><th>Failed samples</th><td>40</td>")) << page.toStdString();
    // The alarms of the period, not the one of the day before.
    EXPECT_TRUE(page.contains("raised: deviation: 38.60 \u00b0C, setpoint 37.00 \u00b0C, for 10 min</li>"));
    EXPECT_TRUE(page.contains("acknowledged: deviation: by the user</li>"));
    EXPECT_TRUE(page.contains("cleared: communication: readings again</li>"));
    EXPECT_FALSE(page.contains("35.10"));
    EXPECT_TRUE(page.contains("<p id=\"seal\">" + HtmlEscaped(sealLine) + "</p>")) << sealLine.toStdString();
    EXPECT_TRUE(page.contains("href=\"/history.csv?from=2026-12-16&amp;to=2026-12-17\""));
    EXPECT_TRUE(page.contains("href=\"/report.pdf?from=2026-12-16&amp;to=2026-12-17\""));
    EXPECT_TRUE(page.contains("<meta name=\"viewport\""));
    EXPECT_EQ(page.count("<svg "), 1);

    // The last 24 hours of the log with its clock set back: both passes counted.
    HistoryService setBack(Sources(Data("clock-set-back/log.hvx")), clock_);
    const QString day = QString::fromUtf8(AnswerOf(setBack, "/history", "").body);
    const HvxResult rows = RunHvxIn({"csv", Data("clock-set-back/log.hvx"), "--tz", "Europe/Berlin", "--from",
                                     "2026-11-09T12:00:00", "--to", "2026-11-10T12:00:00"});
    ASSERT_EQ(rows.status, 0);
    const QString logged = QString("<tr id=\"logged\"><th>Logged minutes</th><td>%1</td>").arg(rows.out.count("\r\n") - 1);
    EXPECT_TRUE(day.contains(logged)) << logged.toStdString();
    EXPECT_TRUE(day.contains("<tr id=\"clock\"><th>Clock set back</th><td>2 times")) << day.toStdString();
    EXPECT_TRUE(day.contains("No event journal was given."));
}

TEST_F(HistoryServiceTest, OneHeavyRequestAtATime)
{
    HistoryService service(Sources(Data("report/report.hvx")), clock_);
    // A download the client has not taken yet holds the service.
    WebAnswer csv = AnswerOf(service, "/history.csv", "from=2026-12-16&to=2026-12-17");
    ASSERT_EQ(csv.status, 200);
    for (const char* path : {"/history", "/history.csv", "/report.pdf"}) {
        const WebAnswer busy = AnswerOf(service, path, "");
        EXPECT_EQ(busy.status, 503) << path;
        EXPECT_EQ(Header(busy, "Retry-After"), "5") << path;
    }
    // A bad request is told as such meanwhile, with the value it had.
    const WebAnswer bad = AnswerOf(service, "/history", "to=tomorrow");
    EXPECT_EQ(bad.status, 400);
    EXPECT_TRUE(bad.body.contains("to 'tomorrow'")) << bad.body.toStdString();
    EXPECT_EQ(AnswerOf(service, "/elsewhere", "").status, 404);

    // The client went away: the next one is served.
    csv.stream.reset();
    EXPECT_EQ(AnswerOf(service, "/history", "").status, 200);

    // While a page is being gathered, a download waits its turn.
    std::optional<WebAnswer> page;
    service.Answer("/history", QUrlQuery("from=2016-01-01"), [&](WebAnswer a) { page = std::move(a); });
    EXPECT_EQ(AnswerOf(service, "/history.csv", "").status, 503);
    QElapsedTimer t;
    t.start();
    while (!page && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}
