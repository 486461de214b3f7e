// The frame's menu: its items, the exit question, the history window made
// once, and the logging commands reaching the interface window.
#include "AcknowledgeDialog.h"
#include "AlarmSettingsDialog.h"
#include "AlarmSettingsSchema.h"
#include "ClockSync.h"
#include "Application.h"
#include "FrameFixture.h"
#include "LabWindow.h"
#include "RecorderListDialog.h"
#include "SystemUser.h"
#include "Unit2.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSysInfo>

#include <QTemporaryDir>

namespace {

QByteArray FileBytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StaticPorts final : public PortListSources {
public:
    QStringList SystemPorts() const override { return {"ttyUSB0"}; }
    QString ExecutableFolder() const override { return "/nonexistent"; }
};

class FrameMenuTest : public FrameFixture {
protected:
    // Start-up as far as the interface window, with the picker that the
    // program makes after the frame; it answers "OK" whenever shown.
    TForm1& StartWithInterfaceWindow()
    {
        dialogs.OnShowModal = [this](QWidget* w) {
            if (w == picker.get())
                picker->Button1Click();
            else
                ClickRunSoftware(w);
        };
        Start();
        picker = std::make_unique<TForm2>(ports, frame.get());
        frame->SetPortPicker(picker.get());
        return WaitForInterfaceWindow();
    }

    StaticPorts ports;
    std::unique_ptr<TForm2> picker;
};

TEST_F(FrameMenuTest, FileMenuHoldsItsSevenItemsInOrderAndViewLabAfterThem)
{
    TForm4& f = Start();
    ASSERT_EQ(f.MainMenu1, f.menuBar());
    const QList<QAction*> menus = f.MainMenu1->actions();
    ASSERT_EQ(menus.size(), 2);  // the alarms' menu comes after File
    EXPECT_EQ(menus[0]->menu(), f.File1);
    EXPECT_EQ(f.File1->title(), "&File");
    EXPECT_EQ(menus[1]->menu(), f.Alarms1);
    EXPECT_EQ(f.Alarms1->actions(), (QList<QAction*>{f.Acknowledge1, f.AlarmSettings1}));

    const QList<QAction*> items = f.File1->actions();
    const std::vector<std::pair<QAction*, QString>> expected = {
        {f.ViewInterface1, "&View Interface"},
        {f.ViewHistoryData1, "View &History Data"},
        {f.Createnewlog1, "&Create New log"},
        {f.StopLogging1, "&Stop Logging"},
        {f.OpenPreviousLogFile1, "&Open Previous Log File"},
        {f.N1, ""},
        {f.Exit1, "E&xit"},
        {f.ViewLab1, "View &Lab"},
    };
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].second.toStdString());
        EXPECT_EQ(items[i], expected[i].first);
        EXPECT_EQ(items[i]->text(), expected[i].second);
        EXPECT_EQ(items[i]->isSeparator(), items[i] == f.N1);
        EXPECT_TRUE(items[i]->isEnabled());
    }
}

TEST_F(FrameMenuTest, ExitAsksFirstAndNoLeavesPortAndLoggingRunning)
{
    TForm1& w = StartWithInterfaceWindow();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    ASSERT_TRUE(line->IsOpen);
    dialogs.Files.push_back(dir.filePath("run.hvx"));
    frame->Createnewlog1->trigger();
    ASSERT_TRUE(w.LoggingOn);
    dialogs.Messages.clear();

    struct Case {
        const char* Way;
        ModalResult Answer;
    };
    // The menu's "Exit" and the frame's close box go the same way; Yes comes
    // last, as it closes the frame.
    for (const Case& c : {Case{"Exit", ModalResult::No}, Case{"close box", ModalResult::No},
                          Case{"close box", ModalResult::Yes}}) {
        SCOPED_TRACE(c.Way);
        dialogs.Messages.clear();
        dialogs.Answers = {c.Answer};
        if (std::string(c.Way) == "Exit")
            frame->Exit1->trigger();
        else
            frame->close();
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0].Text, "Are you sure you wish to exit ?");
        EXPECT_EQ(dialogs.Messages[0].Type, MsgDlgType::Confirmation);
        EXPECT_EQ(dialogs.Messages[0].Buttons, MsgDlgButtons::YesNo);
        EXPECT_EQ(dialogs.Messages[0].Title, "Harvix - Incubator Log");
        EXPECT_EQ(frame->isVisible(), c.Answer == ModalResult::No);
        // Neither answer touches the port or the session.
        EXPECT_TRUE(line->IsOpen);
        EXPECT_EQ(line->Closes, 0);
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_TRUE(w.Timer2->isActive());
        EXPECT_TRUE(w.LoggingOn);
        EXPECT_EQ(w.Label17->text(), "Logging ON");
        EXPECT_EQ(frame->InterfaceWindow(), &w);
    }
}

