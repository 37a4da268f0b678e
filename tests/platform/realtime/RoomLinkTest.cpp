// The in-process link: frames come out whole and in order, however its ring wraps and grows and
// however the buffers handed back and forth were used before; its limits hold.
#include "platform/realtime/RoomLink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using realtime::Bytes;
using realtime::RoomLink;

// Frame n: n + 1 bytes, each n's low byte, so a mixed-up or cut frame shows.
Bytes FrameNumber(int n) { return Bytes(static_cast<size_t>(n % 300) + 1, static_cast<uint8_t>(n)); }

}  // namespace

TEST(RoomLink, FramesComeOutWholeAndInOrderAsTheRingWrapsAndGrows) {
    RoomLink link(1);
    std::vector<Bytes> out;
    int pushed = 0;
    int taken = 0;
    // Uneven pushes and takes: the queue runs up to 70 deep, wraps and grows while part full,
    // and the buffers handed back are of every size.
    for (int round = 0; round < 40; ++round) {
        const int pushes = 1 + (round * 7) % 23;
        for (int i = 0; i < pushes; ++i, ++pushed) {
            ASSERT_TRUE(link.Push(FrameNumber(pushed), /*deliverAtFrame=*/round, 0.0, 4096, 1 << 20));
        }
        // Only frames due by now come out; the last rounds' pushes wait every other round.
        const int64_t now = round % 2 == 0 ? round - 1 : round;
        const size_t n = link.TakeDue(out, now, 0.0);
        ASSERT_LE(n, out.size());
        for (size_t i = 0; i < n; ++i, ++taken) ASSERT_EQ(out[i], FrameNumber(taken)) << "frame " << taken;
        EXPECT_EQ(link.Queued(), static_cast<size_t>(pushed - taken));
    }
    const size_t n = link.TakeDue(out, 1000, 0.0);
    for (size_t i = 0; i < n; ++i, ++taken) ASSERT_EQ(out[i], FrameNumber(taken));
    EXPECT_EQ(taken, pushed);
    EXPECT_EQ(link.Queued(), 0u);
    EXPECT_EQ(link.QueuedBytes(), 0u);
}

TEST(RoomLink, AFrameNotDueHoldsBackTheLaterOnes) {
    RoomLink link(1);
    std::vector<Bytes> out;
    ASSERT_TRUE(link.Push(FrameNumber(1), 5, 0.0, 16, 1024));
    ASSERT_TRUE(link.Push(FrameNumber(2), 1, 0.0, 16, 1024));
    ASSERT_TRUE(link.Push(FrameNumber(3), 1, 2.0, 16, 1024));
    EXPECT_EQ(link.TakeDue(out, 4, 10.0), 0u);
    ASSERT_EQ(link.TakeDue(out, 5, 1.0), 2u);  // the third waits for its time
    EXPECT_EQ(out[0], FrameNumber(1));
    EXPECT_EQ(out[1], FrameNumber(2));
    ASSERT_EQ(link.TakeDue(out, 5, 2.0), 1u);
    EXPECT_EQ(out[0], FrameNumber(3));
}

TEST(RoomLink, LimitsOfFramesAndBytesAndAClosedLinkRefuse) {
    RoomLink link(1);
    const Bytes ten(10, 1);
    EXPECT_TRUE(link.Push(ten, 0, 0.0, 2, 25));
    EXPECT_TRUE(link.Push(ten, 0, 0.0, 2, 25));
    EXPECT_FALSE(link.Push(ten, 0, 0.0, 3, 25));  // 30 bytes
    EXPECT_FALSE(link.Push(Bytes(1, 1), 0, 0.0, 2, 25));  // 3 frames
    EXPECT_EQ(link.QueuedBytes(), 20u);
    std::vector<Bytes> out;
    EXPECT_EQ(link.TakeDue(out, 0, 0.0), 2u);
    EXPECT_EQ(link.QueuedBytes(), 0u);
    link.Closed = true;
    EXPECT_FALSE(link.Push(ten, 0, 0.0, 2, 25));
}
