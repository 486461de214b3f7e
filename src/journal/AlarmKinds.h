#pragma once
// The kinds of alarm and their names, as the journal, the metrics and the
// messages write them.
#include <QString>
#include <QStringView>

#include <iterator>
#include <optional>

// Clock: the computer's clock jumped, or the system says it is not
// synchronized; the times logged are then in doubt.
enum class AlarmKind { Deviation, Communication, Clock };

inline constexpr AlarmKind kAlarmKinds[] = {AlarmKind::Deviation, AlarmKind::Communication, AlarmKind::Clock};
inline constexpr std::size_t kAlarmKindCount = std::size(kAlarmKinds);

// "deviation", "communication", "clock".
QString AlarmKindName(AlarmKind kind);
std::optional<AlarmKind> AlarmKindFromName(QStringView name);
