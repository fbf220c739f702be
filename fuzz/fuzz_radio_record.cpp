// The lines a radio sends while it is read: any bytes, through the receive queue (which drops
// 00h and FFh) and the record parser, each good record stored.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "link/byte_queue.h"
#include "link/records.h"

namespace {

void TakeLine(tr8::link::ByteQueue& queue, tr8::link::RadioImage& image) {
    std::string line;
    std::uint8_t byte = 0;
    while (queue.GetByte(byte)) {
        line += static_cast<char>(byte);
        if (byte == '\n') break;
    }
    const auto record = tr8::link::ParseReceivedRecord(line);
    if (record.kind != tr8::link::RecordKind::Data) return;
    if (record.dataCount > tr8::link::kRecordDataMax ||
        record.firstWord + record.WordCount() > tr8::link::kImageWords)
        std::abort();
    tr8::link::StoreRecord(record, image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tr8::link::ByteQueue queue;
    tr8::link::RadioImage image{};
    for (std::size_t i = 0; i < size; ++i) {
        if (!queue.PutByte(data[i])) {
            TakeLine(queue, image);
            queue.PutByte(data[i]);
        }
        if (data[i] == '\n') TakeLine(queue, image);
    }
    while (!queue.Empty()) TakeLine(queue, image);
    return 0;
}
