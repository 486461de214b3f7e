#pragma once
// Whether the desktop's session bus answers, asked before Qt is.
//
// While it makes the first window, Qt connects to the session bus (for the
// accessibility bridge, and the desktop's menu service) and waits for as
// long as the bus takes. A bus that takes the connection and never answers
// (a wedged daemon, a socket left behind by another session) would keep
// the window from ever appearing. So the program asks first, with a bound:
// it opens the bus's socket and asks which ways of logging in it offers,
// which any bus answers at once, before anything else.
#include <QByteArray>
#include <QString>

// The address Qt would connect to: DBUS_SESSION_BUS_ADDRESS, or the
// per-user bus at $XDG_RUNTIME_DIR/bus when that is not set. Empty when
// there is none.
QByteArray SessionBusAddress();

// False only when the bus at `address` (unix:path= or unix:abstract=; of a
// list, the first that takes the connection) took it, or left it pending,
// and said nothing within `timeoutMs`. An address of another kind is not
// asked, and one where nothing listens is true: a connection there fails at
// once for Qt too.
bool SessionBusAnswers(const QByteArray& address, int timeoutMs);

// What the program writes into DBUS_SESSION_BUS_ADDRESS when the bus did not
// answer: no transport of that name exists, so every connection fails at
// once and Qt goes on without the bus.
inline constexpr char kNoSessionBus[] = "disabled:";
