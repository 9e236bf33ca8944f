/*
 * Checks the stored byte layout and the failure rules of the stream helpers over small memory
 * buffers and one archive. Expected bytes are spelled as hex text, so a test compares the stored
 * form itself and not just a round trip. A stream keeps its position between calls, so the order
 * of calls within a test is part of what it checks.
 */
#include "documentshare/HMF-SDK/HMFBase/hmf_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

namespace {

using hmftest::Hex;
using Bytes = std::vector<unsigned char>;

TEST(HMFStreamTest, MemStreamOfFourBytes) {
  unsigned char data[4] = {1, 2, 3, 4};
  CHMFMemStream s(data, 4);
  EXPECT_EQ(s.GetType(), 0);
  unsigned char buf[8] = {};
  // Eight bytes are asked for and four exist, so the count is 4; the next read starts at the end
  // and gives 0, not an error.
  EXPECT_EQ(s.Read(buf, 8), 4u);
  EXPECT_EQ(buf[3], 4);
  EXPECT_EQ(s.Read(buf, 8), 0u);
  EXPECT_EQ(s.Seek(HMF_SEEK_END, -1), 3);
  EXPECT_EQ(s.Seek(HMF_SEEK_BEGIN, -5), 0);    // raised to the start
  EXPECT_EQ(s.Seek(HMF_SEEK_CURRENT, 99), 4);  // lowered to the end
  // A bad offset is clamped, but an unknown origin is an error.
  EXPECT_EQ(s.Seek(static_cast<HMFSeekType>(3), 0), -1);
}

TEST(HMFStreamTest, UnboundedMemStreamHasNoEnd) {
  unsigned char data[16] = {};
  // The all-ones size means the length is unknown, so seeking from the end has nothing to count
  // from and gives -1, while writes still advance the position.
  CHMFMemStream s(data, 0xFFFFFFFFul);
  EXPECT_EQ(s.Seek(HMF_SEEK_END, 0), -1);
  EXPECT_EQ(s.Write("abcdef", 6), 6u);
  EXPECT_EQ(s.Seek(HMF_SEEK_CURRENT, 0), 6);
}

TEST(HMFStreamTest, EncodingsMatchTheirStoredBytes) {
  unsigned char buf[128] = {};
  CHMFMemStream s(buf, sizeof buf);
  uint16_t units[] = {'h', 0x20AC, 0};
  tagHMFVariant r8;
  HMFVariantInit(&r8);
  r8.vt = HMF_VT_R8;
  r8.dblVal = 1.0;
  tagHMFVariant i2;
  HMFVariantInit(&i2);
  i2.vt = HMF_VT_UI2;
  i2.wVal = 0x1234;
  tagHMFVariant block;
  HMFVariantInit(&block);
  block.vt = HMF_VT_VDDATA;
  unsigned char two[2] = {0xAA, 0xBB};
  block.vdVal = {2, two};
  ASSERT_TRUE(WriteStrToStream(&s, "ab"));
  ASSERT_TRUE(WriteStrToStream(&s, units));
  ASSERT_TRUE(WriteStrToStream(&s, static_cast<const char*>(nullptr)));
  ASSERT_TRUE(HMFVariantToStream(&s, &r8));
  ASSERT_TRUE(HMFVariantToStream(&s, &i2));
  ASSERT_TRUE(HMFVariantToStream(&s, &block));
  // The items take 6, 8, 4, 12, 6 and 10 bytes, 46 in all. Counts are little-endian and count
  // units, not bytes: the 16-bit text stores 2 and then four bytes. No terminator is stored, and
  // null text is a bare zero count.
  const Bytes want =
      Hex("02000000 \"ab\" | 02000000 6800 AC20 | 00000000 | 09000000 000000000000F03F |"
          " 05000000 3412 | 0B000000 02000000 AABB");
  ASSERT_EQ(s.Seek(HMF_SEEK_CURRENT, 0), static_cast<long>(want.size()));
  EXPECT_EQ(Bytes(buf, buf + want.size()), want);

  // And back: narrow text turns into 16-bit text.
  Bytes in = Hex("0A000000 03000000 \"x\" C3 A9 | 0C000000 00000000 | 0B000000 00000000");
  CHMFMemStream r(in.data(), static_cast<unsigned long>(in.size()));
  tagHMFVariant v;
  HMFVariantInit(&v);
  ASSERT_TRUE(HMFVariantFromStream(&r, &v));
  ASSERT_EQ(v.vt, static_cast<uint32_t>(HMF_VT_WSTR));
  EXPECT_EQ(v.pwszVal[0], 'x');
  EXPECT_EQ(v.pwszVal[1], 0xC3A9);  // the narrow-text rule pairs high bytes
  EXPECT_EQ(v.pwszVal[2], 0);
  ASSERT_TRUE(HMFVariantFromStream(&r, &v));
  EXPECT_EQ(v.vt, static_cast<uint32_t>(HMF_VT_WSTR));
  EXPECT_EQ(v.pwszVal, nullptr);               // empty text reads back as null
  // The failed read must also leave the variant with kind 0, not with the kind it had just read.
  EXPECT_FALSE(HMFVariantFromStream(&r, &v));  // a zero-size block
  EXPECT_EQ(v.vt, 0u);
}

TEST(HMFStreamTest, ZeroSizeBlockAndBadKindFailToWrite) {
  unsigned char buf[16] = {};
  CHMFMemStream s(buf, sizeof buf);
  tagHMFVdData empty{0, nullptr};
  // Unlike null text, an empty block has no stored form, so writing one fails.
  EXPECT_FALSE(WriteVdDataToStream(&s, &empty));
  tagHMFVariant bad;
  HMFVariantInit(&bad);
  bad.vt = 13;
  EXPECT_FALSE(HMFVariantToStream(&s, &bad));
}

// A stream that ends inside an item, or a count larger than what is left,
// fails the read; nothing is allocated for the count.
TEST(HMFStreamTest, ShortItemsAndOversizedCountsFail) {
  // Counts are checked against the bytes left: 05000000 asks for 5 with 2 left, and 02000000 as
  // 16-bit text needs 4 bytes with 2 left.
  const struct {
    const char* hex;
    int which;  // 0 u32, 1 narrow alloc, 2 16-bit alloc, 3 variant, 4 block
  } cases[] = {
      {"010203", 0},        {"FFFFFFFF 6162", 1}, {"05000000 6162", 1},
      {"FFFFFFFF 6100", 2}, {"02000000 6100", 2}, {"09000000 00000000", 3},
      {"06000000 0100", 3}, {"0D000000", 3},      {"FFFFFFFF AABB", 4},
  };
  for (const auto& c : cases) {
    Bytes in = Hex(c.hex);
    CHMFMemStream s(in.data(), static_cast<unsigned long>(in.size()));
    // Starts true so that a row whose kind matches no case fails the test.
    bool ok = true;
    switch (c.which) {
      case 0: {
        uint32_t v;
        ok = HMFReadU32(&s, v);
        break;
      }
      case 1: {
        char* t = nullptr;
        ok = ReadAllocStrFromStream(&s, &t);
        // A failed read must not leave the caller a pointer to free.
        EXPECT_EQ(t, nullptr);
        break;
      }
      case 2: {
        uint16_t* t = nullptr;
        ok = ReadAllocStrFromStream(&s, &t);
        EXPECT_EQ(t, nullptr);
        break;
      }
      case 3: {
        tagHMFVariant v;
        HMFVariantInit(&v);
        ok = HMFVariantFromStream(&s, &v);
        EXPECT_EQ(v.vt, 0u);
        break;
      }
      case 4: {
        tagHMFVdData d{0, nullptr};
        ok = ReadVdDataFromStream(&s, &d);
        EXPECT_EQ(d.data, nullptr);
        break;
      }
    }
    EXPECT_FALSE(ok) << c.hex;
  }
}

TEST(HMFStreamTest, StaticStringCapacity) {
  Bytes in = Hex("03000000 \"abc\" | 04000000 \"abcd\" | 00000000");
  CHMFMemStream s(in.data(), static_cast<unsigned long>(in.size()));
  char buf[4];
  // The capacity includes the terminator: "abc" fills all 4 places, while "abcd" would need 5 and
  // fails.
  ASSERT_TRUE(ReadStaticStrFromStream(&s, buf, 4));
  EXPECT_STREQ(buf, "abc");
  EXPECT_FALSE(ReadStaticStrFromStream(&s, buf, 4));
  // The first two items take 7 and 8 bytes, so the empty one starts at 15. A new stream keeps this
  // check independent of where the failed read stopped.
  CHMFMemStream again(in.data() + 15, 4);
  // Filled with a non-zero byte so that the zeros can only come from the read, which must clear
  // the whole buffer and not just its first place.
  std::memset(buf, 'z', sizeof buf);
  ASSERT_TRUE(ReadStaticStrFromStream(&again, buf, 4));
  EXPECT_EQ(Bytes(buf, buf + 4), Bytes(4, 0));
}

TEST(HMFStreamTest, ArchiveStreamForwardsAndKnowsWhatIsLeft) {
  CPDMemArchive ar;
  CHMFPdStream w(ar);
  EXPECT_EQ(w.GetType(), 2);
  ASSERT_TRUE(HMFWriteU32(&w, 0x01020304));
  ASSERT_TRUE(WriteStrToStream(&w, "hi"));
  EXPECT_EQ(w.Seek(HMF_SEEK_BEGIN, 0), 0);
  // Four bytes for the number, four for the text count and two for "hi".
  EXPECT_EQ(HMFStreamBytesLeft(&w), 10u);
  uint32_t v;
  ASSERT_TRUE(HMFReadU32(&w, v));
  EXPECT_EQ(v, 0x01020304u);
  char* t = nullptr;
  ASSERT_TRUE(ReadAllocStrFromStream(&w, &t));
  EXPECT_STREQ(t, "hi");
  // The text was allocated with new[] for the caller, who must free it.
  delete[] t;
  EXPECT_EQ(w.Seek(static_cast<HMFSeekType>(7), 0), -1);
}

}  // namespace
