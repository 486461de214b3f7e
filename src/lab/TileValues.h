#pragma once
// What a tile of the lab window shows of one incubator, whichever way it was
// learnt (the recorder's own /status.json or a Prometheus server).
#include <QString>

#include <optional>
#include <vector>

enum class TileState { Normal, Alarm, Acknowledged, NoReading, PortFailed, NoAnswer };

struct TileValues {
    QString name;
    TileState state = TileState::NoReading;
    std::optional<double> temperature, setpoint;
    // The last minutes, oldest first; empty where the minute failed.
    std::vector<std::optional<double>> minutes;
};

// The most minutes a tile draws: the recorder's 120-minute window.
inline constexpr int kTileMinutes = 120;
