/*
 * Formats a recorder status as text: the name, then one labelled item a line, with every value
 * starting in one column. Optional parts are left out when absent: the state, the setpoint and the
 * clock sync. Each alarm gets a line of its own, in the order given.
 */
#include "StatusText.h"

#include <QStringList>

namespace {

// leftJustified pads the label to 15 characters but does not cut a longer one, so a longer label
// pushes its value to the right.
QString Item(const QString& label, const QString& value) { return "  " + label.leftJustified(15) + value + '\n'; }

QString Degrees(double value) { return QString::number(value, 'f', 2) + " °C"; }

QString AlarmText(const RecorderStatus::AlarmState& alarm)
{
    if (!alarm.active)
        return "no alarm";
    return alarm.acknowledged ? "ALARM, acknowledged" : "ALARM, not acknowledged";
}

}  // namespace

QString StatusText(const RecorderStatus& s)
{
    QString text = s.name + '\n';
    if (!s.state.isEmpty())
        text += Item("state", s.state);
    if (s.lastReading) {
        QString reading = Degrees(s.lastReading->temperature);
        if (s.lastReading->setpoint)
            reading += ", setpoint " + Degrees(*s.lastReading->setpoint);
        text += Item("last reading", reading + ", at " + s.lastReading->time);
    } else {
        text += Item("last reading", "none yet");
    }
    text += Item("port", s.port + (s.portOpen ? ", open" : ", not open"));
    text += Item("logging", s.logging ? "into " + s.log : QString("off"));
    for (const RecorderStatus::AlarmState& alarm : s.alarms)
        text += Item(alarm.kind, AlarmText(alarm));
    // When the clock state is unknown nothing is printed; a known "not synchronized" prints the
    // notice.
    if (s.clockSynchronized)
        text += Item("clock sync", *s.clockSynchronized ? QString("synchronized")
                                                   : QString("not synchronized (a notice: the times logged may drift)"));
    return text;
}
