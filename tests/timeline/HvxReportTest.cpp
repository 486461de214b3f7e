// "hvx report" on the two-day log of make_fixtures.py: one PDF page whose
// text states the figures the script worked out, and the same page as a PNG
// whose trace is drawn, with a gap where the samples failed.
#include "HvxRun.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An empty result means the program is not on the PATH, which the tests use to skip rather than
// fail.
QString Tool(const char* name) { return QStandardPaths::findExecutable(name); }

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // Only standard output comes back; a failed or slow run shows up later as missing text, not as
    // an error here.
    return QString::fromUtf8(p.readAllStandardOutput());
}

class HvxReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A missing or unreadable file gives an empty object, and the next assertion stops the
        // test before any comparison against empty values.
        expected_ = LongHistoryJson("report/expected.json").object();
        ASSERT_FALSE(expected_.isEmpty());
    }
    HvxResult Report(const QString& out, const QString& region)
    {
        // Only the `out` argument differs between the PDF and PNG runs, so the kind of file
        // written follows from its name; the zone is fixed to Europe/Berlin so the period means
        // the same on any test machine.
        return RunHvxIn({"report", expected_["log"].toString(), "--from", expected_["from"].toString(), "--to",
                         expected_["to"].toString(), "--tz", "Europe/Berlin", "--events",
                         expected_["events"].toString(), "--out", out},
                        region);
    }
    QTemporaryDir dir_;
    QJsonObject expected_;
};

