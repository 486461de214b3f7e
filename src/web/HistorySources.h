#pragma once
// What the history pages read, the same files hvx is given for csv, report
// and verify --seal: the log (its seal is the sidecar beside it), the event
// journal, the lab's public key, the zone the log was written in.
#include <QString>
#include <QTimeZone>

struct HistorySources {
    QString logPath;
    QString journalPath;  // empty: none (the page and the report say so)
    // The lab's public seal key as "hvx seal-key" prints it; empty: the
    // seal's own key, which proves only that log and seal agree.
    QString publicKey;
    QTimeZone zone = QTimeZone::systemTimeZone();
    double tolerance = 1.0;  // °C from the setpoint, for the report
    // The hvx to run for the downloads; empty: found beside this program,
    // in the build tree, then on PATH (HvxProgram.h).
    QString hvxPath;
};
