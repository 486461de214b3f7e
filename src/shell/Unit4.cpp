/*
 * Builds the main MDI frame: the File and Alarms menus, the alarm banner and the clock-sync
 * notice. The constructor ends by showing the splash modally; once it closes, a 250 ms timer makes
 * the interface window after the frame is exposed. The interface window receives the frame's
 * services: journal, seal key, clock-sync watcher, start notes, and alarm and notify settings read
 * from the user's INI file, with refused values reported and unknown keys journalled. Menu
 * handlers look up child windows by type in the MDI area on each call, so a closed child is made
 * again or its action does nothing. Saving alarm settings writes the file first, and only then
 * journals the differences and applies them to the engine.
 */
#include "Unit4.h"

#include "Application.h"
#include "ClockSync.h"
#include "Controls.h"
#include "Dialogs.h"
#include "HistoryUnit.h"
#include "LabWindow.h"
#include "MdiChild.h"
#include "Pictures.h"
#include "Unit1.h"
#include "Unit3.h"

#include "AcknowledgeDialog.h"
#include "AlarmSettingsDialog.h"
#include "NotifyOutputs.h"
#include "SendmailCheck.h"
#include "SettingValues.h"
#include "AlarmSettingsStore.h"
#include "JournalWords.h"
#include "SystemUser.h"

#include <QCloseEvent>
#include <QPointer>
#include <QSysInfo>
#include <QSettings>
#include <memory>
#include <QStatusBar>
#include <QtDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

// Set by the constructor and cleared by the destructor, but only while it still points at this
// frame.
TForm4* Form4 = nullptr;

namespace {

// Shown in the status bar while the engine reports that the clock is not synchronized.
const char kClockNoticeText[] = "The system says the computer's clock is not synchronized: logged times may drift";

// The user's settings: ~/.config/harvix/harvix.ini ($XDG_CONFIG_HOME).
std::unique_ptr<QSettings> UserSettings()
{
    // Each call makes a new object over the same file, owned by the caller for one read or write.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "harvix", "harvix");
}

}  // namespace

