#pragma once
// The interface window: live readings, the event log, the trend graph and
// the blocks of the log being written. It owns all live state of the program.
#include "Clock.h"
#include "Controls.h"
#include "Dialogs.h"
#include "MdiChild.h"
#include "LogBlock.h"
#include "SerialPort.h"
#include "SessionLog.h"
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
#include <memory>

class QMdiArea;
class TForm1 : public QWidget, public ZoomableGraph {
    Q_OBJECT
public:
    // `frame` is the main frame's client area, which hosts the window.
    TForm1(QMdiArea* frame, const Clock& clock, SerialPortFactory openPort);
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

    // Fields; the graph's own are those of ZoomableGraph.
    char LineTerminator = 0;
    enum class PortState { None, Open, Invalid } PortHandle = PortState::None;
    std::array<char, 201> RxBuffer{};
    int RxLength = 0;
    std::array<double, 120> WindowTemps{};
    std::array<double, 120> WindowSetpoints{};
    std::array<TDateTime, 120> WindowTimes{};
    quint16 LastMinute = 0;
    double MaxTemp = 0, MinTemp = 0;
    TDateTime MaxTempTime = 0, MinTempTime = 0;
    int BlockSampleCount = 0;
    int LogRecordIndex = 0;
    QString LogFileName;
    bool LoggingOn = false;
    TLogBlock CurrentBlock;
    TDateTime LastRxTime = 0;
    bool RestartNoticeToggle = false;

    // Handlers and methods.
    void FormCreate();
    void CheckBox2Click();
    void Button1Click();
    void OpenSerialPort(bool ShowPicker);
    void Timer1Timer();
    void Timer2Timer();
    void Createnewlog1Click();
    void StopLogging1Click();
    void StartLogBlock(bool NewFile);
    void RefreshBlockList();
    void ListBox1Click();

    // The event log, counted in lines as the clearing limits count them.
    void AppendEventLine(const QString& line);
    int EventLogLineCount() const { return eventLogLines_; }
    void ClearEventLog();

    FixedMdiChild* SubWindow() const { return subWindow_; }
    const Clock& Now() const { return clock_; }

protected:
    int LoadSamples(PlotSamples& samples) override;

private:
    void BuildLayout();
    void HandleCompleteLine();
    void LoggingStep();
    void LogOneMinute();
    void FinishRotation();
    void ResetRxBuffer();
    bool PortIsOpen() const { return PortHandle == PortState::Open && port_; }

    QMdiArea* frame_;
    FixedMdiChild* subWindow_ = nullptr;
    const Clock& clock_;
    SerialPortFactory openPort_;
    std::unique_ptr<SerialPort> port_;
    // A rotation whose new record could not be appended yet; retried each
    // logged minute so the completed block is never written over.
    bool rotationPending_ = false;
    // The file of the session, checked before every write.
    SessionLog sessionLog_;
    // The file of the last "Create New log" that succeeded.
    QString lastGoodLogFileName_;
    // Characters of an overlong line are dropped up to its terminator.
    bool discardingOverlongLine_ = false;
    int eventLogLines_ = 0;
};

extern TForm1* Form1;
