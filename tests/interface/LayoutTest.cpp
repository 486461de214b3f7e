// The interface window as the user first sees it: which controls it has and
// where, what they read, their colours and fonts, and the state of its fields.
#include "InterfaceFixture.h"
#include "LogBlock.h"
#include "InkImage.h"
#include "SizePanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// Readable failure messages for Qt values.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// googletest uses a PrintTo overload for a type when it prints values in a failure message. These
// print rects as "x,y WxH", points as "x,y" and colours as "rgb(r,g,b)".
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << "," << p.y(); }
void PrintTo(const QColor& c, std::ostream* os) { *os << "rgb(" << c.red() << "," << c.green() << "," << c.blue() << ")"; }

namespace {

// Lets posted layout and show events run, as the event loop would between
// the window's creation and the user's first look.
void Settle()
{
    // Runs several passes, because events handled in one pass can post further events that only
    // the next pass runs.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A page's parent widget is not the QTabWidget itself, so the walk climbs the parents until it
// finds a tab widget whose indexOf lists the page. It returns nullptr when there is none.
QTabWidget* TabWidgetHolding(const QWidget* page)
{
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && tabs->indexOf(page) >= 0)
            return tabs;
    return nullptr;
}

// What the control shows as its text: a panel's caption, a label's or a
// button's text, a page's tab.
QString TextOf(const QWidget* w)
{
    // Panels are tried first so that their caption is used. A widget that is none of these kinds
    // and not a tab page reads as an empty string, which an expected "" also matches.
    if (auto* panel = qobject_cast<const TPanel*>(w))
        return panel->Caption();
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (QTabWidget* tabs = TabWidgetHolding(w))
        return tabs->tabText(tabs->indexOf(w));
    return {};
}

bool IsChildOf(const QWidget* w, const QWidget* parent)
{
    // For a tab widget parent, being a child means being one of its pages, found with indexOf.
    // Otherwise the direct parent widget must match.
    if (const QTabWidget* tabs = qobject_cast<const QTabWidget*>(parent))
        return tabs->indexOf(w) >= 0;
    return w->parentWidget() == parent;
}

// One control as the form gives it; each expectation is optional.
struct Control {
    // The setters each return *this so that expectations chain. Any optional left unset, and a
    // FontPixels of 0, skips that check in the loop of the first layout test.
    Control(const char* name, const QWidget* widget, const char* kind, const QWidget* parent)
        : Name(name), Widget(widget), Kind(kind), Parent(parent) {}
    Control& At(const QRect& r) { Geometry = r; return *this; }
    Control& At(int x, int y) { Place = QPoint(x, y); return *this; }
    Control& Reads(const QString& t) { Text = t; return *this; }
    Control& Face(const QColor& c) { Background = c; return *this; }
    Control& Ink(const QColor& c) { TextColour = c; return *this; }
    // Font checks pixel size and boldness together; the loop also requires the Tahoma family
    // whenever a size is given.
    Control& Font(int pixels, bool bold) { FontPixels = pixels; Bold = bold; return *this; }
    Control& Aligned(Qt::Alignment a) { Alignment = a; return *this; }
    Control& Edge(Bevel b) { PanelBevel = b; return *this; }

