// The records' bytes as the session reads them, written out by hand.
#include "embedded/embedstream/common/svs_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Pairs up hex digits in the order the bytes lie in memory; the spaces only mark the fields.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits.push_back(c);
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// Copies the object as it lies in memory, so the comparison covers field order, widths,
// little-endian storage and gaps between fields.
template <typename T>
std::vector<uint8_t> Bytes(const T& v) {
  std::vector<uint8_t> out(sizeof v);
  std::memcpy(out.data(), &v, sizeof v);
  return out;
}

TEST(SvsRecordsTest, AudioFormatOfTwoChannelsAt44100) {
  // Two channels of 16-bit samples: the tap's description has two bytes a packet.
  const tMSAUDIOFORMATEX f = AudioFormatWriter(2, 44100.0, 2).Write();
  // 44100 is 0xAC44, stored as 44AC0000. Two channels of 2 bytes make a 4-byte frame, and 44100 *
  // 4 = 176400 = 0x2B110 gives 10B10200.
  EXPECT_EQ(Bytes(f), Hex("00000000 0200 0000 44AC0000 10B10200 0400 1000 1800 0000"));
}

TEST(SvsRecordsTest, VideoFormatOf640By360At25) {
  const tagMSVIDEOFORMATEX f = VideoFormatWriter(640, 360, 25.0f).Write();
  // 640 is 0x0280 and 360 is 0x0168; 25.0f has the bit pattern 0x41C80000, so its bytes end in
  // C841.
  EXPECT_EQ(Bytes(f), Hex("00000000 8002 6801 0000C841 0000 0000"));
}

TEST(SvsRecordsTest, RegisterOfAListener) {
  const tagMSRegister r = RegisterWriter(MM_MEDIASTREAMING_LISTENER, 90, 3).Write({1, 2});
  EXPECT_EQ(Bytes(r), Hex("01000000 02000000 01000000 5A000000 03000000"));
}

TEST(SvsRecordsTest, WordRecordsKeepTheirFieldOrder) {
  EXPECT_EQ(Bytes(UnRegisterWriter(1).Write({7, 8})), Hex("07000000 08000000 01000000"));
  // -1000 is 0xFFFFFC18 in two's complement, hence 18FCFFFF.
  EXPECT_EQ(Bytes(PlayerStatusWriter(0, 2, -1000, 0xFFFFFFFF).Write({7, 8})),
            Hex("07000000 08000000 00000000 02000000 18FCFFFF FFFFFFFF"));
  EXPECT_EQ(Bytes(MuteStatusWriter(1, 1).Write({7, 8})), Hex("07000000 08000000 01000000 01000000"));
  EXPECT_EQ(Bytes(VolumeWriter(1, 0x1234).Write({7, 8})), Hex("07000000 08000000 01000000 3412 0000"));
}

// Fields are compared one by one here, since an address has no fixed bytes to write out.
TEST(SvsRecordsTest, PointerFieldsArePointerWide) {
  int view = 0;
  const tagMSRender r = RenderWriter(&view, 130).Write({1, 2});
  EXPECT_EQ(r.dwOne, 1u);
  EXPECT_EQ(r.dwRenderType, 130u);
  EXPECT_EQ(r.pRenderView, &view);
  EXPECT_EQ(r.dwZero, 0u);
  EXPECT_EQ(sizeof(r.pRenderView), sizeof(void*));
  const tagMSRenderMsg m = RenderMsgWriter(5, &view, 9).Write({1, 2});
  EXPECT_EQ(m.dwValue, 9u);
  EXPECT_EQ(m.dwKind, 5u);
  EXPECT_EQ(m.pData, &view);
  const tagMSDataStructure s = MediaSampleWriter(40, nullptr, 12, 1, &view, 36).Write();
  EXPECT_EQ(s.dwTimestamp, 40u);
  EXPECT_EQ(s.dwLength, 12u);
  EXPECT_EQ(s.nMediaType, 1);
  EXPECT_EQ(s.pFormat, &view);
  EXPECT_EQ(s.dwFormatSize, 36u);
  // Two 4-byte ids come first, which puts the time stamp at 8 and the flag right behind it at 12.
  EXPECT_EQ(offsetof(tagMSDataStructure, dwTimestamp), 8u);
  EXPECT_EQ(offsetof(tagMSDataStructure, bFlag), 12u);
}

}  // namespace
