#include "tools/qvxcams/camera_records.h"

namespace qvxcams {

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

}  // namespace

CameraUser SampleCameraUser(const std::string& name) {
  if (name == "Ann") return {0x5601, 4096, name};
  if (name == "Bob") return {0x5602, 8192, name};
  if (name == "Cleo") return {0x5603, 12288, name};
  return {};
}

std::vector<uint8_t> VideoUserItem(const CameraUser& user) {
  std::vector<uint8_t> entry;
  PutBe32(entry, user.ssrc);
  PutBe32(entry, user.node);
  PutBe32(entry, uint32_t(user.name.size()));
  entry.insert(entry.end(), user.name.begin(), user.name.end());
  PutBe32(entry, 0);
  const uint32_t length = 23 + uint32_t(entry.size());
  std::vector<uint8_t> item;
  PutLe(item, length, 4);
  PutLe(item, 72, 4);  // where a data file's data begins
  PutLe(item, 0, 2);
  PutLe(item, 0, 4);
  PutLe(item, length - 14, 4);
  item.push_back(uint8_t(kVideoIndexVersion | kUserEvent));
  PutLe(item, uint32_t(entry.size()), 4);
  item.insert(item.end(), entry.begin(), entry.end());
  return item;
}

std::vector<uint8_t> VideoIndexEntry(uint32_t time, uint32_t offset) {
  std::vector<uint8_t> item;
  PutLe(item, 23, 4);
  PutLe(item, offset, 4);
  PutLe(item, 0, 2);
  PutLe(item, time, 4);
  PutLe(item, 9, 4);
  item.push_back(kVideoIndexVersion);
  PutLe(item, 0, 4);
  return item;
}

std::string VideoChannelLines(const std::vector<CameraUser>& users, std::span<const uint32_t> key_frame_ms) {
  std::vector<uint8_t> items;
  for (const CameraUser& u : users) {
    const auto item = VideoUserItem(u);
    items.insert(items.end(), item.begin(), item.end());
  }
  const auto entry = VideoIndexEntry(0, 72);
  items.insert(items.end(), entry.begin(), entry.end());
  for (const uint32_t ms : key_frame_ms) {
    const auto key = VideoIndexEntry(ms, 72);
    items.insert(items.end(), key.begin(), key.end());
  }
  const std::string ch = std::to_string(kVideoChannel);
  return "channel " + ch + " qvxvideo\nat 0 " + ch + " init session=" + ch + " file=" +
         std::to_string(kVideoDataFile) + " hex=" + Hex(items) + "\n";
}

std::string VideoPacketLine(uint32_t ms, std::span<const uint8_t> packet) {
  return "at " + std::to_string(ms) + " " + std::to_string(kVideoChannel) + " raw sub=2003 flags=0x40 hex=" + Hex(packet) +
         "\n";
}

bool OpensKeyPicture(std::span<const uint8_t> rtp) {
  constexpr uint8_t kFragment = 28, kIdrSlice = 5, kSequenceParameters = 7;
  if (rtp.size() < 12 || (rtp[1] & 0x7F) != kPicturePayloadType) return false;
  size_t head = 12 + 4 * size_t(rtp[0] & 0x0F);
  if ((rtp[0] & 0x10) != 0) {  // a header extension: its length in words follows its profile
    if (head + 4 > rtp.size()) return false;
    head += 4 + 4 * ((size_t(rtp[head + 2]) << 8) | rtp[head + 3]);
  }
  if (head >= rtp.size()) return false;
  uint8_t type = rtp[head] & 0x1F;
  if (type == kFragment) {
    if (head + 1 >= rtp.size() || (rtp[head + 1] & 0x80) == 0) return false;  // not the first part
    type = rtp[head + 1] & 0x1F;
  }
  return type == kIdrSlice || type == kSequenceParameters;
}

}  // namespace qvxcams
