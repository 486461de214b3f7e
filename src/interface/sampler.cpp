// The minute sampler: the sliding window of the last 120 minutes.
#include "Unit1.h"

#include "Formats.h"

#include <algorithm>

void TForm1::Timer2Timer()
{
    const DateTimeParts now = DecodeDateTime(clock_.Now());
    // Shown at once, but only when the second has changed: five ticks a
    // second would otherwise repaint the same text.
    const QString countdown = QString::number(60 - now.second) + " sec";
    if (Label1->text() != countdown) {
        SetLabelCaption(Label1, countdown);
        Label1->repaint();
    }
    if (LastMinute == 100)
        LastMinute = static_cast<quint16>(now.minute);
    if (LastMinute == now.minute)
        return;
    LastMinute = static_cast<quint16>(now.minute);

    std::copy(WindowTemps.begin() + 1, WindowTemps.end(), WindowTemps.begin());
    std::copy(WindowSetpoints.begin() + 1, WindowSetpoints.end(), WindowSetpoints.begin());
    std::copy(WindowTimes.begin() + 1, WindowTimes.end(), WindowTimes.begin());
    try {
        for (int row = 1; row < StringGrid1->RowCount(); ++row) {
            double value = 0;
            if (!TryParseDotFloat(StringGrid1->Cells(1, row), value))
                value = -1000.0;
            (row == 1 ? WindowTemps : WindowSetpoints)[119] = value;
        }
        WindowTimes[119] = clock_.Now();
        SetLabelCaption(Label13, FormatDateTime("hh:nn", WindowTimes[119]));
        Label13->repaint();
        if (++GridPhase == 21)
            GridPhase = 1;
        RedrawGraphs();
    } catch (...) {
        // A failed minute keeps its shift; the rest of the sampling is skipped.
    }
    if (LoggingOn)
        LoggingStep();
}