TForm4::TForm4(FrameServices services) : services_(std::move(services))
{
    Form4 = this;
    setWindowTitle("Harvix Incubator Logging Software");
    setPalette(DesignPalette());
    setWindowIcon(ApplicationIcon());
    setFont(PixelFont("MS Sans Serif", 11, false));
    ClientArea = new QMdiArea;
    ClientArea->setBackground(palette().color(QPalette::Button));
    setCentralWidget(ClientArea);

    MainMenu1 = menuBar();
    File1 = MainMenu1->addMenu("&File");
    // Adds an entry to the File menu and routes its trigger to the given member function, so each
    // action calls its own handler.
    const auto item = [this](const QString& caption, void (TForm4::*handler)()) {
        QAction* action = File1->addAction(caption);
        ConnectHandler(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    ViewInterface1 = item("&View Interface", &TForm4::ViewInterface1Click);
    ViewHistoryData1 = item("View &History Data", &TForm4::ViewHistoryData1Click);
    Createnewlog1 = item("&Create New log", &TForm4::Createnewlog1Click);
    StopLogging1 = item("&Stop Logging", &TForm4::StopLogging1Click);
    OpenPreviousLogFile1 = item("&Open Previous Log File", &TForm4::OpenPreviousLogFile1Click);
    N1 = File1->addSeparator();
    Exit1 = item("E&xit", &TForm4::Exit1Click);
    ViewLab1 = item("View &Lab", &TForm4::ViewLab1Click);

    Alarms1 = MainMenu1->addMenu("&Alarms");
    Acknowledge1 = Alarms1->addAction("&Acknowledge");
    ConnectHandler(Acknowledge1, &QAction::triggered, this, [this] { Acknowledge1Click(); });
    AlarmSettings1 = Alarms1->addAction("Alarm &settings...");
    ConnectHandler(AlarmSettings1, &QAction::triggered, this, [this] { AlarmSettings1Click(); });

    // The banner lies below the client area from the start, so that showing
    // an alarm moves and covers nothing.
    Banner = new AlarmBanner;
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addPermanentWidget(Banner, 1);
    ClockNotice = new QLabel(kClockNoticeText);
    ClockNotice->setObjectName("ClockNotice");
    ClockNotice->setVisible(false);
    statusBar()->addWidget(ClockNotice);
    ConnectHandler(Banner->Acknowledge, &QPushButton::clicked, this, [this] { Acknowledge1Click(); });
    // The presenter drives the banner and retitles the frame through the callback, and it is
    // parented to the frame, which deletes it.
    alarms_ = new AlarmPresenter(Banner, [this](const QString& title) { setWindowTitle(title); }, {}, this);

    // Not started here: FormCreate starts it after the splash closes, and 250 ms is the retry
    // period while the frame waits to be exposed.
    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    ConnectHandler(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The designed client size of 680 by 422, plus the menu bar and status bar heights, keeps the
    // MDI area at its designed size.
    resize(680, 422 + MainMenu1->sizeHint().height() + statusBar()->sizeHint().height());
    // With no primary screen the frame keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Runs last, so the splash appears only once the menus, banner and timer exist; the
    // constructor blocks here until the splash is dismissed.
    FormCreate();
}

TForm4::~TForm4()
{
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::FormCreate()
{
    // The splash lives on the stack and is parented to the frame; ShowModal returns once it is
    // closed.
    TForm3 splash(this);
    Dialogs().ShowModal(&splash);
    Timer1->start();
}

void TForm4::Timer1Timer()
{
    // Each tick makes one attempt; the timer restarts only while the frame is still waiting.
    Timer1->stop();
    // The interface window takes its size from the frame once, when it is
    // made. A frame shown maximized gets its size only when the window system
    // first shows it, which a slow window manager may not have done yet: wait
    // for that rather than fill the designed size.
    if (!InterfaceWindow() && isVisible() && windowHandle() && !windowHandle()->isExposed()) {
        // Retries every 250 ms. A frame that is hidden or has no native window skips the wait and
        // the window is made at once.
        Timer1->start();
        return;
    }
    if (!InterfaceWindow())
        MakeInterfaceWindow();
}

void TForm4::MakeInterfaceWindow()
{
    // picker_ is whatever SetPortPicker set before this tick, and stays null if it was never
    // called.
    auto* form = new TForm1(ClientArea, services_.clock, services_.openPort, picker_);
    // The start notes go in first, so they open the event log.
    for (const QString& note : services_.startNotes)
        form->AppendEventLine(note);
    form->Engine().SetJournal(services_.journal);
    form->Engine().SetSealKeyFile(services_.sealKeyFile);
    if (services_.watchClockSync)
        form->Engine().SetClockSync(std::make_unique<SystemClockSync>());
    // The callback holds a QPointer, so a failure reported after the window is gone is dropped
    // instead of reaching a deleted object.
    if (services_.journal)
        services_.journal->OnFailure([form = QPointer<TForm1>(form)](const QString& message) {
            if (form)
                form->JournalFailed(message);
        });
    // The settings start at their defaults; ReadAlarmSettings keeps the values it accepts and
    // returns one message for each value it refuses.
    AlarmSettings settings;
    const std::unique_ptr<QSettings> store = UserSettings();
    // A value the settings refuse is said, not quietly replaced: the alarm
    // keeps its default until the user sets it.
    for (const QString& problem : ReadAlarmSettings(*store, settings))
        ShowErrorReport(QString("%1: %2; the default is used").arg(store->fileName(), problem));
    // Unknown keys of both sections go to standard error and the journal, but no box is shown for
    // them.
    for (const QString& key : UnknownAlarmSettingKeys(*store) + UnknownNotifySettingKeys(*store)) {
        const QString warning = QString("%1: unknown key %2 ignored").arg(store->fileName(), key);
        qWarning().noquote() << warning;
        if (services_.journal)
            services_.journal->Write(services_.clock.Now(), JournalWord::SettingIgnored, warning);
    }
    form->Engine().SetAlarmSettings(settings);
    NotifySettings notify;
    for (const QString& problem : ReadNotifySettings(*store, notify))
        ShowErrorReport(QString("%1: %2; the default is used").arg(store->fileName(), problem));
    // Alarm notices name this machine by host name and tell recipients where to acknowledge.
    form->Engine().Notifier().SetIncubator(QSysInfo::machineHostName(),
                                           "Alarms > Acknowledge in Harvix on " + QSysInfo::machineHostName());
    // mailLinks_ stays empty until SetMailLinks is called, and that call installs the outputs
    // again with the links.
    InstallNotifyOutputs(form->Engine().Notifier(), notify, mailLinks_);
    SayMailSetupProblem(*form, notify);
    // Both callbacks are stored in the form, so the raw form pointer they capture never outlives
    // it.
    form->OnAlarmChanged = [this, form](const AlarmMonitor::Event& e) { alarms_->Changed(e, form->Engine().Alarms()); };
    form->OnClockSyncChanged = [this](bool synchronized) { ClockNotice->setVisible(!synchronized); };
}

void TForm4::SetMailLinks(MailOutput::LinkMaker links)
{
    mailLinks_ = std::move(links);
    // The links are kept for a window made later; an existing window has its outputs rebuilt from
    // its current notify settings so that later mails carry the links.
    if (TForm1* form = InterfaceWindow())
        InstallNotifyOutputs(form->Engine().Notifier(), form->Engine().Notifier().Settings(), mailLinks_);
}

void TForm4::Acknowledge1Click()
{
    TForm1* form = InterfaceWindow();
    // With no window, or nothing left unacknowledged, no dialog is shown.
    if (!form || !form->Engine().Alarms().AnyUnacknowledged())
        return;
    AcknowledgeDialog dialog(this);
    // No value means the user cancelled; the notify settings decide whether a reason must be
    // given.
    const std::optional<QString> reason =
        dialog.Ask(form->Engine().Alarms().Summary(), form->Engine().Notifier().Settings().reasonRequired);
    if (!reason)
        return;
    // Who: the login the system knows this program by.
    form->AcknowledgeAlarms({ThisUserName(), *reason});
}

void TForm4::AlarmSettings1Click()
{
    TForm1* form = InterfaceWindow();
    if (!form)
        return;
    AlarmSettingsDialog dialog(this);
    // The test notice gets the host name, a clock reader, and a journal writer that checks the
    // frame still exists before it writes.
    dialog.SetTestNoticeContext({QSysInfo::machineHostName(), [this] { return services_.clock.Now(); },
                                 [this, frame = QPointer<TForm4>(this)](const QString& word, const QString& text) {
                                     if (frame && services_.journal)
                                         services_.journal->Write(services_.clock.Now(), word, text);
                                 }});
    const std::optional<AlarmSettingsDialog::Choice> chosen =
        dialog.Edit(form->Engine().Alarms().Settings(), form->Engine().Notifier().Settings());
    if (!chosen)
        return;
    // The differences are taken before anything is applied: the engine's current values against
    // the chosen ones.
    const std::vector<SettingChange> changes =
        SettingDifferences(AlarmAndNotifyValues(form->Engine().Alarms().Settings(), form->Engine().Notifier().Settings()),
                           AlarmAndNotifyValues(chosen->alarms, chosen->notify));
    const std::unique_ptr<QSettings> store = UserSettings();
    WriteAlarmSettings(*store, chosen->alarms);
    WriteNotifySettings(*store, chosen->notify);
    // A failed save throws before the journal or the engine changes, so both keep the old
    // settings.
    if (store->status() != QSettings::NoError)
        throw HarvixError(QString("The alarm settings could not be saved in %1").arg(store->fileName()));
    // Only what was kept is a change.
    if (services_.journal)
        JournalSettingChanges(*services_.journal, services_.clock.Now(), changes);
    // Applied in order: alarm thresholds, then notify outputs rebuilt with the current links, then
    // the mail set-up check on the new settings.
    form->Engine().SetAlarmSettings(chosen->alarms);
    InstallNotifyOutputs(form->Engine().Notifier(), chosen->notify, mailLinks_);
    SayMailSetupProblem(*form, chosen->notify);
}

void TForm4::SayMailSetupProblem(TForm1& form, const NotifySettings& notify)
{
    // Said when the settings are taken, not by the first alarm's mail.
    const QString problem = MailSetupProblem(notify);
    // An empty text means the mail set-up can work.
    if (problem.isEmpty())
        return;
    qWarning().noquote() << problem;
    form.AppendEventLine(problem);
    if (services_.journal)
        services_.journal->Write(services_.clock.Now(), JournalWord::NotifyFailed, problem);
}

// A search of the MDI area by type on each call, returning null once the window is closed.
TForm1* TForm4::InterfaceWindow() const { return FindMdiChild<TForm1>(ClientArea); }

THistoryWindow* TForm4::HistoryWindow() const { return FindMdiChild<THistoryWindow>(ClientArea); }

TLabWindow* TForm4::LabWindow() const { return FindMdiChild<TLabWindow>(ClientArea); }

void TForm4::ViewLab1Click()
{
    // Made on first use; its callback journals each single setting change the lab window reports.
    if (!LabWindow())
        new TLabWindow(ClientArea, LabServices{services_.clock, UserSettings, {}, 10000, 4000,
                                              [this](const SettingChange& change) {
                                                  if (services_.journal)
                                                      JournalSettingChanges(*services_.journal,
                                                                            services_.clock.Now(), {change});
                                              }});
    // Raised whether it was just made or already there.
    BringChildrenToFront<TLabWindow>(ClientArea);
}

bool TForm4::FormCloseQuery()
{
    return MessageDlg("Are you sure you wish to exit ?", MsgDlgType::Confirmation,
                      MsgDlgButtons::YesNo) == ModalResult::Yes;
}

void TForm4::closeEvent(QCloseEvent* e)
{
    // Every close asks, including Exit, which goes through close(); answering no keeps the frame
    // open.
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}

void TForm4::ViewInterface1Click() { BringChildrenToFront<TForm1>(ClientArea); }

void TForm4::EnsureHistoryWindow()
{
    // Made with the clock only on first demand, and raised either way.
    if (!HistoryWindow())
        new THistoryWindow(ClientArea, services_.clock);
    BringChildrenToFront<THistoryWindow>(ClientArea);
}

void TForm4::ViewHistoryData1Click() { EnsureHistoryWindow(); }

void TForm4::OpenPreviousLogFile1Click()
{
    EnsureHistoryWindow();
    // The window cannot be null here, since EnsureHistoryWindow has just made it if it was
    // missing.
    HistoryWindow()->OpenPreviousLogFile1Click();
}

void TForm4::Createnewlog1Click()
{
    // Before the interface window exists there is no session to start.
    TForm1* form = InterfaceWindow();
    if (!form)
        return;
    form->Createnewlog1Click();
    // Raised afterwards, so the new session is in view.
    BringChildrenToFront<TForm1>(ClientArea);
}

void TForm4::StopLogging1Click()
{
    // Does nothing before the interface window exists.
    if (TForm1* form = InterfaceWindow())
        form->StopLogging1Click();
}

// Goes through closeEvent, so the exit confirmation still applies.
void TForm4::Exit1Click() { close(); }