    const char* Name;
    const QWidget* Widget;
    // Compared with the Qt meta-object class name, so a subclass does not match its base.
    const char* Kind;  // the class the control is made of
    const QWidget* Parent;
    std::optional<QRect> Geometry;  // place and size
    // For labels and buttons that size themselves, only the top-left corner is checked.
    std::optional<QPoint> Place;    // place only, for controls that size themselves
    std::optional<QString> Text;
    std::optional<QColor> Background;
    std::optional<QColor> TextColour;
    int FontPixels = 0;
    bool Bold = false;
    std::optional<Qt::Alignment> Alignment;  // of a label's text
    std::optional<Bevel> PanelBevel;
};

class LayoutTest : public ::testing::Test {
protected:
    InterfaceFixture f;
    TForm1& w = *f.Form;
};

TEST_F(LayoutTest, ControlsSitWhereTheFormPutsThem)
{
    // Settles before any geometry is read. The last switches leave PageControl1 on TabSheet2 and
    // PageControl2 on TabSheet4, the pages the window opens on.
    Settle();
    // The pages behind other tabs are laid out when first shown; look at each.
    w.PageControl1->setCurrentWidget(w.TabSheet1);
    Settle();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    w.PageControl2->setCurrentWidget(w.TabSheet5);
    Settle();
    w.PageControl2->setCurrentWidget(w.TabSheet4);
    Settle();

    const QColor headerBlue(2, 53, 115), olive(128, 128, 0), navy(0, 0, 128), red(255, 0, 0);
    const QColor white(255, 255, 255), black(0, 0, 0);
    // Labels expected to keep the default text colour are compared with the form's own palette,
    // not a fixed colour.
    const QColor windowText = w.palette().color(QPalette::WindowText);
    // Sizes that stretch are written in terms of the form's and the parents' measured rects, so
    // only the fixed offsets are hard-coded.
    const int W = w.width(), H = w.height();
    const QRect p1 = w.Panel1->rect(), tab1 = w.TabSheet1->rect(), tab2 = w.TabSheet2->rect();
    const QRect tab4 = w.TabSheet4->rect(), tab5 = w.TabSheet5->rect(), p7 = w.Panel7->rect();
    const QRect p8 = w.Panel8->rect(), p5 = w.Panel5->rect();

    using C = Control;
    // clang-format off
    const std::vector<Control> controls = {
        C("Panel5", w.Panel5, "TPanel", &w).At(QRect(0, 0, W, 70)).Reads("").Face(headerBlue),
        C("Label16", w.Label16, "QLabel", w.Panel5).At(16, 16).Reads("Log File:").Ink(white).Font(12, true),
        C("Label17", w.Label17, "QLabel", w.Panel5).At(16, 40).Reads("Logging OFF").Ink(white).Font(12, true),
        C("Panel6", w.Panel6, "TPanel", w.Panel5).At(QRect(p5.width() - 127, 0, 127, 70)).Reads("").Face(headerBlue).Edge(Bevel::None),
        C("Image1", w.Image1, "QLabel", w.Panel6).At(QRect(7, 4, 106, 59)),
        C("Panel1", w.Panel1, "TPanel", &w).At(QRect(0, 70, 153, H - 70)),
        C("Panel2", w.Panel2, "TPanel", w.Panel1).At(QRect(16, 16, 121, 57)).Reads("").Face(olive).Ink(white).Font(16, true).Edge(Bevel::Lowered),
        C("Label11", w.Label11, "TNameStateLabel", w.Panel1).At(16, 80).Reads("Port Closed").Font(12, true),
        C("Button1", w.Button1, "QPushButton", w.Panel1).At(QRect(16, 128, 121, 41)).Reads("Open Port").Font(12, true),
        C("Label19", w.Label19, "QLabel", w.Panel1)
            .At(QRect(0, p1.height() - w.Label19->height(), 153, w.Label19->height()))
            .Reads("Version 2.0  9th April 2013").Ink(black).Font(11, false),
        C("PageControl1", w.PageControl1, "QTabWidget", &w).At(QRect(153, 70, W - 153, H - 70)),
        C("TabSheet1", w.TabSheet1, "QWidget", w.PageControl1).Reads("Interface"),
        C("StringGrid1", w.StringGrid1, "TStringGrid", w.TabSheet1).At(QRect(0, 0, tab1.width(), 89)).Font(12, true),
        C("Panel3", w.Panel3, "TPanel", w.TabSheet1).At(QRect(0, 89, tab1.width(), 17)).Reads(""),
        C("Memo1", w.Memo1, "QPlainTextEdit", w.TabSheet1).At(QRect(0, 106, tab1.width(), tab1.height() - 106)),
        C("TabSheet2", w.TabSheet2, "QWidget", w.PageControl1).Reads("Recorded Data"),
        C("Panel8", w.Panel8, "TPanel", w.TabSheet2).At(QRect(0, 0, 265, tab2.height())).Reads("Panel8"),
        C("Label18", w.Label18, "QLabel", w.Panel8).At(QRect(0, 0, 265, 24)).Reads("Times").Font(12, true).Aligned(Qt::AlignCenter),
        C("ListBox1", w.ListBox1, "TListBox", w.Panel8).At(QRect(0, 24, 265, p8.height() - 24)).Font(11, false),
        C("PageControl2", w.PageControl2, "QTabWidget", w.TabSheet2).At(QRect(265, 0, tab2.width() - 265, tab2.height())),
        C("TabSheet4", w.TabSheet4, "QWidget", w.PageControl2).Reads("Graph"),
        C("Panel4", w.Panel4, "TPanel", w.TabSheet4).At(QRect(0, 0, tab4.width(), 73)).Reads(""),
        C("Label8", w.Label8, "QLabel", w.Panel4).At(QRect(8, 8, 111, w.Label8->height())).Reads("Current temp:").Ink(navy).Font(11, true).Aligned(Qt::AlignRight | Qt::AlignTop),
        C("Label7", w.Label7, "QLabel", w.Panel4).At(128, 8).Reads("°C").Ink(navy).Font(11, true),
        C("Label10", w.Label10, "QLabel", w.Panel4).At(QRect(8, 24, 111, w.Label10->height())).Reads("Setpoint:").Ink(red).Font(11, true).Aligned(Qt::AlignRight | Qt::AlignTop),
        C("Label9", w.Label9, "QLabel", w.Panel4).At(128, 24).Reads("°C").Ink(red).Font(11, true),
        C("Label4", w.Label4, "QLabel", w.Panel4).At(QRect(8, 40, 111, w.Label4->height())).Reads("Maximum temp:").Ink(windowText).Font(11, true).Aligned(Qt::AlignRight | Qt::AlignTop),
        C("Label3", w.Label3, "QLabel", w.Panel4).At(128, 40).Reads("°C").Ink(windowText).Font(11, true),
        C("Label6", w.Label6, "QLabel", w.Panel4).At(QRect(8, 56, 111, w.Label6->height())).Reads("Minimum temp:").Ink(windowText).Font(11, true).Aligned(Qt::AlignRight | Qt::AlignTop),
        C("Label5", w.Label5, "QLabel", w.Panel4).At(128, 56).Reads("°C").Ink(windowText).Font(11, true),
        C("Panel7", w.Panel7, "TPanel", w.TabSheet4).At(QRect(0, 73, tab4.width(), tab4.height() - 73)),
        C("PaintBox1", w.PaintBox1, "TPaintBox", w.Panel7).At(QRect(0, 0, p7.width(), p7.height())),
        C("Panel10", w.Panel10, "TPanel", w.Panel7).At(QRect(8, 8, 193, 153)).Font(11, true),
        // The captions of the first column are aligned right: their right edge stays put.
        C("Label2", w.Label2, "QLabel", w.Panel10).At(QRect(98 - w.Label2->width(), 4, w.Label2->width(), w.Label2->height()))
            .Reads("Next update in:").Font(11, true),
        C("Label1", w.Label1, "QLabel", w.Panel10).At(102, 4).Reads("sec").Font(11, true),
        C("Label12", w.Label12, "QLabel", w.Panel10).At(QRect(98 - w.Label12->width(), 18, w.Label12->width(), w.Label12->height()))
            .Reads("Last update:").Font(11, true),
        C("Label13", w.Label13, "QLabel", w.Panel10).At(102, 18).Reads("Time").Font(11, true),
        C("Label14", w.Label14, "QLabel", w.Panel10).At(QRect(98 - w.Label14->width(), 34, w.Label14->width(), w.Label14->height()))
            .Reads("Zoom Range:").Font(11, true),
        C("Label15", w.Label15, "QLabel", w.Panel10).At(102, 34).Font(11, true),
        C("CheckBox1", w.CheckBox1, "QCheckBox", w.Panel10).At(4, 50).Reads("Show zoom window").Font(11, true),
        C("RadioButton1", w.RadioButton1, "QRadioButton", w.Panel10).At(24, 72).Reads("10°C").Font(11, true),
        C("RadioButton2", w.RadioButton2, "QRadioButton", w.Panel10).At(24, 88).Reads("5°C").Font(11, true),
        C("RadioButton3", w.RadioButton3, "QRadioButton", w.Panel10).At(24, 104).Reads("1°C").Font(11, true),
        C("CheckBox2", w.CheckBox2, "QCheckBox", w.Panel10).At(8, 128).Reads("Show time-list").Font(11, true),
        C("TabSheet5", w.TabSheet5, "QWidget", w.PageControl2).Reads("Tabular Data"),
        C("StringGrid2", w.StringGrid2, "TStringGrid", w.TabSheet5).At(tab5).Font(11, false),
    };
    // clang-format on

    for (const Control& c : controls) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Widget, nullptr);
        // Compares class names as C strings, so the comparison is made on the text and not on the
        // pointers.
        EXPECT_STREQ(c.Widget->metaObject()->className(), c.Kind);
        EXPECT_TRUE(IsChildOf(c.Widget, c.Parent));
        if (c.Geometry) {
            EXPECT_EQ(c.Widget->geometry(), *c.Geometry);
        }
        if (c.Place) {
            EXPECT_EQ(c.Widget->pos(), *c.Place);
        }
        if (c.Text) {
            EXPECT_EQ(TextOf(c.Widget), *c.Text);
        }
        if (c.Background) {
            // Only panels are given a background expectation, so the cast is not null here.
            EXPECT_EQ(qobject_cast<const TPanel*>(c.Widget)->Color(), *c.Background);
        }
        if (c.TextColour) {
            // The text colour is read from the widget's palette under its foreground role.
            EXPECT_EQ(c.Widget->palette().color(c.Widget->foregroundRole()), *c.TextColour);
        }
        if (c.FontPixels) {
            EXPECT_EQ(c.Widget->font().pixelSize(), c.FontPixels);
            EXPECT_EQ(c.Widget->font().family(), "Tahoma");
            EXPECT_EQ(c.Widget->font().bold(), c.Bold);
        }
        if (c.Alignment) {
            // Only labels are given an alignment expectation.
            EXPECT_EQ(qobject_cast<const QLabel*>(c.Widget)->alignment(), *c.Alignment);
        }
        if (c.PanelBevel) {
            // Only panels are given a bevel expectation.
            EXPECT_EQ(qobject_cast<const TPanel*>(c.Widget)->BevelOuter(), *c.PanelBevel);
        }
    }
}

