#pragma once
// The history window: a log file written earlier, its blocks listed by
// period, the chosen block as a table and a graph with its extremes, and its
// export to the spreadsheet program.
#include "Clock.h"
#include "Controls.h"
#include "Dialogs.h"
#include "MdiChild.h"
#include "SpreadsheetLauncher.h"
#include "WholeFileGraph.h"
#include "ZoomableGraph.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>
#include <memory>

class QMdiArea;

class THistoryWindow : public QWidget, public ZoomableGraph {
    Q_OBJECT
public:
    // `frame` is the main frame's client area, which hosts the window.
    THistoryWindow(QMdiArea* frame, const Clock& clock);
    ~THistoryWindow() override;

    // Controls, in their nesting.
    TPanel* Panel5;
    QLabel* Label16;
    QLabel* Label1;
    TPanel* Panel6;
    QLabel* Image1;
    QPushButton* BitBtn1;
    TPanel* Panel1;
    QLabel* Label2;
    TListBox* ListBox1;
    QTabWidget* PageControl1;
    QWidget* TabSheet2;
    TPanel* Panel4;
    QLabel *Label8, *Label10, *Label4, *Label6, *Label3, *Label5;
    TPanel* Panel7;
    TPaintBox* PaintBox1;
    TPanel* Panel10;
    QLabel *Label14, *Label15;
    QCheckBox* CheckBox1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QCheckBox* CheckBox2;
    QWidget* TabSheet3;
    TPanel* Panel9;
    QLabel *Label19, *Label18, *Label20, *Label21;
    TStringGrid* StringGrid2;
    TFileDialog OpenDialog2;
    // Beside the designed controls: the whole log at once.
    QPushButton* WholeFileButton;
    QPushButton* ExportCsvButton;
    QWidget* TabSheetWhole;      // a third page, "Whole File"
    WholeFileGraph* WholeGraph;
    TFileDialog CsvDialog;

    // Handlers; the graph's own are those of ZoomableGraph.
    void FormCreate();
    void OpenPreviousLogFile1Click();
    void ListBox1Click();
    void CheckBox2Click();
    void BitBtn1Click();
    // "Whole file": the listed log's graph over all its minutes, with dates.
    void WholeFileClick();
    // "Export period as CSV...": the minutes of a period of the listed log,
    // written as hvx csv writes them.
    void ExportCsvClick();

    // The program that opens exports; the desktop's spreadsheet program unless
    // replaced.
    void SetSpreadsheetLauncher(std::unique_ptr<SpreadsheetLauncher> launcher);

    FixedMdiChild* SubWindow() const { return subWindow_; }

    // Nothing advances the history graph's time grid: it stays at phase 0.
    int GridPhase = 0;

protected:
    int LoadSamples(PlotSamples& samples) override;

private:
    void BuildLayout();

    QMdiArea* frame_;
    FixedMdiChild* subWindow_ = nullptr;
    const Clock& clock_;
    std::unique_ptr<SpreadsheetLauncher> launcher_;
};

