#pragma once
// A recorder's GET /status.json read into a tile's values. The body comes
// from the network, so anything that is not exactly the agreed shape is
// refused with a reason rather than half-read.
#include "EngineSnapshot.h"
#include "TileValues.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Larger bodies are refused unread: a full document is a few KiB.
inline constexpr qsizetype kMaxStatusBytes = 256 * 1024;

// Empty, with `error` saying what is wrong, when `body` is not a status
// document of format 1.
std::optional<TileValues> ParseStatusJson(const QByteArray& body, QString& error);

// A recorder's state (EngineStateName()) as a tile's; nothing for any other text.
std::optional<TileState> TileStateFromName(const QString& name);
TileState TileStateOf(EngineState state);
