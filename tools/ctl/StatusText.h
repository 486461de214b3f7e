#pragma once
// A recorder's status as harvix-ctl prints it for a person, one item a line.
#include "ControlProtocol.h"

#include <QString>

QString StatusText(const RecorderStatus& status);
