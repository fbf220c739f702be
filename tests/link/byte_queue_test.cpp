/*
 * Pins down a bounded byte queue: which bytes it delivers, how it fills and wraps, and how it
 * keeps track of complete lines. PutByte answers false when the queue is full and GetByte when
 * there is nothing to deliver, and the loops here rest on that. All tests but the last use a
 * single thread and look at positions and counts between the calls; the last sets one putting
 * thread against one taking thread.
 */
#include "link/byte_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tr8::link {
namespace {

TEST(ByteQueue, EmptyQueueReportsEmptyAndLeavesTheByteAlone) {
    ByteQueue queue;
    std::uint8_t byte = 0x5A;
    EXPECT_FALSE(queue.GetByte(byte));
    EXPECT_EQ(byte, 0x5A);
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.LineReceived());

    // 00h and FFh are taken on the way but never delivered: a queue of only those is empty.
    queue.PutByte(0x00);
    queue.PutByte(0xFF);
    // Size counts these two bytes although GetByte passes over them, so a size above 0 does not
    // promise a byte to take.
    EXPECT_EQ(queue.Size(), 2u);
    EXPECT_FALSE(queue.GetByte(byte));
    EXPECT_EQ(byte, 0x5A);
    EXPECT_TRUE(queue.Empty());
}

TEST(ByteQueue, DeliversInOrderSkippingNulAndFf) {
    ByteQueue queue;
    for (const int b : std::vector<int>{'S', 0x00, '0', 0xFF, 0xFF, 'O', 'K', 0x0D, 0x0A})
        EXPECT_TRUE(queue.PutByte(static_cast<std::uint8_t>(b)));
    std::vector<std::uint8_t> taken;
    std::uint8_t byte = 0;
    while (queue.GetByte(byte)) taken.push_back(byte);
    EXPECT_EQ(taken, (std::vector<std::uint8_t>{'S', '0', 'O', 'K', 0x0D, 0x0A}));
}

TEST(ByteQueue, HoldsNineHundredNinetyEightBytesAndDropsTheNext) {
    ByteQueue queue;
    // The letters repeat every 26 bytes, so a byte lost or doubled shows as a break in the
    // sequence when they are taken out.
    for (std::size_t i = 0; i < ByteQueue::Capacity; ++i)
        ASSERT_TRUE(queue.PutByte(static_cast<std::uint8_t>('a' + i % 26))) << i;
    EXPECT_EQ(queue.Size(), 998u);
    EXPECT_FALSE(queue.PutByte('!'));  // the 999th
    EXPECT_EQ(queue.Size(), 998u);
    EXPECT_EQ(queue.WritePos(), 999);  // slot 1 never used: bytes sit in slots 2..999

    // What it held is kept whole and in order; one taken makes room for one.
    std::uint8_t byte = 0;
    ASSERT_TRUE(queue.GetByte(byte));
    EXPECT_EQ(byte, 'a');
    EXPECT_TRUE(queue.PutByte('#'));
    EXPECT_FALSE(queue.PutByte('!'));
    std::size_t count = 0;
    std::uint8_t last = 0;
    while (queue.GetByte(byte)) {
        // The first 'a' is already gone, so letter number count + 1 is due: 'b' at 0, 'z' at 24,
        // 'a' again at 25. The 997 letters left end at count 996, and '#' follows at 997.
        EXPECT_EQ(byte, count < 997 ? 'a' + (count + 1) % 26 : '#') << count;
        last = byte;
        ++count;
    }
    EXPECT_EQ(count, 998u);
    EXPECT_EQ(last, '#');
}

TEST(ByteQueue, PositionsWrapFromSlotThousandToSlotTwo) {
    ByteQueue queue;
    std::uint8_t byte = 0;
    // Walk the positions up to slot 1000.
    for (int i = 0; i < 999; ++i) {
        ASSERT_TRUE(queue.PutByte('x'));
        ASSERT_TRUE(queue.GetByte(byte));
    }
    // 999 puts have moved the position from 1 to 1000. Each byte was taken at once, so the read
    // position has followed.
    EXPECT_EQ(queue.WritePos(), 1000);
    EXPECT_EQ(queue.ReadPos(), 1000);
    EXPECT_TRUE(queue.PutByte('A'));
    EXPECT_EQ(queue.WritePos(), 2);
    EXPECT_TRUE(queue.PutByte('B'));
    ASSERT_TRUE(queue.GetByte(byte));
    EXPECT_EQ(byte, 'A');
    EXPECT_EQ(queue.ReadPos(), 2);
    ASSERT_TRUE(queue.GetByte(byte));
    EXPECT_EQ(byte, 'B');

    // Full across the wrap: still 998.
    std::size_t held = 0;
    while (queue.PutByte('z')) ++held;
    // Slots 2 to 1000 make 999, one more than the queue holds, so a full queue never has equal
    // positions, which mean empty.
    EXPECT_EQ(held, 998u);
}

