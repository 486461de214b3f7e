#pragma once
// The lab window's group of harvix.ini:
//   [lab]
//   recorders=127.0.0.1:9466, 127.0.0.1:9467
//   prometheus=127.0.0.1:9090
// With prometheus= set, the tiles come from that server; otherwise from each
// recorder in turn.
#include <QSettings>
#include <QString>
#include <QStringList>

struct LabSettings {
    QStringList recorders;  // valid addresses, each once, in the order given
    QString prometheus;     // empty: ask the recorders themselves
};

// Reads the group; each value that does not read is left out and said in
// the returned list.
QStringList ReadLabSettings(const QSettings& store, LabSettings& out);
void WriteLabRecorders(QSettings& store, const QStringList& recorders);
