/*
 * Builds the interface window's controls, connects them to their handlers, and routes the engine's
 * display calls to the matching labels, grid cells and event memo. The constructor builds the
 * layout, then creates the MDI sub-window, then runs FormCreate, which fills the frame and
 * captions the grid rows on widgets that already exist. Two timers drive the engine: Timer1 every
 * 600 ms for the receiver and Timer2 every 200 ms for the sampler. Neither timer is started here.
 * The event memo keeps its own line count beside its text, and only ClearEventLog resets it.
 */
#include "Unit1.h"

#include "Application.h"
#include "DockLayout.h"
#include "MdiChild.h"
#include "HeaderPanels.h"
#include "GraphPage.h"

#include <tuple>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextCursor>

namespace {

const QColor kOlive(128, 128, 0);

}  // namespace

TForm1::TForm1(QMdiArea* frame, const Clock& clock, SerialPortFactory openPort, TForm2* picker)
    : engine_(clock, std::move(openPort)), frame_(frame), clock_(clock), picker_(picker)
{
    setWindowTitle("Harvix Incubator");
    setPalette(DesignPalette());
    setFont(PixelFont("Tahoma", 12, true));
    resize(1024, 742);
    BuildLayout();
    // Created before FormCreate, which calls FillFrame on it; until here subWindow_ is null.
    subWindow_ = new FixedMdiChild(frame_, this);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::BuildLayout()
{
    const HeaderPanels header = MakeHeaderPanels(this, 127, 7);
    Panel5 = header.Header;
    Panel6 = header.LogoPanel;
    Image1 = header.Logo;
    Label16 = MakeLabel(Panel5, "Log File:", 16, 16, 12, true, Qt::white);
    Label17 = MakeLabel(Panel5, "Logging OFF", 16, 40, 12, true, Qt::white);

    Panel1 = new TPanel;
    // Takes the form's height, 742 after the resize above; the 153-pixel width is the column that
    // the status and version labels are sized to.
    Panel1->resize(153, height());
    Dock(this, Panel1, Align::Left);
    Panel2 = new TPanel(Panel1);
    Panel2->SetBevel(Bevel::Lowered);
    Panel2->setGeometry(16, 16, 121, 57);
    Panel2->SetColor(kOlive);
    Panel2->setFont(PixelFont("Tahoma", 16, true));
    {
        QPalette pal = Panel2->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        Panel2->setPalette(pal);
    }
    // The status reads whole whatever the port's name: it has the column's
    // width and the rows down to the button.
    Label11 = new TNameStateLabel("Port Closed", Panel1);
    Label11->setFont(PixelFont("Tahoma", 12, true));
    // Width 153 - 16 - 4 = 133 from x = 16 ends 4 pixels short of the column's edge; height 128 -
    // 80 - 2 = 46 stops 2 pixels above Button1 at y = 128.
    Label11->setGeometry(16, 80, 153 - 16 - 4, 128 - 80 - 2);
    Button1 = new QPushButton("Open Port", Panel1);
    Button1->setGeometry(16, 128, 121, 41);
    ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Label19 = MakeLabel(nullptr, "Version 2.0  9th April 2013", 0, 0, 11, false, Qt::black);
    Label19->resize(153, 16);
    Dock(Panel1, Label19, Align::Bottom);

    PageControl1 = new QTabWidget;
    Dock(this, PageControl1, Align::Client);
    TabSheet1 = new QWidget;
    PageControl1->addTab(TabSheet1, "Interface");
    StringGrid1 = new TStringGrid(3, 3, 150, 18);
    StringGrid1->resize(400, 89);
    Dock(TabSheet1, StringGrid1, Align::Top);
    Panel3 = new TPanel;
    Panel3->resize(400, 17);
    Dock(TabSheet1, Panel3, Align::Top);
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Dock(TabSheet1, Memo1, Align::Client);

    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet2, "Recorded Data");
    Panel8 = new TPanel;
    Panel8->SetCaption("Panel8");
    Panel8->resize(265, 400);
    Dock(TabSheet2, Panel8, Align::Left);
    Label18 = new QLabel("Times");
    Label18->setAlignment(Qt::AlignCenter);
    Label18->resize(265, 24);
    Dock(Panel8, Label18, Align::Top);
    ListBox1 = new TListBox;
    ListBox1->setFont(PixelFont("Tahoma", 11, false));
    ListBox1->setUniformItemSizes(true);
    Dock(Panel8, ListBox1, Align::Client);
    // A callback member rather than a signal connection; RefreshBlockList also calls ListBox1Click
    // directly.
    ListBox1->OnClick = [this] { ListBox1Click(); };

    PageControl2 = new QTabWidget;
    Dock(TabSheet2, PageControl2, Align::Client);
    TabSheet4 = new QWidget;
    PageControl2->addTab(TabSheet4, "Graph");
    const GraphPage graph = MakeGraphPage(TabSheet4, {153, 34, "T1, T2", 128});
    Panel4 = graph.Panel4;
    // The maximum and minimum rows use the window's own text colour, unlike the navy
    // current-temperature row and the red setpoint row.
    const QColor windowText = palette().color(QPalette::WindowText);
    std::tie(Label8, Label7) = MakeCaptionRow(Panel4, "Current temp:", 8, kNavy, "°C");
    std::tie(Label10, Label9) = MakeCaptionRow(Panel4, "Setpoint:", 24, Qt::red, "°C");
    std::tie(Label4, Label3) = MakeCaptionRow(Panel4, "Maximum temp:", 40, windowText, "°C");
    std::tie(Label6, Label5) = MakeCaptionRow(Panel4, "Minimum temp:", 56, windowText, "°C");
    Panel7 = graph.Panel7;
    PaintBox1 = graph.PaintBox1;
    Panel10 = graph.Panel10;
    Label2 = MakeLabel(Panel10, "Next update in:", 12, 4, 11, true);
    Label1 = MakeLabel(Panel10, "sec", 102, 4, 11, true);
    Label12 = MakeLabel(Panel10, "Last update:", 27, 18, 11, true);
    Label13 = MakeLabel(Panel10, "Time", 102, 18, 11, true);
    // Right-aligns both captions at x = 98, just left of the value labels placed at x = 102.
    AlignCaptionRight(Label2, 98);
    AlignCaptionRight(Label12, 98);
    Label14 = graph.Zoom.Label14;
    Label15 = graph.Zoom.Label15;
    CheckBox1 = graph.Zoom.CheckBox1;
    RadioButton1 = graph.Zoom.RadioButton1;
    RadioButton2 = graph.Zoom.RadioButton2;
    RadioButton3 = graph.Zoom.RadioButton3;
    CheckBox2 = graph.CheckBox2;
    ConnectHandler(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });

    TabSheet5 = new QWidget;
    PageControl2->addTab(TabSheet5, "Tabular Data");
    StringGrid2 = MakeBlockTable(TabSheet5);

    // The Recorded Data tab and its Graph page are shown first, not the Interface tab.
    PageControl1->setCurrentWidget(TabSheet2);
    PageControl2->setCurrentWidget(TabSheet4);

    Timer1 = new QTimer(this);
    Timer1->setInterval(600);
    ConnectHandler(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setInterval(200);
    ConnectHandler(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    AttachGraph({PaintBox1, Panel7, Panel10, Panel1, Label15, CheckBox1, RadioButton1,
                 RadioButton2, RadioButton3});

    // Set up for .hvx log files with an overwrite prompt; Createnewlog1Click gives it its starting
    // folder.
    SaveDialog1.Options.Title = "Select log file";
    SaveDialog1.Options.Filter = "Incubator Log File|*.hvx";
    SaveDialog1.Options.DefaultExt = "hvx";
    SaveDialog1.Options.OverwritePrompt = true;
}

void TForm1::FormCreate()
{
    subWindow_->FillFrame(frame_);
    // Column 0 holds row captions, leaving column 1 for the values and column 2 for the arrival
    // times written by ShowReadingTexts and ShowArrivalTimes.
    StringGrid1->SetCells(0, 1, "Temperature °C");
    StringGrid1->SetCells(0, 2, "Setpoint °C");
    Panel5->SetColor(kHeaderBlue);
    Panel6->SetColor(kHeaderBlue);
    CreateBandAndZoomWindow();
}

// Shows or hides the block-list column beside the graph.
void TForm1::CheckBox2Click() { Panel8->setVisible(CheckBox2->isChecked()); }

void TForm1::AppendEventLine(const QString& line)
{
    // An empty first line leaves the document empty, and the next line
    // would land in the same row: give it a row of its own.
    if (eventLogLines_ > 0 && Memo1->document()->isEmpty()) {
        QTextCursor end(Memo1->document());
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        end.insertText(line);
    } else {
        Memo1->appendPlainText(line);
    }
    // Counted once per call. Example: appending "" and then "Port opened" gives an empty first
    // row, the text in row two, and a count of 2.
    ++eventLogLines_;
}

void TForm1::ClearEventLog()
{
    Memo1->clear();
    // Reset together with the text, so the count and the memo stay in step.
    eventLogLines_ = 0;
}

void TForm1::ShowReadingTexts(const QString& temperature, const QString& setpoint)
{
    StringGrid1->SetCells(1, 1, temperature);
    StringGrid1->SetCells(1, 2, setpoint);
}

void TForm1::ShowArrivalTimes(const QString& temperatureRow, const QString& setpointRow)
{
    StringGrid1->SetCells(2, 1, temperatureRow);
    StringGrid1->SetCells(2, 2, setpointRow);
}

// Each value goes to the label tied as the second of its caption row in BuildLayout: Label7
// current, Label9 setpoint, Label3 maximum, Label5 minimum.
void TForm1::ShowTemperature(const QString& text) { SetLabelCaption(Label7, text); }
void TForm1::ShowSetpoint(const QString& text) { SetLabelCaption(Label9, text); }
void TForm1::ShowHighest(const QString& text) { SetLabelCaption(Label3, text); }
void TForm1::ShowLowest(const QString& text) { SetLabelCaption(Label5, text); }
void TForm1::ShowPortStatus(const QString& name, const QString& state) { Label11->SetStatus(name, state); }