TEST_F(LayoutTest, WindowFillsTheFrameButForAMarginAndHasNoCaptionBar)
{
    Settle();
    QMdiSubWindow* sub = w.SubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), f.Area.get());
    // The child sits 10 pixels from the left at the top of the 1044 by 762 frame. It is 20 pixels
    // narrower and 20 shorter, 1024 by 742, which the next lines check on the form.
    EXPECT_EQ(sub->geometry(), QRect(10, 0, 1044 - 20, 762 - 20));
    EXPECT_TRUE(w.isVisible());
    // No caption bar and no sizing border: the window's content is the whole child.
    EXPECT_EQ(w.geometry(), QRect(QPoint(0, 0), sub->size()));
    EXPECT_EQ(w.width(), 1024);
    EXPECT_EQ(w.height(), 742);
    EXPECT_EQ(w.font().pixelSize(), 12);
    EXPECT_TRUE(w.font().bold());
}

// Builds its own frame of 900 by 600, which gives a child of 880 by 580 at (10, 0). Enlarging the
// frame later leaves that geometry unchanged.
TEST(LayoutFrameSizeTest, SizeFollowsTheFrameAtCreationOnly)
{
    ScriptedDialogs dialogs;
    FakeClock clock;
    auto line = std::make_shared<FakeLine>();
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    auto* form = new TForm1(&area, clock, FakePortFactory(line), nullptr);
    Settle();
    EXPECT_EQ(form->SubWindow()->geometry(), QRect(10, 0, 880, 580));

    area.resize(1200, 900);
    Settle();
    EXPECT_EQ(form->SubWindow()->geometry(), QRect(10, 0, 880, 580));
}

