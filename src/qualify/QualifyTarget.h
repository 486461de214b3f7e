#pragma once
// What is qualified: the installed package (the programs in /usr/bin, the
// unit in /lib/systemd/system, the files dpkg knows), or a build tree (its
// programs under tools/, and the manifest of SHA-256 sums the build wrote,
// which names the unit file of the source it was built from).
#include <QString>

struct QualifyTarget {
    bool package = true;
    QString buildDir;  // a build tree's folder; empty for the package
    QString hvx, recorder, ctl, simulator;
    QString unitFile;  // harvix-recorder@.service
    QString manifest;  // the build's SHA-256 sums; empty for the package
    QString Describe() const;
};

// The installed package's files.
QualifyTarget InstalledTarget();
// The build tree at `dir`; the unit's path is read from its manifest.
QualifyTarget BuildTarget(const QString& dir);

// The name of the build's manifest in its folder.
inline const QString kBuildManifestName = "qualify-manifest.sha256";
