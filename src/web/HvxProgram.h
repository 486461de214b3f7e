#pragma once
// Where the project's own hvx is for a program that runs it: the one given,
// else beside the running program (installed side by side), else where the
// build tree puts it (tools/hvx/hvx next to tools/recorder/, or seen from
// src/shell/), else on PATH.
#include <QString>

// Empty when none is found.
QString FindHvx(const QString& given = {});