TEST_F(FrameMenuTest, ExitMenuItemWithYesClosesTheFrame)
{
    TForm4& f = Start();
    dialogs.Answers = {ModalResult::Yes};
    f.Exit1->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Are you sure you wish to exit ?"});
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FrameMenuTest, HistoryWindowIsMadeOnceAndBroughtForwardEachTime)
{
    TForm1& w = StartWithInterfaceWindow();
    frame->ViewHistoryData1->trigger();
    ASSERT_NE(frame->HistoryWindow(), nullptr);
    THistoryWindow* history = frame->HistoryWindow();
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->SubWindow()->mdiArea(), frame->ClientArea);
    EXPECT_EQ(FrontWindow(), history);

    frame->ViewInterface1->trigger();
    EXPECT_EQ(FrontWindow(), &w);

    frame->ViewHistoryData1->trigger();
    EXPECT_EQ(frame->HistoryWindow(), history);
    EXPECT_EQ(ChildrenOf("THistoryWindow"), 1);
    EXPECT_EQ(FrontWindow(), history);

    // "Open Previous Log File" reuses it too and asks for a file.
    frame->ViewInterface1->trigger();
    frame->OpenPreviousLogFile1->trigger();
    EXPECT_EQ(frame->HistoryWindow(), history);
    EXPECT_EQ(ChildrenOf("THistoryWindow"), 1);
    EXPECT_EQ(FrontWindow(), history);
    EXPECT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(frame->ClientArea->subWindowList().size(), 2);
}

TEST_F(FrameMenuTest, OpenPreviousLogFileFirstMakesTheHistoryWindowAndAsksForAFile)
{
    TForm4& f = Start();
    f.OpenPreviousLogFile1->trigger();
    ASSERT_NE(frame->HistoryWindow(), nullptr);
    EXPECT_EQ(ChildrenOf("THistoryWindow"), 1);
    EXPECT_EQ(FrontWindow(), frame->HistoryWindow());
    EXPECT_EQ(dialogs.FileDialogs.size(), 1u);
}

TEST_F(FrameMenuTest, ViewLabMakesTheLabWindowOnceAndBringsItToTheFront)
{
    TForm4& f = Start();
    f.ViewLab1->trigger();
    TLabWindow* lab = frame->LabWindow();
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(FrontWindow(), lab);
    f.ViewHistoryData1->trigger();
    EXPECT_EQ(FrontWindow(), frame->HistoryWindow());
    f.ViewLab1->trigger();
    EXPECT_EQ(frame->LabWindow(), lab);
    EXPECT_EQ(ChildrenOf("TLabWindow"), 1);
    EXPECT_EQ(FrontWindow(), lab);
}

TEST_F(FrameMenuTest, LoggingCommandsBeforeTheInterfaceWindowDoNothing)
{
    TForm4& f = Start();
    ASSERT_EQ(frame->InterfaceWindow(), nullptr);
    for (QAction* item : {f.Createnewlog1, f.StopLogging1, f.ViewInterface1})
        item->trigger();
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_TRUE(dialogs.FileDialogs.empty());
    EXPECT_EQ(frame->InterfaceWindow(), nullptr);
    EXPECT_TRUE(f.ClientArea->subWindowList().isEmpty());
    EXPECT_TRUE(f.isVisible());

    // The timer still makes the window afterwards, and it starts not logging.
    TForm1& w = WaitForInterfaceWindow();
    EXPECT_FALSE(w.LoggingOn);
    EXPECT_EQ(w.Label17->text(), "Logging OFF");
}

