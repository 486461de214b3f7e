/*
 * Appends one flushed line per event to an optional record file, stamped with local wall-clock
 * time to the millisecond. With an empty path no file is opened, and add does nothing.
 */
#include "SendRecord.h"

#include <cerrno>
#include <ctime>
#include <system_error>

SendRecord::SendRecord(const std::string& path)
{
    if (path.empty())
        return;
    // "e" is the glibc close-on-exec flag, so child processes do not inherit the file.
    file_ = std::fopen(path.c_str(), "ae");
    if (!file_)
        throw std::system_error(errno, std::generic_category(), "opening the record " + path);
}

SendRecord::~SendRecord()
{
    if (file_)
        std::fclose(file_);
}

void SendRecord::add(const std::string& text)
{
    if (!file_)
        return;
    std::string line = wallClockStamp() + "\t" + text + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

std::string wallClockStamp()
{
    // The real-time clock, which faketime moves along with the program's.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // For example, 123456789 ns appends ".123".
    std::snprintf(text + n, sizeof text - n, ".%03ld", now.tv_nsec / 1000000);
    return text;
}
