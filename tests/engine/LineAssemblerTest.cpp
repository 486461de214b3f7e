/*
 * Tests LineAssembler, which takes one byte at a time and answers with a Fed value. A line can
 * come complete, be dropped once it grows too long, or end while being dropped, or nothing
 * happens. Blanks and CR are left out and a line stops at a NUL. Bytes are read as Windows-1252,
 * and at most 200 characters are kept. RxLength and RxBuffer expose the partial line between
 * feeds.
 */
#include "LineAssembler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Fed {
    std::vector<QString> lines;
    int dropped = 0;
    int endedDrops = 0;
};

// Line() is read only right after LineComplete, before the next byte can start a new line.
Fed FeedAll(LineAssembler& a, const QByteArray& bytes)
{
    Fed out;
    for (const char b : bytes) {
        switch (a.Feed(b)) {
        case LineAssembler::Fed::LineComplete: out.lines.push_back(a.Line()); break;
        case LineAssembler::Fed::OverlongDropped: ++out.dropped; break;
        case LineAssembler::Fed::OverlongEnded: ++out.endedDrops; break;
        case LineAssembler::Fed::Nothing: break;
        }
    }
    return out;
}

TEST(LineAssembler, BytesBecomeLines)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<QString> lines;
    };
    // The NUL case passes 6 explicitly; otherwise the literal would end at the NUL. Two
    // terminators after CR give two empty lines.
    const Case cases[] = {
        {"CR LF line", "T37.12S37.00\r\n", {"T37.12S37.00"}},
        {"blanks dropped wherever they are", " T 37 .1 S 3 7\r\n", {"T37.1S37"}},
        {"an empty line", "\r\n\n", {"", ""}},
        {"two in one go", "A1S2\nB3S4\n", {"A1S2", "B3S4"}},
        {"cut at the first 0", QByteArray("T1\0S2\n", 6), {"T1"}},
        {"Windows-1252 text", "T\xb0S1\n", {QString::fromUtf8("T°S1")}},
        {"no terminator yet", "T37S37", {}},
    };
    for (const Case& c : cases) {
        LineAssembler a;
        a.LineTerminator = '\n';
        EXPECT_EQ(FeedAll(a, c.bytes).lines, c.lines) << c.name;
    }
}

TEST(LineAssembler, ALineIsAssembledAcrossFeedsAndReset)
{
    LineAssembler a;
    a.LineTerminator = '\n';
    FeedAll(a, "T37.");
    // The partial line survives between calls: 4 bytes held, then joined with the rest.
    EXPECT_EQ(a.RxLength, 4);
    EXPECT_EQ(FeedAll(a, "5S37\n").lines, std::vector<QString>{"T37.5S37"});
    EXPECT_EQ(a.RxLength, 0);
    FeedAll(a, "T1");
    // Reset drops the held "T1", so only "S2" comes out.
    a.Reset();
    EXPECT_EQ(FeedAll(a, "S2\n").lines, std::vector<QString>{"S2"});
}

TEST(LineAssembler, ALineOver200CharactersIsDroppedUpToItsTerminator)
{
    LineAssembler a;
    a.LineTerminator = '\n';
    // 200 characters are exactly the limit and come through whole.
    const Fed exact = FeedAll(a, QByteArray(200, 'x') + "\n");
    ASSERT_EQ(exact.lines.size(), 1u);
    EXPECT_EQ(exact.lines[0].size(), 200);

    // The 1000-character line is reported once when it is dropped and once at its terminator, then
    // the next line reads normally.
    const Fed over = FeedAll(a, QByteArray(1000, 'x') + "\nT1S2\n");
    EXPECT_EQ(over.dropped, 1);
    EXPECT_EQ(over.endedDrops, 1);
    EXPECT_EQ(over.lines, std::vector<QString>{"T1S2"});
    // While a line is being dropped, the buffer stays bounded and NUL-terminated.
    EXPECT_LE(a.RxLength, LineAssembler::kMaxKept);
    EXPECT_EQ(a.RxBuffer.back(), 0);
}

}  // namespace