TEST_F(FrameMenuTest, LoggingCommandsReachTheInterfaceWindow)
{
    TForm1& w = StartWithInterfaceWindow();
    frame->ViewHistoryData1->trigger();
    ASSERT_EQ(FrontWindow(), frame->HistoryWindow());

    // "Create New log" brings the interface window forward even when refused.
    frame->Createnewlog1->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Please open your coms port first."});
    EXPECT_EQ(FrontWindow(), &w);

    QTemporaryDir dir;
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    dialogs.Files.push_back(dir.filePath("run.hvx"));
    frame->Createnewlog1->trigger();
    EXPECT_TRUE(w.LoggingOn);
    EXPECT_EQ(w.Label17->text(), "Logging ON");

    // "Stop Logging" brings nothing forward.
    frame->ViewHistoryData1->trigger();
    frame->StopLogging1->trigger();
    EXPECT_FALSE(w.LoggingOn);
    EXPECT_EQ(w.Label17->text(), "Logging OFF");
    EXPECT_EQ(FrontWindow(), frame->HistoryWindow());
}

// An alarm shows where it cannot be missed and outside the designed
// controls: the banner below the windows, the frame's title, the bell;
// acknowledging silences it, and it clears when the temperature is back.
TEST_F(FrameMenuTest, AnAlarmShowsInTheBannerTitleAndBellUntilAcknowledged)
{
    QTemporaryDir dir;
    EventJournal events(dir.filePath("events.log"));
    journal = &events;
    TForm1& w = StartWithInterfaceWindow();
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    const QRect clientBefore = frame->ClientArea->geometry();
    const auto minutes = [&](double n, const QByteArray& line) {
        for (int i = 0; i < n * 100; ++i) {
            this->line->Send(line);
            clock.AdvanceMs(600);
            w.Timer1Timer();
            w.Timer2Timer();
        }
    };
    minutes(2, "T37.00S37.00\n");
    EXPECT_EQ(frame->Banner->CurrentState(), AlarmBanner::State::Quiet);
    EXPECT_EQ(frame->windowTitle(), "Harvix Incubator Logging Software");

    minutes(10.5, "T34.10S37.00\n");  // out by 2.9 °C for longer than the delay
    EXPECT_EQ(frame->Banner->CurrentState(), AlarmBanner::State::Raised);
    EXPECT_EQ(frame->Banner->Text->text(), "ALARM: deviation: 34.10 °C, setpoint 37.00 °C, for 10 min");
    EXPECT_TRUE(frame->windowTitle().startsWith("ALARM: deviation: 34.10 °C"));
    EXPECT_TRUE(frame->Alarms()->Bell().Ringing());
    EXPECT_EQ(frame->ClientArea->geometry(), clientBefore);  // nothing moved or covered

    // Acknowledging asks why; the journal keeps who (the login, from the
    // system) and why.
    QString shownAlarms;
    dialogs.OnShowModal = [&](QWidget* shown) {
        auto* d = qobject_cast<AcknowledgeDialog*>(shown);
        ASSERT_NE(d, nullptr);
        shownAlarms = d->findChild<QLabel*>("alarms")->text();
        d->Reason->setText("door\tleft open");  // pasted, with a TAB in it
        d->Ok->click();
    };
    QTest::mouseClick(frame->Banner->Acknowledge, Qt::LeftButton);
    EXPECT_TRUE(shownAlarms.startsWith("deviation: 34.10")) << shownAlarms.toStdString();
    EXPECT_EQ(frame->Banner->CurrentState(), AlarmBanner::State::Acknowledged);
    EXPECT_FALSE(frame->Alarms()->Bell().Ringing());
    minutes(0.5, "T36.90S37.00\n");
    EXPECT_EQ(frame->Banner->CurrentState(), AlarmBanner::State::Quiet);
    EXPECT_EQ(frame->windowTitle(), "Harvix Incubator Logging Software");

    QFile file(events.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList words;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            words << QString::fromUtf8(line.split('\t').value(1));
    // The port chosen in the picker is a setting changed, before it opens.
    EXPECT_EQ(words,
              (QStringList{"setting-changed", "port-opened", "alarm-raised", "alarm-acknowledged", "alarm-cleared"}));
    EXPECT_TRUE(QString::fromUtf8(FileBytesOf(events.Path()))
                    .contains("\talarm-acknowledged\tdeviation: acknowledged by " + ThisUserName() + ": door left open\t"));
}

TEST_F(FrameMenuTest, AlarmSettingsAreChosenInTheirDialogAndKept)
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    TForm1& w = StartWithInterfaceWindow();
    dialogs.OnShowModal = [](QWidget* shown) {
        auto* d = qobject_cast<AlarmSettingsDialog*>(shown);
        ASSERT_NE(d, nullptr);
        d->HighOn->setChecked(true);
        d->High->setValue(37.8);
        d->Delay->setValue(2);
        d->CommunicationOn->setChecked(false);
        d->ClockOn->setChecked(false);
        d->MailTo->setText("tech@lab.example, night@lab.example");
        d->RemindEvery->setValue(0);
        d->Ok->click();
    };
    frame->AlarmSettings1->trigger();
    const AlarmSettings& s = w.Engine().Alarms().Settings();
    EXPECT_TRUE(s.highOn);
    EXPECT_DOUBLE_EQ(s.high, 37.8);
    EXPECT_EQ(s.delayMinutes, 2);
    EXPECT_FALSE(s.communicationOn);
    EXPECT_FALSE(s.clockOn);
    QSettings kept(config.filePath("harvix/harvix.ini"), QSettings::IniFormat);
    EXPECT_EQ(kept.value("alarms/high").toString(), "37.8");
    EXPECT_EQ(kept.value("alarms/communication").toString(), "off");
    EXPECT_EQ(kept.value("alarms/clock").toString(), "off");
    EXPECT_EQ(kept.value("notify/mail-to").toString(), "tech@lab.example,night@lab.example");
    EXPECT_EQ(kept.value("notify/remind-every").toString(), "off");
    EXPECT_EQ(w.Engine().Notifier().Settings().mailTo, (QStringList{"tech@lab.example", "night@lab.example"}));

    // An address that does not read changes nothing, and says why.
    dialogs.Messages.clear();
    dialogs.OnShowModal = [](QWidget* shown) {
        auto* d = qobject_cast<AlarmSettingsDialog*>(shown);
        d->MailTo->setText("tech@lab.example, bob");
        d->HighOn->setChecked(false);
        d->Ok->click();
    };
    frame->AlarmSettings1->trigger();
    EXPECT_TRUE(w.Engine().Alarms().Settings().highOn);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_TRUE(dialogs.Messages[0].Text.contains("mail-to: 'bob' is not a mail address"))
        << dialogs.Messages[0].Text.toStdString();

    // Cancel changes nothing.
    dialogs.OnShowModal = [](QWidget* shown) {
        auto* d = qobject_cast<AlarmSettingsDialog*>(shown);
        d->HighOn->setChecked(false);
        d->Cancel->click();
    };
    frame->AlarmSettings1->trigger();
    EXPECT_TRUE(w.Engine().Alarms().Settings().highOn);
}

