/*
 * Passes bytes from one putting thread to one taking thread without a lock. The putter fills the
 * slot after the write position and then publishes that position; the taker reads slots up to it
 * and then publishes its own. Line feeds are tallied in running counters that are never reset, so
 * line state is always a difference between a putter's counter and a taker's.
 */
#include "link/byte_queue.h"

namespace tr8::link {

namespace {
constexpr std::uint8_t kLineFeed = 0x0A;
}

bool ByteQueue::PutByte(std::uint8_t byte) {
    const std::uint16_t write = writePos_.load(std::memory_order_relaxed);
    const std::uint16_t next = Next(write);
    // With the read position at 1 and the write position at 999, next is 1000, the same place as
    // 1, so the queue is full with slots 2..999 held.
    if (Place(next) == Place(readPos_.load(std::memory_order_acquire))) {
        if (byte == kLineFeed) linesDropped_.fetch_add(1, std::memory_order_release);
        return false;
    }
    data_[next] = byte;
    writePos_.store(next, std::memory_order_release);
    // Counted after the byte is visible, so a counted line is always there to be taken.
    if (byte == kLineFeed) linesStored_.fetch_add(1, std::memory_order_release);
    return true;
}

bool ByteQueue::GetByte(std::uint8_t& byte) {
    std::uint16_t read = readPos_.load(std::memory_order_relaxed);
    const std::uint16_t write = writePos_.load(std::memory_order_acquire);
    while (Place(read) != Place(write)) {
        read = Next(read);
        const std::uint8_t taken = data_[read];
        // Released only after the byte is copied out, since the putter may then reuse the slot.
        readPos_.store(read, std::memory_order_release);
        if (taken == 0x00 || taken == 0xFF) continue;
        if (taken == kLineFeed) linesTaken_.fetch_add(1, std::memory_order_release);
        byte = taken;
        return true;
    }
    return false;
}

void ByteQueue::Clear() {
    std::uint16_t read = readPos_.load(std::memory_order_relaxed);
    const std::uint16_t write = writePos_.load(std::memory_order_acquire);
    // Discarded line feeds must count as taken, or LinesWaiting would report lines that are gone.
    std::uint32_t lineFeeds = 0;
    while (Place(read) != Place(write)) {
        read = Next(read);
        if (data_[read] == kLineFeed) ++lineFeeds;
    }
    readPos_.store(write, std::memory_order_release);
    linesTaken_.fetch_add(lineFeeds, std::memory_order_release);
    droppedSeen_.store(linesDropped_.load(std::memory_order_acquire), std::memory_order_relaxed);
}

std::uint32_t ByteQueue::LinesWaiting() const {
    const auto taken = linesTaken_.load(std::memory_order_acquire);
    const auto stored = linesStored_.load(std::memory_order_acquire);
    // The putting side counts a line feed just after making it visible, so for a moment the taker
    // may have taken one line more than was counted.
    const auto difference = static_cast<std::int32_t>(stored - taken);
    // Unsigned subtraction survives counter wrap: stored 0 and taken FFFFFFFFh give 1.
    return difference > 0 ? static_cast<std::uint32_t>(difference) : 0;
}

bool ByteQueue::LineReceived() const {
    return LinesWaiting() > 0 || linesDropped_.load(std::memory_order_acquire) !=
                                     droppedSeen_.load(std::memory_order_relaxed);
}

void ByteQueue::ClearLineReceived() {
    droppedSeen_.store(linesDropped_.load(std::memory_order_acquire), std::memory_order_relaxed);
}

std::size_t ByteQueue::Size() const {
    const int read = Place(readPos_.load(std::memory_order_acquire));
    const int write = Place(writePos_.load(std::memory_order_acquire));
    // Places run 2..1000: a ring of 999.
    return static_cast<std::size_t>((write - read + 999) % 999);
}

}  // namespace tr8::link
