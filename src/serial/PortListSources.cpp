/*
 * Supplies the port picker's names: a text file's lines with their line ends cut off and read
 * failures thrown as EInOutError, and the system's list with the --port names kept in front.
 */
#include "PortListSources.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>

QStringList PortListSources::ReadLines(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A permission failure gets one code, and any other failure to open, a missing file among
        // them, gets the other.
        const int code = file.error() == QFileDevice::PermissionsError ? 5 : 2;
        throw EInOutError(code);
    }
    QStringList lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (file.error() != QFileDevice::NoError)
            throw EInOutError(100);
        // Cutting '\n' before '\r' turns both "ttyS0\r\n" and "ttyS0\n" into "ttyS0".
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(QString::fromUtf8(line));
    }
    return lines;
}

QStringList SystemPortListSources::SystemPorts() const
{
    QStringList names = commandLinePorts_;
    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system.append(info.portName());
    std::sort(system.begin(), system.end());
    // A detected name already given with --port is skipped, so it appears once, in its
    // command-line place.
    for (const QString& name : system)
        if (!names.contains(name))
            names.append(name);
    return names;
}

QString SystemPortListSources::ExecutableFolder() const
{
    return QCoreApplication::applicationDirPath();
}