TEST_F(LayoutTest, OpensOnTheGraphOfRecordedDataWithNothingChosen)
{
    Settle();
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
    EXPECT_EQ(w.PageControl2->currentWidget(), w.TabSheet4);
    EXPECT_TRUE(w.PaintBox1->isVisible());
    EXPECT_TRUE(w.Panel8->isVisible());

    EXPECT_TRUE(w.CheckBox2->isChecked());
    EXPECT_FALSE(w.CheckBox1->isChecked());
    EXPECT_TRUE(w.RadioButton1->isChecked());
    EXPECT_FALSE(w.RadioButton2->isChecked());
    EXPECT_FALSE(w.RadioButton3->isChecked());
    ASSERT_NE(w.ZoomPanel, nullptr);
    EXPECT_FALSE(w.ZoomPanel->isVisible());

    EXPECT_FALSE(w.Timer1->isActive());
    // Timer intervals are in milliseconds: 600 for Timer1 and 200 for Timer2, both stopped at
    // first.
    EXPECT_EQ(w.Timer1->interval(), 600);
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_EQ(w.Timer2->interval(), 200);

    // The save dialog's filter pairs a description with its pattern, split by '|'.
    EXPECT_EQ(w.SaveDialog1.Options.Title, "Select log file");
    EXPECT_EQ(w.SaveDialog1.Options.Filter, "Incubator Log File|*.hvx");
    EXPECT_EQ(w.SaveDialog1.Options.DefaultExt, "hvx");
    EXPECT_TRUE(w.SaveDialog1.Options.OverwritePrompt);
}

