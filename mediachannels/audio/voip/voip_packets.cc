/*
 * Unpacks recorded voice records into RTP packets held in fixed buffers, and can judge a record
 * without unpacking it. The high four bits of the first byte choose the form and the low four
 * carry flags, a sub-version or a frame count. Each unpacker clears its output, checks the
 * announced lengths, and only then copies and rewrites header fields. CheckVoipPacket repeats
 * those length rules on its own, so a limit changed in an unpacker has to be changed there too.
 */
#include "mediachannels/audio/voip/voip_packets.h"

#include <cstring>

#include "mediachannels/common/records/mc_trace.h"

namespace {

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  PutBe16(p, uint16_t(v >> 16));
  PutBe16(p + 2, uint16_t(v));
}

constexpr size_t kHeader = 12;

// The lower bound keeps the unsigned length - kHeader in CopyPair from wrapping; the upper bound
// keeps the copies inside the 120-byte buffers.
bool FitsBuffer(size_t length) { return length >= kHeader && length <= kVoipRtpBufferSize; }

// The first packet whole from `at`, then the second: the first's header as
// recorded and secondLength - 12 payload bytes after the first packet.
void CopyPair(std::span<const uint8_t> packet, size_t at, size_t firstLength, size_t secondLength,
              VoipRtpPair& out) {
  // Nothing is checked here: the caller must have shown that both lengths fit and that the record
  // holds at + firstLength + secondLength - 12 bytes. With at = 1 and two lengths of 36 that is
  // 61.
  std::memcpy(out.first, packet.data() + at, firstLength);
  std::memcpy(out.second, packet.data() + at, kHeader);
  std::memcpy(out.second + kHeader, packet.data() + at + firstLength, secondLength - kHeader);
  out.firstLength = static_cast<int>(firstLength);
  out.secondLength = static_cast<int>(secondLength);
}

// Doubles the sequence so that two packets per record still number without gaps: s gives 2s and 2s
// + 1, and s + 1 goes on with 2s + 2. Arithmetic is modulo 65536, so 0x8001 gives 2 and 3.
// out.sequence keeps the recorded number.
void Renumber(VoipRtpPair& out) {
  const uint16_t s = Be16(out.first + 2);
  out.sequence = s;
  PutBe16(out.first + 2, static_cast<uint16_t>(2 * s));
  PutBe16(out.second + 2, static_cast<uint16_t>(2 * s + 1));
}

}  // namespace

VoipForm VoipFormOf(uint8_t b) {
  switch (b & 0xF0) {
    case 0x00:
      return VoipForm::kPair;
    case 0xA0:
      return VoipForm::kPairEx;
    case 0xB0:
      return VoipForm::kPairShared;
    case 0xC0:
      return VoipForm::kFrames;
    case 0x80:
      return VoipForm::kNothing;
    default:
      return VoipForm::kError;
  }
}

bool UnPack2VoipData(std::span<const uint8_t> packet, VoipRtpPair& out) {
  if (packet.size() <= 20) {
    out = VoipRtpPair{};
    MacInfoTrace2(kQvxVoipModule, "voip package size error");
    return false;
  }
  const size_t l1 = (packet[0] & 0x02) ? 36 : 16;
  const size_t l2 = (packet[0] & 0x01) ? 36 : 16;
  // The shared header is stored once, hence the minus 12: flags 3 need 1 + 36 + 36 - 12 = 61
  // bytes, flags 0 need 21.
  if (packet.size() < 1 + l1 + l2 - kHeader) {
    out = VoipRtpPair{};
    return false;
  }
  // Every field is written below. The buffers are cleared by copying a
  // block of zeros, which the compiler does with vector moves: a clear of
  // the pair (or of a buffer) became a string instruction whose start-up
  // cost as much as the rest of the unpacking.
  static constexpr uint8_t kZeros[kVoipRtpBufferSize] = {};
  std::memcpy(out.first, kZeros, sizeof out.first);
  std::memcpy(out.second, kZeros, sizeof out.second);
  // Each pair of lengths spelled out, so that every copy has a constant size.
  switch (packet[0] & 0x03) {
    case 0: CopyPair(packet, 1, 16, 16, out); break;
    case 1: CopyPair(packet, 1, 16, 36, out); break;
    case 2: CopyPair(packet, 1, 36, 16, out); break;
    default: CopyPair(packet, 1, 36, 36, out); break;
  }
  // The recorded time stamp belongs to the second packet, so the first is set 240 earlier: 1000
  // becomes 760. The subtraction is unsigned and wraps near zero. out.timeStamp is read after this
  // and holds the reduced value.
  PutBe32(out.first + 4, Be32(out.first + 4) - 240);
  Renumber(out);
  out.sourceId = Be32(out.first + 8);
  out.timeStamp = Be32(out.first + 4);
  out.payloadType = out.first[1];
  return true;
}

