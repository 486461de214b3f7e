#pragma once
// The Prometheus text exposition format (version 0.0.4) of one incubator:
// every sample labelled incubator="<name>", each family (MetricNames.h) with
// its # HELP and # TYPE lines, units in the names and _total on the counters.
#include "EngineSnapshot.h"

#include <QByteArray>
#include <QString>

#include <optional>

inline constexpr char kExpositionContentType[] = "text/plain; version=0.0.4; charset=utf-8";

// `engine` is empty while the program has no engine yet: then only the port,
// closed, and the state it gives are known.
QByteArray ExpositionText(const QString& incubator, const std::optional<EngineSnapshot>& engine);

// A label value as the format wants it: backslash, double quote and line
// feed escaped.
QByteArray EscapeLabelValue(const QString& value);
