// The receiver: bytes from the line to the live grid, the labels, the
// extremes and the event log; the watchdog's restart.
#include "InterfaceFixture.h"
#include "RegionalSettings.h"

#include <gtest/gtest.h>

namespace {

struct Receiver : ::testing::Test {
    InterfaceFixture fx;
    TForm1& f = *fx.Form;

    void SetUp() override
    {
        fx.Clock.Set(EncodeDateTime(2026, 12, 16, 10, 0, 0));
        fx.OpenPort();
        f.ClearEventLog();
    }
    void TearDown() override { SetRegional(RegionalSettings{}); }

    // One tick of the receiver after `ms` of time with `bytes` arriving.
    void Tick(const QByteArray& bytes, double ms = 600)
    {
        fx.Line->Send(bytes);
        fx.Clock.AdvanceMs(ms);
        f.Timer1Timer();
    }
    QString Cell(int col, int row) const { return f.StringGrid1->Cells(col, row); }
};

}  // namespace

TEST_F(Receiver, LinesBecomeGridTextsLabelsAndExtremes)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> ticks;
        const char *temp, *setpoint, *label7, *label9, *memo;
    };
    const Case cases[] = {
        {"plain line", {"T37.12S37.00\n"}, "37.12", "37.00", "37.12°C", "37.00°C", "T37.12S37.00"},
        {"carriage return and blanks dropped", {" T 37.1 2 S37.0\r\n"}, "37.12", "37.0", "37.12°C",
         "37.00°C", "T37.12S37.0"},
        {"split across ticks", {"T36.", "5S3", "7\n"}, "36.5", "37", "36.50°C", "37.00°C", "T36.5S37"},
        {"several lines in one tick, the last wins", {"T1S2\nT3S4\nT5.5S6\n"}, "5.5", "6", "5.50°C",
         "6.00°C", "T1S2\nT3S4\nT5.5S6"},
        {"no S: setpoint holds the whole line", {"T37.5\n"}, "", "T37.5", "°C", "°C", "T37.5"},
        {"lower-case s does not split", {"T37.5s37\n"}, "", "T37.5s37", "°C", "°C", "T37.5s37"},
        {"S in second place: temperature empty", {"S37\n"}, "", "37", "°C", "°C", "S37"},
        {"temperature that does not parse", {"Tabc S37\n"}, "abc", "37", "°C", "°C", "TabcS37"},
        {"setpoint that does not parse", {"T37S3x\n"}, "37", "3x", "37.00°C", "°C", "T37S3x"},
        {"empty line", {"\r\n"}, "", "", "°C", "°C", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterfaceFixture local;
        TForm1& g = *local.Form;
        local.OpenPort();
        g.ClearEventLog();
        for (const QByteArray& chunk : c.ticks) {
            local.Line->Send(chunk);
            local.Clock.AdvanceMs(600);
            g.Timer1Timer();
        }
        EXPECT_EQ(g.StringGrid1->Cells(1, 1), QString::fromUtf8(c.temp));
        EXPECT_EQ(g.StringGrid1->Cells(1, 2), QString::fromUtf8(c.setpoint));
        EXPECT_EQ(g.Label7->text(), QString::fromUtf8(c.label7));
        EXPECT_EQ(g.Label9->text(), QString::fromUtf8(c.label9));
        EXPECT_EQ(g.Memo1->toPlainText(), QString::fromUtf8(c.memo));
        EXPECT_EQ(g.RxLength, 0);
    }
}

TEST_F(Receiver, TheFirstValidReadingSetsBothExtremesAndEqualValuesChangeNothing)
{
    Tick("T30.00S37\n");
    const TDateTime first = fx.Clock.Now();
    EXPECT_EQ(f.MaxTemp, 30);
    EXPECT_EQ(f.MinTemp, 30);
    EXPECT_DOUBLE_EQ(f.MaxTempTime, first);
    EXPECT_DOUBLE_EQ(f.MinTempTime, first);
    EXPECT_EQ(f.Label3->text(), "30.00°C at : 10:00:00");
    EXPECT_EQ(f.Label5->text(), "30.00°C at : 10:00:00");
    EXPECT_EQ(f.StringGrid1->Cells(2, 1), "10:00:00");

    fx.Clock.AdvanceSeconds(5);
    Tick("T30S37\n");  // equal to both: neither extreme nor its time moves
    EXPECT_DOUBLE_EQ(f.MaxTempTime, first);
    EXPECT_DOUBLE_EQ(f.MinTempTime, first);

    Tick("T31.5S37\n");
    EXPECT_EQ(f.MaxTemp, 31.5);
    EXPECT_EQ(f.MinTemp, 30);
    EXPECT_EQ(f.Label3->text(), "31.50°C at : 10:00:06");
    Tick("T-2S37\n");
    EXPECT_EQ(f.MinTemp, -2);
    EXPECT_EQ(f.Label5->text(), "-2.00°C at : 10:00:07");
}

