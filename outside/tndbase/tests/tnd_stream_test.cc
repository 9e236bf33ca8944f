/*
 * Pins the byte layout and the failure rules of TNDDataStream. Values are written to a memory
 * output stream and read back through a memory input stream over the same bytes, or read from
 * short hand-made arrays. A failure sticks to the stream, so what a later read yields depends on
 * the reads before it.
 */
#include "outside/tndbase/tnd_stream.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TNDDataStream, LittleEndianByDefaultNetworkOnRequest) {
  TNDMemoryOutputStream out;
  TNDDataStream w(&out);
  w << uint16_t{0x0102} << uint32_t{0x03040506};
  w.SetByteOrder(TNDDataStream::kNetworkOrder);
  w << uint16_t{0x0102} << uint32_t{0x03040506} << uint64_t{0x0102030405060708ull};
  ASSERT_TRUE(w.IsOK());
  std::vector<uint8_t> expected = {0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x01, 0x02, 0x03,
                                   0x04, 0x05, 0x06, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                   0x07, 0x08};
  EXPECT_EQ(out.Bytes(), expected);

  TNDMemoryInputStream in(out.GetData(), out.GetLength());
  TNDDataStream r(&in);
  uint16_t a = 0, c = 0;
  uint32_t b = 0, d = 0;
  uint64_t e = 0;
  r >> a >> b;
  // The bytes carry no mark of their order, so the reader must switch where the writer did, after
  // the first six bytes.
  r.SetByteOrder(TNDDataStream::kNetworkOrder);
  r >> c >> d >> e;
  EXPECT_TRUE(r.IsOK());
  EXPECT_EQ(a, 0x0102);
  EXPECT_EQ(b, 0x03040506u);
  EXPECT_EQ(c, 0x0102);
  EXPECT_EQ(d, 0x03040506u);
  EXPECT_EQ(e, 0x0102030405060708ull);
}

TEST(TNDDataStream, ReadsPastTheEndYieldZeroAndFail) {
  const uint8_t bytes[] = {0x11, 0x22, 0x33};
  TNDMemoryInputStream in(bytes, sizeof bytes);
  TNDDataStream r(&in);
  uint16_t a = 7;
  uint32_t b = 7;
  uint8_t c = 7;
  r >> a >> b >> c;
  // Low byte first: 0x11 | 0x22 << 8.
  EXPECT_EQ(a, 0x2211);
  EXPECT_EQ(b, 0u);  // only one byte was left
  EXPECT_EQ(c, 0u);  // the stream stays failed
  EXPECT_FALSE(r.IsOK());

  TNDMemoryInputStream in2(bytes, sizeof bytes);
  TNDDataStream r2(&in2);
  uint8_t buf[5];
  EXPECT_EQ(r2.Read8(buf, 5), 3u);
  EXPECT_EQ(buf[3], 0);
  EXPECT_EQ(buf[4], 0);
  EXPECT_FALSE(r2.IsOK());
}

TEST(TNDDataStream, StringsRoundTripAndShortOnesFail) {
  TNDMemoryOutputStream out;
  TNDDataStream w(&out);
  w << TNDString("v2.1") << TNDString("");
  // Four count bytes and four characters, then a bare zero count for the empty string: 12 bytes.
  EXPECT_EQ(out.GetLength(), TNDDataStream::StringArchiveSize(TNDString("v2.1")) + 4);
  TNDMemoryInputStream in(out.GetData(), out.GetLength());
  TNDDataStream r(&in);
  TNDString a, b;
  r >> a >> b;
  EXPECT_TRUE(r.IsOK());
  EXPECT_EQ(a, "v2.1");
  EXPECT_EQ(b, "");

  // The count reads as 0x7FFFFFFF with one byte behind it, so it is refused before any buffer is
  // made.
  const uint8_t lying[] = {0xFF, 0xFF, 0xFF, 0x7F, 'a'};
  TNDMemoryInputStream in2(lying, sizeof lying);
  TNDDataStream r2(&in2);
  TNDString c("old");
  r2 >> c;
  EXPECT_FALSE(r2.IsOK());
  EXPECT_EQ(c, "");
}

TEST(TNDDataStream, NoDeviceIsNotUsable) {
  TNDDataStream s;
  EXPECT_FALSE(s.IsOK());
  uint32_t v = 5;
  s >> v;
  EXPECT_EQ(v, 0u);
  // Null data counts as length 0, whatever length is passed.
  TNDMemoryInputStream in(nullptr, 10);
  EXPECT_EQ(in.Available(), 0u);
}
