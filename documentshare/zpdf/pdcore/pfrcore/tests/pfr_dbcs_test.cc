/*
 * Checks the translation of double-byte character codes through tables of 4-byte records, each a
 * big-endian source code followed by its target. The fixture lays out a bundle in a temporary
 * folder and hands it to SetTranslatorBundle, which has to happen before DBCSTranslator or
 * LoadTranslator can find a table. The registered bundle and the load counter outlive a single
 * call, so each fixture test registers its own bundle and unregisters it afterwards. BSearch is
 * tested apart, on an array in memory.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_dbcs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/bundle.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A bundle folder whose resources hold table 128 (0x8140 -> 0x3000,
// 0x8141 -> 0x3001) and table 129 (0x3000 -> 0x8140), written by hand.
class DbcsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array rather than
    // a pointer to a literal.
    char pattern[] = "/tmp/dbcs_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    const fs::path bundle = root_ / "tables.bundle";
    fs::create_directories(bundle / "Resources");
    std::ofstream(bundle / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>test.dbcs.tables</string></dict></plist>\n";
    WriteFile(bundle / "Resources" / "DBCt-128.bin", {0x81, 0x40, 0x30, 0x00, 0x81, 0x41, 0x30, 0x01});
    WriteFile(bundle / "Resources" / "DBCt-129.bin", {0x30, 0x00, 0x81, 0x40});
    bundle_ = platform::Bundle::Open(bundle.string());
    ASSERT_NE(bundle_, nullptr);
    SetTranslatorBundle(bundle_.get());
  }
  void TearDown() override {
    // Unregister first: the translator was given a plain pointer, which must not outlive the
    // bundle that bundle_ owns.
    SetTranslatorBundle(nullptr);
    bundle_.reset();
    fs::remove_all(root_);
  }
  fs::path root_;
  std::unique_ptr<platform::Bundle> bundle_;
};

// The pair of encodings selects the table: 1 to 0 uses 128, 0 to 1 uses 129, and equal encodings
// have none. A code without a record passes through and the call still succeeds, as 0x0041 does in
// the first case and 0x8141 in the second.
TEST_F(DbcsTest, EncodingPairsPickTheirTables) {
  struct Case {
    int16_t from, to;
    std::vector<uint16_t> in;
    int result;
    std::vector<uint16_t> out;
  } cases[] = {
      {1, 0, {0x8141, 0x0041}, kDbcsOk, {0x3001, 0x0041}},
      {0, 1, {0x3000, 0x8141}, kDbcsOk, {0x8140, 0x8141}},
      {1, 1, {0x8141}, kDbcsUnsupported, {0x8141}},
      {0, 0, {0x8141}, kDbcsUnsupported, {0x8141}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    std::vector<uint16_t> out = c.in;
    // 99 is no possible result for these inputs, so finding it afterwards shows that a refused
    // call left count alone.
    uint32_t count = 99;
    EXPECT_EQ(DBCSTranslator(c.in.data(), c.from, static_cast<uint32_t>(c.in.size()), out.data(), c.to, count, 0),
              c.result);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(count, c.result == kDbcsOk ? c.in.size() : 99u);
  }
}

TEST_F(DbcsTest, MissingTableIsReportedAndCodesStay) {
  fs::remove(root_ / "tables.bundle" / "Resources" / "DBCt-129.bin");
  SetTranslatorBundle(bundle_.get());
  const uint16_t in[] = {0x3000};
  uint16_t out[] = {0x1234};
  uint32_t count = 0;
  EXPECT_EQ(DBCSTranslator(in, 0, 1, out, 1, count, 0), kDbcsNoTable);
  EXPECT_EQ(out[0], 0x1234);
  // Table 128 is still on disk, but without a registered bundle it cannot be reached.
  SetTranslatorBundle(nullptr);
  EXPECT_EQ(DBCSTranslator(in, 1, 1, out, 0, count, 0), kDbcsNoTable);
}

TEST_F(DbcsTest, LoadedTableIsKeptUntilAnotherIsAsked) {
  // Only differences are compared, since earlier tests in the same process may have loaded tables.
  const uint32_t before = TranslatorLoadCount();
  const std::vector<uint8_t>* first = LoadTranslator(128);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadTranslator(128), first);
  EXPECT_EQ(TranslatorLoadCount(), before + 1);
  ASSERT_NE(LoadTranslator(129), nullptr);
  EXPECT_EQ(LoadTranslator(129)->size(), 4u);
  EXPECT_EQ(TranslatorLoadCount(), before + 2);
  EXPECT_EQ(LoadTranslator(130), nullptr);
}

// The tables the build writes: Shift_JIS double-byte codes and UTF-16.
TEST_F(DbcsTest, BuiltTablesTranslateShiftJisBothWays) {
  for (const char* name : {"DBCt-128.bin", "DBCt-129.bin"}) {
    fs::copy_file(fs::path(PFR_DBCT_DIR) / name, root_ / "tables.bundle" / "Resources" / name,
                  fs::copy_options::overwrite_existing);
  }
  SetTranslatorBundle(bundle_.get());
  struct Case {
    int16_t from, to;
    std::vector<uint16_t> in, out;
  } cases[] = {
      // ideographic space and comma, hiragana a, katakana a, a kanji; ASCII stays
      {1, 0, {0x8140, 0x8141, 0x82A0, 0x8341, 0x88EA, 0x0041}, {0x3000, 0x3001, 0x3042, 0x30A2, 0x4E00, 0x0041}},
      {0, 1, {0x3000, 0x3001, 0x3042, 0x30A2, 0x4E00, 0x0041}, {0x8140, 0x8141, 0x82A0, 0x8341, 0x88EA, 0x0041}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::vector<uint16_t> out = c.in;
    uint32_t count = 0;
    ASSERT_EQ(DBCSTranslator(c.in.data(), c.from, static_cast<uint32_t>(c.in.size()), out.data(), c.to, count, 0),
              kDbcsOk);
    EXPECT_EQ(out, c.out);
  }
  // Both tables are sorted by their source code, as the search needs.
  for (int16_t id : {128, 129}) {
    const std::vector<uint8_t>* table = LoadTranslator(id);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size() % 4, 0u);
    EXPECT_GT(table->size() / 4, 6000u);
    // Each record is compared with the one before it. The strict comparison also rules out
    // duplicate source codes, and the size check above keeps i + 1 inside the table.
    for (size_t i = 4; i < table->size(); i += 4) {
      ASSERT_LT(((*table)[i - 4] << 8) | (*table)[i - 3], ((*table)[i] << 8) | (*table)[i + 1]) << id << " " << i;
    }
  }
}

// The hits are the first, middle and last record; the misses lie below, between and above them.
// Sources of 0x8000 and up would sort wrongly if compared as signed 16-bit values.
TEST(DbcsSearchTest, FindsExactSourceCodes) {
  const uint8_t table[] = {0x00, 0x10, 0, 1, 0x80, 0x00, 0, 2, 0xFF, 0xFE, 0, 3};
  struct Case {
    uint16_t code;
    bool found;
    uint32_t index;
  } cases[] = {{0x0010, true, 0}, {0x8000, true, 1}, {0xFFFE, true, 2}, {0x0001, false, 0}, {0xFFFF, false, 0},
               {0x7FFF, false, 0}};
  for (const Case& c : cases) {
    uint32_t index = 0;
    EXPECT_EQ(BSearch(table, index, c.code, 3), c.found) << c.code;
    if (c.found) {
      EXPECT_EQ(index, c.index);
    }
  }
  uint32_t index = 0;
  // With a count of 0 the record for 0x0010 must not be looked at, though it is there.
  EXPECT_FALSE(BSearch(table, index, 0x0010, 0));
}

}  // namespace
