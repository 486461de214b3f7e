// The minute sampler: the engine's sampler tick, with the logged minute.
#include "Unit1.h"

void TForm1::Timer2Timer() { engine_.SamplerTick(*this); }

void TForm1::ShowCountdown(const QString& text)
{
    // Shown at once, but only when the second has changed: five ticks a
    // second would otherwise repaint the same text.
    if (Label1->text() == text)
        return;
    SetLabelCaption(Label1, text);
    Label1->repaint();
}

void TForm1::ShowLastSample(const QString& hhnn)
{
    SetLabelCaption(Label13, hhnn);
    Label13->repaint();
}

void TForm1::SampleTaken() { RedrawGraphs(); }
