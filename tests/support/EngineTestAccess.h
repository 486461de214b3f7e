#pragma once
// A test-only way to a state the engine's steps would take long to reach
// (the 119th logged minute of a block, extremes from readings long gone, a
// log named without a session): the tests set it here and then drive the
// steps. Nothing outside the tests writes the engine's state.
#include "Acquisition.h"

struct EngineTestAccess {
    static Acquisition::State& State(Acquisition& engine) { return engine.state_; }
};