// StringGrid2 has 121 rows, a title row and rows 1 to 120 for the slots of a block.
TEST_F(LayoutTest, GridsHaveTheirShapeAndRowTitles)
{
    struct Grid {
        const char* Name;
        const TStringGrid* Grid;
        int Cols, Rows, ColWidth;
    };
    for (const Grid& g : {Grid{"StringGrid1", w.StringGrid1, 3, 3, 150},
                          Grid{"StringGrid2", w.StringGrid2, 5, 121, 100}}) {
        SCOPED_TRACE(g.Name);
        EXPECT_EQ(g.Grid->ColCount(), g.Cols);
        EXPECT_EQ(g.Grid->RowCount(), g.Rows);
        for (int c = 0; c < g.Cols; ++c)
            EXPECT_EQ(g.Grid->columnWidth(c), g.ColWidth) << "column " << c;
        // Only the first, second and last rows are measured for the 18-pixel height.
        for (int r : {0, 1, g.Rows - 1})
            EXPECT_EQ(g.Grid->rowHeight(r), 18) << "row " << r;
        // The fixed cells cannot be chosen; the data cells can.
        const QTableWidgetItem* fixed = g.Grid->item(1, 0);
        ASSERT_NE(fixed, nullptr);
        EXPECT_FALSE(fixed->flags() & Qt::ItemIsSelectable);
    }

    EXPECT_EQ(w.StringGrid1->Cells(0, 1), "Temperature °C");
    EXPECT_EQ(w.StringGrid1->Cells(0, 2), "Setpoint °C");
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(w.StringGrid1->Cells(c, 0), "") << "row 0 stays empty, column " << c;
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 3; ++c)
            EXPECT_EQ(w.StringGrid1->Cells(c, r), "");
    EXPECT_EQ(w.Memo1->toPlainText(), "");
    // The event log must be able to show a scroll bar.
    EXPECT_NE(w.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w.ListBox1->count(), 0);
}

