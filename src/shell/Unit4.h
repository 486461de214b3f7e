#pragma once
// The main frame: an MDI frame with the program's only menu.
#include "AlarmBanner.h"
#include "AlarmPresenter.h"
#include "Clock.h"
#include "EventJournal.h"
#include "MailOutput.h"
#include "SerialPort.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

class TForm1;
class TForm2;
class THistoryWindow;
class TLabWindow;
struct NotifySettings;

struct FrameServices {
    const Clock& clock;
    SerialPortFactory openPort;
    // Where the event journal goes; none when null.
    EventJournal* journal = nullptr;
    // The key that seals the interface window's logs; none when empty.
    QString sealKeyFile;
    // Whether the interface window's engine asks the system once a minute if
    // its clock is kept synchronized (ClockSync.h).
    bool watchClockSync = false;
    // What the start-up had to say (a status page that could not be served),
    // shown in the interface window's event log once it exists.
    QStringList startNotes;
};

class TForm4 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm4(FrameServices services);
    ~TForm4() override;

    QMdiArea* ClientArea;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* ViewInterface1;
    QAction* ViewHistoryData1;
    QAction* Createnewlog1;
    QAction* StopLogging1;
    QAction* OpenPreviousLogFile1;
    QAction* N1;
    QAction* Exit1;
    // Beside the designed items, after them: every recorder of the lab.
    QAction* ViewLab1;
    QTimer* Timer1;
    // Beside the designed menu and controls: the alarms.
    QMenu* Alarms1;
    QAction* Acknowledge1;
    QAction* AlarmSettings1;
    AlarmBanner* Banner;
    // Beside the banner: a standing notice while the system says it does not
    // keep the clock synchronized (no bell, no title; an alarm only where the
    // settings ask for one).
    QLabel* ClockNotice;

    void FormCreate();
    void Timer1Timer();
    bool FormCloseQuery();
    void ViewInterface1Click();
    void ViewHistoryData1Click();
    void Createnewlog1Click();
    void StopLogging1Click();
    void OpenPreviousLogFile1Click();
    void Exit1Click();
    void ViewLab1Click();
    void Acknowledge1Click();
    void AlarmSettings1Click();

    // The port picker, made after the frame (as the start-up sequence
    // orders it) and handed to the interface window.
    void SetPortPicker(TForm2* picker) { picker_ = picker; }
    // Each alarm mail then carries its recipient's own acknowledgement link.
    void SetMailLinks(MailOutput::LinkMaker links);
    TForm1* InterfaceWindow() const;
    AlarmPresenter* Alarms() const { return alarms_; }
    THistoryWindow* HistoryWindow() const;
    TLabWindow* LabWindow() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The history window, made on first demand.
    void EnsureHistoryWindow();

    // The interface window, made now, with what the frame gives it.
    void MakeInterfaceWindow();
    // A mail set-up that cannot work (no sendmail), said on standard error,
    // in the event log and in the journal.
    void SayMailSetupProblem(TForm1& form, const NotifySettings& notify);

    FrameServices services_;
    TForm2* picker_ = nullptr;
    AlarmPresenter* alarms_ = nullptr;
    MailOutput::LinkMaker mailLinks_;
};

// The main window. The one global kept: the start-up sequence shows the
// splash from inside the frame's creation, before anything outside could
// hold the frame, and the application has exactly one.
extern TForm4* Form4;
