#pragma once
// The main frame: an MDI frame with the program's only menu.
#include "Clock.h"
#include "SerialPort.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

class TForm1;
class TForm2;
class THistoryWindow;

struct FrameServices {
    const Clock& clock;
    SerialPortFactory openPort;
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
    QTimer* Timer1;

    void FormCreate();
    void Timer1Timer();
    bool FormCloseQuery();
    void ViewInterface1Click();
    void ViewHistoryData1Click();
    void Createnewlog1Click();
    void StopLogging1Click();
    void OpenPreviousLogFile1Click();
    void Exit1Click();

    // The port picker, made after the frame (as the start-up sequence
    // orders it) and handed to the interface window.
    void SetPortPicker(TForm2* picker) { picker_ = picker; }
    TForm1* InterfaceWindow() const;
    THistoryWindow* HistoryWindow() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The history window, made on first demand.
    void EnsureHistoryWindow();

    FrameServices services_;
    TForm2* picker_ = nullptr;
};

// The main window. The one global kept: the start-up sequence shows the
// splash from inside the frame's creation, before anything outside could
// hold the frame, and the application has exactly one.
extern TForm4* Form4;
