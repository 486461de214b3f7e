// Opening and reopening the port from "Open Port" and the watchdog.
#include "EngineTestAccess.h"
#include "InterfaceFixture.h"

#include <gtest/gtest.h>

namespace {

// Counts the lines of the event log, as reported by the form.
int LineCount(const TForm1& f) { return f.EventLogLineCount(); }

}  // namespace

// Two port names are offered, and the picker is shown once as a modal dialog. The short name
// "ttyUSB0" is opened as /dev/ttyUSB0, while a full path is used unchanged.
TEST(Connection, OpenPortThroughThePickerStartsBothTimersAndLogsTheStart)
{
    InterfaceFixture fx({"ttyUSB0", "ttyS0"});
    TForm1& f = *fx.Form;
    fx.Clock.Set(EncodeDateTime(2026, 12, 16, 14, 3, 27));
    // The highs are set away from their reset values, so the checks below prove that opening
    // resets them.
    EngineTestAccess::State(f.Engine()).Highs.MaxTemp = 55;
    EngineTestAccess::State(f.Engine()).Highs.MinTemp = 5;
    f.OpenSerialPort(true);

    EXPECT_EQ(fx.Dialogs.ModalShows, 1);
    EXPECT_EQ(f.Panel2->Caption(), "ttyUSB0");
    EXPECT_EQ(fx.Line->LastPath, "/dev/ttyUSB0");
    EXPECT_EQ(f.Label11->text(), "ttyUSB0 Port OPEN");
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_TRUE(f.Timer2->isActive());
    EXPECT_EQ(f.Memo1->toPlainText(), "ttyUSB0 Interface started: 14:03:27");
    EXPECT_EQ(f.LineTerminator, '\n');
    // The values after opening: LastMinute 100, MaxTemp -1000 and MinTemp 1000. The time of last
    // reception is the clock's time at opening.
    EXPECT_EQ(f.LastMinute, 100);
    EXPECT_EQ(f.MaxTemp, -1000);
    EXPECT_EQ(f.MinTemp, 1000);
    EXPECT_DOUBLE_EQ(f.LastRxTime, fx.Clock.Now());
    EXPECT_TRUE(fx.Dialogs.Messages.empty());
}

TEST(Connection, CancelOnTheFirstOpeningFailsWithTheWarningAndStopsTheTimers)
{
    InterfaceFixture fx;
    TForm1& f = *fx.Form;
    // The modal hook presses the picker's Button2 as soon as the picker is shown.
    fx.Dialogs.OnShowModal = [&](QWidget*) { fx.Picker->Button2Click(); };
    fx.Line->OpenFails = true;
    // The timers are running before the click, so the test can see that failing stops them.
    f.Timer1->start();
    f.Timer2->start();
    EngineTestAccess::State(f.Engine()).Sampler.LastMinute = 7;
    EngineTestAccess::State(f.Engine()).Highs.MaxTemp = 30;
    f.Button1Click();

    ASSERT_EQ(fx.Dialogs.Messages.size(), 1u);
    EXPECT_EQ(fx.Dialogs.Messages[0].Text, "The serial port identifier is invalid or unsupported.");
    EXPECT_EQ(fx.Dialogs.Messages[0].Type, MsgDlgType::Warning);
    // No port name was chosen, so the status text begins with the space before "Port".
    EXPECT_EQ(f.Label11->text(), " Port Open FAILED");
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_FALSE(f.Timer2->isActive());
    // A cancelled opening resets neither LastMinute nor the highs.
    EXPECT_EQ(f.LastMinute, 7);
    EXPECT_EQ(f.MaxTemp, 30);
    // No device was tried; the event log says why in words the user can act on.
    EXPECT_EQ(fx.Line->Opens, 0);
    EXPECT_EQ(f.Memo1->toPlainText(), " Port open failed: No serial port has been chosen.");
}

TEST(Connection, ReopeningClosesTheOldPortAndResetsOnlyTheConnectionState)
{
    InterfaceFixture fx;
    TForm1& f = *fx.Form;
    // The fixture's OpenPort goes through the picker once. The later OpenSerialPort(false) reopens
    // without asking, so ModalShows stays 1 while Opens becomes 2 and Closes 1.
    fx.OpenPort();
    f.StringGrid1->SetCells(1, 1, "37.00");
    Acquisition::State& state = EngineTestAccess::State(f.Engine());
    state.Sampler.WindowTemps[119] = 36.5;
    state.Highs.MaxTemp = 40;
    state.Highs.MinTemp = 30;
    state.Sampler.LastMinute = 12;
    f.OpenSerialPort(false);

    EXPECT_EQ(fx.Line->Closes, 1);
    EXPECT_EQ(fx.Line->Opens, 2);
    EXPECT_EQ(fx.Dialogs.ModalShows, 1);  // the watchdog does not ask
    EXPECT_EQ(f.MaxTemp, -1000);
    EXPECT_EQ(f.MinTemp, 1000);
    EXPECT_EQ(f.LastMinute, 100);
    // After the second opening the event log holds two lines.
    EXPECT_EQ(LineCount(f), 2);
    // The current-reading grid and the live window survive the reopening; only the highs and
    // LastMinute are reset.
    EXPECT_EQ(f.StringGrid1->Cells(1, 1), "37.00");
    EXPECT_EQ(f.WindowTemps[119], 36.5);
}

TEST(Connection, LongPortNamesAppearWholeInTheTexts)
{
    // A long device path with 40 'X' characters in it, to check that no text shortens it.
    const QString name = QString("/dev/serial/by-id/usb-Lab_Controller_%1-if00-port0").arg(QString(40, 'X'));
    InterfaceFixture fx({name});
    fx.Clock.Set(EncodeDateTime(2026, 12, 16, 9, 0, 0));
    fx.OpenPort();
    EXPECT_EQ(fx.Line->LastPath, name);  // a path is used as it stands
    EXPECT_EQ(fx.Form->Label11->text(), name + " Port OPEN");
    EXPECT_EQ(fx.Form->Memo1->toPlainText(), name + " Interface started: 09:00:00");
}
