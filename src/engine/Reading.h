#pragma once
// A reading line and what it updates: the split at the first capital "S",
// and the running extremes with their times.
#include "DateTime.h"
#include "StoredNumber.h"

#include <QString>

struct ReadingTexts {
    QString Temperature;  // characters 2 to before the first "S"; empty when it comes before the 3rd
    QString Setpoint;     // everything after the first "S"; the whole line when there is none
};

ReadingTexts SplitReading(const QString& line);

// The highest and lowest temperature since the last reset and when each was
// reached. -1000 and 1000 mean none yet; the times of a reset stay.
struct Extremes {
    double MaxTemp = 0;
    double MinTemp = 0;
    TDateTime MaxTempTime = 0;
    TDateTime MinTempTime = 0;

    void Reset()
    {
        MaxTemp = kMaxTempNotSet;
        MinTemp = kMinTempNotSet;
    }
    struct Change {
        bool Highest = false;
        bool Lowest = false;
    };
    // Strictly above the highest or below the lowest moves that extreme and
    // its time; an equal temperature moves neither.
    Change Update(double temperature, TDateTime now);
};
