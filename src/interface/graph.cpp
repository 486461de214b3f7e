// Where the interface window's graph takes its samples from.
#include "Unit1.h"

#include "SampleLoading.h"

int TForm1::LoadSamples(PlotSamples& samples)
{
    // A file block plots from the table's cells, whose dd/mm/yy dates need the current year;
    // otherwise the live window is plotted and GridPhase returned.
    if (InterfaceGraphShowsGrid(ListBox1->ItemIndex(), ListBox1->count()))
        return LoadGridSamples(
            samples, [this](int col, int row) { return StringGrid2->Cells(col, row); },
            GridRowOrder::RecordOrder, DecodeDateTime(clock_.Now()).year);
    samples = CopyWindowSamples(WindowTemps, WindowSetpoints, WindowTimes);
    return GridPhase;
}