bool UnPack2VoipData_Ex(std::span<const uint8_t> packet, VoipRtpPair& out) {
  out = VoipRtpPair{};
  // Also guarantees that the length fields in bytes 1 to 4 can be read below.
  if (packet.size() < 15) return false;
  const uint8_t form = packet[0] & 0xF0;
  if (form != 0xA0 && form != 0xB0) {
    MacInfoTrace2(kQvxVoipModule, "voip package version error");
    return false;
  }
  const uint8_t sub = packet[0] & 0x0F;
  if (sub == 2) {
    const size_t l1 = Le16(packet.data() + 1), l2 = Le16(packet.data() + 3);
    if (!FitsBuffer(l1) || !FitsBuffer(l2) || packet.size() < 5 + l1 + l2 - kHeader) return false;
    CopyPair(packet, 5, l1, l2, out);
    const uint8_t pt = out.first[1];
    const uint32_t t = Be32(out.first + 4);
    uint32_t d = 240;
    // Lengths here include the 12-byte header. With type 102, lengths 40 and 60 give types 13 and
    // 102 and a step of 240; 40 and 40 give 13 twice and a step of 800. Form 0xB keeps its
    // recorded types and the step of 240.
    if (form == 0xA0 && (pt == 102 || pt == 230)) {
      if (l1 <= 49) out.first[1] = 13;  // comfort noise
      out.second[1] = l2 < 50 ? 13 : 102;
      d = out.second[1] == 13 ? 800 : 240;
    } else if (form == 0xA0 && pt == 103) {
      d = 480;
    }
    PutBe32(out.second + 4, t + d);
    Renumber(out);
    // The recorded type, even where the first packet's own type byte has just become 13.
    out.payloadType = pt;
    out.timeStamp = t;
    out.sourceId = Be32(out.first + 8);
  } else if (sub == 1) {
    const size_t l1 = Le16(packet.data() + 1);
    if (!FitsBuffer(l1) || packet.size() < 3 + l1) return false;
    std::memcpy(out.first, packet.data() + 3, l1);
    out.firstLength = static_cast<int>(l1);
    out.payloadType = out.first[1];
    out.timeStamp = Be32(out.first + 4);
    // A single packet is not renumbered: its bytes stay as recorded and only this field is one
    // higher, 0x8002 for a recorded 0x8001.
    out.sequence = static_cast<uint16_t>(Be16(out.first + 2) + 1);
    out.sourceId = Be32(out.first + 8);
  }
  // Has to follow the branches above, which set the source from the RTP header.
  if (form == 0xB0) out.sourceId = kVoipSharedSource;
  return true;
}

