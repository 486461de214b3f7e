#pragma once
// One qualification run: a fresh scratch folder, the installation steps, the
// operational steps, and the protocol of them all.
#include "QualifyProtocol.h"

#include <QStringList>
#include <functional>

struct QualifyOptions {
    QString buildDir;     // empty: the installed package
    QString mailTo;       // empty: the alarm command instead of mail
    QString sendmail = "/usr/sbin/sendmail";
    QString logFolder;    // empty: a folder in the scratch folder
    QStringList steps;    // ids to run; empty: all
    bool keepScratch = false;
};

// Every step's id, in order.
QStringList QualifyStepIds();

// `progress` is told each step as it ends. The scratch folder is removed
// unless the run failed or it is asked to be kept.
QualifyProtocol RunQualification(const QualifyOptions& options, const std::function<void(const QualifyStep&)>& progress);