// The controller sends "." whatever the PC's region; what is shown keeps
// the region's separator.
TEST_F(Receiver, NumbersAreReadWithAFullStopOrTheRegionalSeparator)
{
    SetRegional(RegionalSettings::FromLocale(QLocale("de_DE")));
    Tick("T37.5S37,25\n");
    EXPECT_EQ(f.Label7->text(), "37,50°C");
    EXPECT_EQ(f.Label9->text(), "37,25°C");
    EXPECT_EQ(f.MaxTemp, 37.5);
    EXPECT_EQ(f.MinTemp, 37.5);
    EXPECT_EQ(f.Label3->text(), "37,50°C at : 10:00:00");
    Tick("T36,5S37.00\n");
    EXPECT_EQ(f.MinTemp, 36.5);
    EXPECT_EQ(f.Label9->text(), "37,00°C");
    Tick("T3,6.5S37\n");  // one mark only
    EXPECT_EQ(f.Label7->text(), "36,50°C");
}

TEST_F(Receiver, TheEventLogIsClearedAbove100LinesOnALineAndAbove50OnARestart)
{
    for (int i = 0; i < 100; ++i)
        Tick("T1S2\n", 10);
    EXPECT_EQ(f.EventLogLineCount(), 100);
    Tick("T1S2\n", 10);
    EXPECT_EQ(f.EventLogLineCount(), 101);
    Tick("T7S8\n", 10);
    EXPECT_EQ(f.EventLogLineCount(), 1);
    EXPECT_EQ(f.Memo1->toPlainText(), "T7S8");

    for (int i = 0; i < 50; ++i)
        Tick("T1S2\n", 10);
    EXPECT_EQ(f.EventLogLineCount(), 51);
    fx.Clock.AdvanceSeconds(31);
    f.Timer1Timer();  // restart: cleared from 51 lines, then "Restarted" and "Interface started"
    EXPECT_EQ(f.EventLogLineCount(), 2);
    EXPECT_TRUE(f.Memo1->toPlainText().startsWith("Restarted: "));
}

TEST_F(Receiver, SilenceWritesACountdownOnEverySecondIdleTick)
{
    struct Case { bool twelveHour; const char* first; const char* second; };
    const Case cases[] = {{false, "00:00:28", "00:00:27"}, {true, "12:00:28 AM", "12:00:27 AM"}};
    for (const Case& c : cases) {
        RegionalSettings rs;
        rs.LongTimeTwelveHour = c.twelveHour;
        rs.LongTimeHourTwoDigits = !c.twelveHour;
        SetRegional(rs);
        InterfaceFixture local;
        TForm1& g = *local.Form;
        local.OpenPort();
        g.ClearEventLog();
        for (int i = 0; i < 4; ++i) {
            local.Clock.AdvanceMs(600);
            g.Timer1Timer();
        }
        // Ticks 1 and 3 only flip the toggle; ticks 2 and 4 write the time left.
        EXPECT_EQ(g.Memo1->toPlainText(), QString("Interface re-starting in: %1\nInterface re-starting in: %2")
                                              .arg(c.first, c.second));
    }
}

