#include "video/common/svc_nal.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/testing/hex_bytes.h"

using qvx_testing::Hex;

namespace {

struct Header {
  const char* hex;
  int type, idr, priority, noInterLayer, spatial, quality, temporal;
};

TEST(SvcNal, HeadersDecodeFieldByField) {
  const Header cases[] = {
      // coded slice extension: 0 11 10100 | 1 1 000101 | 0 010 0011 | 011 00000
      {"74 C5 23 60", 20, 1, 5, 0, 2, 3, 3},
      // prefix unit: 0 11 01110 | 1 0 000000 | 0 001 0000 | 001 00000
      {"6E 80 10 20", 14, 0, 0, 0, 1, 0, 1},
      // every field at its largest
      {"FF FF FF FF", 31, 1, 63, 1, 7, 15, 7},
      {"00 00 00 00", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Header& h : cases) {
    std::vector<unsigned char> b = Hex(h.hex);
    EXPECT_EQ(CSvcNAL::GetNALType(b.data()), h.type) << h.hex;
    EXPECT_EQ(CSvcNAL::GetIdrFlag(b.data()), h.idr) << h.hex;
    EXPECT_EQ(CSvcNAL::GetPriorityId(b.data()), h.priority) << h.hex;
    EXPECT_EQ(CSvcNAL::GetNoInterLayerPredFlag(b.data()), h.noInterLayer) << h.hex;
    EXPECT_EQ(CSvcNAL::GetSpatialId(b.data()), h.spatial) << h.hex;
    EXPECT_EQ(CSvcNAL::GetQualityId(b.data()), h.quality) << h.hex;
    EXPECT_EQ(CSvcNAL::GetTemporalId(b.data()), h.temporal) << h.hex;
  }
}

TEST(SvcNal, SettersBuildTheSliceExtensionHeader) {
  std::vector<unsigned char> b = Hex("00 80 00 00");
  CSvcNAL::SetNALType(b.data(), 0x74);
  CSvcNAL::SetIdrFlag(b.data());
  CSvcNAL::SetPriorityId(b.data(), 5);
  CSvcNAL::SetSpatialId(b.data(), 2);
  CSvcNAL::SetQualityId(b.data(), 3);
  CSvcNAL::SetTemporalId(b.data(), 3);
  EXPECT_EQ(b, Hex("74 C5 23 60"));
  CSvcNAL::SetNoInterLayerPredFlag(b.data());
  EXPECT_EQ(b, Hex("74 C5 A3 60"));
}

TEST(SvcNal, SetterEdges) {
  struct Case {
    const char* before;
    void (*set)(unsigned char*);
    const char* after;
  };
  const Case cases[] = {
      // the priority id is masked to six bits and the top two kept
      {"00 C0 00 00", [](unsigned char* n) { CSvcNAL::SetPriorityId(n, 0xFF); }, "00 FF 00 00"},
      {"00 FF 00 00", [](unsigned char* n) { CSvcNAL::SetPriorityId(n, 0x01); }, "00 C1 00 00"},
      // the spatial id is ORed as (id << 4) & 0x70: 9 gives 0x10
      {"00 00 00 00", [](unsigned char* n) { CSvcNAL::SetSpatialId(n, 9); }, "00 00 10 00"},
      {"00 00 00 00", [](unsigned char* n) { CSvcNAL::SetQualityId(n, 0x1F); }, "00 00 0F 00"},
      // the temporal id keeps the low eight bits of id << 5
      {"00 00 00 00", [](unsigned char* n) { CSvcNAL::SetTemporalId(n, 9); }, "00 00 00 20"},
      // the whole type octet is ORed in, NRI bits included
      {"00 00 00 00", [](unsigned char* n) { CSvcNAL::SetNALType(n, 0x65); }, "65 00 00 00"},
      {"00 00 00 00", [](unsigned char* n) { CSvcNAL::SetIdrFlag(n); }, "00 40 00 00"},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> b = Hex(c.before);
    c.set(b.data());
    EXPECT_EQ(b, Hex(c.after)) << c.before << " -> " << c.after;
  }
}

}  // namespace
