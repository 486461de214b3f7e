#pragma once
// GET /status.json: one incubator's status for programs (the lab's own
// dashboards and clients). Its shape is documented in README.md and stays
// stable; "format" changes when a name or a meaning does.
#include "EngineStatus.h"

#include <QByteArray>

inline constexpr int kStatusJsonFormat = 1;
inline constexpr char kStatusJsonContentType[] = "application/json; charset=utf-8";

QByteArray StatusJson(const EngineStatus& status);