TEST_F(HvxReport, PdfIsOnePageStatingTheFiguresAndAlarmsOfThePeriod)
{
    const QString pdfinfo = Tool("pdfinfo"), pdftotext = Tool("pdftotext");
    if (pdfinfo.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed; scripts/install-deps adds them";
    // Each region expects the same texts, so the report's figures and dates must not follow the
    // locale.
    for (const QString& region : TestRegions()) {
        const QString pdf = dir_.filePath(region + ".pdf");
        const HvxResult r = Report(pdf, region);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const std::string where = region.toStdString();
        // The pattern needs the newline right after the count, so "Pages: 12" does not pass.
        EXPECT_TRUE(RunTool(pdfinfo, {pdf}).contains(QRegularExpression("Pages:\\s+1\\n"))) << where;
        EXPECT_TRUE(RunTool(pdfinfo, {pdf}).contains("A4")) << where;

        // Simplifying folds the layout's column spacing into single blanks, matching the single
        // blank joined in below; the expected values are simplified for the same reason.
        const QString text = RunTool(pdftotext, {"-layout", pdf, "-"}).simplified();
        QStringList wanted{"Incubator temperature report", "Log: report.hvx", "Period: " + expected_["period"].toString(),
                           "Name", "Signature", "Date"};
        const struct {
            const char* label;
            const char* key;
        } figures[] = {
            {"Logged minutes", "logged"},      {"Minimum temperature", "minimum"},
            {"Maximum temperature", "maximum"}, {"Mean temperature", "mean"},
            {"More than 1.0 \u00b0C from the setpoint", "outside"}, {"Failed samples", "failed"},
        };
        for (const auto& f : figures)
            wanted << QString::fromUtf8(f.label) + " " + expected_[f.key].toString().simplified();
        for (const QJsonValue& alarm : expected_["alarms"].toArray()) {
            const QJsonArray a = alarm.toArray();
            // Each alarm in expected.json is an array of three texts, searched for joined by
            // single blanks.
            wanted << a[0].toString() + " " + a[1].toString() + " " + a[2].toString();
        }
        wanted << "1 line of the journal could not be read";
        for (const QString& w : wanted)
            EXPECT_TRUE(text.contains(w)) << where << ": missing \"" << w.toStdString() << "\" in\n" << text.toStdString();
        // The alarm before the period is not listed.
        EXPECT_FALSE(text.contains("35.10")) << where;
    }
}

bool IsTrace(QRgb c)
{
    // A strong red: for example (200, 60, 60) passes, while (140, 60, 60) or an orange (220, 140,
    // 40) does not.
    return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110 && qRed(c) - qGreen(c) > 80;
}

// Dark pixels only, with all three channels below 90.
bool IsFrame(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }

TEST_F(HvxReport, PngShowsTheTraceWithAGapWhereSamplesFailed)
{
    for (const QString& region : {QString("C"), QString("de_DE.UTF-8")}) {
        const QString png = dir_.filePath(region + ".png");
        const HvxResult r = Report(png, region);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QImage image(png);
        // A4 is 8.27 by 11.69 inches, which at 150 dots per inch gives 1240 by 1754 pixels.
        ASSERT_EQ(image.size(), QSize(1240, 1754)) << "A4 at 150 dots per inch";

        // The columns the temperature trace is drawn in, and its lowest point.
        std::vector<int> perColumn(static_cast<size_t>(image.width()), 0);
        int lowest = 0, lowestX = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (IsTrace(image.pixel(x, y))) {
                    ++perColumn[static_cast<size_t>(x)];
                    // Rows are scanned top to bottom, so the largest y is the lowest point on the
                    // page, and lowestX is the leftmost trace pixel in that row.
                    if (y > lowest) {
                        lowest = y;
                        lowestX = x;
                    }
                }
        int first = -1, last = -1;
        // The legend's swatch sits above the plot, apart from the trace;
        // the trace is the widest run of columns.
        for (int x = 0; x < image.width(); ++x)
            if (perColumn[static_cast<size_t>(x)] > 0) {
                if (first < 0)
                    first = x;
                // first and last are the outermost columns holding any trace pixel.
                last = x;
            }
        // The trace must cover more than 800 of the 1240 columns.
        ASSERT_GT(last - first, 800) << "the trace spans the graph";

        const QJsonArray gap = expected_["gap"].toArray();
        const int span = last - first;
        // The gap is given as fractions of the trace's width. For example, with gap [0.4, 0.5],
        // first 100 and span 1000, gapFrom is 503 and gapTo is 597; the 3 columns at each edge are
        // left out of the check.
        const int gapFrom = first + static_cast<int>(gap[0].toDouble() * span) + 3;
        const int gapTo = first + static_cast<int>(gap[1].toDouble() * span) - 3;
        ASSERT_GT(gapTo, gapFrom);
        int drawn = 0, empty = 0;
        for (int x = first; x <= last; ++x) {
            const bool inGap = x >= gapFrom && x <= gapTo;
            const bool has = perColumn[static_cast<size_t>(x)] > 0;
            if (inGap)
                empty += has ? 0 : 1;
            else
                drawn += has ? 1 : 0;
        }
        // Every column inside the narrowed gap must hold no trace pixel.
        EXPECT_EQ(empty, gapTo - gapFrom + 1) << "no trace where the samples failed";
        // With the numbers above, (1000 − 94) × 95 / 100 = 860, so more than 860 columns outside
        // the gap must be drawn.
        EXPECT_GT(drawn, (span - (gapTo - gapFrom)) * 95 / 100) << "the trace is drawn elsewhere";

        // Failed samples do not pull the trace down to the bottom of the plot:
        // below its lowest point there is room before the plot's frame.
        int frame = lowest;
        // Walks down the lowest point's column until the first dark pixel, or the last row if none
        // is found.
        while (frame < image.height() - 1 && !IsFrame(image.pixel(lowestX, frame)))
            ++frame;
        // A gap of more than 40 pixels shows that failed samples were not plotted as very low
        // values.
        EXPECT_GT(frame - lowest, 40) << "lowest trace point at y " << lowest << ", frame at " << frame;
    }
}

// The set-back log: an hour at 45.00 \u00b0C in the first pass of a
// repeated hour once vanished from the figures, the maximum read 37.49 \u00b0C.
// Every minute of both passes counts, and both clock changes are listed.
TEST(HvxReportClockSetBack, CountsEveryMinuteOfBothPassesAndListsTheChanges)
{
    const QString pdftotext = Tool("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/install-deps adds them";
    // The figures expected for the set-back log, as written by the fixture script.
    const QJsonObject expected = LongHistoryJson("clock-set-back/report.json").object();
    ASSERT_FALSE(expected.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& region : {QString("C"), QString("en_US.UTF-8"), QString("de_DE.UTF-8")}) {
        const QString pdf = dir.filePath(region + ".pdf");
        // No --events is passed here, so only the figures and the clock changes are checked, not
        // alarms.
        const HvxResult r = RunHvxIn({"report", expected["log"].toString(), "--from", expected["from"].toString(),
                                      "--to", expected["to"].toString(), "--tz", "Europe/Berlin", "--out", pdf},
                                     region);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QString text = RunTool(pdftotext, {"-layout", pdf, "-"}).simplified();
        QStringList wanted{"Logged minutes " + expected["logged"].toString(),
                           "Maximum temperature " + expected["maximum"].toString(),
                           "Minimum temperature " + expected["minimum"].toString(),
                           "Mean temperature " + expected["mean"].toString(), "Clock changes in the period"};
        // Each clock change is one string that must appear in the text as it stands.
        for (const QJsonValue& change : expected["changes"].toArray())
            wanted << change.toString();
        for (const QString& w : wanted)
            EXPECT_TRUE(text.contains(w)) << region.toStdString() << ": missing \"" << w.toStdString() << "\" in\n"
                                          << text.toStdString();
    }
}

}  // namespace
