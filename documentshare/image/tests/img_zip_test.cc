/*
 * Drives the zip half of the image engine through frames whose bytes are known in advance. The
 * engine keeps process-wide on/off state, so the fixture turns it on before each test and leaves
 * it on afterwards. Most decoding checks go through Unzip, which turns a refusal into a comparable
 * text. kHello, built by hand, pins the frame layout without relying on the compressor, and the
 * compressor's output is then checked against it. The last test pins which rows the acceptance
 * test samples and how it answers.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/image/img_engine.h"
#include "documentshare/image/tests/img_test_util.h"

namespace {

using img_test::Bytes;
using img_test::Owned;

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitZipEngine(0), 1); }
  // Initialises again instead of freeing, so a test that switched the engine off and stopped early
  // does not leave it off.
  void TearDown() override { InitZipEngine(0); }
};

// "hello" in a stored deflate block, written out by hand.
const Bytes kHello = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00,                    // header
                      0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o',  // final stored block
                      0x86, 0xA6, 0x10, 0x36,                                  // CRC-32
                      0x05, 0x00, 0x00, 0x00};                                 // length

// expected serves both as the room given to the decoder and as the length of the returned string,
// so a shorter body comes back with its padding included.
std::string Unzip(const Bytes& body, uint32_t expected) {
  Owned out(ZipDecompress(body.data(), uint32_t(body.size()), expected));
  if (!out) return "<null>";
  return std::string(reinterpret_cast<char*>(out.get()), expected);
}

TEST_F(ZipTest, HandWrittenBodyDecodes) {
  // 6 header bytes, 10 of deflate block, 4 of CRC and 4 of length make 24; the offsets in the
  // damage table below depend on this layout.
  ASSERT_EQ(kHello.size(), 24u);
  EXPECT_EQ(Unzip(kHello, 5), "hello");
  // Room for more: the rest is zero.
  EXPECT_EQ(Unzip(kHello, 8), std::string("hello\0\0\0", 8));
}

TEST_F(ZipTest, DamagedBodiesAreRefused) {
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
  };
  // Each case changes one byte. Offset 12 is the 'e', which the CRC catches; offset 7 is the block
  // length, which then disagrees with its complement 0xFFFA; offset 20 claims 6 bytes where 5 are
  // decoded.
  const Case cases[] = {
      {"flags 0x20", 3, 0x20}, {"method 7", 2, 7},          {"magic", 0, 0x1E},
      {"second magic", 1, 0x8C}, {"a pixel byte", 12, 'E'}, {"crc", 16, 0x87},
      {"length", 20, 0x06},      {"block length", 7, 0x06},
  };
  for (const Case& c : cases) {
    Bytes body = kHello;
    body[c.at] = c.value;
    EXPECT_EQ(Unzip(body, 5), "<null>") << c.name;
  }
  // 0x1F is the largest flags value below the 0x20 refused above, so the two cases pin both sides
  // of the limit.
  Bytes flags = kHello;
  flags[3] = 0x1F;  // flags below 32 and bytes 4, 5 are not looked at
  flags[4] = 0xAB;
  flags[5] = 0xCD;
  EXPECT_EQ(Unzip(flags, 5), "hello");
  // Tries each proper prefix, 0 to 23 bytes long. The empty one may also pass a null data pointer.
  for (size_t cut = 0; cut < kHello.size(); ++cut) {
    EXPECT_EQ(Unzip(Bytes(kHello.begin(), kHello.begin() + cut), 5), "<null>") << cut;
  }
  EXPECT_EQ(Unzip(kHello, 4), "<null>");  // more data than room
}

TEST_F(ZipTest, WriterFrameMatchesTheHandWrittenOne) {
  const Bytes ten = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  uint32_t size = 0;
  Owned body(ZipCompress(ten.data(), 10, &size));
  ASSERT_TRUE(body);
  // 6 header bytes plus 8 trailer bytes; this has to hold before the pointer arithmetic below.
  ASSERT_GE(size, 14u);
  const uint8_t* b = body.get();
  // The last header byte is 7 here and 0 in kHello; both decode because the reader ignores bytes 4
  // and 5.
  EXPECT_EQ(Bytes(b, b + 6), (Bytes{0x1F, 0x8B, 0x08, 0x00, 0x00, 0x07}));
  const uint32_t crc = uint32_t(crc32(0, ten.data(), 10));
  EXPECT_EQ(Bytes(b + size - 8, b + size),
            (Bytes{uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24), 10, 0, 0, 0}));

  uint32_t helloSize = 0;
  Owned hello(ZipCompress(reinterpret_cast<const uint8_t*>("hello"), 5, &helloSize));
  ASSERT_TRUE(hello);
  // Compares just the trailers, since the compressor may pick another block type than the stored
  // one in kHello.
  EXPECT_EQ(Bytes(hello.get() + helloSize - 8, hello.get() + helloSize), Bytes(kHello.end() - 8, kHello.end()));
  EXPECT_EQ(Unzip(Bytes(hello.get(), hello.get() + helloSize), 5), "hello");
}

TEST_F(ZipTest, IncompressibleDataFitsTheWorkingBuffer) {
  // 24 MB of noise grows under deflate by more than 4,096 bytes.
  Bytes noise(24u << 20);
  uint32_t s = 12345;
  // Unsigned wraparound drives the generator; the top byte is used because the low bits repeat
  // quickly. The fixed seed gives the same noise on each run.
  for (uint8_t& v : noise) v = uint8_t((s = s * 1103515245u + 12345u) >> 24);
  uint32_t size = 0;
  Owned body(ZipCompress(noise.data(), uint32_t(noise.size()), &size));
  ASSERT_TRUE(body);
  EXPECT_GT(size, noise.size() + 4096);
  Owned back(ZipDecompress(body.get(), size, uint32_t(noise.size())));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(back.get(), noise.data(), noise.size()), 0);
}

TEST_F(ZipTest, EngineOffFails) {
  FreeZipEngine();
  // 99 is a marker: reading 0 afterwards proves that the failing call wrote the size.
  uint32_t size = 99;
  EXPECT_EQ(ZipCompress(reinterpret_cast<const uint8_t*>("hello"), 5, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(Unzip(kHello, 5), "<null>");
  Bytes rows(64 * 64, 0);
  // 4,096 zero bytes would compress very well, so the 0 comes from the engine being off and not
  // from the data.
  EXPECT_EQ(TestZipIsAcceptable(rows.data(), 64, 64, 8), 0u);
  EXPECT_EQ(InitZipEngine(7), 1);
  EXPECT_EQ(Unzip(kHello, 5), "hello");
}

// Rows of noise with a band of zero rows.
Bytes Band(uint32_t width, uint32_t height, uint32_t first, uint32_t count) {
  // Widened before multiplying so the product is not cut to 32 bits. Callers keep first + count
  // within height; a count of 0 leaves pure noise.
  Bytes rows(size_t(width) * height);
  uint32_t s = 99;
  for (uint8_t& v : rows) v = uint8_t((s = s * 1103515245u + 12345u) >> 24);
  std::memset(rows.data() + size_t(first) * width, 0, size_t(count) * width);
  return rows;
}

TEST_F(ZipTest, AcceptanceSamplesTheMiddleBand) {
  // 1000 rows: the sample is rows 450 to 549.
  EXPECT_GT(TestZipIsAcceptable(Band(400, 1000, 450, 100).data(), 400, 1000, 8), 10u);
  // Zeros in rows 0 to 449 stop just short of the sample, so it sees only noise and the answer is
  // 0. The next line does the same from row 550.
  EXPECT_EQ(TestZipIsAcceptable(Band(400, 1000, 0, 450).data(), 400, 1000, 8), 0u);
  EXPECT_EQ(TestZipIsAcceptable(Band(400, 1000, 550, 450).data(), 400, 1000, 8), 0u);
  // 20 rows: the sample is the whole bitmap.
  EXPECT_GT(TestZipIsAcceptable(Band(400, 20, 0, 20).data(), 400, 20, 8), 10u);
  EXPECT_EQ(TestZipIsAcceptable(Band(400, 20, 0, 0).data(), 400, 20, 8), 0u);
  // 32 rows of 32 bytes: 1,024 bytes, too small to measure.
  EXPECT_EQ(TestZipIsAcceptable(Band(32, 32, 0, 0).data(), 32, 32, 8), 1u);
  // 36 * 32 is 1,152 bytes, just over the 1,024 above, so the noise is measured and turned down.
  EXPECT_EQ(TestZipIsAcceptable(Band(36, 32, 0, 0).data(), 36, 32, 8), 0u);
}

}  // namespace
