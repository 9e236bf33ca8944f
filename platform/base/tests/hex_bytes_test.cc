/*
 * Pins down the small text notation that turns fixture strings into bytes, first by what it
 * accepts and then by what it rejects with an exception.
 */
#include "platform/base/testing/hex_bytes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using qvx_testing::Hex;
using B = std::vector<uint8_t>;

// Spaces, line breaks and bars only separate; quoted text gives its characters; z and a decimal
// count give that many zero bytes, so z0 adds none.
TEST(HexFixture, ReadsEveryFormAFixtureUses) {
  const struct {
    const char* text;
    B bytes;
  } cases[] = {
      {"", {}},
      {"00 7f 80 ff", {0x00, 0x7F, 0x80, 0xFF}},
      {"0A0b|C0\n\td1", {0x0A, 0x0B, 0xC0, 0xD1}},
      {"01 \"ab\" 02", {0x01, 'a', 'b', 0x02}},
      {"\"\"", {}},
      {"ee z3 ee", {0xEE, 0, 0, 0, 0xEE}},
      {"z0 z12", B(12, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hex(c.text), c.bytes);
  }
}

// A slip in a fixture would shift every byte after it; it is refused instead.
TEST(HexFixture, RefusesWhatIsNoByte) {
  // Digits must come in adjacent pairs: \"0 1\" is not joined into one byte, and \"012\" leaves a
  // digit over.
  for (const char* text : {"0", "012", "0 1", "0x01", "01,02", "gg", "\"open", "z", "zz1"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Hex(text), std::invalid_argument);
  }
}

}  // namespace