bool UnPackVoipData_V1(std::span<const uint8_t> packet, tagVoIPPacket_V1& out) {
  out = tagVoIPPacket_V1{};
  if (packet.empty() || (packet[0] & 0xF0) != 0xC0) {
    MacInfoTrace2(kQvxVoipModule, "CMMClientCtrlImpl::UnPackVoipData_V1 can not unpack, version %d",
                  packet.empty() ? 0 : packet[0]);
    return false;
  }
  if (packet.size() < 9) return false;
  const int n = packet[0] & 0x0F;
  out.senderId = Be32(packet.data() + 1);
  out.timeStamp = Be32(packet.data() + 5);
  size_t f = 9;
  for (int k = 0; k < n; ++k) {
    if (f >= packet.size()) break;  // the record ends: no more frames
    const size_t g = packet[f];
    // 7 covers the type byte, time stamp and sequence with no payload. 243 gives a packet of 248
    // bytes, which fits both the 256-byte buffer and the uint8_t length.
    if (g < 7 || g > 243) {
      MacInfoTrace2(kQvxVoipModule, "ERROR, CMMClientCtrlImpl::UnPackVoipData_V1 size error, frameSize %d",
                    static_cast<int>(g));
      continue;  // the offset stays: every later frame fails the same way
    }
    if (f + g + 1 > packet.size()) break;  // a frame cut short by the record's end
    if (k >= static_cast<int>(kVoipFrameCount)) break;
    uint8_t* rtp = out.frames[k];
    // The frame's fields are already in network order, so they are copied without swapping; the
    // sender from the record's head becomes the SSRC.
    rtp[0] = 0x80;
    rtp[1] = packet[f + 1];
    rtp[2] = packet[f + 6];
    rtp[3] = packet[f + 7];
    std::memcpy(rtp + 4, packet.data() + f + 2, 4);
    std::memcpy(rtp + 8, packet.data() + 1, 4);
    std::memcpy(rtp + 12, packet.data() + f + 8, g - 7);
    // 12 header bytes plus g - 7 of payload: size code 9 gives 2 payload bytes and a length of 14.
    out.lengths[k] = static_cast<uint8_t>(g + 5);
    f += g + 1;
  }
  // The announced count capped at four, not the number of frames filled. A reader must skip
  // entries whose length is 0.
  out.frameCount = static_cast<uint8_t>(n < static_cast<int>(kVoipFrameCount) ? n : kVoipFrameCount);
  return true;
}

VoipDamage CheckVoipPacket(std::span<const uint8_t> packet) {
  if (packet.empty()) return VoipDamage::kLength;
  switch (VoipFormOf(packet[0])) {
    case VoipForm::kError:
      return VoipDamage::kForm;
    case VoipForm::kNothing:
      return VoipDamage::kNone;
    case VoipForm::kPair: {
      const size_t l1 = (packet[0] & 0x02) ? 36 : 16;
      const size_t l2 = (packet[0] & 0x01) ? 36 : 16;
      return packet.size() > 20 && packet.size() >= 1 + l1 + l2 - kHeader ? VoipDamage::kNone : VoipDamage::kLength;
    }
    case VoipForm::kPairEx:
    case VoipForm::kPairShared: {
      if (packet.size() < 15) return VoipDamage::kLength;
      const uint8_t sub = packet[0] & 0x0F;
      const size_t l1 = Le16(packet.data() + 1);
      if (sub == 2) {
        const size_t l2 = Le16(packet.data() + 3);
        return FitsBuffer(l1) && FitsBuffer(l2) && packet.size() >= 5 + l1 + l2 - kHeader ? VoipDamage::kNone
                                                                                         : VoipDamage::kLength;
      }
      if (sub == 1) return FitsBuffer(l1) && packet.size() >= 3 + l1 ? VoipDamage::kNone : VoipDamage::kLength;
      return VoipDamage::kNone;
    }
    case VoipForm::kFrames: {
      if (packet.size() < 9) return VoipDamage::kLength;
      const int n = packet[0] & 0x0F;
      size_t f = 9;
      // Walks all announced frames, up to 15, where the unpacking stops after the fourth: a fifth
      // frame that is cut short is reported although it would not be played.
      for (int k = 0; k < n; ++k) {
        if (f >= packet.size()) return VoipDamage::kLength;
        const size_t g = packet[f];
        if (g < 7 || g > 243) return VoipDamage::kFrame;
        if (f + g + 1 > packet.size()) return VoipDamage::kLength;
        f += g + 1;
      }
      return VoipDamage::kNone;
    }
  }
  return VoipDamage::kNone;
}
