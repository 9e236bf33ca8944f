#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "documentshare/include/hmf/base/hmf_interface.h"

namespace {

uint16_t* Units(const char* ascii) {
  const size_t n = std::strlen(ascii);
  auto* u = new uint16_t[n + 1];
  for (size_t i = 0; i <= n; ++i) u[i] = static_cast<unsigned char>(ascii[i]);
  return u;
}

TEST(HMFHelpersTest, CopyKeepsEachKindsWidthAndDeepCopiesOwnedStorage) {
  struct Case {
    uint32_t kind;
    uint64_t bits;      // payload written
    uint64_t expected;  // payload read back from the copy (the kind's width only)
  };
  const Case cases[] = {
      {HMF_VT_UI1, 0x1122334455667788ull, 0x88},
      {HMF_VT_I2, 0x1122334455667788ull, 0x7788},
      {HMF_VT_UI4, 0x1122334455667788ull, 0x55667788},
      {HMF_VT_R8, 0x1122334455667788ull, 0x1122334455667788ull},
      {HMF_VT_EMPTY, 0x1122334455667788ull, 0},
      {13, 0x1122334455667788ull, 0},
  };
  for (const Case& c : cases) {
    tagHMFVariant from, to;
    HMFVariantInit(&from);
    HMFVariantInit(&to);
    from.vt = c.kind;
    std::memcpy(from.raw, &c.bits, 8);
    EXPECT_EQ(HMFVariantCopy(&to, &from), 1) << c.kind;
    EXPECT_EQ(to.vt, c.kind);
    uint64_t got = 0;
    std::memcpy(&got, to.raw, 8);
    EXPECT_EQ(got, c.expected) << c.kind;
  }

  tagHMFVariant text, copy;
  HMFVariantInit(&text);
  HMFVariantInit(&copy);
  text.vt = HMF_VT_WSTR;
  text.pwszVal = Units("abc");
  ASSERT_EQ(HMFVariantCopy(&copy, &text), 1);
  ASSERT_NE(copy.pwszVal, text.pwszVal);
  EXPECT_EQ(GetPDTCHARLen(copy.pwszVal), 3u);
  HMFVariantClear(&text);
  EXPECT_EQ(copy.pwszVal[2], 'c');  // the copy outlives its source
  HMFVariantClear(&copy);
  EXPECT_EQ(copy.vt, 0u);
  EXPECT_EQ(copy.pwszVal, nullptr);

  tagHMFVariant block, blockCopy;
  HMFVariantInit(&block);
  HMFVariantInit(&blockCopy);
  block.vt = HMF_VT_VDDATA;
  block.vdVal.size = 3;
  block.vdVal.data = new unsigned char[3]{1, 2, 3};
  ASSERT_EQ(HMFVariantCopy(&blockCopy, &block), 1);
  EXPECT_NE(blockCopy.vdVal.data, block.vdVal.data);
  EXPECT_EQ(blockCopy.vdVal.size, 3u);
  EXPECT_EQ(blockCopy.vdVal.data[2], 3);
  HMFVariantClear(&block);
  HMFVariantClear(&blockCopy);
}

TEST(HMFHelpersTest, NullTextCopiesAsNullAndClearOfNullIsZero) {
  tagHMFVariant from, to;
  HMFVariantInit(&from);
  HMFVariantInit(&to);
  from.vt = HMF_VT_WSTR;
  EXPECT_EQ(HMFVariantCopy(&to, &from), 1);
  EXPECT_EQ(to.vt, static_cast<uint32_t>(HMF_VT_WSTR));
  EXPECT_EQ(to.pwszVal, nullptr);
  EXPECT_EQ(HMFVariantClear(nullptr), 0);
}

TEST(HMFHelpersTest, AllocCopyStrLimits) {
  wchar_t* out = nullptr;
  EXPECT_EQ(HMFAllocCopyStr(&out, static_cast<const wchar_t*>(nullptr)), 0);
  EXPECT_EQ(out, nullptr);

  const std::wstring atLimit(1024, L'x');
  ASSERT_EQ(HMFAllocCopyStr(&out, atLimit.c_str()), 1);
  EXPECT_EQ(std::wstring(out), atLimit);
  delete[] out;
  const std::wstring over(1025, L'x');
  ASSERT_EQ(HMFAllocCopyStr(&out, over.c_str()), 1);
  EXPECT_EQ(std::wstring(out), L"");
  delete[] out;

  char* narrow = nullptr;
  const std::string longText(2000, 'y');
  ASSERT_EQ(HMFAllocCopyStr(&narrow, longText.c_str()), 1);
  EXPECT_EQ(std::strlen(narrow), 1024u);
  delete[] narrow;
}

TEST(HMFHelpersTest, StrUToAStopsAtTheFirstNonAsciiCharacter) {
  tagHMFVariant from, to;
  HMFVariantInit(&from);
  HMFVariantInit(&to);
  from.vt = HMF_VT_WSTR;
  from.pwszVal = new uint16_t[5]{'a', 'b', 0xE9, 'c', 0};
  EXPECT_EQ(HMFVariantStrUToA(to, from), 1);
  EXPECT_EQ(to.vt, static_cast<uint32_t>(HMF_VT_STR));
  EXPECT_STREQ(to.pszVal, "ab");
  HMFVariantClear(&to);

  tagHMFVariant number;
  HMFVariantInit(&number);
  number.vt = HMF_VT_I4;
  to.vt = HMF_VT_UI1;
  EXPECT_EQ(HMFVariantStrUToA(to, number), 1);
  EXPECT_EQ(to.vt, static_cast<uint32_t>(HMF_VT_UI1));  // untouched
  HMFVariantClear(&from);
}

}  // namespace
