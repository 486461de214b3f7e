#pragma once
// Operational qualification: the qualified harvix-recorder logs from the
// qualified incubator-sim in a scratch folder, with short settings, through
// a drift, a silent link, an acknowledgement, a cut write and a restart;
// then the seal and the journal are checked with the qualified hvx. Nothing
// outside the scratch folder is written.
#include "QualifyProtocol.h"
#include "QualifyTarget.h"

#include <QProcessEnvironment>
#include <set>

struct OperationContext {
    QualifyTarget target;
    QString scratch;
    QString logFolder;       // where the recorder's log goes
    QProcessEnvironment environment;
    QString faketimeLibrary; // empty: the real clock
    int speed = 1;           // the fast clock's rate
    QString mailTo;          // empty: the alarm command instead of mail
    QString sendmail;
};

// Where faketime's library lies, or empty when it is not installed.
QString FindFaketimeLibrary();
// The fast clock's rate when faketime is there.
constexpr int kFastClockSpeed = 60;

// The steps OQ1 to OQ8, in order; `mail` picks the mail's wording of OQ3.
std::vector<QualifyStep> OperationSteps(const OperationContext& context);
// Runs the steps whose ids are in `selected` (all the others stay NotRun).
void RunOperationSteps(std::vector<QualifyStep*> steps, const std::set<QString>& selected,
                       const OperationContext& context);
