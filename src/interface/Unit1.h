#pragma once
// The interface window: live readings, the event log, the trend graph and
// the blocks of the log being written. It owns all live state of the program.
#include "Acquisition.h"
#include "AcquisitionView.h"
#include "Clock.h"
#include "Controls.h"
#include "Dialogs.h"
#include "MdiChild.h"
#include "ZoomableGraph.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QMdiArea;
class TForm2;

// The window over the acquisition engine: its handlers run the engine's
// steps and show what the engine tells them. The engine's state goes by the
// window's field names below, which refer to it.
class TForm1 : public QWidget, public ZoomableGraph, public AcquisitionView {
    Q_OBJECT
    Acquisition engine_;  // first: the field names below refer into it

public:
    // `frame` is the main frame's client area, which hosts the window;
    // `picker` is the port picker that "Open Port" shows.
    TForm1(QMdiArea* frame, const Clock& clock, SerialPortFactory openPort, TForm2* picker);
    ~TForm1() override;

    // Controls, in their nesting.
    TPanel* Panel5;
    QLabel* Label16;
    QLabel* Label17;
    TPanel* Panel6;
    QLabel* Image1;
    TPanel* Panel1;
    TPanel* Panel2;
    TNameStateLabel* Label11;
    QPushButton* Button1;
    QLabel* Label19;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    TStringGrid* StringGrid1;
    TPanel* Panel3;
    QPlainTextEdit* Memo1;
    QWidget* TabSheet2;
    TPanel* Panel8;
    QLabel* Label18;
    TListBox* ListBox1;
    QTabWidget* PageControl2;
    QWidget* TabSheet4;
    TPanel* Panel4;
    QLabel *Label8, *Label7, *Label10, *Label9, *Label4, *Label3, *Label6, *Label5;
    TPanel* Panel7;
    TPaintBox* PaintBox1;
    TPanel* Panel10;
    QLabel *Label2, *Label1, *Label12, *Label13, *Label14, *Label15;
    QCheckBox* CheckBox1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QCheckBox* CheckBox2;
    QWidget* TabSheet5;
    TStringGrid* StringGrid2;
    QTimer* Timer1;
    QTimer* Timer2;
    TFileDialog SaveDialog1;

    // Fields: read-only names for the engine's state, as its users' history
    // has them; only the engine's steps change it. The graph's own are those
    // of ZoomableGraph.
    using PortState = Acquisition::PortState;
    const char& LineTerminator = std::as_const(engine_).Lines().LineTerminator;
    const PortState& PortHandle = std::as_const(engine_).Port();
    const std::array<char, 201>& RxBuffer = std::as_const(engine_).Lines().RxBuffer;
    const int& RxLength = std::as_const(engine_).Lines().RxLength;
    const std::array<double, 120>& WindowTemps = std::as_const(engine_).Sampler().WindowTemps;
    const std::array<double, 120>& WindowSetpoints = std::as_const(engine_).Sampler().WindowSetpoints;
    const std::array<TDateTime, 120>& WindowTimes = std::as_const(engine_).Sampler().WindowTimes;
    const int& GridPhase = std::as_const(engine_).Sampler().GridPhase;
    const quint16& LastMinute = std::as_const(engine_).Sampler().LastMinute;
    const double& MaxTemp = std::as_const(engine_).Highs().MaxTemp;
    const double& MinTemp = std::as_const(engine_).Highs().MinTemp;
    const TDateTime& MaxTempTime = std::as_const(engine_).Highs().MaxTempTime;
    const TDateTime& MinTempTime = std::as_const(engine_).Highs().MinTempTime;
    const int& BlockSampleCount = std::as_const(engine_).Session().BlockSampleCount;
    const int& LogRecordIndex = std::as_const(engine_).Session().LogRecordIndex;
    const QString& LogFileName = std::as_const(engine_).Session().LogFileName;
    const bool& LoggingOn = std::as_const(engine_).Session().LoggingOn;
    const TLogBlock& CurrentBlock = std::as_const(engine_).Session().CurrentBlock;
    const TDateTime& LastRxTime = std::as_const(engine_).Link().LastRxTime;
    const bool& RestartNoticeToggle = std::as_const(engine_).Link().RestartNoticeToggle;

    // Handlers and methods.
    void FormCreate();
    void CheckBox2Click();
    void Button1Click();
    void OpenSerialPort(bool ShowPicker);
    void Timer1Timer();
    void Timer2Timer();
    void Createnewlog1Click();
    void StopLogging1Click();
    void RefreshBlockList();
    void ListBox1Click();

    // The event log, counted in lines as the clearing limits count them.
    void AppendEventLine(const QString& line) override;
    int EventLogLineCount() const override { return eventLogLines_; }
    void ClearEventLog() override;

    // The engine, for what the frame and the tests drive directly.
    Acquisition& Engine() { return engine_; }
    const Acquisition& Engine() const { return engine_; }

    // Alarms: told to `OnAlarmChanged` as they change; acknowledged by the user.
    std::function<void(const AlarmMonitor::Event&)> OnAlarmChanged;
    // The system's word on the clock, told to `OnClockSyncChanged` as it changes.
    std::function<void(bool synchronized)> OnClockSyncChanged;
    void AcknowledgeAlarms(const Acknowledger& by) { engine_.AcknowledgeAlarms(*this, by); }
    void AcknowledgeAlarm(AlarmKind kind, const Acknowledger& by) { engine_.AcknowledgeAlarm(*this, kind, by); }

    FixedMdiChild* SubWindow() const { return subWindow_; }
    const Clock& Now() const { return clock_; }

protected:
    int LoadSamples(PlotSamples& samples) override;

    // What the engine shows.
    void ShowReadingTexts(const QString& temperature, const QString& setpoint) override;
    void ShowArrivalTimes(const QString& temperatureRow, const QString& setpointRow) override;
    void ShowTemperature(const QString& text) override;
    void ShowSetpoint(const QString& text) override;
    void ShowHighest(const QString& text) override;
    void ShowLowest(const QString& text) override;
    void ShowPortStatus(const QString& name, const QString& state) override;
    void ShowCountdown(const QString& text) override;
    void ShowLastSample(const QString& hhnn) override;
    void SampleTaken() override;
    void BeforeRotation() override;
    void LoggingStopped(const QString& why) override;
    void AlarmChanged(const AlarmMonitor::Event& event) override;
    void ClockSyncChanged(bool synchronized) override;

private:
    void BuildLayout();

public:
    // The event journal could not be written: said in the event log.
    void JournalFailed(const QString& message);

    QMdiArea* frame_;
    FixedMdiChild* subWindow_ = nullptr;
    const Clock& clock_;
    TForm2* picker_;
    // The file of the last "Create New log" that succeeded.
    int eventLogLines_ = 0;
};

