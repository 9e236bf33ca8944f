/*
 * Decodes hand-written hex through the byte stream and encodes values into buffers sized to the
 * byte, so a wrong width or byte order shows as a mismatch. A stream reads from a const span,
 * writes to a mutable one, or takes a raw pointer with a start position and a limit. Errors arrive
 * as a thrown int, which ExpectError compares with 111.
 */
#include "recdecode/arm/qvxarm/T120_Byte_Stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "recdecode/arm/qvxarm/tndConfId.h"

namespace {

using qvx_testing::Hex;

// Only an int is caught here; an exception of another type leaves the helper and fails the test
// through gtest itself.
void ExpectError(auto&& action) {
  try {
    action();
    ADD_FAILURE() << "no stream error";
  } catch (int code) {
    EXPECT_EQ(code, 111);
  }
}

TEST(T120ByteStreamTest, NumbersAreBigEndian) {
  std::vector<uint8_t> bytes = Hex("01 | 0203 | 04050607 | fffe | 3f800000 | 4000000000000000");
  T120_Byte_Stream in{std::span<const uint8_t>(bytes)};
  unsigned char u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  int16_t s16 = 0;
  float f = 0;
  double d = 0;
  in >> u8 >> u16 >> u32 >> s16 >> f >> d;
  EXPECT_EQ(u8, 1);
  EXPECT_EQ(u16, 0x0203);
  EXPECT_EQ(u32, 0x04050607u);
  EXPECT_EQ(s16, -2);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, 2.0);
  EXPECT_EQ(in.tell(), bytes.size());

  std::vector<uint8_t> out(bytes.size());
  T120_Byte_Stream w{std::span<uint8_t>(out)};
  w << u8 << u16 << u32 << s16 << f << d;
  EXPECT_EQ(out, bytes);
}

TEST(T120ByteStreamTest, Bounds) {
  unsigned char bytes[8] = {};
  struct Case {
    uint32_t position, limit;
    bool throws;
  } cases[] = {{4, 5, true}, {3, 5, false}, {7, 0, false}};
  // Two bytes read from 4 would end at 6, past the limit of 5, and throw; read from 3 they end
  // exactly on the limit, which is allowed.
  for (const Case& c : cases) {
    T120_Byte_Stream s(bytes, c.position, c.limit);
    uint16_t v = 0;
    if (c.throws) {
      ExpectError([&] { s >> v; });
    } else {
      s >> v;
      EXPECT_EQ(s.tell(), c.position + 2);
    }
  }
  T120_Byte_Stream s(bytes, 0, 5);
  ExpectError([&] { s.skip(6); });
  // The result is the new position. It is 5 only because the refused skip(6) before it left the
  // position at 0.
  EXPECT_EQ(s.skip(5), 5u);
  ExpectError([&] { s.skip(-6); });
  ExpectError([&] { s.seek(6); });
  ExpectError([&] { s.write(bytes, 1); });
  unsigned char one = 0;
  ExpectError([&] { s >> one; });
}

TEST(T120ByteStreamTest, AnEmptySpanIsBoundedNotUnlimited) {
  // A limit of 0 lets reads through in the raw-pointer constructor, so a span of size 0 has to be
  // told apart from it.
  T120_Byte_Stream s{std::span<const uint8_t>()};
  unsigned char v = 0;
  ExpectError([&] { s >> v; });
}

TEST(T120ByteStreamTest, ReadStringIntoAFixedBuffer) {
  const std::string text63(63, 'a');
  std::vector<uint8_t> bytes = Hex("003f");
  bytes.insert(bytes.end(), text63.begin(), text63.end());
  char buffer[64];
  T120_Byte_Stream in{std::span<const uint8_t>(bytes)};
  // 0x3f announces 63 characters, which with the closing NUL fill the 64 bytes exactly. The 64
  // characters further down would need 65, so that read throws and leaves an empty string in the
  // buffer.
  in.read_string(buffer, 64);
  EXPECT_EQ(std::string(buffer), text63);

  std::vector<uint8_t> long_bytes = Hex("0040");
  long_bytes.insert(long_bytes.end(), 64, 'b');
  T120_Byte_Stream too_long{std::span<const uint8_t>(long_bytes)};
  ExpectError([&] { too_long.read_string(buffer, 64); });
  EXPECT_EQ(buffer[0], '\0');
  T120_Byte_Stream any{std::span<const uint8_t>(bytes)};
  ExpectError([&] { any.read_string(nullptr, 64); });
}

TEST(T120ByteStreamTest, AllocatedTexts) {
  std::vector<uint8_t> bytes = Hex("0003 \"abc\" 0000 0005 \"ab\"");
  T120_Byte_Stream in{std::span<const uint8_t>(bytes)};
  char* text = nullptr;
  in >> text;
  // The stream allocates the text with new[] and the caller owns it, so it must be freed with
  // delete[].
  std::unique_ptr<char[]> owned(text);
  EXPECT_STREQ(text, "abc");
  // A length of 0 gives a null pointer, not an empty string.
  EXPECT_EQ(in.read_string(64), nullptr);
  ExpectError([&] { delete[] in.read_string(64); });  // announces 5, holds 2
  // Starts again at "abc", whose three characters plus the NUL need 4 and so exceed the maximum of
  // 3.
  ExpectError([&] {
    T120_Byte_Stream limited{std::span<const uint8_t>(bytes)};
    delete[] limited.read_string(3);
  });
}

TEST(T120ByteStreamTest, WrittenTexts) {
  std::vector<uint8_t> out(7);
  T120_Byte_Stream w{std::span<uint8_t>(out)};
  // The null text takes two bytes as length 0 and "abc" takes 2 + 3, which fills all seven; the
  // next write has no room.
  w << static_cast<const char*>(nullptr) << "abc";
  EXPECT_EQ(out, Hex("0000 0003 \"abc\""));
  ExpectError([&] { w << "x"; });
}

TEST(T120ByteStreamTest, ConferenceIdForms) {
  tndConfId integer;
  integer = "0x10";
  integer.setConfType(TND_CONFID_INTEGER);
  tndConfId text;
  text = "conf";
  std::vector<uint8_t> out(10);
  T120_Byte_Stream w{std::span<uint8_t>(out)};
  w << integer << text;
  EXPECT_EQ(out, Hex("00000010 0004 \"conf\""));

  T120_Byte_Stream in{std::span<const uint8_t>(out)};
  tndConfId a;
  tndConfId b;
  // The bytes don't say which form an id has. The reader must set the type first, or the text
  // would be read as a four-byte integer.
  b.setConfType(TND_CONFID_STRING);
  in >> a >> b;
  EXPECT_EQ(a.type(), TND_CONFID_INTEGER);
  EXPECT_EQ(a.value(), "16");
  EXPECT_EQ(b.value(), "conf");

  std::vector<uint8_t> too_long = Hex("0080");
  too_long.insert(too_long.end(), 128, 'c');
  T120_Byte_Stream long_in{std::span<const uint8_t>(too_long)};
  ExpectError([&] { long_in >> b; });
}

}  // namespace
