#pragma once
// What csv, verify and report share: "FILE --name value ..." command lines,
// the time zone, the period bounds, and the error text of an unreadable log.
#include "Errors.h"
#include "HvxCommand.h"
#include "TimeRange.h"

#include <QMap>
#include <QTimeZone>
#include <optional>

struct HvxLogArguments {
    QString file;
    QMap<QString, QString> options;  // "--from" -> "2026-10-25"
    QStringList flags;               // options without a value
    QTimeZone zone;                  // --tz, an IANA name; the system's zone without it
    TimeRange range;                 // --from and --to; either may be missing
};

// The file, and options from `valued` (each followed by its value) and from
// `flags` (alone), in any order, each once; --tz, --from and --to read. On a
// mistake: the reason in `error`, nothing returned.
std::optional<HvxLogArguments> ParseHvxLogArguments(const QStringList& arguments, const QStringList& valued,
                                                    const QStringList& flags, QString& error);

// "<file>: <message>" for a file that cannot be read; the message of a
// refused non-regular file names the file already.
QString HvxFileErrorText(const QString& path, const HarvixError& error);

// The help lines that --tz and --from/--to share.
QString HvxZoneHelp();
QString HvxPeriodHelp();
