#pragma once
// Installation qualification: that what is installed is what was shipped,
// where and how it should be. Each check is one step of the protocol.
#include "QualifyProtocol.h"
#include "QualifyTarget.h"

#include <QProcessEnvironment>

struct InstallationContext {
    QualifyTarget target;
    QString scratch;          // the run's own folder, for copies of the unit
    QString logFolder;        // where logs go: its free space is checked
    QProcessEnvironment environment;
};

// The steps IQ1 to IQ7, in order.
std::vector<QualifyStep> InstallationSteps();
// Runs `step` (one of those) and fills in what was observed and the verdict.
void RunInstallationStep(QualifyStep& step, const InstallationContext& context);

// The least free space the log folder must have: years of one incubator's
// log (about 16 MB a year) with room for the journal and the seal.
constexpr qint64 kLeastFreeBytes = 100ll * 1024 * 1024;
