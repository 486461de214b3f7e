/*
 * Maps each alarm kind to its lowercase name and back. The reverse lookup compares against every
 * kind's name, so an unknown or differently cased name gives nothing.
 */
#include "AlarmKinds.h"

QString AlarmKindName(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::Deviation: return QStringLiteral("deviation");
    case AlarmKind::Communication: return QStringLiteral("communication");
    case AlarmKind::Clock: return QStringLiteral("clock");
    }
    return {};
}

std::optional<AlarmKind> AlarmKindFromName(QStringView name)
{
    for (const AlarmKind kind : kAlarmKinds)
        if (name == AlarmKindName(kind))
            return kind;
    return std::nullopt;
}
