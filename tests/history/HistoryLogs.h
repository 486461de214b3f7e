#pragma once
// Log records for the history tests, written through the log file library.
// The two export records match tests/data/history/make_fixtures.py, which
// writes their expected exports from the file format alone.
#include "LogBlock.h"

#include <QString>

namespace history_logs {

inline TDateTime Minutes(TDateTime t, int n) { return t + n / 1440.0; }

// A filled block: slot i holds "<slot>.00", setpoint "37.00", the time
// `first` + i minutes; the first `emptyLeading` slots are empty, with the
// characters of an older text left behind their zero length.
inline TLogBlock NumberedBlock(int emptyLeading,
                               TDateTime first = EncodeDateTime(2025, 6, 1, 8, 0, 0))
{
    TLogBlock b;
    for (int i = 0; i < kBlockSlots; ++i) {
        b.Temperatures[i].SetText(QString("%1.00").arg(i));
        b.Setpoints[i].SetText("37.00");
        b.SampleTimes[i] = Minutes(first, i);
        if (i < emptyLeading) {
            b.Temperatures[i].SetLength(0);
            b.Setpoints[i].SetLength(0);
            b.SampleTimes[i] = 0;
        }
    }
    b.MaxTemp = 38.25;
    b.MaxTempTime = EncodeDateTime(2025, 6, 1, 9, 15, 30);
    b.MinTemp = -3.5;
    b.MinTempTime = EncodeDateTime(2025, 6, 1, 8, 5, 7);
    b.BlockStart = first;
    b.BlockEnd = Minutes(first, kBlockSlots - 1);
    return b;
}

// Slots 0 to 19 empty, slot 60 with an empty setpoint.
inline TLogBlock PartialExportBlock()
{
    const TDateTime first = EncodeDateTime(2024, 3, 5, 7, 20, 0);
    TLogBlock b;
    for (int i = 20; i < kBlockSlots; ++i) {
        b.Temperatures[i].SetText(
            QString("%1.%2").arg(30 + i / 25).arg((i * 7) % 100, 2, 10, QChar('0')));
        b.Setpoints[i].SetText(i == 60 ? QString() : QString("37.00"));
        b.SampleTimes[i] = Minutes(first, i);
    }
    b.MaxTemp = 34.99;
    b.BlockStart = first;
    b.BlockEnd = Minutes(first, 119);
    return b;
}

// Texts written under a comma decimal separator, crossing midnight at New Year.
inline TLogBlock CommaExportBlock()
{
    const TDateTime first = EncodeDateTime(2024, 12, 31, 22, 30, 0);
    TLogBlock b;
    for (int i = 0; i < kBlockSlots; ++i) {
        b.Temperatures[i].SetText(i == 7 ? QString("-1000,00")
                                         : QString("36,%1").arg(i % 60, 2, 10, QChar('0')));
        b.Setpoints[i].SetText("37,50");
        b.SampleTimes[i] = Minutes(first, i);
    }
    b.BlockStart = first;
    b.BlockEnd = Minutes(first, 119);
    return b;
}

}  // namespace history_logs