// A value outside its bounds in the settings file once reached the engine
// and was clamped by the dialog without a word. It is refused with a
// message naming the key, the default stays, and the dialog shows it.
TEST_F(FrameMenuTest, ASettingOutOfBoundsIsRefusedAndSaid)
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    {
        QSettings file(config.filePath("harvix/harvix.ini"), QSettings::IniFormat);
        file.setValue("alarms/delay", "2000");
        file.setValue("alarms/high", "38.5");
    }
    TForm1& w = StartWithInterfaceWindow();
    FlushErrorReports();
    const AlarmSettings& s = w.Engine().Alarms().Settings();
    EXPECT_EQ(s.delayMinutes, AlarmSettings{}.delayMinutes);
    EXPECT_TRUE(s.highOn);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_TRUE(dialogs.Messages[0].Text.contains("alarms/delay: 2000 is out of range (from 0 to 1440 min)"))
        << dialogs.Messages[0].Text.toStdString();

    int shownDelay = -1, maximum = -1;
    dialogs.OnShowModal = [&](QWidget* shown) {
        auto* d = qobject_cast<AlarmSettingsDialog*>(shown);
        ASSERT_NE(d, nullptr);
        shownDelay = d->Delay->value();
        maximum = d->Delay->maximum();
        d->Cancel->click();
    };
    frame->AlarmSettings1->trigger();
    EXPECT_EQ(shownDelay, AlarmSettings{}.delayMinutes);
    EXPECT_EQ(maximum, static_cast<int>(FindAlarmSetting("delay")->maximum));
}

