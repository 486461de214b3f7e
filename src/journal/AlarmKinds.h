#pragma once
// The kinds of alarm and their names, as the journal, the metrics and the
// messages write them.
#include <QString>
#include <QStringView>

#include <optional>

enum class AlarmKind { Deviation, Communication };

inline constexpr AlarmKind kAlarmKinds[] = {AlarmKind::Deviation, AlarmKind::Communication};

// "deviation", "communication".
QString AlarmKindName(AlarmKind kind);
std::optional<AlarmKind> AlarmKindFromName(QStringView name);
