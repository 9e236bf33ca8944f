#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

namespace {

using namespace pdobjtest;

using StringObjectTest = ObjectTest;

TEST_F(StringObjectTest, HandWrittenRecordsInBothEncodings) {
  const RecordFixture cases[] = {
      // a, b as UTF-16: flag 1, length 2, the units and a zero unit.
      {"utf-16", "05 00 30 10 00  01 02 00 00 00 61 00 62 00 00 00", "30 00 0F 00  01 02 00 00 00 61 00 62 00 00 00"},
      // a, b as 8-bit text: flag 0, length 2, the bytes and a NUL.
      {"8-bit", "05 00 30 0D 00  00 02 00 00 00 61 62 00", "30 00 0C 00  00 02 00 00 00 61 62 00"},
      // Empty: flag and length only.
      {"empty", "05 00 30 0A 00  01 00 00 00 00", "30 00 09 00  01 00 00 00 00"},
  };
  for (const auto& c : cases) ExpectReadAndWrittenBack(doc, c);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto obj = ReadByFactory(doc, Hex(c.current), PDSER_CURRENT);
    ASSERT_TRUE(obj);
    auto* s = static_cast<CPDStringObject*>(obj.get());
    if (std::string(c.name) == "empty") {
      EXPECT_EQ(s->GetPDString(), nullptr);
      EXPECT_EQ(s->GetSerializeSize(), 20u);
    } else {
      ASSERT_NE(s->GetPDString(), nullptr);
      EXPECT_STREQ(s->GetPDString(), L"ab");
    }
  }
}

TEST_F(StringObjectTest, WriterMatchesTheFixture) {
  CPDStringObject s;
  s.SetPDDocument(&doc);
  const unsigned char units[] = {0x61, 0x00, 0x62, 0x00};
  s.SetPDStringObjectStru(tagPDStringObject{1, 2});
  ASSERT_TRUE(s.SetPDStringObjectExtraData(units, 1, 2));
  EXPECT_EQ(Write(s, PDSER_CURRENT), Hex("05 00 30 10 00  01 02 00 00 00 61 00 62 00 00 00"));
  EXPECT_EQ(s.GetSerializeSize(), 26u);
}

TEST_F(StringObjectTest, SizeFieldSwitches) {
  const struct {
    unsigned char flag;
    unsigned long length;
    int width;
  } cases[] = {
      {1, 99, 1}, {1, 100, 2}, {0, 199, 1}, {0, 200, 2}, {1, 4999, 2}, {1, 5000, 4}, {0, 5000, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.flag) + "/" + std::to_string(c.length));
    std::vector<unsigned char> chars(2 * c.length, 0x41);
    CPDStringObject s;
    s.SetPDDocument(&doc);
    s.SetPDStringObjectStru(tagPDStringObject{c.flag, static_cast<uint32_t>(c.length)});
    ASSERT_TRUE(s.SetPDStringObjectExtraData(chars.data(), c.flag, c.length));
    EXPECT_EQ(SizeWidthOf(Write(s, PDSER_CURRENT)), c.width);
  }
}

// The byte count must be below the archive's size and in the record; it is
// computed in 64 bits, so a huge UTF-16 length cannot wrap to a small one.
TEST_F(StringObjectTest, ByteCountChecks) {
  const struct {
    const char* name;
    const char* body;
    bool ok;
  } cases[] = {
      {"fits", "00 02 00 00 00 61 62 00 FF", true},
      {"characters beyond the record", "00 04 00 00 00 61 62 63 00", false},
      {"utf-16 length 0x80000000", "01 00 00 00 80 61 00 62 00 00 00", false},
      {"utf-16 length 0xFFFFFFFF", "01 FF FF FF FF 61 00 62 00 00 00", false},
      {"8-bit length 0xFFFFFFFF", "00 FF FF FF FF 61 62 00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body = Hex(c.body);
    CPDMemArchive ar(body.data(), body.size(), 0);
    CPDStringObject s;
    EXPECT_EQ(s.ReadCoreData_Early(ar), c.ok);
    EXPECT_EQ(s.GetPDStringA() != nullptr, c.ok);
  }
  // 0x80000000 doubled is 2^32: refused in a full record too.
  CPDStringObject s;
  s.SetPDDocument(&doc);
  EXPECT_FALSE(Read(s, Hex("05 00 30 10 00  01 00 00 00 80 61 00 62 00 00 00"), PDSER_CURRENT));
  EXPECT_EQ(s.GetPDStringA(), nullptr);
}

TEST_F(StringObjectTest, EarlyReaderReportsTheBodyResult) {
  CPDStringObject s;
  s.SetPDDocument(&doc);
  EXPECT_FALSE(Read(s, Hex("30 00 0F 00  01 FF FF FF 7F 61 00 62 00 00 00"), PDSER_EARLY));
}

TEST_F(StringObjectTest, Decoding) {
  const struct {
    const char* name;
    unsigned char flag;
    std::vector<unsigned char> chars;
    std::wstring text;
  } cases[] = {
      {"double-byte pair", 0, {0x41, 0x82, 0xA0, 0x42}, std::wstring{0x41, 0x82A0, 0x42}},
      {"zero unit inside", 1, {0x61, 0x00, 0x00, 0x00, 0x62, 0x00}, L"a"},
      {"no surrogate joining", 1, {0x3D, 0xD8, 0x00, 0xDE}, std::wstring{0xD83D, 0xDE00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned long length = c.flag == 1 ? c.chars.size() / 2 : c.chars.size();
    CPDStringObject s;
    s.SetPDStringObjectStru(tagPDStringObject{c.flag, static_cast<uint32_t>(length)});
    ASSERT_TRUE(s.SetPDStringObjectExtraData(c.chars.data(), c.flag, length));
    ASSERT_NE(s.GetPDString(), nullptr);
    EXPECT_EQ(std::wstring(s.GetPDString()), c.text);
    EXPECT_EQ(s.GetPDStringObjectStru().dwLength, length);
  }
}

TEST_F(StringObjectTest, Compare) {
  auto make = [](unsigned char flag, std::vector<unsigned char> chars, unsigned long length) {
    auto s = std::make_unique<CPDStringObject>();
    s->SetPDStringObjectStru(tagPDStringObject{flag, static_cast<uint32_t>(length)});
    s->SetPDStringObjectExtraData(chars.data(), flag, length);
    return s;
  };
  auto a = make(1, {0x61, 0x00, 0x62, 0x00}, 2);
  auto b = make(1, {0x61, 0x00, 0x62, 0x00}, 2);
  auto c = make(0, {0x61, 0x62}, 2);
  auto d = make(1, {0x61, 0x00, 0x63, 0x00}, 2);
  auto e1 = make(0, {}, 0);
  auto e2 = make(0, {}, 0);
  EXPECT_EQ(a->Compare(b.get()), 1);
  EXPECT_EQ(a->Compare(c.get()), 0);
  EXPECT_EQ(a->Compare(d.get()), 0);
  EXPECT_EQ(e1->Compare(e2.get()), 1);
  EXPECT_EQ(a->Compare(e1.get()), 0);
}

}  // namespace
