// hvx csv and hvx verify on the logs of make_fixtures.py: overlapping
// records, both clock changes in Europe/Berlin, failed samples, damaged
// records. The expected lines come from the script, not from our code.
#include "HvxRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Turns a JSON array into strings; an element that is not a string becomes an empty string, as
// QJsonValue::toString gives.
QStringList Strings(const QJsonArray& array)
{
    QStringList out;
    for (const QJsonValue& v : array)
        out << v.toString();
    return out;
}

// Each case in cases.json may list several csv runs, each with extra arguments and the path of its
// expected output; every run is repeated in every region of TestRegions and must exit 0 with
// byte-identical output.
TEST(HvxLongHistory, CsvGivesTheExpectedRowsInEveryRegion)
{
    const QJsonArray cases = LongHistoryJson("cases.json").array();
    ASSERT_FALSE(cases.isEmpty()) << "no fixtures in " << LONG_HISTORY_DATA;
    for (const QString& region : TestRegions()) {
        for (const QJsonValue& c : cases) {
            const QJsonObject kase = c.toObject();
            for (const QJsonValue& r : kase["csv"].toArray()) {
                const QJsonObject run = r.toObject();
                const QStringList args = QStringList{"csv", kase["log"].toString()} + Strings(run["args"].toArray());
                const HvxResult result = RunHvxIn(args, region);
                const std::string what = (region + ": hvx " + args.join(' ')).toStdString();
                EXPECT_EQ(result.status, 0) << what << "\n" << result.err.toStdString();
                EXPECT_EQ(result.out.toStdString(), ReadFileBytes(run["expected"].toString()).toStdString()) << what;
            }
        }
    }
}

TEST(HvxLongHistory, VerifyFindsExactlyTheFaultsPutIn)
{
    for (const QJsonValue& c : LongHistoryJson("cases.json").array()) {
        const QJsonObject kase = c.toObject();
        // Verify runs in the C locale and in German, whose decimal comma would change any
        // locale-dependent number, so both must give the case's verify_status and exactly its
        // expected text.
        for (const QString& region : {QString("C"), QString("de_DE.UTF-8")}) {
            const HvxResult result = RunHvxIn({"verify", kase["log"].toString(), "--tz", kase["tz"].toString()}, region);
            const std::string what = (region + ": " + kase["name"].toString()).toStdString();
            EXPECT_EQ(result.status, kase["verify_status"].toInt()) << what << "\n" << result.err.toStdString();
            EXPECT_EQ(result.out.toStdString(), ReadFileBytes(kase["verify"].toString()).toStdString()) << what;
        }
    }
}

// A FIFO would block a reader that opened it for reading; a folder or a
// device is no log. Each is refused at once, with the file named.
TEST(HvxLongHistory, AnythingButARegularFileIsRefusedWithoutBlocking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.hvx");
    // mkfifo creates the named pipe with mode 0600; the test stops if that fails, since the FIFO
    // row could not run.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each path paired with the ending its standard error must have: three kinds of non-regular
    // file, plus a path that does not exist.
    const struct {
        QString path;
        QString message;
    } files[] = {
        {fifo, fifo + " is a FIFO, not a log file\n"},
        {dir.path(), dir.path() + " is a folder, not a log file\n"},
        {"/dev/null", "/dev/null is a character device, not a log file\n"},
        {dir.filePath("missing.hvx"), dir.filePath("missing.hvx") + ": File not found\n"},
    };
    const QString out = dir.filePath("out.pdf");
    // Every path is tried with all three subcommands: verify refuses it with status 2, csv and
    // report with status 1.
    for (const auto& f : files) {
        const struct {
            QStringList args;
            int status;
        } commands[] = {
            {{"verify", f.path}, 2},
            {{"csv", f.path}, 1},
            {{"report", f.path, "--from", "2026-01-01", "--to", "2026-01-02", "--out", out}, 1},
        };
        for (const auto& c : commands) {
            const HvxResult r = RunHvxIn(c.args, "C", 20000);
            const std::string what = c.args.join(' ').toStdString();
            EXPECT_EQ(r.status, c.status) << what;
            // endsWith lets any prefix come before the path and reason, but nothing may follow the
            // final newline.
            EXPECT_TRUE(r.err.endsWith(f.message)) << what << "\n" << r.err.toStdString();
        }
    }
    // No refused input may leave the PDF behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(out));
}

TEST(HvxLongHistory, WrongArgumentsAreBadUsage)
{
    // One log serves every row, so each refusal must come from the listed arguments alone.
    const QString log = LongHistoryJson("cases.json").array().first().toObject()["log"].toString();
    // Rows cover a non-ISO date, an impossible day, an hour past 23, a reversed period, an unknown
    // zone, a missing value, a repeated flag, options a subcommand lacks, a missing or wrongly
    // suffixed output, and a comma decimal.
    const struct {
        QStringList args;
        const char* reason;
    } cases[] = {
        {{"csv", log, "--from", "16.12.2026"}, "--from '16.12.2026' is not an ISO date"},
        {{"csv", log, "--from", "2026-02-30"}, "--from '2026-02-30' is not an ISO date"},
        {{"csv", log, "--to", "2026-12-16T25:00"}, "--to '2026-12-16T25:00' is not an ISO date"},
        {{"csv", log, "--from", "2026-12-17", "--to", "2026-12-16"}, "the period ends before it starts"},
        {{"csv", log, "--tz", "Mars/Olympus"}, "unknown time zone 'Mars/Olympus'"},
        {{"csv", log, "--tz"}, "--tz needs a value"},
        {{"csv", log, "--utc", "--utc"}, "--utc given twice"},
        {{"csv", log, "--since", "2026-12-16"}, "unknown option '--since'"},
        {{"verify", log, "--from", "2026-12-16"}, "unknown option '--from'"},
        {{"report", log, "--from", "2026-12-16", "--to", "2026-12-17", "--tz", "UTC"}, "report needs --out"},
        {{"report", log, "--from", "2026-12-16", "--to", "2026-12-17", "--out", "r.svg"}, "must end in .pdf or .png"},
        {{"report", log, "--from", "2026-12-16", "--to", "2026-12-17", "--out", "r.pdf", "--tolerance", "1,5"},
         "--tolerance '1,5' is not a number"},
    };
    // Status 2 marks bad usage, apart from the status 1 that csv and report give for an unusable
    // file above; contains allows the reason anywhere in the message.
    for (const auto& c : cases) {
        const HvxResult r = RunHvxIn(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_TRUE(r.err.contains(c.reason)) << what << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << what;
    }
}

TEST(HvxLongHistory, HelpSaysWhichRecordAMinuteIsTakenFrom)
{
    const HvxResult r = RunHvxIn({"--help"});
    ASSERT_EQ(r.status, 0);
    // simplified flattens the help text, so a phrase wrapped across lines still matches as one run
    // of single spaces.
    const QString help = QString::fromUtf8(r.out).simplified();
    EXPECT_TRUE(help.contains("it is taken from the newest record that holds it")) << r.out.toStdString();
    EXPECT_TRUE(help.contains("time,temperature_c,setpoint_c,block,clock_pass")) << r.out.toStdString();
    for (const char* usage : {"hvx csv FILE", "hvx verify FILE", "hvx report FILE"})
        EXPECT_TRUE(help.contains(usage)) << usage;
}

}  // namespace
