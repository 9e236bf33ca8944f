#include "tools/qvxstream/stream_records.h"

#include "tools/qvxrec/record_builders.h"

namespace qvxstream {

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> StreamIndexItem(uint8_t type, uint32_t time, uint32_t offset, std::span<const uint8_t> data) {
  const uint32_t length = 23 + 4 + uint32_t(data.size());
  std::vector<uint8_t> item;
  PutLe(item, length, 4);
  PutLe(item, offset, 4);
  PutLe(item, 0, 2);
  PutLe(item, time, 4);
  PutLe(item, length - 14, 4);
  item.push_back(type);
  PutLe(item, 0, 4);  // the first block: empty
  PutLe(item, uint32_t(data.size()), 4);
  item.insert(item.end(), data.begin(), data.end());
  return item;
}

std::vector<uint8_t> StreamIndex(const StreamSource& s) {
  std::vector<uint8_t> out;
  auto add = [&out](const std::vector<uint8_t>& item) { out.insert(out.end(), item.begin(), item.end()); };
  add(StreamIndexItem(kStreamIndexVersion | kPayloadEvent, s.start, 72, kPayloadTypes));
  std::vector<uint8_t> size;
  PutBe(size, kStreamChannel, 4);  // the session
  PutBe(size, s.source, 4);
  PutBe(size, 1, 2);  // video
  PutBe(size, s.width, 2);
  PutBe(size, s.height, 2);
  add(StreamIndexItem(kStreamIndexVersion | kSizeEvent, s.start, 72, size));
  add(StreamIndexItem(kStreamIndexVersion, s.start, 72));
  return out;
}

std::string StreamChannelLines(const StreamSource& s) {
  const std::string ch = std::to_string(kStreamChannel), at = "at " + std::to_string(s.start) + " " + ch;
  return "channel " + ch + " qvxmstream\n" + at + " user sub=2003 start=" + std::to_string(s.start) +
         " end=" + std::to_string(s.end) + "\n" + at + " init session=" + ch +
         " file=" + std::to_string(kStreamDataFile) + " hex=" + qvxrec::HexText(StreamIndex(s)) + "\n";
}

std::string StreamPacketLine(uint32_t ms, std::span<const uint8_t> packet) {
  return "at " + std::to_string(ms) + " " + std::to_string(kStreamChannel) + " raw flags=0x40 hex=" + qvxrec::HexText(std::vector<uint8_t>(packet.begin(), packet.end())) +
         "\n";
}

}  // namespace qvxstream
