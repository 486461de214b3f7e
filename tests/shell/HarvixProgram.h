#pragma once
// The built harvix as a child of a test: on the offscreen platform, with
// settings and state of the test's own folder, not the user's.
#include <QProcess>
#include <QTemporaryDir>

inline void PrepareHarvix(QProcess& harvix, const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_STATE_HOME", dir.filePath("state"));
    harvix.setProcessEnvironment(env);
}
