/*
 * Builds the history window: a header with the export buttons, a left list of periods, and tabbed
 * pages for the trend graph, the table and the whole-file graph, each with its handlers and dialog
 * options. The constructor lays out the controls, wraps the window in an MDI child, then runs
 * FormCreate. FormCreate sizes the child to the frame, writes the table headings and places the
 * zoom band. The band's placement depends on the hidden graph page being laid out first, which
 * FormCreate does just before it.
 */
#include "HistoryUnit.h"

#include "Application.h"
#include "BlockTable.h"
#include "DockLayout.h"
#include "MdiChild.h"
#include "HeaderPanels.h"
#include "Pictures.h"
#include "GraphPage.h"

#include <tuple>

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyledItemDelegate>

namespace {


// The list's rows keep their designed height whatever the font's metrics.
class FixedRowHeight final : public QStyledItemDelegate {
public:
    // The parent owns the delegate, so it is deleted with the list.
    FixedRowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width still comes from the default hint; only the height is pinned, for example to
        // 13 for ListBox1.
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// A page behind the current one is laid out only when it is first shown. The
// graph's page must have its final size before the band is placed at the
// middle of the graph, so it is laid out now at the size the pages share.
void LayOutHiddenPage(QWidget* page, const QRect& geometry)
{
    // The page takes its geometry before its layouts run, so they lay out to that size.
    page->setGeometry(geometry);
    QList<QWidget*> pending{page};
    // Walks the page's widget tree breadth-first, activating each layout with parents before
    // children, so a child's layout works from the size its parent's layout just gave it.
    while (!pending.isEmpty()) {
        QWidget* w = pending.takeFirst();
        if (QLayout* layout = w->layout()) {
            layout->invalidate();
            layout->activate();
        }
        // Only direct children are queued, so each widget is visited once.
        pending += w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }
}

}  // namespace

// The clock is held by reference and must outlive the window. launcher_ starts as the desktop
// launcher until SetSpreadsheetLauncher replaces it.
THistoryWindow::THistoryWindow(QMdiArea* frame, const Clock& clock)
    : frame_(frame), clock_(clock), launcher_(std::make_unique<DesktopSpreadsheetLauncher>())
{
    setWindowTitle("Historical Data");
    setPalette(DesignPalette());
    setFont(PixelFont("Tahoma", 12, true));
    resize(1024, 742);
    BuildLayout();
    // The MDI child is made after the layout and before FormCreate, which fills the frame with it.
    subWindow_ = new FixedMdiChild(frame_, this);
    FormCreate();
}

THistoryWindow::~THistoryWindow() = default;

void THistoryWindow::BuildLayout()
{
    const HeaderPanels header = MakeHeaderPanels(this, 135, 15);
    Panel5 = header.Header;
    Panel6 = header.LogoPanel;
    Image1 = header.Logo;
    Label16 = MakeLabel(Panel5, "Log File:", 16, 8, 12, true, Qt::white);
    Label1 = MakeLabel(Panel5, "History Data", 736, 24, 16, true, Qt::white);
    Label1->setFixedSize(121, 19);
    BitBtn1 = new QPushButton(QIcon(ExportGlyph()), "View in Excel", Panel5);
    BitBtn1->setIconSize(QSize(16, 16));
    BitBtn1->setGeometry(8, 28, 153, 36);
    ConnectHandler(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    Panel1 = new TPanel;
    Panel1->resize(249, height());
    Dock(this, Panel1, Align::Left);
    Label2 = new QLabel("Times");
    Label2->setAlignment(Qt::AlignCenter);
    Label2->resize(249, 24);
    Dock(Panel1, Label2, Align::Top);
    ListBox1 = new TListBox;
    ListBox1->setFont(PixelFont("Tahoma", 11, false));
    // Rows are 13 high under an 11-pixel font. Uniform sizes let the view use one row's hint for
    // every row.
    ListBox1->setItemDelegate(new FixedRowHeight(13, ListBox1));
    ListBox1->setUniformItemSizes(true);
    Dock(Panel1, ListBox1, Align::Client);
    ListBox1->OnClick = [this] { ListBox1Click(); };

    PageControl1 = new QTabWidget;
    Dock(this, PageControl1, Align::Client);
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet2, "Trend Graph");
    const GraphPage graph = MakeGraphPage(TabSheet2, {129, 10, QString(), 104});
    Panel4 = graph.Panel4;
    const QColor windowText = palette().color(QPalette::WindowText);
    Label8 = MakeCaptionLabel(Panel4, "Current temp °C", 8, kNavy);
    Label10 = MakeCaptionLabel(Panel4, "Setpoint °C", 24, Qt::red);
    // std::tie unpacks the pair MakeCaptionRow returns, caption first. The second label is the
    // value that ListBox1Click fills with the block's extreme.
    std::tie(Label4, Label3) = MakeCaptionRow(Panel4, "Maximum temp:", 40, windowText, "°C");
    std::tie(Label6, Label5) = MakeCaptionRow(Panel4, "Minimum temp:", 56, windowText, "°C");
    Panel7 = graph.Panel7;
    PaintBox1 = graph.PaintBox1;
    Panel10 = graph.Panel10;
    Label14 = graph.Zoom.Label14;
    Label15 = graph.Zoom.Label15;
    CheckBox1 = graph.Zoom.CheckBox1;
    RadioButton1 = graph.Zoom.RadioButton1;
    RadioButton2 = graph.Zoom.RadioButton2;
    RadioButton3 = graph.Zoom.RadioButton3;
    CheckBox2 = graph.CheckBox2;
    ConnectHandler(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });

    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet3, "Tabular Data");
    Panel9 = new TPanel;
    Panel9->resize(400, 73);
    Dock(TabSheet3, Panel9, Align::Top);
    // Label20 and Label21 show the extremes on the table page. They are emptied in FormCreate and
    // whenever a new log file is listed.
    std::tie(Label19, Label20) = MakeCaptionRow(Panel9, "Maximum temp:", 16, windowText, QString());
    std::tie(Label18, Label21) = MakeCaptionRow(Panel9, "Minimum temp:", 32, windowText, QString());
    StringGrid2 = MakeBlockTable(TabSheet3);

    TabSheetWhole = new QWidget;
    PageControl1->addTab(TabSheetWhole, "Whole File");
    WholeGraph = new WholeFileGraph;
    Dock(TabSheetWhole, WholeGraph, Align::Client);
    // In the header's free stretch right of "View in Excel": nothing designed
    // moves or shrinks for them.
    WholeFileButton = new QPushButton("Whole file", Panel5);
    WholeFileButton->setGeometry(170, 28, 120, 36);
    ExportCsvButton = new QPushButton("Export period as CSV...", Panel5);
    ExportCsvButton->setGeometry(298, 28, 200, 36);
    ConnectHandler(WholeFileButton, &QPushButton::clicked, this, [this] { WholeFileClick(); });
    ConnectHandler(ExportCsvButton, &QPushButton::clicked, this, [this] { ExportCsvClick(); });
    CsvDialog.Options.Title = "Export period as CSV";
    CsvDialog.Options.Filter = "CSV file|*.csv";
    CsvDialog.Options.DefaultExt = "csv";
    CsvDialog.Options.OverwritePrompt = true;

    // The table page is current at start, so the graph page stays unlaid-out until FormCreate lays
    // it out by hand.
    PageControl1->setCurrentWidget(TabSheet3);

    // AttachGraph copies the controls' pointers and wires their handlers, so it comes after every
    // graph control exists.
    AttachGraph({PaintBox1, Panel7, Panel10, Panel1, Label15, CheckBox1, RadioButton1,
                 RadioButton2, RadioButton3});

    OpenDialog2.Options.Title = "Previous Log File";
    // Only *.hvx files are offered, and the chosen name must exist.
    OpenDialog2.Options.Filter = "Incubator Log File|*.hvx";
    OpenDialog2.Options.DefaultExt = "hvx";
    OpenDialog2.Options.FileMustExist = true;
}

void THistoryWindow::FormCreate()
{
    subWindow_->FillFrame(frame_);
    // Headings are written once here; ListBox1Click later clears only the data cells.
    WriteBlockTableHeadings(
        [this](int col, int row, const QString& text) { StringGrid2->SetCells(col, row, text); });
    Panel5->SetColor(kHeaderBlue);
    Panel6->SetColor(kHeaderBlue);
    SetLabelCaption(Label20, QString());
    SetLabelCaption(Label21, QString());
    // The graph page takes the table page's geometry, the size the pages share, before the band's
    // top is computed from the graph's height.
    LayOutHiddenPage(TabSheet2, TabSheet3->geometry());
    // Must follow the layout step: InitialBandTop reads PaintBox1's height, which would otherwise
    // still be its size before layout.
    CreateBandAndZoomWindow();
}

// The check box shows or hides the left panel with the period list.
void THistoryWindow::CheckBox2Click() { Panel1->setVisible(CheckBox2->isChecked()); }
