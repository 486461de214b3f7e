#pragma once
// How tiles look and in which order they stand: the rules the lab window
// follows, apart from its widgets.
#include "TileValues.h"

#include <QColor>
#include <QString>

#include <vector>

// The tile's face: normal green, alarm red, acknowledged amber, no reading
// and no answer grey, a failed port dark red.
QColor TileColour(TileState state);
// The text drawn on that face, readable on it.
QColor TileTextColour(TileState state);
// What the tile says of its state: "normal", "ALARM", "no answer"...
QString TileStateText(TileState state);

// A tile's place: `key` tells apart tiles of the same name (two recorders
// configured with one name) so that the order never flickers.
struct TileOrderKey {
    TileState state;
    QString name;
    QString key;
};

// Tiles in alarm first, then all others by name (case ignored), then by key.
bool TileComesBefore(const TileOrderKey& a, const TileOrderKey& b);