TEST_F(LayoutTest, BlockListRowsAreThirteenPixelsHigh)
{
    Settle();
    w.ListBox1->addItem("16/12/26 09:00 - 16/12/26 11:00");
    w.ListBox1->addItem("16/12/26 11:00 - 16/12/26 13:00");
    Settle();
    EXPECT_EQ(w.ListBox1->visualItemRect(w.ListBox1->item(0)).height(), 13);
    // The second row starts exactly 13 pixels below the first, so there is no spacing between
    // rows.
    EXPECT_EQ(w.ListBox1->visualItemRect(w.ListBox1->item(1)).top(),
              w.ListBox1->visualItemRect(w.ListBox1->item(0)).top() + 13);
}

// The state of every field right after creation, before any event has run.
TEST_F(LayoutTest, FieldsStartAtTheirCreationState)
{
    // Counts the non-zero elements of an array and returns the count as a double so it fits a
    // Field.
    const auto nonZero = [](const auto& values) {
        return static_cast<double>(std::count_if(values.begin(), values.end(),
                                                 [](auto v) { return v != 0; }));
    };
    // Read before any event runs; it is compared below with half the paint box's height after
    // settling.
    const int bandAtCreation = w.BandTop;
    EXPECT_EQ(w.Label15->text(), "T1, T2");
    struct Field {
        const char* Name;
        double Actual, Expected;
    };
    // Every field is turned into a double, so booleans compare as 0 or 1. The current record
    // counts as empty when its serialized bytes are all '\0', kLogRecordSize of them.
    const std::vector<Field> fields = {
        {"LineTerminator", double(w.LineTerminator), 0},
        {"PortHandle is no port", double(w.PortHandle == TForm1::PortState::None), 1},
        {"RxBuffer non-zero characters", nonZero(w.RxBuffer), 0},
        {"RxLength", double(w.RxLength), 0},
        {"WindowTemps non-zero", nonZero(w.WindowTemps), 0},
        {"WindowSetpoints non-zero", nonZero(w.WindowSetpoints), 0},
        {"WindowTimes non-zero", nonZero(w.WindowTimes), 0},
        {"GridPhase", double(w.GridPhase), 0},
        {"ZoomLow", w.ZoomLow, 0},
        {"ZoomHigh", w.ZoomHigh, 0},
        {"ZoomSpan", w.ZoomSpan, 0},
        {"LastMinute", double(w.LastMinute), 0},
        {"MaxTemp", w.MaxTemp, 0},
        {"MinTemp", w.MinTemp, 0},
        {"MaxTempTime", w.MaxTempTime, 0},
        {"MinTempTime", w.MinTempTime, 0},
        {"BandBottom equals BandTop", double(w.BandBottom == w.BandTop), 1},
        {"BandHigh", w.BandHigh, 0},
        {"BandLow", w.BandLow, 0},
        {"BandDragging", double(w.BandDragging), 0},
        {"ZoomPanel created", double(w.ZoomPanel != nullptr), 1},
        {"BlockSampleCount", double(w.BlockSampleCount), 0},
        {"LogRecordIndex", double(w.LogRecordIndex), 0},
        {"LogFileName empty", double(w.LogFileName.isEmpty()), 1},
        {"LoggingOn", double(w.LoggingOn), 0},
        {"CurrentBlock non-zero bytes", double(SerializeLogBlock(w.CurrentBlock).count('\0') != kLogRecordSize), 0},
        {"LastRxTime", w.LastRxTime, 0},
        {"RestartNoticeToggle", double(w.RestartNoticeToggle), 0},
    };
    for (const Field& field : fields)
        EXPECT_EQ(field.Actual, field.Expected) << field.Name;

    // The band starts in the middle of the graph as the user sees it.
    Settle();
    EXPECT_GT(w.PaintBox1->height(), 100);
    // The band at creation already sits at half the height the graph has once laid out.
    EXPECT_EQ(bandAtCreation, w.PaintBox1->height() / 2);
}