// The communication alarm once counted from the program's start: a port
// opened twenty minutes later raised it at once while readings arrived.
TEST_F(FrameMenuTest, APortOpenedLateRaisesNoCommunicationAlarm)
{
    TForm1& w = StartWithInterfaceWindow();
    for (int i = 0; i < 20 * 60 * 5; ++i) {  // twenty minutes without a port
        clock.AdvanceMs(200);
        w.Timer2Timer();
    }
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    for (int i = 0; i < 100; ++i) {
        line->Send("T37.00S37.00\n");
        clock.AdvanceMs(600);
        w.Timer1Timer();
        w.Timer2Timer();
    }
    EXPECT_FALSE(w.Engine().Alarms().Of(AlarmKind::Communication).Active());
    EXPECT_EQ(frame->Banner->CurrentState(), AlarmBanner::State::Quiet);
}

}  // namespace

namespace {

struct UnsynchronizedClock final : ClockSyncSource {
    bool synchronized = false;
    std::optional<bool> Synchronized() override { return synchronized; }
};

// Many lab PCs and virtual machines keep no time server: that is a standing
// notice in the status bar, never the alarm's banner, title or bell (it used
// to retitle the frame and ring for ever).
TEST_F(FrameMenuTest, AClockNotSynchronizedIsANoticeNotAnAlarm)
{
    TForm1& w = StartWithInterfaceWindow();
    auto owned = std::make_unique<UnsynchronizedClock>();
    UnsynchronizedClock& sync = *owned;
    w.Engine().SetClockSync(std::move(owned));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    const auto minutes = [&](double n) {
        for (int i = 0; i < n * 100; ++i) {
            line->Send("T37.00S37.00\n");
            clock.AdvanceMs(600);
            w.Timer1Timer();
            w.Timer2Timer();
        }
    };
    EXPECT_FALSE(frame->ClockNotice->isVisibleTo(frame.get()));
    minutes(2);
    EXPECT_TRUE(frame->ClockNotice->isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->ClockNotice->text().contains("not synchronized"));
    EXPECT_EQ(frame->Banner->CurrentState(), AlarmBanner::State::Quiet);
    EXPECT_EQ(frame->windowTitle(), "Harvix Incubator Logging Software");
    EXPECT_FALSE(frame->Alarms()->Bell().Ringing());

    sync.synchronized = true;
    minutes(1.5);
    EXPECT_FALSE(frame->ClockNotice->isVisibleTo(frame.get()));
}

// What the start-up had to say (a status page that could not be served)
// is in the interface window's event log.
TEST_F(FrameMenuTest, StartNotesAreInTheEventLog)
{
    if (!dialogs.OnShowModal)
        dialogs.OnShowModal = ClickRunSoftware;
    frame = std::make_unique<TForm4>(
        FrameServices{clock, FakePortFactory(line), journal, {}, false, {"The status page could not be served"}});
    frame->show();
    TForm1& w = WaitForInterfaceWindow();
    EXPECT_TRUE(w.Memo1->toPlainText().contains("The status page could not be served"));
}

}  // namespace

namespace {

void WriteScript(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList JournalLines(const QString& path, const QString& word)
{
    QStringList texts;
    for (const QByteArray& line : FileBytesOf(path).split('\n'))
        if (line.split('\t').value(1) == word.toUtf8())
            texts << QString::fromUtf8(line.split('\t').value(2));
    return texts;
}

// The setting-changed lines of `path` from line `from` on: their texts.
QStringList SettingChangedSince(const QString& path, qsizetype& from)
{
    const QList<QByteArray> lines = FileBytesOf(path).split('\n');
    QStringList texts;
    for (qsizetype i = from; i < lines.size(); ++i)
        if (const QList<QByteArray> fields = lines[i].split('\t');
            fields.size() >= 3 && fields[1] == "setting-changed")
            texts << QString::fromUtf8(fields[2]);
    from = std::max<qsizetype>(from, lines.size() - 1);
    return texts;
}

}  // namespace

// "Send test" tries the fields as they stand, through the real outputs (a
// sendmail and a command of the test's), and shows what each did; fields
// that do not read send nothing. Cancel keeps none of it.
TEST_F(FrameMenuTest, SendTestShowsWhatEachOutputDidWithTheFieldsAsTheyStand)
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    const QString sendmail = config.filePath("sendmail");
    const QString pager = config.filePath("pager");
    WriteScript(sendmail, "#!/bin/sh\ncat > \"$0.mail\"\n");
    WriteScript(pager, "#!/bin/sh\necho 'gateway said <b>no</b>' >&2\nexit 3\n");
    {
        QSettings file(config.filePath("harvix/harvix.ini"), QSettings::IniFormat);
        file.setValue("notify/sendmail", sendmail);
    }
    EventJournal events(config.filePath("events.log"));
    journal = &events;
    TForm1& w = StartWithInterfaceWindow();

