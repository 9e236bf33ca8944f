/*
 * Tests the RED payload parser and builder, which share tagTndAERedStruct: the parser fills it
 * from a payload, the builder writes a payload from it. A redundant block has a four-byte header
 * with the top bit of its first byte set, the primary a single byte with that bit clear, and the
 * data follows in the same order. Hand-written bytes check each direction separately, and a round
 * trip then checks that the two agree. Malformed input must be refused without leaving lengths
 * that point at old data.
 */
#include "audio/AudioEngine/common/tnd_ae_red.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "outside/util/util_testing.h"

namespace {

// Appends fill bytes of one value to a header; nested calls put a redundant block of 0x22 before a
// primary of 0x33.
std::vector<unsigned char> Bytes(std::vector<unsigned char> head, size_t fill, unsigned char value) {
  head.insert(head.end(), fill, value);
  return head;
}

class RedTest : public ::testing::Test {
 protected:
  void SetUp() override { util_reset_for_testing(); }
  void TearDown() override { util_reset_for_testing(); }
  std::unique_ptr<tagTndAERedStruct> red_ = std::make_unique<tagTndAERedStruct>();
};

// The three bytes after the payload type hold 14 bits of time offset and 10 bits of length. In
// 0x0F 0x01 0xE0 the offset is 0x0F * 64 + (0x01 >> 2) = 960, and the length is (0x01 & 3) * 256 +
// 0xE0 = 480. A payload type of 255 means that no such block was found.
TEST_F(RedTest, ParseCases) {
  struct Case {
    const char* name;
    std::vector<unsigned char> payload;
    int result;
    int primary_len, primary_pt;
    int redundant_len, redundant_pt, offset;
  } cases[] = {
      {"one byte, primary only", {0x67}, 0, 0, 103, 0, 255, 0},
      {"primary only", Bytes({0x00}, 160, 0x11), 0, 160, 0, 0, 255, 0},
      {"primary of 1024", Bytes({0x67}, 1024, 0x11), 0, 1024, 103, 0, 255, 0},
      {"primary of 1025", Bytes({0x67}, 1025, 0x11), TNDAE_ERR_RED_MALFORMED, 1025, 103, 0, 255, 0},
      {"redundant 480 at 960", Bytes(Bytes({0x80 | 103, 0x0F, 0x01, 0xE0, 0x67}, 480, 0x22), 480, 0x33),
       0, 480, 103, 480, 103, 960},
      // Lengths of ten bits: 600 = 0x258, 1023 = 0x3FF.
      {"redundant 600 at 960", Bytes(Bytes({0x80 | 103, 0x0F, 0x02, 0x58, 0x67}, 600, 0x22), 100, 0x33),
       0, 100, 103, 600, 103, 960},
      {"redundant 1023 at 16383", Bytes(Bytes({0x80 | 103, 0xFF, 0xFF, 0xFF, 0x67}, 1023, 0x22), 1, 0x33),
       0, 1, 103, 1023, 103, 16383},
      {"no redundant data", Bytes({0x80 | 103, 0x0F, 0x00, 0x00, 0x67}, 40, 0x33), 0, 40, 103, 0, 103, 960},
      {"second redundant header", Bytes({0x80 | 103, 0x0F, 0x01, 0xE0, 0x80 | 103}, 100, 0),
       TNDAE_ERR_RED_MALFORMED, 0, 255, 0, 103, 0},
      {"redundant claims more than follows", Bytes({0x80 | 103, 0x0F, 0x01, 0xE0, 0x67}, 300, 0x22),
       TNDAE_ERR_RED_MALFORMED, 0, 103, 0, 103, 960},
      {"nothing behind the redundant block", Bytes({0x80 | 103, 0x0F, 0x01, 0xE0, 0x67}, 480, 0x22),
       TNDAE_ERR_RED_MALFORMED, 0, 103, 480, 103, 960},
      {"short redundant header", {0x80 | 103, 0x0F, 0x01}, TNDAE_ERR_RED_MALFORMED, 0, 255, 0, 103, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Non-zero filler makes a field that the parser failed to write stand out.
    std::memset(red_.get(), 0xEE, sizeof *red_);
    std::vector<unsigned char> p = c.payload;
    ASSERT_EQ(PharseRedStreaming(p.data(), static_cast<int>(p.size()), red_.get()), c.result);
    EXPECT_EQ(red_->pl[0], c.primary_pt);
    EXPECT_EQ(red_->pl[1], c.redundant_pt);
    // For a refused payload only the payload types are compared; the lengths in those rows are
    // not.
    if (c.result != 0) continue;
    EXPECT_EQ(red_->fragmentationDataLength[0], c.primary_len);
    EXPECT_EQ(red_->fragmentationDataLength[1], c.redundant_len);
    EXPECT_EQ(red_->bPrimary[0], 1);
    EXPECT_EQ(red_->fragmentationTimeDiff[0], 0);
    if (c.redundant_pt != 255) {
      EXPECT_EQ(red_->fragmentationTimeDiff[1], c.offset);
      EXPECT_EQ(red_->bPrimary[1], 0);
    }
    // The primary block carries no length of its own and takes whatever remains, so it is the tail
    // of the payload.
    const size_t start = p.size() - static_cast<size_t>(c.primary_len);
    EXPECT_EQ(std::memcmp(red_->fragmentationData[0], p.data() + start, c.primary_len), 0);
    if (c.redundant_len) {
      // Redundant data starts behind its four header bytes and the primary's one.
      EXPECT_EQ(std::memcmp(red_->fragmentationData[1], p.data() + 5, c.redundant_len), 0);
    }
  }
}

// Both calls use the same struct, as a receive loop might. The second header claims 480 bytes
// where 200 follow, and both lengths must drop to 0; otherwise a reader of the struct would play
// the first packet's data again.
TEST_F(RedTest, OverClaimingBlockNeverReplaysAnEarlierPacket) {
  std::vector<unsigned char> good = Bytes(Bytes({0x80 | 103, 0x0F, 0x01, 0xE0, 0x67}, 480, 0x22), 480, 0x33);
  ASSERT_EQ(PharseRedStreaming(good.data(), static_cast<int>(good.size()), red_.get()), 0);
  std::vector<unsigned char> bad = Bytes({0x80 | 103, 0x0F, 0x01, 0xE0, 0x67}, 200, 0x44);
  EXPECT_EQ(PharseRedStreaming(bad.data(), static_cast<int>(bad.size()), red_.get()),
            TNDAE_ERR_RED_MALFORMED);
  EXPECT_EQ(red_->fragmentationDataLength[0], 0);
  EXPECT_EQ(red_->fragmentationDataLength[1], 0);
}

TEST_F(RedTest, BadArguments) {
  unsigned char b[2] = {0x67, 0};
  EXPECT_EQ(PharseRedStreaming(b, 0, red_.get()), TNDAE_ERR_INVALID_PARAM);
  EXPECT_EQ(PharseRedStreaming(b, -3, red_.get()), TNDAE_ERR_INVALID_PARAM);
  EXPECT_EQ(PharseRedStreaming(nullptr, 2, red_.get()), TNDAE_ERR_INVALID_PARAM);
  EXPECT_EQ(PharseRedStreaming(b, 2, nullptr), TNDAE_ERR_INVALID_PARAM);
}

// The output is 12 zero bytes of header room, the RED headers, the redundant data and then the
// primary: 12 + 5 + 2 + 3 = 22 bytes in the first build.
TEST_F(RedTest, BuilderWritesTheLayoutAndRoundTrips) {
  std::memset(red_.get(), 0, sizeof *red_);
  red_->pl[0] = 103;
  red_->pl[1] = 103;
  red_->fragmentationDataLength[0] = 3;
  red_->fragmentationDataLength[1] = 2;
  red_->fragmentationTimeDiff[1] = 960;
  const unsigned char primary[3] = {0xA1, 0xA2, 0xA3}, redundant[2] = {0xB1, 0xB2};
  std::memcpy(red_->fragmentationData[0], primary, 3);
  std::memcpy(red_->fragmentationData[1], redundant, 2);
  // The builder frees the buffer it is given and puts a new one in its place, so out must be null
  // or come from new[].
  unsigned char* out = new unsigned char[4];  // freed by the builder
  unsigned int len = 99;
  ASSERT_EQ(BuildRedStream(*red_, 0, out, len), 0);
  ASSERT_NE(out, nullptr);
  const std::vector<unsigned char> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header room
                                               0xE7, 0x0F, 0x00, 0x02, 0x67, 0xB1, 0xB2, 0xA1, 0xA2, 0xA3};
  EXPECT_EQ(std::vector<unsigned char>(out, out + len), expected);

  auto back = std::make_unique<tagTndAERedStruct>();
  // Parsing starts behind the 12 bytes of header room, which are not part of the RED payload.
  ASSERT_EQ(PharseRedStreaming(out + 12, static_cast<int>(len) - 12, back.get()), 0);
  EXPECT_EQ(back->fragmentationDataLength[0], 3);
  EXPECT_EQ(back->fragmentationDataLength[1], 2);
  EXPECT_EQ(back->fragmentationTimeDiff[1], 960);
  EXPECT_EQ(std::memcmp(back->fragmentationData[0], primary, 3), 0);
  EXPECT_EQ(std::memcmp(back->fragmentationData[1], redundant, 2), 0);

  // 480 bytes at offset 960: 0x0F 0x01 0xE0 behind the 0x80|pt byte.
  red_->fragmentationDataLength[1] = 480;
  red_->fragmentationDataLength[0] = 480;
  // Passing the previous out again hands that buffer back to be freed; a pointer kept from an
  // earlier call would dangle.
  ASSERT_EQ(BuildRedStream(*red_, 0, out, len), 0);
  ASSERT_EQ(len, 12u + 5 + 480 + 480);
  EXPECT_EQ(out[12], 0x80 | 103);
  EXPECT_EQ(out[13], 0x0F);
  EXPECT_EQ(out[14], 0x01);
  EXPECT_EQ(out[15], 0xE0);
  EXPECT_EQ(out[16], 103);

  // 700 bytes (0x2BC): the length's top bits share the third byte.
  red_->fragmentationDataLength[1] = 700;
  red_->fragmentationDataLength[0] = 20;
  ASSERT_EQ(BuildRedStream(*red_, 0, out, len), 0);
  ASSERT_EQ(len, 12u + 5 + 700 + 20);
  EXPECT_EQ(std::vector<unsigned char>(out + 12, out + 17), (std::vector<unsigned char>{0xE7, 0x0F, 0x02, 0xBC, 0x67}));
  ASSERT_EQ(PharseRedStreaming(out + 12, static_cast<int>(len) - 12, back.get()), 0);
  EXPECT_EQ(back->fragmentationDataLength[1], 700);
  EXPECT_EQ(back->fragmentationDataLength[0], 20);

  // Primary only: one header byte.
  red_->fragmentationDataLength[1] = 0;
  red_->fragmentationDataLength[0] = 3;
  // A redundant length of 0 drops that block and its four-byte header, even though pl[1] is still
  // 103.
  ASSERT_EQ(BuildRedStream(*red_, 0, out, len), 0);
  EXPECT_EQ(std::vector<unsigned char>(out + 12, out + len),
            (std::vector<unsigned char>{0x67, 0xA1, 0xA2, 0xA3}));
  // The last buffer belongs to the caller.
  delete[] out;
}

// A return of 0 does not promise a buffer: two rows return 0 with out null and len 0, so callers
// must look at the pointer as well. Only the redundant block over 1024 bytes gives an error code.
TEST_F(RedTest, BuilderRefusesOversizedBlocks) {
  std::memset(red_.get(), 0, sizeof *red_);
  struct Case {
    int primary, redundant, result;
  } cases[] = {
      {1024, 1024, 0},      // 2098 with the margin: no buffer
      {10, 1025, TNDAE_ERR_RED_OVERSIZE},
      {1030, 0, 0},         // larger than its array: no buffer
      {1024, 1023, 0},      // fits
  };
  for (const Case& c : cases) {
    red_->fragmentationDataLength[0] = static_cast<uint16_t>(c.primary);
    red_->fragmentationDataLength[1] = static_cast<uint16_t>(c.redundant);
    unsigned char* out = nullptr;
    unsigned int len = 7;
    EXPECT_EQ(BuildRedStream(*red_, 0, out, len), c.result) << c.primary << "+" << c.redundant;
    // The sum with a margin of 50 must stay below 2098: 1024 + 1023 + 50 = 2097 fits, one byte
    // more does not.
    const bool fits = c.primary <= 1024 && c.redundant <= 1024 && c.primary + c.redundant + 50 < 2098;
    EXPECT_EQ(out != nullptr, fits);
    EXPECT_EQ(len, fits ? 12u + 5 + c.primary + c.redundant : 0u);
    delete[] out;
  }
}

}  // namespace