TEST_F(LayoutTest, UncheckingShowTimeListHandsItsWidthToTheGraphs)
{
    Settle();
    const int tabWidth = w.TabSheet2->width();
    ASSERT_TRUE(w.CheckBox2->isVisible());

    // Clicks at the check box's centre, as a user would, so its toggled handler runs.
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton, {}, w.CheckBox2->rect().center());
    Settle();
    EXPECT_FALSE(w.CheckBox2->isChecked());
    EXPECT_FALSE(w.Panel8->isVisible());
    EXPECT_FALSE(w.Label18->isVisible());
    EXPECT_FALSE(w.ListBox1->isVisible());
    // With the list hidden, PageControl2 takes the whole tab width from x 0.
    EXPECT_EQ(w.PageControl2->geometry(), QRect(0, 0, tabWidth, w.TabSheet2->height()));

    QTest::mouseClick(w.CheckBox2, Qt::LeftButton, {}, w.CheckBox2->rect().center());
    Settle();
    EXPECT_TRUE(w.CheckBox2->isChecked());
    EXPECT_TRUE(w.Panel8->isVisible());
    EXPECT_TRUE(w.ListBox1->isVisible());
    // Checking the box again gives the list back its 265 pixels and moves PageControl2 right by
    // the same amount.
    EXPECT_EQ(w.Panel8->geometry(), QRect(0, 0, 265, w.TabSheet2->height()));
    EXPECT_EQ(w.PageControl2->geometry(), QRect(265, 0, tabWidth - 265, w.TabSheet2->height()));
}

TEST_F(LayoutTest, TheUserCannotCloseOrMoveTheWindow)
{
    Settle();
    QMdiSubWindow* sub = w.SubWindow();
    const QRect place = sub->geometry();
    // A drag over the header strip or along the window's edge moves nothing.
    for (const QPoint start : {QPoint(300, 30), QPoint(1, 1)}) {
        // Drags in steps of 20 pixels and ends with a double click, over the header strip and then
        // at its corner pixel.
        QTest::mousePress(w.Panel5, Qt::LeftButton, {}, start);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(w.Panel5, start + QPoint(20 * i, 20 * i));
        QTest::mouseRelease(w.Panel5, Qt::LeftButton, {}, start + QPoint(100, 100));
        QTest::mouseDClick(w.Panel5, Qt::LeftButton, {}, start);
    }
    Settle();
    EXPECT_EQ(sub->geometry(), place);
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_FALSE(sub->isMinimized());

    // QWidget::close returns false when the close is refused.
    EXPECT_FALSE(sub->close());
    f.Area->closeActiveSubWindow();
    f.Area->closeAllSubWindows();
    // Ctrl+F4 is the keyboard's way of closing an MDI child.
    sub->setFocus();
    // Ctrl+F4 is sent to the sub-window directly.
    QTest::keyClick(sub, Qt::Key_F4, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(f.Area->subWindowList().size(), 1);
    // The form is still the only child and is found as the area's TForm1.
    EXPECT_EQ(FindMdiChild<TForm1>(f.Area.get()), &w);
}

}  // namespace

