/*
 * Names the programs and unit file to qualify: fixed /usr/bin paths and the systemd unit for the
 * installed package, or paths below a build tree, where the unit file is looked up in the build
 * manifest.
 */
#include "QualifyTarget.h"

#include <QDir>
#include <QFile>

QString QualifyTarget::Describe() const
{
    return package ? QString("the installed package harvix") : QString("the build tree %1").arg(buildDir);
}

QualifyTarget InstalledTarget()
{
    QualifyTarget t;
    t.hvx = "/usr/bin/hvx";
    t.recorder = "/usr/bin/harvix-recorder";
    t.ctl = "/usr/bin/harvix-ctl";
    t.simulator = "/usr/bin/incubator-sim";
    t.unitFile = "/lib/systemd/system/harvix-recorder@.service";
    return t;
}

QualifyTarget BuildTarget(const QString& dir)
{
    QualifyTarget t;
    t.package = false;
    t.buildDir = QDir(dir).absolutePath();
    const QDir build(t.buildDir);
    t.hvx = build.filePath("tools/hvx/hvx");
    t.recorder = build.filePath("tools/recorder/harvix-recorder");
    t.ctl = build.filePath("tools/ctl/harvix-ctl");
    t.simulator = build.filePath("tools/incubator-sim/incubator-sim");
    t.manifest = build.filePath(kBuildManifestName);
    // The unit is the one line of the manifest whose path is absolute: it
    // lies in the source, not in the build.
    QFile manifest(t.manifest);
    if (manifest.open(QIODevice::ReadOnly))
        for (const QByteArray& line : manifest.readAll().split('\n')) {
            // Each line is read as a path from its 67th byte on; a shorter line yields an empty
            // string, which never matches.
            const QString path = QString::fromUtf8(line.mid(66));
            // When several lines match, the last one wins. When none matches, or the manifest
            // cannot be opened, unitFile keeps its default.
            if (path.endsWith("/harvix-recorder@.service"))
                t.unitFile = path;
        }
    return t;
}
