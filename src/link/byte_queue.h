#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tr8::link {

// A ring of 1000 byte slots numbered 1..1000. Positions name the slot of the last byte stored and
// the last byte taken; equal positions mean empty. A position leaves slot 1000 for slot 2, so slot
// 1 is only ever the starting position of a cleared queue and never holds a byte; one slot always
// stays free, so the queue holds at most 998 bytes.
//
// One thread may put while another takes (the serial reader puts, the exchange takes): each side
// writes only its own position. `Clear` belongs to the taking side: it drops what is held by moving
// the read position up to the write position, never by moving the write position under the putter.
//
// The queue also counts line feeds, so that the taking side knows when a whole line is waiting.
class ByteQueue {
  public:
    static constexpr std::uint16_t First = 1;
    static constexpr std::uint16_t Last = 1000;
    static constexpr std::size_t Capacity = 998;

    ByteQueue() = default;
    ByteQueue(const ByteQueue&) = delete;
    ByteQueue& operator=(const ByteQueue&) = delete;

    // Appends a byte; false when the queue is full, in which case the byte is dropped and the
    // queue keeps what it holds. A line feed dropped that way still raises `LineReceived` once.
    bool PutByte(std::uint8_t byte);

    // Takes the oldest byte that is neither 00h nor FFh (those two are dropped on the way); false
    // when the queue holds no such byte, leaving `byte` as it was.
    bool GetByte(std::uint8_t& byte);

    // Drops everything held and forgets any line feed that was dropped at a full queue.
    void Clear();

    // Whole lines waiting: line feeds stored and not yet taken.
    std::uint32_t LinesWaiting() const;
    // True while a whole line is waiting, or a line feed was dropped at a full queue since the
    // last `ClearLineReceived`.
    bool LineReceived() const;
    // Forgets a line feed dropped at a full queue; a line that is waiting stays waiting.
    void ClearLineReceived();

    // Bytes held (00h and FFh included, until taken).
    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }

    std::uint16_t ReadPos() const { return readPos_.load(std::memory_order_acquire); }
    std::uint16_t WritePos() const { return writePos_.load(std::memory_order_acquire); }

  private:
    static constexpr std::uint16_t Next(std::uint16_t pos) {
        return pos == Last ? First + 1 : pos + 1;
    }
    // Slot 1 and slot 1000 are followed by the same slot, so they stand for the same place in the
    // ring: a cleared queue at slot 1 fills up exactly as one whose positions stand at slot 1000.
    static constexpr std::uint16_t Place(std::uint16_t pos) { return pos == First ? Last : pos; }

    std::array<std::uint8_t, Last + 1> data_{};
    std::atomic<std::uint16_t> readPos_{First};
    std::atomic<std::uint16_t> writePos_{First};
    // Written by the putting side only.
    std::atomic<std::uint32_t> linesStored_{0};
    std::atomic<std::uint32_t> linesDropped_{0};
    // Written by the taking side only.
    std::atomic<std::uint32_t> linesTaken_{0};
    std::atomic<std::uint32_t> droppedSeen_{0};
};

}  // namespace tr8::link