// Whatever the port's name, the state words are drawn whole where the user
// can see them, and the name keeps both of its ends.
TEST_F(LayoutTest, ThePortStatusReadsWholeWhateverTheName)
{
    Settle();
    // A long device path that must still show both its beginning and its end.
    const QString longName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XK3QTZ-if00-port0";
    struct Case { QString name, state; };
    const Case cases[] = {
        {"ttyUSB0", " Port Open FAILED"}, {"ttyUSB0", " Port OPEN"}, {"ttyS0", " Port CLOSED"},
        {longName, " Port Open FAILED"},  {longName, " Port OPEN"},  {"", " Port Open FAILED"},
    };
    const QColor face = w.Panel1->Color();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + c.state).toStdString());
        // The label gets the name and the state words together, and the port panel gets the bare
        // name.
        w.Label11->SetStatus(c.name, c.state);
        w.Panel2->SetCaption(c.name);
        const QImage column = w.Panel1->grab().toImage();
        // Each state word is drawn alone by WordImage in the label's font, in black on Panel1's
        // face. ShowsWhole must find it whole in the grab of the column.
        for (const QString& word : c.state.split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(ShowsWhole(column, WordImage(word, w.Label11->font(), Qt::black, face), face))
                << word.toStdString();
        EXPECT_EQ(w.Label11->text(), c.name + c.state);
        // Both the text and the tool tip carry the full name followed by the state.
        EXPECT_EQ(w.Label11->toolTip(), c.name + c.state);
        EXPECT_FALSE(w.Label11->geometry().intersects(w.Button1->geometry()));
        EXPECT_TRUE(w.Panel1->rect().contains(w.Label11->geometry()));

        // The port panel: a short name whole; a long one within its bevel,
        // with its whole text as the tool tip.
        const QImage panel = w.Panel2->grab().toImage();
        // Only the short name is required to appear whole on the port panel.
        if (c.name == "ttyUSB0") {
            EXPECT_TRUE(ShowsWhole(panel, WordImage(c.name, w.Panel2->font(), Qt::white, w.Panel2->Color()),
                                   w.Panel2->Color()));
        }
        // A pixel at x 1 or at width - 2 counts as ink at the edge only on rows 2 to height - 3,
        // inside the bevel.
        const auto ink = InkOf(panel, w.Panel2->Color());
        for (int y = 0; y < panel.height(); ++y)
            for (const int x : {1, panel.width() - 2})
                EXPECT_FALSE(ink[y][x] && y > 1 && y < panel.height() - 2) << "text at the edge, row " << y;
        // Only the long name gets a tool tip on the port panel; the others leave it empty.
        EXPECT_EQ(w.Panel2->toolTip(), c.name == longName ? longName : QString());
    }
}

// A dark desktop theme does not change the designed colours.
TEST(LayoutThemeTest, UnderADarkThemeTheWindowLooksAsDesigned)
{
    // The application palette is saved and restored at the end. The fixture lives in its own
    // block, so the form is gone before the restore, and failed EXPECT checks do not return early.
    const QPalette saved = QApplication::palette();
    // Light buttons on a dark window, with a dark base and light text.
    QPalette dark(QColor(230, 230, 230), QColor(40, 40, 40));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    {
        InterfaceFixture fx;
        TForm1& w = *fx.Form;
        Settle();
        const QColor black(0, 0, 0), face(240, 240, 240), white(255, 255, 255);
        EXPECT_EQ(w.Panel1->Color(), face);
        EXPECT_EQ(w.Panel4->Color(), face);
        for (const QLabel* label : {static_cast<QLabel*>(w.Label11), w.Label19, w.Label3, w.Label5, w.Label4,
                                    w.Label6, w.Label1, w.Label13, w.Label15})
            EXPECT_EQ(label->palette().color(label->foregroundRole()), black) << label->text().toStdString();
        EXPECT_EQ(w.Memo1->palette().color(QPalette::Base), white);
        EXPECT_EQ(w.Memo1->palette().color(QPalette::Text), black);
        // Drawn, not only set: the version line is black on the light face.
        const QImage version = w.Label19->grab().toImage();
        // Finds the darkest grey level in the grab of the version label; below 60 means black text
        // was really drawn.
        int darkest = 255;
        for (int y = 0; y < version.height(); ++y)
            for (int x = 0; x < version.width(); ++x)
                darkest = std::min(darkest, qGray(version.pixel(x, y)));
        EXPECT_LT(darkest, 60);
        // The top-right corner pixel shows the light face, not the dark theme's window colour.
        EXPECT_EQ(version.pixelColor(version.width() - 1, 0), face);
    }
    QApplication::setPalette(saved);
}
