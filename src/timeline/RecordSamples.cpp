/*
 * Gathers one record's taken samples into a fixed array in slot order, with each sample's stored
 * time, its local milliseconds, both numbers read and both texts copied raw.
 */
#include "RecordSamples.h"

#include "LocalTimeMapper.h"
#include "LogBlock.h"

#include <cstring>

int ReadTakenSamples(const char* record, RecordSampleArray& out)
{
    namespace L = LogRecordLayout;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    int n = 0;
    for (int i = 0; i < kBlockSlots; ++i) {
        const unsigned char* temperature = bytes + L::TemperatureSlot(i);
        if (temperature[0] == 0)
            continue;
        const TDateTime time = ReadLittleEndianDouble(record + L::SampleTime(i));
        if (!IsPlausibleLogTime(time))
            continue;
        const unsigned char* setpoint = bytes + L::SetpointSlot(i);
        // n counts only the kept slots, so out[k] need not be slot k; s.slot keeps the slot
        // itself.
        StoredSample& s = out[static_cast<size_t>(n++)];
        s.slot = i;
        s.time = time;
        s.localMs = LocalMsFromLogTime(time);
        s.temperature = ReadStoredNumber(temperature);
        s.setpoint = ReadStoredNumber(setpoint);
        // The whole slot is copied, bytes past the length included; SameText in MinuteTimeline
        // compares only up to the length.
        std::memcpy(s.temperatureText.data(), temperature, L::TextSlotSize);
        std::memcpy(s.setpointText.data(), setpoint, L::TextSlotSize);
    }
    return n;
}