    const struct {
        QString mailTo, command;
        QString shown;
    } cases[] = {
        {"tech@lab.example", "", "Test notice sent.\nMail: delivered (to tech@lab.example)"},
        {"", pager, "Test notice sent.\nCommand: FAILED: " + pager + " exited with status 3: gateway said <b>no</b>"},
        {"tech@lab.example, bob", pager, "Not sent: mail-to: 'bob' is not a mail address"},
        {"", "", "Not sent: no mail address and no command are set."},
    };
    dialogs.OnShowModal = [&](QWidget* shown) {
        auto* d = qobject_cast<AlarmSettingsDialog*>(shown);
        ASSERT_NE(d, nullptr);
        d->show();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.shown.toStdString());
            d->MailTo->setText(c.mailTo);
            d->Command->setText(c.command);
            QTest::mouseClick(d->SendTest, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return d->SendTest->isEnabled(); }, 20000));
            EXPECT_EQ(d->TestOutcome->text(), c.shown);
        }
        // Whatever a child wrote is shown as text, not as markup.
        EXPECT_EQ(d->TestOutcome->textFormat(), Qt::PlainText);
        d->Cancel->click();
    };
    frame->AlarmSettings1->trigger();

    const QString mail = QString::fromUtf8(FileBytesOf(sendmail + ".mail"));
    EXPECT_TRUE(mail.contains("Subject: [Harvix] " + QSysInfo::machineHostName() + ": TEST notice, not an alarm\n"))
        << mail.toStdString();
    EXPECT_EQ(JournalLines(events.Path(), "notified"),
              QStringList{"test by mail, asked by " + ThisUserName() + ": to tech@lab.example"});
    EXPECT_EQ(JournalLines(events.Path(), "notify-failed"),
              QStringList{"test by command, asked by " + ThisUserName() + ": " + pager +
                          " exited with status 3: gateway said <b>no</b>"});
    EXPECT_TRUE(w.Engine().Notifier().Settings().mailTo.isEmpty());
}

// A mail set-up whose sendmail is not there is said as the window starts:
// in its event log and the journal, not first by the night's alarm.
TEST_F(FrameMenuTest, AMissingSendmailIsSaidAtStart)
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    const QString missing = config.filePath("no-sendmail");
    {
        QSettings file(config.filePath("harvix/harvix.ini"), QSettings::IniFormat);
        file.setValue("notify/mail-to", "tech@lab.example");
        file.setValue("notify/sendmail", missing);
    }
    EventJournal events(config.filePath("events.log"));
    journal = &events;
    TForm1& w = StartWithInterfaceWindow();
    const QString said = "alarm mails cannot go out: cannot start " + missing + ": no such file";
    const QStringList failed = JournalLines(events.Path(), "notify-failed");
    ASSERT_EQ(failed.size(), 1) << failed.join('\n').toStdString();
    EXPECT_TRUE(failed[0].startsWith(said)) << failed[0].toStdString();
    EXPECT_TRUE(w.Memo1->toPlainText().contains(said)) << w.Memo1->toPlainText().toStdString();
}

