#include "ClockWatch.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as a TDateTime
constexpr double kMsPerDay = 86400000.0;

Instant InstantOfUtc(qint64 utcMs) { return {utcMs, QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()}; }

qint64 LocalMs(TDateTime wall) { return std::llround((wall - kUnixEpochDays) * kMsPerDay); }

// Every instant a local wall-clock time can be: one, or two in an autumn's
// repeated hour (and none of its own in spring's gap, where the zone's
// choice is taken).
std::vector<qint64> Readings(TDateTime wall)
{
    const qint64 local = LocalMs(wall);
    const qint64 zoneChoice = InstantOfLocalTime(wall).utcMs;
    std::vector<qint64> readings{zoneChoice};
    for (const qint64 shift : {-3600000, -1800000, 1800000, 3600000})
        if (InstantOfUtc(zoneChoice + shift).LocalMs() == local)
            readings.push_back(zoneChoice + shift);
    return readings;
}

}  // namespace

std::optional<ClockWatch::Jump> ClockWatch::Look(TDateTime wall, qint64 steadyMs)
{
    // Followed as instants: the zone's changes move the local time, not the
    // instant. A local time in the repeated hour is either pass until a
    // later look tells them apart.
    const std::vector<qint64> readings = Readings(wall);
    std::optional<Jump> jump;
    if (!instants_.empty()) {
        std::vector<qint64> followed;
        for (const qint64 last : instants_)
            for (const qint64 now : readings)
                if (std::llabs(now - (last + steadyMs - steadyMs_)) <= kJumpMs &&
                    std::find(followed.begin(), followed.end(), now) == followed.end())
                    followed.push_back(now);
        if (followed.empty())
            jump = Jump{InstantOfUtc(instants_.front() + steadyMs - steadyMs_), InstantOfUtc(readings.front())};
        else
            instants_ = followed;  // small steps and slewing are followed, not added up
    }
    if (instants_.empty() || jump)
        instants_ = readings;
    steadyMs_ = steadyMs;
    return jump;
}

ClockWatch::SyncChange ClockWatch::Synchronized(std::optional<bool> answer)
{
    if (!answer || *answer == synchronized_)
        return SyncChange::None;
    synchronized_ = *answer;
    return synchronized_ ? SyncChange::Back : SyncChange::Lost;
}
