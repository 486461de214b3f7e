#pragma once
// harvix-ctl status's answer, made from the engine's snapshot as every other
// status is.
#include "ControlProtocol.h"
#include "EngineSnapshot.h"

// `name` and `port` are the recorder's, as its settings name them.
RecorderStatus RecorderStatusOf(const EngineSnapshot& snapshot, const QString& name, const QString& port);
