#include "video/SvcClientEngine/vlx_source_packet_type.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SourcePacketTypeTest, TypesFromHandWrittenPackets) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int type;
  } cases[] = {
      {"FEC 110", {0x80, 0x6E, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0xAA}, 101},
      {"FEC 111 with marker", {0x80, 0xEF, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0xAA}, 102},
      {"SPS", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0x67, 0x42}, 7},
      // One-byte extension of one word (element id 1, one octet), then an SPS.
      {"SPS after an extension",
       {0x90, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0xBE, 0xDE, 0, 1, 0x10, 0x05, 0, 0, 0x67},
       7},
      // The same extension, but the payload starts with a PPS; the
      // extension's own 0x67-like octets must not be read as payload.
      {"PPS after an extension",
       {0x90, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0xBE, 0xDE, 0, 1, 0x10, 0x67, 0, 0, 0x68},
       100},
      {"IDR slice", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0x65}, 100},
      {"header only", {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9}, 100},
      {"extension cut short", {0x90, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0xBE, 0xDE, 0, 4, 0x67}, 100},
      {"short", {0x80, 0x6E, 0, 1}, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPacketType(c.bytes.data(), static_cast<int>(c.bytes.size())), c.type) << c.what;
  EXPECT_EQ(GetPacketType(nullptr, 20), 100);
}

}  // namespace
