#pragma once
// Whether mail can go out at all, asked before any alarm: a PC without a
// mail transfer agent has no /usr/sbin/sendmail, and the first alarm's mail
// would be the first to say so. The recorder and the window ask at start,
// and a test notice asks before it tries.
#include "NotifySettings.h"

#include <QString>

// Why `program` cannot be started ("cannot start /usr/sbin/sendmail: no
// such file"); empty when it can, as far as the file system says.
QString ProgramStartProblem(const QString& program);

// Why the mails these settings ask for cannot go out; empty when they can,
// or when no mail is asked for.
QString MailSetupProblem(const NotifySettings& settings);
