// The receiver: the engine's receiver tick, and the watchdog's reopening.
#include "Unit1.h"

void TForm1::Timer1Timer()
{
    if (engine_.ReceiverTick(*this))
        OpenSerialPort(false);
}
