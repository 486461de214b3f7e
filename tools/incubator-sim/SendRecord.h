#pragma once
#include <cstdio>
#include <string>

// The --record file: one line per event, "local time<TAB>text", flushed at
// once so that a test can follow it while the simulator runs.
class SendRecord {
public:
    // An empty path records nothing. Throws std::system_error if the file
    // cannot be opened for appending.
    explicit SendRecord(const std::string& path);
    ~SendRecord();
    SendRecord(const SendRecord&) = delete;
    SendRecord& operator=(const SendRecord&) = delete;

    void add(const std::string& text);

private:
    std::FILE* file_ = nullptr;
};

// The wall clock now as local time "YYYY-MM-DDTHH:MM:SS.mmm".
std::string wallClockStamp();