TEST(ByteQueue, LineReceivedCountsWholeLinesWaiting) {
    ByteQueue queue;
    // Only one line feed is in here. "S1" begins a line that the "13\n" below completes.
    for (const char c : std::string_view("S0OK\r\nS1")) queue.PutByte(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(queue.LineReceived());
    EXPECT_EQ(queue.LinesWaiting(), 1u);
    // Clearing the flag never forgets a line that is there.
    queue.ClearLineReceived();
    EXPECT_TRUE(queue.LineReceived());
    for (const char c : std::string_view("13\n")) queue.PutByte(static_cast<std::uint8_t>(c));
    EXPECT_EQ(queue.LinesWaiting(), 2u);

    std::uint8_t byte = 0;
    // Takes the first line with its line feed, which brings the count from 2 to 1. The ASSERT ends
    // the test if the queue runs dry, so the loop cannot hang.
    do ASSERT_TRUE(queue.GetByte(byte));
    while (byte != '\n');
    EXPECT_EQ(queue.LinesWaiting(), 1u);
    queue.Clear();
    EXPECT_EQ(queue.LinesWaiting(), 0u);
    EXPECT_FALSE(queue.LineReceived());
    EXPECT_TRUE(queue.Empty());
}

TEST(ByteQueue, ALineFeedDroppedAtAFullQueueStillRaisesLineReceived) {
    ByteQueue queue;
    while (queue.PutByte('x')) {
    }
    EXPECT_FALSE(queue.LineReceived());
    // The line feed is not stored, so no line is held. That is why ClearLineReceived can take the
    // flag down here, unlike in the test above.
    EXPECT_FALSE(queue.PutByte('\n'));
    EXPECT_TRUE(queue.LineReceived());
    queue.ClearLineReceived();
    EXPECT_FALSE(queue.LineReceived());

    EXPECT_FALSE(queue.PutByte('\n'));
    queue.Clear();
    EXPECT_FALSE(queue.LineReceived());
}

TEST(ByteQueue, ClearDropsWhatIsHeldWithoutMovingTheWritePosition) {
    ByteQueue queue;
    for (int i = 0; i < 10; ++i) queue.PutByte('q');
    const auto write = queue.WritePos();
    queue.Clear();
    // Clearing brings the read position up to the write position.
    EXPECT_EQ(queue.WritePos(), write);
    EXPECT_EQ(queue.ReadPos(), write);
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(queue.PutByte('n'));
    std::uint8_t byte = 0;
    ASSERT_TRUE(queue.GetByte(byte));
    EXPECT_EQ(byte, 'n');
}

TEST(ByteQueue, OnePutterAndOneTakerLoseNothing) {
    ByteQueue queue;
    // The numbers take 6890 digits and the line feeds 2000 bytes, 8890 in all. That is almost nine
    // times the capacity, so the positions wrap several times while both threads run.
    constexpr int kLines = 2000;
    std::thread putter([&] {
        for (int n = 0; n < kLines; ++n) {
            const std::string line = std::to_string(n) + "\n";
            for (const char c : line) {
                while (!queue.PutByte(static_cast<std::uint8_t>(c))) std::this_thread::yield();
            }
        }
    });
    std::string current;
    int expected = 0;
    std::uint8_t byte = 0;
    while (expected < kLines) {
        if (!queue.GetByte(byte)) {
            std::this_thread::yield();
            continue;
        }
        if (byte != '\n') {
            current += static_cast<char>(byte);
            continue;
        }
        // Each line carries its own number, so a byte lost, doubled or out of order shows at the
        // first line it touches.
        ASSERT_EQ(current, std::to_string(expected));
        current.clear();
        ++expected;
    }
    putter.join();
    EXPECT_EQ(queue.LinesWaiting(), 0u);
}

}  // namespace
}  // namespace tr8::link
