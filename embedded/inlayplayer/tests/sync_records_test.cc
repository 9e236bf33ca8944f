/*
 * Pins the byte layout of scene records and web commands by comparing parser and builder with
 * bytes written out by hand. Numbers are little-endian 32-bit fields, so the expected bytes do not
 * come from the code under test. Refusals come at two levels: Parse turns down a record whose
 * frame does not fit, while a web command may parse and still have no address to give.
 */
#include "embedded/inlayplayer/sync_records.h"

#include <gtest/gtest.h>

#include "platform/base/testing/hex_bytes.h"

using qvx_testing::Hex;

namespace {

// The length counts the whole record, itself included: ten fields of four bytes make 40, or 0x28.
// The value 5000 is 0x1388, written as 88 13 00 00.
TEST(SyncRecordsTest, SceneRecordFromHandWrittenBytes) {
  // length 40, command 10, status 4, full screen 0, unit 0, value 5000,
  // extra 0, flash properties {0, 0, 1}.
  const auto bytes = Hex(
      "28000000 0A000000 | 04000000 00000000 | 00000000 88130000 00000000 |"
      " 00000000 00000000 01000000");
  CSceneRecord r;
  ASSERT_TRUE(CSceneRecord::Parse(bytes, r));
  EXPECT_EQ(r.command(), 10u);
  const tagVideoStatus s = r.scene();
  EXPECT_EQ(s.nStatus, 4);
  EXPECT_EQ(s.bFullScreen, 0);
  EXPECT_EQ(s.pos.m_nUnit, 0);
  EXPECT_EQ(s.pos.m_nValue, 5000);
  EXPECT_EQ(s.pos.m_nExtra, 0);
  EXPECT_EQ(s.flash, (tagFlashProps{0, 0, 1}));

  // The writer gives back the same bytes, field for field.
  EXPECT_EQ(CSceneRecord::BuildScene(s), bytes);

  // Each field gets a different value, so two fields swapped in the writer would show; -1 comes
  // out as FFFFFFFF.
  tagVideoStatus odd;
  odd.nStatus = 3;
  odd.bFullScreen = 1;
  odd.pos.m_nUnit = 2;
  odd.pos.m_nValue = -1;
  odd.pos.m_nExtra = 9;
  odd.flash = tagFlashProps{5, 6, 7};
  EXPECT_EQ(CSceneRecord::BuildScene(odd),
            Hex("28000000 0A000000 03000000 01000000 02000000 FFFFFFFF 09000000 05000000 06000000 "
                "07000000"));
}

TEST(SyncRecordsTest, SceneRecordsThatDoNotFitAreRefused) {
  const auto good = Hex(
      "28000000 0A000000 04000000 00000000 00000000 88130000 00000000 00000000 00000000 01000000");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  // Changes only the low byte of the length and leaves the 40 bytes alone, so 0x29 claims 41 and
  // 0x27 claims 39. Both must fail: the length has to match exactly.
  auto with_length = [&](uint8_t len) {
    auto b = good;
    b[0] = len;
    return b;
  };
  // The short scene and the short request state their true lengths, 12 and 10, so they are refused
  // for a payload too small for their command. Command 11 has no payload rule to break and passes
  // with its header alone.
  const Case cases[] = {
      {"length field one larger", with_length(0x29), false},
      {"length field one smaller", with_length(0x27), false},
      {"header only", Hex("08000000 0A000000"), false},
      {"short header", Hex("08000000 0A00"), false},
      {"scene payload short", Hex("0C000000 0A000000 04000000"), false},
      {"request without its user", Hex("0A000000 09000000 0700"), false},
      {"request", Hex("0C000000 09000000 07000000"), true},
      {"unknown command, empty", Hex("08000000 0B000000"), true},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    CSceneRecord r;
    EXPECT_EQ(CSceneRecord::Parse(c.bytes, r), c.ok) << c.what;
  }
  CSceneRecord r;
  ASSERT_TRUE(CSceneRecord::Parse(Hex("0C000000 09000000 07000000"), r));
  EXPECT_EQ(r.requesting_user(), 7u);
  EXPECT_EQ(CSceneRecord::BuildRequestScene(7), Hex("0C000000 09000000 07000000"));
}

TEST(SyncRecordsTest, WebCommandsFromHandWrittenBytes) {
  // Command 1, "a.com" in UTF-16LE with its terminator.
  const auto navigate = Hex("01000000 6100 2E00 6300 6F00 6D00 0000");
  CWebCommand c;
  ASSERT_TRUE(CWebCommand::Parse(navigate, c));
  EXPECT_EQ(c.command(), 1u);
  std::u16string address;
  ASSERT_TRUE(c.address(address));
  EXPECT_EQ(address, u"a.com");
  EXPECT_EQ(CWebCommand::BuildNavigate(u"a.com"), navigate);
  // A character above 0xFF keeps its byte order.
  EXPECT_EQ(CWebCommand::BuildNavigate(u"\u4E2D"), Hex("01000000 2D4E 0000"));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool has_address;
  };
  const Case cases[] = {
      {"odd payload", Hex("01000000 6100 00"), false},
      {"no terminator", Hex("01000000 6100 2E00"), false},
      {"empty address", Hex("01000000 0000"), true},
      {"bytes after the terminator", Hex("01000000 6100 0000 6200"), true},
      {"request address is no address", Hex("02000000"), false},
  };
  for (const Case& k : cases) {
    CWebCommand w;
    // Parsing succeeds for every row; only address() tells a usable text from a bad one.
    ASSERT_TRUE(CWebCommand::Parse(k.bytes, w)) << k.what;
    std::u16string a;
    EXPECT_EQ(w.address(a), k.has_address) << k.what;
  }
  // Three bytes cannot hold the four-byte command, so here Parse itself fails.
  CWebCommand w;
  EXPECT_FALSE(CWebCommand::Parse(Hex("010000"), w));

  // 1024 characters are an address; 1025 are refused.
  for (size_t n : {size_t{1024}, size_t{1025}}) {
    // The builder and Parse both let 1025 characters through; the limit is kept by address().
    CWebCommand big;
    ASSERT_TRUE(CWebCommand::Parse(CWebCommand::BuildNavigate(std::u16string(n, u'x')), big));
    std::u16string a;
    EXPECT_EQ(big.address(a), n == 1024) << n;
  }
}

}  // namespace