// Every key changed in the window's dialogs is one journal line with its old
// and new value and the login the system knows the user by; a dialog that
// changes nothing, is cancelled or is refused adds none.
TEST_F(FrameMenuTest, EveryChangeInTheDialogsIsJournaledWithOldNewAndTheUser)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
    EventJournal events(dir.filePath("events.log"));
    journal = &events;
    StartWithInterfaceWindow();
    const QString by = " by " + ThisUserName();

    struct Case {
        const char* what;
        std::function<void(AlarmSettingsDialog*)> edit;
        QStringList expected;
    };
    const Case cases[] = {
        {"a limit turned on", [](auto* d) { d->HighOn->setChecked(true), d->High->setValue(37.8); },
         {"alarms/high: off -> 37.8" + by}},
        {"the delay", [](auto* d) { d->Delay->setValue(2); }, {"alarms/delay: 10 -> 2" + by}},
        {"an alarm turned off", [](auto* d) { d->CommunicationOn->setChecked(false); },
         {"alarms/communication: 5 -> off" + by}},
        {"a notify list", [](auto* d) { d->MailTo->setText("tech@lab.example, night@lab.example"); },
         {"notify/mail-to: \"\" -> tech@lab.example,night@lab.example" + by}},
        {"the reason requirement", [](auto* d) { d->ReasonRequired->setChecked(true); },
         {"notify/reason-required: false -> true" + by}},
        {"two at once, in the dialog's order",
         [](auto* d) { d->ClockOn->setChecked(false), d->High->setValue(38), d->EscalateTo->setText("head@lab.example"); },
         {"alarms/high: 37.8 -> 38" + by, "alarms/clock: on -> off" + by,
          "notify/escalate-to: \"\" -> head@lab.example" + by}},
        {"OK without a change", [](auto*) {}, {}},
        {"a command with a line break pasted in: one line all the same",
         [](auto* d) { d->Command->setText("/usr/local/bin/page\nrm -rf"); },
         {"notify/command: \"\" -> /usr/local/bin/page rm -rf" + by}},
    };
    qsizetype seen = 0;
    SettingChangedSince(events.Path(), seen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.OnShowModal = [&c](QWidget* shown) {
            auto* d = qobject_cast<AlarmSettingsDialog*>(shown);
            ASSERT_NE(d, nullptr);
            c.edit(d);
            d->Ok->click();
        };
        frame->AlarmSettings1->trigger();
        EXPECT_EQ(SettingChangedSince(events.Path(), seen), c.expected);
    }

    // Cancelled, or refused for an address that does not read: nothing.
    for (const bool cancel : {true, false}) {
        dialogs.OnShowModal = [cancel](QWidget* shown) {
            auto* d = qobject_cast<AlarmSettingsDialog*>(shown);
            d->Delay->setValue(30);
            d->MailTo->setText(cancel ? "a@lab.example" : "bob");
            (cancel ? d->Cancel : d->Ok)->click();
        };
        frame->AlarmSettings1->trigger();
        EXPECT_EQ(SettingChangedSince(events.Path(), seen), QStringList{}) << (cancel ? "cancelled" : "refused");
    }

    // The port chosen in the picker.
    TForm1& w = *frame->InterfaceWindow();
    const QString portBefore = w.Panel2->Caption();
    dialogs.OnShowModal = [this](QWidget*) {
        picker->ComboBox1->setEditText("ttyS7");
        picker->Button1Click();
    };
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_EQ(SettingChangedSince(events.Path(), seen),
              QStringList{"port: " + (portBefore.isEmpty() ? QString("\"\"") : portBefore) + " -> ttyS7" + by});
    QTest::mouseClick(w.Button1, Qt::LeftButton);  // the same port again
    EXPECT_EQ(SettingChangedSince(events.Path(), seen), QStringList{});

    // The lab's recorders.
    frame->ViewLab1->trigger();
    ASSERT_NE(frame->LabWindow(), nullptr);
    dialogs.OnShowModal = [](QWidget* shown) {
        auto* d = qobject_cast<RecorderListDialog*>(shown);
        ASSERT_NE(d, nullptr);
        for (const char* address : {"127.0.0.1:9466", "127.0.0.1:9467"}) {
            d->AddressEdit->setText(address);
            QTest::mouseClick(d->AddButton, Qt::LeftButton);
        }
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    };
    frame->LabWindow()->RecordersClick();
    EXPECT_EQ(SettingChangedSince(events.Path(), seen),
              QStringList{"lab/recorders: \"\" -> 127.0.0.1:9466, 127.0.0.1:9467" + by});
}
