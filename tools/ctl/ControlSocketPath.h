#pragma once
// Where a recorder's control socket is. A service's is in the folder systemd
// makes for it (RuntimeDirectory=harvix: /run/harvix/NAME.sock); one run by
// hand has it in its user's runtime folder ($XDG_RUNTIME_DIR/harvix/).
#include <QString>

// The services' folder, "/run/harvix".
QString ServiceSocketFolder();
// $XDG_RUNTIME_DIR/harvix (Qt's runtime location when the variable is unset).
QString UserSocketFolder();

// Why `name` cannot name a recorder's socket; empty when it can. A name with
// "/" or one that starts with "." would point outside the folder.
QString SocketNameProblem(const QString& name);

// The recorder's own socket for `name`: in the folder its service manager
// made for it ($RUNTIME_DIRECTORY), else in the user's folder.
QString RecorderSocketPath(const QString& name);

// The socket a client looks for: the service's when it is there (or cannot
// be looked at), else the one in the user's folder when that is there. When
// neither is, the service's where the services' folder exists, so that a
// message names the place a service would have used, else the user's.
QString ClientSocketPath(const QString& name);
