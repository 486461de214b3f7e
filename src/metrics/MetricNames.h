/*
 * Declares every metric family once, as a constant record of name, type, help and optional extra
 * label. kMetricFamilies lists the families in exposition order, next to their count and the label
 * every series carries.
 */
#pragma once
// Every metric family a recorder exposes, written once: the exposition
// writes them, the lab's Prometheus queries ask for them, and a test holds
// the shipped alert and recording rules to them. README.md lists them.
#include <iterator>

// The name heads every sample line, and type and help fill the # TYPE and # HELP lines.
struct MetricFamily {
    const char* name;
    const char* type;  // "gauge" or "counter"
    const char* help;
    // When set, the writer appends label="value" after the incubator label for each sample;
    // nullptr gives one series per incubator.
    const char* label = nullptr;  // a label beyond incubator="<name>", one series per value
};

namespace Metric {
inline constexpr MetricFamily PortOpen{"harvix_port_open", "gauge", "Whether the serial port is open (1) or not (0)."};
// Labelled by state, with one series per engine state and only the present one at 1.
inline constexpr MetricFamily State{
    "harvix_state", "gauge",
    "The incubator's state at a glance, as status.json says it: 1 for the present one of normal, alarm, "
    "acknowledged, no-reading and port-failed, 0 for the others.",
    "state"};
inline constexpr MetricFamily Logging{"harvix_logging", "gauge",
                                      "Whether a logging session is writing the log file (1) or not (0)."};
// Written only when the snapshot has a reading.
inline constexpr MetricFamily Temperature{"harvix_temperature_celsius", "gauge",
                                          "Temperature of the last reading that read."};
// Left out while the last reading has no setpoint.
inline constexpr MetricFamily Setpoint{"harvix_setpoint_celsius", "gauge",
                                       "Setpoint of the last reading whose setpoint read."};
// Written with three decimals, so to the millisecond.
inline constexpr MetricFamily LastReading{"harvix_last_reading_timestamp_seconds", "gauge",
                                          "When the last reading that read arrived, in seconds since the Unix epoch."};
// Counters end in _total and are written as integers.
inline constexpr MetricFamily Readings{"harvix_readings_total", "counter", "Lines received whose temperature read."};
inline constexpr MetricFamily LinesRejected{
    "harvix_lines_rejected_total", "counter", "Complete lines whose temperature did not read, and overlong lines dropped."};
inline constexpr MetricFamily LogWrites{"harvix_log_writes_total", "counter", "Logged minutes written to the log file."};
inline constexpr MetricFamily LogWriteErrors{"harvix_log_write_errors_total", "counter",
                                             "Logged minutes whose write to the log file failed."};
inline constexpr MetricFamily ClockSynchronized{
    "harvix_clock_synchronized", "gauge",
    "Whether the system says its clock is synchronized (1) or not (0), as asked once a minute."};
// This family and AlarmAcknowledged share the kind label, with one series per alarm in the
// snapshot.
inline constexpr MetricFamily AlarmActive{"harvix_alarm_active", "gauge",
                                          "Whether the alarm of this kind is active: raised and not yet cleared (1).",
                                          "kind"};
inline constexpr MetricFamily AlarmAcknowledged{
    "harvix_alarm_acknowledged", "gauge",
    "Whether the active alarm of this kind has been acknowledged (1); 0 once it has cleared.", "kind"};
}  // namespace Metric

// In the exposition's order.
inline constexpr MetricFamily kMetricFamilies[] = {
    Metric::PortOpen,  Metric::State,         Metric::Logging,           Metric::Temperature,
    Metric::Setpoint,  Metric::LastReading,   Metric::Readings,          Metric::LinesRejected,
    Metric::LogWrites, Metric::LogWriteErrors, Metric::ClockSynchronized, Metric::AlarmActive,
    Metric::AlarmAcknowledged};
// Derived from the array, so a family added to Metric but not to kMetricFamilies is not counted.
inline constexpr int kMetricFamilyCount = static_cast<int>(std::size(kMetricFamilies));

// The label every series carries.
inline constexpr char kIncubatorLabel[] = "incubator";