TEST_F(Receiver, TheWatchdogRestartsAfter30SecondsOfSilenceAndNotBefore)
{
    const TDateTime opened = f.LastRxTime;
    fx.Line->Send("T1");  // bytes without a terminator are not a sign of life
    fx.Clock.Set(opened + 30.0 / 86400.0);
    f.Timer1Timer();
    EXPECT_EQ(fx.Line->Opens, 1);
    EXPECT_EQ(f.RxLength, 2);

    fx.Clock.Set(opened + 30.3 / 86400.0);
    fx.Line->Send("S2\n");
    f.Timer1Timer();
    EXPECT_EQ(fx.Line->Opens, 2);
    EXPECT_EQ(fx.Line->Purges, 2);
    EXPECT_EQ(f.RxLength, 0);
    EXPECT_EQ(f.StringGrid1->Cells(1, 1), "");  // the waiting bytes were not read
    EXPECT_TRUE(f.Memo1->toPlainText().startsWith("Restarted: 10:00:30\n"));
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_DOUBLE_EQ(f.LastRxTime, fx.Clock.Now());
}

// One USB reset at 2 a.m. must not stop the night's logging: a reopen the
// watchdog started asks nobody and tries again every 30 seconds.
TEST_F(Receiver, AFailedReopenShowsNoBoxAndIsTriedAgainEvery30Seconds)
{
    fx.Line->OpenFails = true;
    fx.Line->FailureReason = "No such file or directory";
    fx.Clock.AdvanceSeconds(31);
    f.Timer1Timer();
    EXPECT_TRUE(fx.Dialogs.Messages.empty());
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_TRUE(f.Timer2->isActive());
    EXPECT_EQ(f.Label11->text(), "ttyUSB0 Port Open FAILED");
    EXPECT_TRUE(f.Memo1->toPlainText().endsWith("ttyUSB0 Port open failed: No such file or directory"));
    EXPECT_EQ(fx.Line->Opens, 2);

    for (int i = 0; i < 50; ++i)  // 30 s: not yet
        Tick("");
    EXPECT_EQ(fx.Line->Opens, 2);
    Tick("");
    EXPECT_EQ(fx.Line->Opens, 3);

    fx.Line->OpenFails = false;  // the device is back
    for (int i = 0; i < 51; ++i)
        Tick("");
    EXPECT_EQ(fx.Line->Opens, 4);
    EXPECT_EQ(f.Label11->text(), "ttyUSB0 Port OPEN");
    Tick("T30S37\n");
    EXPECT_EQ(f.StringGrid1->Cells(1, 1), "30");
    EXPECT_TRUE(fx.Dialogs.Messages.empty());
}

TEST_F(Receiver, AnOverlongLineIsDroppedButItsTerminatorIsASignOfLife)
{
    Tick("T20S21\n");
    const TDateTime before = f.LastRxTime;
    Tick(QByteArray(1000, '7'));  // no terminator: the buffer is never overrun
    EXPECT_LE(f.RxLength, 200);
    EXPECT_EQ(f.RxBuffer[200], 0);
    EXPECT_DOUBLE_EQ(f.LastRxTime, before);
    Tick("S99\nT22S23\n");
    EXPECT_GT(f.LastRxTime, before);
    EXPECT_EQ(f.StringGrid1->Cells(1, 1), "22");  // the next line is whole
    EXPECT_EQ(f.MaxTemp, 22);
    const QString log = f.Memo1->toPlainText();
    EXPECT_TRUE(log.contains("Line longer than 200 characters dropped"));
    EXPECT_FALSE(log.contains("777"));

    // Exactly 200 kept characters still make a line.
    const QByteArray full = "T" + QByteArray(195, '1') + "S1.0\n";
    Tick(full);
    EXPECT_EQ(f.StringGrid1->Cells(1, 2), "1.0");
}

TEST_F(Receiver, OverlongLinesBetweenSilencesKeepTheEventLogBounded)
{
    // Each dropped line restarts the watchdog's countdown lines without a
    // complete line to clear the log.
    const QByteArray overlong = QByteArray(201, 'x') + "\n";
    for (int cycle = 0; cycle < 20; ++cycle) {
        Tick(overlong);
        for (int i = 0; i < 24; ++i)
            Tick("");
    }
    // A notice on at most 101 lines, then 12 countdown lines.
    EXPECT_LE(f.EventLogLineCount(), 113);
}

TEST_F(Receiver, AnEmptyFirstLineKeepsARowOfItsOwnInTheEventLog)
{
    Tick("\nT1S2\n");
    EXPECT_EQ(f.Memo1->toPlainText(), "\nT1S2");
    EXPECT_EQ(f.Memo1->document()->blockCount(), f.EventLogLineCount());
}
