/*
 * Feeds received bytes one at a time into the line buffer, reporting through Fed when a line
 * completes, when an overlong one starts being dropped and when its terminator arrives.
 */
#include "LineAssembler.h"

#include "TextCodec.h"

#include <cstring>

LineAssembler::Fed LineAssembler::Feed(char byte)
{
    if (byte == ' ' || byte == '\r')
        return Fed::Nothing;
    if (discardingOverlong_) {
        if (byte != LineTerminator)
            return Fed::Nothing;
        discardingOverlong_ = false;
        return Fed::OverlongEnded;
    }
    // After 200 kept characters only a terminator is accepted; RxBuffer's extra slot takes it and
    // then becomes the line's closing 0.
    if (RxLength >= kMaxKept && byte != LineTerminator) {
        Reset();
        discardingOverlong_ = true;
        return Fed::OverlongDropped;
    }
    RxBuffer[RxLength++] = byte;
    if (byte != LineTerminator)
        return Fed::Nothing;
    // The terminator is overwritten with 0, so strlen stops there at the latest.
    RxBuffer[RxLength - 1] = 0;
    // The line ends at the first 0 character, as a C string does.
    line_ = DecodeWindows1252(RxBuffer.data(), static_cast<qsizetype>(std::strlen(RxBuffer.data())));
    Reset();
    return Fed::LineComplete;
}

void LineAssembler::Reset()
{
    RxBuffer.fill(0);
    RxLength = 0;
    discardingOverlong_ = false;
}
