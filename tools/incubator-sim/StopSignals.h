#pragma once

// SIGINT, SIGTERM and SIGHUP ask the simulator to stop. They stay blocked
// except while it waits in waitForEvents, so a stop never slips in between a
// check and a sleep: the wait returns at once.
void installStopSignals();
bool stopRequested();

// Waits until `fd` (if not -1) is readable, or writable when `wantWritable`,
// until `seconds` have passed, or until a stop signal arrives.
//
// pselect, because faketime scales its timeout at any length; its ppoll
// leaves timeouts under one second unscaled (measured with libfaketime
// 0.9.10 at x60: ppoll 0.5 s took 0.5 s, pselect 0.5 s took 8 ms).
void waitForEvents(int fd, bool wantWritable, double seconds);
