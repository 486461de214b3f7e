#pragma once
// The protocol on paper, in the report's page style: a title block, the
// machine, the versions and the date, a table of the requirements with their
// verdicts and signature lines for "performed by" and "reviewed by"; then
// each step's procedure, expectation and observation.
#include "QualifyProtocol.h"

// Raises HarvixError naming the file when it cannot be written. Needs a
// QGuiApplication (fonts); the offscreen platform is enough.
void WriteQualifyPdf(const QString& path, const QualifyProtocol& protocol);
