// The camera through the engine's own send side: the packets that leave
// the source channel, media taken apart again (single units, STAP-A,
// FU-A) and decoded by OpenH264, give every picture's bar code in order;
// FEC packets come with them.
#include "tools/qvxcams/camera_sender.h"

#include <gtest/gtest.h>
#include <wels/codec_api.h>

#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxcams/tests/openh264_luma.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ParseRtp fills this with the numbers in host order and a payload already freed of sources,
// extension and padding, so the code after it never looks at raw header bytes.
struct Rtp {
  int payload_type = 0;
  bool marker = false;
  uint16_t seq = 0;
  uint32_t timestamp = 0, ssrc = 0;
  Bytes payload;
};

// Gives nullopt for fewer than the 12 fixed header bytes, a version other than 2, or sources or an
// extension that run past the packet.
std::optional<Rtp> ParseRtp(const Bytes& p) {
  if (p.size() < 12 || (p[0] >> 6) != 2) return std::nullopt;
  Rtp r;
  r.marker = (p[1] & 0x80) != 0;
  r.payload_type = p[1] & 0x7F;
  r.seq = uint16_t(p[2] << 8 | p[3]);
  r.timestamp = uint32_t(p[4]) << 24 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
  r.ssrc = uint32_t(p[8]) << 24 | uint32_t(p[9]) << 16 | uint32_t(p[10]) << 8 | p[11];
  size_t at = 12 + 4 * size_t(p[0] & 0x0F);
  if ((p[0] & 0x10) != 0) {
    if (at + 4 > p.size()) return std::nullopt;
    // The extension's length counts 32-bit words after its own four-byte head, so a length of 1
    // skips 8 bytes.
    at += 4 + 4 * size_t(p[at + 2] << 8 | p[at + 3]);
  }
  if (at > p.size()) return std::nullopt;
  size_t end = p.size();
  // A padded packet's last byte counts the padding, itself included. The min keeps a count larger
  // than the payload from moving end before at; the payload is then empty.
  if ((p[0] & 0x20) != 0 && end > at) end -= std::min<size_t>(p.back(), end - at);
  r.payload.assign(p.begin() + ptrdiff_t(at), p.begin() + ptrdiff_t(end));
  return r;
}

// Puts the four-byte Annex B start code before the unit, which is how the decoder finds where each
// one begins.
void AddUnit(Bytes& au, const uint8_t* unit, size_t n) {
  const uint8_t start[4] = {0, 0, 0, 1};
  au.insert(au.end(), start, start + 4);
  au.insert(au.end(), unit, unit + n);
}

// One access unit from the media packets of one time stamp, in order.
Bytes Reassemble(const std::vector<Rtp>& packets) {
  Bytes au;
  for (const Rtp& r : packets) {
    const Bytes& p = r.payload;
    if (p.empty()) continue;
    const int type = p[0] & 0x1F;
    if (type == 24) {
      // STAP-A: after the one-byte head, each unit follows its own 16-bit big-endian size. A size
      // that runs past the payload ends the loop, and the units before it are kept.
      for (size_t at = 1; at + 2 <= p.size();) {
        const size_t n = size_t(p[at] << 8 | p[at + 1]);
        if (at + 2 + n > p.size()) break;
        AddUnit(au, &p[at + 2], n);
        at += 2 + n;
      }
    } else if (type == 28 && p.size() >= 2) {
      // FU-A: only the part with the start bit opens a unit. Its header is rebuilt from the
      // indicator's top three bits and the type in the second byte: 0x7C and 0x85 give 0x65, an
      // IDR slice. Later parts are appended bare, so the packets must come in order.
      if ((p[1] & 0x80) != 0) {
        const uint8_t header = uint8_t((p[0] & 0xE0) | (p[1] & 0x1F));
        AddUnit(au, &header, 1);
      }
      au.insert(au.end(), p.begin() + 2, p.end());
    } else {
      AddUnit(au, p.data(), p.size());
    }
  }
  return au;
}

