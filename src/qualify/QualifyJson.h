#pragma once
// The protocol as JSON, beside its PDF: the same steps and verdicts for a
// lab's own records system.
#include "QualifyProtocol.h"

#include <QByteArray>

QByteArray QualifyJson(const QualifyProtocol& protocol);
