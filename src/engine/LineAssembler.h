#pragma once
// Received bytes into lines. Spaces and carriage returns are dropped as they
// arrive; a line ends at the terminator and is read up to its first 0
// character, as single-byte Windows-1252 text. A line holds at most 200 kept
// characters: the characters of a longer one are dropped up to its
// terminator, which still counts as a sign of life.
#include <QString>

#include <array>

class LineAssembler {
public:
    static constexpr int kMaxKept = 200;

    // What a byte did.
    enum class Fed {
        Nothing,          // kept or dropped, no line yet
        LineComplete,     // Line() holds the line
        OverlongDropped,  // the line under way passed 200 characters and is dropped
        OverlongEnded,    // the terminator of a dropped line arrived
    };

    Fed Feed(char byte);
    // The line that the last LineComplete ended.
    const QString& Line() const { return line_; }
    // Empties the line under way.
    void Reset();

    // The character that ends a line; 0 until a port is open.
    char LineTerminator = 0;
    // The kept characters of the line under way, then 0s.
    std::array<char, kMaxKept + 1> RxBuffer{};
    int RxLength = 0;

private:
    bool discardingOverlong_ = false;
    QString line_;
};
