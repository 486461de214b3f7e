/*
 * Fills only the snapshot base of an EngineStatus, from the engine or, without one, from a
 * no-engine snapshot at the clock's present; the caller sets the front-end fields.
 */
#include "EngineStatus.h"

#include "Acquisition.h"

EngineStatus StatusOf(const Acquisition* engine, const Clock& clock)
{
    EngineStatus s;
    static_cast<EngineSnapshot&>(s) = engine ? engine->Snapshot() : NoEngineSnapshot(InstantOfLocalTime(clock.Now()));
    return s;
}
