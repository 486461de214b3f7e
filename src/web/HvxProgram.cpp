/*
 * Picks the hvx to run: the caller's path as given, else the first executable file among three
 * places relative to this program, else a PATH search, which gives empty when nothing is found.
 */
#include "HvxProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
bool Runnable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
}  // namespace

QString FindHvx(const QString& given)
{
    if (!given.isEmpty())
        return given;
    const QDir here(QCoreApplication::applicationDirPath());
    for (const char* relative : {"hvx", "../hvx/hvx", "../../tools/hvx/hvx"}) {
        const QString path = QDir::cleanPath(here.filePath(relative));
        if (Runnable(path))
            return path;
    }
    return QStandardPaths::findExecutable("hvx");
}
