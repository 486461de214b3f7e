// The recorder's beats: a step due at some time runs at the first beat of
// the window's rhythm at or after it, never twice at one beat, never before
// the beat's origin has passed.
#include "BeatTimer.h"

#include <gtest/gtest.h>

TEST(BeatTimer, TheFirstBeatAtOrAfterTheDueTime)
{
    const struct {
        qint64 origin, due, notBefore, last, beat;
    } cases[] = {
        {1000, 1000, 1000, 1000, 1200},  // due at the origin: the first beat after it
        {1000, 0, 1000, 1000, 1200},     // due long ago: the next beat
        {1000, 1200, 1000, 1000, 1200},  // due on a beat: that beat
        {1000, 1201, 1000, 1000, 1400},  // just after a beat: the next one
        {1000, 1199, 1000, 1000, 1200},
        {1000, 0, 1350, 1200, 1400},     // not in the past
        {1000, 0, 1400, 1400, 1600},     // the beat just run does not run again
        {1000, 61000, 1400, 1400, 61000},
        {-500, -900, -500, -500, -300},  // a steady clock below zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin << " due " << c.due << " not before " << c.notBefore
                                        << " last " << c.last);
        EXPECT_EQ(BeatTimer::BeatAtOrAfter(c.origin, 200, c.due, c.notBefore, c.last), c.beat);
    }
}
