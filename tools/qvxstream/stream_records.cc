/*
 * Turns timed RTP packets into the stored bytes and script text of one media stream.
 * StreamDataFile lays the packets end to end and notes where key pictures begin;
 * StreamChannelLines carries those offsets through StreamIndex into the init record. The offsets
 * fit only the bytes returned by that same StreamDataFile call, so both belong in one script. No
 * state is kept between calls.
 */
#include "tools/qvxstream/stream_records.h"

#include <set>

#include "outside/playercontract/qvx_pdu.h"
#include "tools/qvxcams/camera_records.h"
#include "tools/qvxrec/record_builders.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace qvxstream {

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// For the index's event data, big-endian inside a little-endian item: 640 in two bytes is 02 80.
void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

bool IsVideoData(const TimedPacket& p) {
  return p.bytes.size() >= 12 && CVlxRtpPacket::get_payload_type(const_cast<uint8_t*>(p.bytes.data())) ==
                                     kPayloadTypes[2];
}

uint32_t RtpTime(const TimedPacket& p) { return CVlxRtpPacket::get_timestamp(const_cast<uint8_t*>(p.bytes.data())); }

}  // namespace

std::vector<uint8_t> StreamDataFile(std::span<const TimedPacket> packets, std::vector<KeyFrameEntry>* keys) {
  // Gathered in a pass of its own, since a picture's first packet may hold only side data and the
  // key unit come later.
  std::set<uint32_t> key_pictures;  // by RTP time stamp
  for (const TimedPacket& p : packets)
    if (qvxcams::OpensKeyPicture(p.bytes)) key_pictures.insert(RtpTime(p));
  std::vector<uint8_t> file(kDataFileHead, 0);
  std::set<uint32_t> entered;
  for (const TimedPacket& p : packets) {
    // IsVideoData goes first, so RtpTime here reads only packets of 12 bytes or more. A picture
    // counts as entered even if the time test then drops it, so no later packet of it becomes its
    // entry. The offset is taken before the record is appended, so it is the record's start.
    if (keys != nullptr && IsVideoData(p) && key_pictures.count(RtpTime(p)) != 0 &&
        entered.insert(RtpTime(p)).second && (keys->empty() || p.ms > keys->back().ms))
      keys->push_back({p.ms, uint32_t(file.size())});
    CPSESendRawPDU record;
    record.Set(0, p.ms, kMediaFlag, p.bytes);
    const std::vector<uint8_t> bytes = QVXPduToBytes(record);
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  return file;
}

std::vector<uint8_t> StreamIndexItem(uint8_t type, uint32_t time, uint32_t offset, std::span<const uint8_t> data) {
  // The 4 is the second block's length field: 15 bytes of data give 42.
  const uint32_t length = 23 + 4 + uint32_t(data.size());
  std::vector<uint8_t> item;
  PutLe(item, length, 4);
  PutLe(item, offset, 4);
  PutLe(item, 0, 2);
  PutLe(item, time, 4);
  // Counts from this field on, itself included; 14 bytes precede it, so 42 gives 28.
  PutLe(item, length - 14, 4);
  item.push_back(type);
  PutLe(item, 0, 4);  // the first block: empty
  PutLe(item, uint32_t(data.size()), 4);
  item.insert(item.end(), data.begin(), data.end());
  return item;
}

std::vector<uint8_t> StreamIndex(const StreamSource& s, std::span<const KeyFrameEntry> keys) {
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
  if (keys.empty()) add(StreamIndexItem(kStreamIndexVersion, s.start, kDataFileHead));
  // Key entries have no event bits and no data, so each takes 27 bytes.
  for (const KeyFrameEntry& k : keys) add(StreamIndexItem(kStreamIndexVersion, k.ms, k.offset));
  return out;
}

std::string StreamChannelLines(const StreamSource& s, std::span<const KeyFrameEntry> keys) {
  const std::string ch = std::to_string(kStreamChannel), at = "at " + std::to_string(s.start) + " " + ch;
  return "channel " + ch + " qvxmstream\n" + at + " user sub=2003 start=" + std::to_string(s.start) +
         " end=" + std::to_string(s.end) + "\n" + at + " init session=" + ch +
         " file=" + std::to_string(kStreamDataFile) + " hex=" + qvxrec::HexText(StreamIndex(s, keys)) + "\n";
}

std::string StreamFileLine(std::span<const uint8_t> data_file) {
  return "file " + std::to_string(kStreamDataFile) +
         " hex=" + qvxrec::HexText(std::vector<uint8_t>(data_file.begin(), data_file.end())) + "\n";
}

// Takes the same time and bytes as the stored record, so playing on and fetching after a jump give
// equal packets.
std::string StreamPacketLine(uint32_t ms, std::span<const uint8_t> packet) {
  return "at " + std::to_string(ms) + " " + std::to_string(kStreamChannel) + " raw flags=" + std::to_string(kMediaFlag) + " hex=" + qvxrec::HexText(std::vector<uint8_t>(packet.begin(), packet.end())) +
         "\n";
}

}  // namespace qvxstream
