/*
 * Runs CVlxSourceUnitEncrypter against a sink double to check which octets of a NAL unit reach the
 * sink and how its output is joined to the clear prefix. The sink allocates each block and counts
 * the ones handed back, so the tests also cover block ownership.
 */
#include "video/SvcClientEngine/vlx_source_unit_encrypter.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/common/vlx_result.h"

namespace {

// XORs with 0x5A and appends one tag octet 0xEE, so the output is one
// octet longer than the input.
class XorSink : public IVlxEncryptSink {
 public:
  int Encrypt(unsigned char* in, int len, unsigned char** out, int& outLen) override {
    // Recorded before the early returns, so an empty seen means the sink was not called with any
    // data.
    seen.assign(in, in + len);
    // Failure returns before a block exists, so the caller has nothing to free.
    if (result != VLX_S_OK) return result;
    if (giveNothing) {
      *out = nullptr;
      outLen = 0;
      return VLX_S_OK;
    }
    auto* block = new unsigned char[len + 1];
    for (int i = 0; i < len; ++i) block[i] = in[i] ^ 0x5A;
    block[len] = 0xEE;
    *out = block;
    outLen = len + 1;
    return VLX_S_OK;
  }
  int Decrypt(unsigned char*, int, unsigned char**, int&) override { return VLX_E_NOTIMPL; }
  int FreeBlock(unsigned char* block) override {
    delete[] block;
    ++freed;
    return VLX_S_OK;
  }
  virtual ~XorSink() = default;

  std::vector<uint8_t> seen;
  int freed = 0;
  int result = VLX_S_OK;
  bool giveNothing = false;
};

// A start code, a NAL header of the given type, then 0x10, 0x11, ...
std::vector<uint8_t> Unit(size_t size, uint8_t nalType) {
  std::vector<uint8_t> u = {0x00, 0x00, 0x00, 0x01, static_cast<uint8_t>(0x60 | nalType)};
  for (uint8_t b = 0x10; u.size() < size; ++b) u.push_back(b);
  return u;
}

TEST(SourceUnitEncrypterTest, UnitsUpToSixteenOctetsAndSeiGoOutInTheClear) {
  for (auto [size, type] : {std::pair<size_t, uint8_t>{16, 5}, {5, 1}, {40, 6}}) {
    XorSink sink;
    CVlxSourceUnitEncrypter enc;
    std::vector<uint8_t> unit = Unit(size, type);
    std::span<const uint8_t> out;
    ASSERT_TRUE(enc.Encrypt(sink, unit, out)) << size;
    // The same pointer shows that a clear unit is passed through without a copy, so out is valid
    // only as long as unit is.
    EXPECT_EQ(out.data(), unit.data()) << size;
    EXPECT_EQ(out.size(), size);
    EXPECT_TRUE(sink.seen.empty()) << size;
  }
}

TEST(SourceUnitEncrypterTest, ASeventeenOctetUnitHasItsLastOctetEncrypted) {
  XorSink sink;
  CVlxSourceUnitEncrypter enc;
  std::vector<uint8_t> unit = Unit(17, 5);
  std::span<const uint8_t> out;
  ASSERT_TRUE(enc.Encrypt(sink, unit, out));
  // The first 16 octets, start code and NAL header included, stay clear. Unit(17, 5) holds 5
  // octets plus 0x10 to 0x1B, which leaves just 0x1B for the sink.
  EXPECT_EQ(sink.seen, std::vector<uint8_t>{0x1B});
  const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x01, 0x65, 0x10, 0x11, 0x12, 0x13,
                                         0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
                                         0x1B ^ 0x5A, 0xEE};
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expected);
  // The block has already gone back to the sink when out is read, so out must not point into it.
  EXPECT_EQ(sink.freed, 1);

  // A longer unit grows the scratch buffer; the clear prefix is the new one's.
  std::vector<uint8_t> longer = Unit(300, 1);
  ASSERT_TRUE(enc.Encrypt(sink, longer, out));
  // 16 clear octets, 284 encrypted ones and the tag make 301.
  ASSERT_EQ(out.size(), 301u);
  EXPECT_TRUE(std::equal(longer.begin(), longer.begin() + 16, out.begin()));
  EXPECT_EQ(out[16], longer[16] ^ 0x5A);
  EXPECT_EQ(out[300], 0xEE);
  EXPECT_EQ(sink.freed, 2);
}

TEST(SourceUnitEncrypterTest, ASinkThatFailsOrGivesNothingRefusesTheUnit) {
  std::vector<uint8_t> unit = Unit(64, 1);
  for (int c = 0; c < 2; ++c) {
    XorSink sink;
    if (c == 0) sink.result = VLX_E_FAIL;
    else sink.giveNothing = true;
    CVlxSourceUnitEncrypter enc;
    // Preset to the input so that a refused unit can be seen to leave out unchanged.
    std::span<const uint8_t> out = unit;
    EXPECT_FALSE(enc.Encrypt(sink, unit, out)) << c;
    EXPECT_EQ(out.data(), unit.data()) << c;
    EXPECT_EQ(sink.freed, 0) << c;
  }
}

}  // namespace
