/*
 * Gives each tile state its face colour, text colour and label from one table, and orders tiles
 * for the lab window. The three look-up functions share LookOf, which scans kLooks in order;
 * TileComesBefore is a strict less-than that can be used as a sort comparator.
 */
#include "TileRules.h"

namespace {

struct Look {
    TileState state;
    QColor face, text;
    const char* words;
};

const Look kLooks[] = {
    {TileState::Normal, QColor(0x2e, 0x8b, 0x3e), Qt::white, "normal"},
    {TileState::Alarm, QColor(0xd3, 0x2f, 0x2f), Qt::white, "ALARM"},
    {TileState::Acknowledged, QColor(0xff, 0xb3, 0x00), Qt::black, "acknowledged"},
    {TileState::NoReading, QColor(0x9e, 0x9e, 0x9e), Qt::black, "no reading"},
    {TileState::PortFailed, QColor(0x7f, 0x00, 0x00), Qt::white, "port failed"},
    {TileState::NoAnswer, QColor(0x9e, 0x9e, 0x9e), Qt::black, "no answer"},
};

const Look& LookOf(TileState state)
{
    for (const Look& look : kLooks)
        if (look.state == state)
            return look;
    // A state missing from the table falls back to the fourth entry, the grey "no reading" look.
    return kLooks[3];
}

}  // namespace

QColor TileColour(TileState state) { return LookOf(state).face; }
QColor TileTextColour(TileState state) { return LookOf(state).text; }
QString TileStateText(TileState state) { return LookOf(state).words; }

bool TileComesBefore(const TileOrderKey& a, const TileOrderKey& b)
{
    // Alarm ranks above everything else, so an alarmed "Zeta" comes before a normal "alpha".
    const bool aAlarm = a.state == TileState::Alarm, bAlarm = b.state == TileState::Alarm;
    if (aAlarm != bAlarm)
        return aAlarm;
    if (const int byName = a.name.compare(b.name, Qt::CaseInsensitive))
        return byName < 0;
    // Equal names (ignoring case) fall to the key, which is compared case-sensitively, so two
    // tiles differ in order unless their keys match.
    return a.key < b.key;
}
