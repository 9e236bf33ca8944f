/*
 * Turns scene records and web commands into little-endian bytes and back. A Build function lays
 * out the header and copies the payload behind it. Parse checks the size and stores the command
 * with its payload bytes undecoded. The accessors decode those stored bytes on each call and check
 * them again, so they also give a defined answer on an object that was never parsed.
 */
#include "embedded/inlayplayer/sync_records.h"

#include "documentshare/HMF-SDK/HMFBase/hmf_stream.h"

uint32_t ReadLE32(const uint8_t* p) {
  // Each byte is widened before its shift: a plain uint8_t would promote to signed int, and a top
  // byte of 0x80 or more shifted by 24 would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void AppendLE32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first: 0x0000000C goes out as 0C 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// ---- scene records --------------------------------------------------------------

bool CSceneRecord::Parse(std::span<const uint8_t> bytes, CSceneRecord& out) {
  if (bytes.size() < kHeaderSize) return false;
  // The length counts its own header, so a scene request has to say 12 and be 12 bytes long;
  // trailing bytes are refused as well as missing ones.
  if (ReadLE32(bytes.data()) != bytes.size()) return false;
  const uint32_t command = ReadLE32(bytes.data() + 4);
  const size_t payload = bytes.size() - kHeaderSize;
  if (command == kRequestScene && payload < 4) return false;
  if (command == kScene && payload < sizeof(tagVideoStatus)) return false;
  out.command_ = command;
  out.payload_.assign(bytes.begin() + kHeaderSize, bytes.end());
  return true;
}

std::vector<uint8_t> CSceneRecord::Build(uint32_t command, std::span<const uint8_t> payload) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + payload.size());
  AppendLE32(out, static_cast<uint32_t>(kHeaderSize + payload.size()));
  AppendLE32(out, command);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> CSceneRecord::BuildRequestScene(uint32_t user) {
  std::vector<uint8_t> payload;
  AppendLE32(payload, user);
  return Build(kRequestScene, payload);
}

std::vector<uint8_t> CSceneRecord::BuildScene(const tagVideoStatus& s) {
  std::vector<uint8_t> payload;
  // This order is the wire layout: scene() reads the same eight values back by index, so the two
  // lists must change together.
  for (int32_t v : {s.nStatus, s.bFullScreen, s.pos.m_nUnit, s.pos.m_nValue, s.pos.m_nExtra,
                    s.flash.a, s.flash.b, s.flash.c}) {
    AppendLE32(payload, static_cast<uint32_t>(v));
  }
  return Build(kScene, payload);
}

uint32_t CSceneRecord::requesting_user() const {
  return payload_.size() >= 4 ? ReadLE32(payload_.data()) : 0;
}

tagVideoStatus CSceneRecord::scene() const {
  tagVideoStatus s;
  // Any shorter payload yields a default state instead of reading past the end.
  if (payload_.size() < sizeof(tagVideoStatus)) return s;
  auto field = [&](int i) { return static_cast<int32_t>(ReadLE32(payload_.data() + 4 * i)); };
  s.nStatus = field(0);
  s.bFullScreen = field(1);
  s.pos.m_nUnit = field(2);
  s.pos.m_nValue = field(3);
  s.pos.m_nExtra = field(4);
  s.flash = tagFlashProps{field(5), field(6), field(7)};
  return s;
}

// ---- web commands -------------------------------------------------------------------

bool CWebCommand::Parse(std::span<const uint8_t> bytes, CWebCommand& out) {
  if (bytes.size() < kHeaderSize) return false;
  out.command_ = ReadLE32(bytes.data());
  out.payload_.assign(bytes.begin() + kHeaderSize, bytes.end());
  return true;
}

std::vector<uint8_t> CWebCommand::Build(uint32_t command, std::span<const uint8_t> payload) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + payload.size());
  AppendLE32(out, command);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> CWebCommand::BuildNavigate(const std::u16string& address) {
  std::vector<uint8_t> payload;
  payload.reserve(2 * (address.size() + 1));
  for (char16_t c : address) {
    payload.push_back(static_cast<uint8_t>(c & 0xFF));
    payload.push_back(static_cast<uint8_t>(c >> 8));
  }
  payload.push_back(0);
  payload.push_back(0);
  return Build(kNavigate, payload);
}

bool CWebCommand::address(std::u16string& out) const {
  if (command_ != kNavigate || payload_.size() % 2 != 0) return false;
  const size_t units = payload_.size() / 2;
  std::vector<unsigned short> text(units);
  MacSwapTwoByte(text.data(), payload_.data(), units);
  size_t n = 0;
  while (n < units && text[n] != 0) ++n;
  // Reaching the end means no terminator was found, which also covers an empty payload (0 units).
  // The text "ab" arrives as 6 bytes, 3 units, and stops at n = 2.
  if (n == units || n > kMaxAddress) return false;
  out.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}
