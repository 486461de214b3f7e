/*
 * Maps a port name to its device path, adding /dev/ unless the name is already absolute.
 */
#include "SerialPort.h"

QString DevicePathForPort(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return QStringLiteral("/dev/") + name;
}