std::vector<std::optional<uint32_t>> DecodeNumbers(const std::vector<Bytes>& units, int& width) {
  std::vector<std::optional<uint32_t>> out;
  for (const auto& picture : qvxcams_test::DecodeLuma(units)) {
    // A unit without a picture still takes its place as an empty entry, so that entry n belongs to
    // unit n.
    if (!picture) {
      out.emplace_back();
      continue;
    }
    width = picture->width();
    out.push_back(qvxcams::ReadFrameCode(*picture));
  }
  return out;
}

TEST(CameraSenderTest, TheSentPacketsCarryEveryPictureInOrder) {
  constexpr uint32_t kSsrc = 0x7A7A, kCount = 30, kStampFrom = 60000;
  std::vector<qvxcams::SentPacket> sent;
  {
    qvxcams::CameraSender sender(QVXCAMS_APP_DIR, kSsrc, qvxcams::TwoSpatialLayers());
    ASSERT_TRUE(sender.ok());
    sender.StampFrom(kStampFrom);
    const auto look = qvxcams::SampleCameras()[1];
    for (uint32_t n = 0; n < kCount; ++n) {
      auto i420 = qvxcams::ToI420(qvxcams::DrawCameraPicture(look, {n, float(n % 4) / 3, false}, 640, 360));
      ASSERT_TRUE(sender.Send(i420, qvxcams::FrameTime(n)));
    }
    sender.PaceUntil(qvxcams::FrameTime(kCount) + 1000);
    // Copied out here because the sender is destroyed at the end of this block.
    sent = sender.sent();
  }
  ASSERT_FALSE(sent.empty());
  // Media packets by time stamp, in sequence order; the rest is FEC.
  std::map<int, int> marked_types;
  std::vector<Rtp> all;
  for (size_t i = 0; i < sent.size(); ++i) {
    auto r = ParseRtp(sent[i].bytes);
    ASSERT_TRUE(r.has_value()) << i;
    EXPECT_EQ(r->ssrc, kSsrc);
    if (i > 0) {
      EXPECT_LE(sent[i - 1].ms, sent[i].ms);
    }
    // Only one payload type may carry the marker bit; that one is taken as the media type, and
    // packets of other types count as FEC.
    if (r->marker) ++marked_types[r->payload_type];
    all.push_back(std::move(*r));
  }
  ASSERT_EQ(marked_types.size(), 1u);
  const int media_type = marked_types.begin()->first;
  std::map<uint32_t, std::vector<Rtp>> frames;
  std::vector<uint32_t> order;
  int fec = 0;
  for (Rtp& r : all) {
    if (r.payload_type != media_type) {
      ++fec;
      continue;
    }
    // The map sorts by time stamp, so the order of first appearance is kept apart; the checks
    // below then test the order of sending.
    if (frames.find(r.timestamp) == frames.end()) order.push_back(r.timestamp);
    frames[r.timestamp].push_back(std::move(r));
  }
  EXPECT_GT(fec, 0);
  // The count must hold before order is indexed below. Picture 1 starts at 66 ms, so its stamp is
  // (60000 + 66) * 90 = 5405940.
  ASSERT_EQ(order.size(), kCount);
  // The time stamps are the pictures' own times on the play clock, at 90 kHz.
  for (uint32_t n = 0; n < kCount; ++n) EXPECT_EQ(order[n], (kStampFrom + qvxcams::FrameTime(n)) * 90) << n;
  std::vector<Bytes> units;
  for (uint32_t ts : order) units.push_back(Reassemble(frames[ts]));
  int width = 0;
  const auto numbers = DecodeNumbers(units, width);
  ASSERT_EQ(numbers.size(), kCount);
  EXPECT_EQ(width, 640);
  for (uint32_t n = 0; n < kCount; ++n) EXPECT_EQ(numbers[n], n) << n;
}

}  // namespace
