/*
 * Pins down the stored bytes and the position, error and buffer rules of the archive classes. The
 * encoding tests write a value to a memory archive, compare its raw bytes, rewind and read it
 * back, so a matching mistake in writer and reader still shows. Later tests cover storage growth,
 * attached buffers and read limits. The file tests run in a fresh directory each and compare what
 * the archive reports with what the file system holds.
 */
#include "documentshare/include/hmf/kq/pd_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Copies from the buffer's start up to the archive size, wherever the current position is.
Bytes Contents(CPDMemArchive& ar) {
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// The closures hide the field's type, so one loop can run over fields of different C++ types.
struct FieldCase {
  const char* name;
  std::function<void(CPDArchive&)> write;
  Bytes expected;
  // Reads the field back from ar and says whether it equals what was written.
  std::function<bool(CPDArchive&)> readBack;
};

// T is named at each call because it selects the stream operator under test; a bare -2 would pick
// int. Comparing with memcmp checks the exact bit pattern, for floating-point values too.
template <class T>
FieldCase Scalar(const char* name, T value, Bytes expected) {
  return {name, [value](CPDArchive& ar) { ar << value; }, std::move(expected),
          [value](CPDArchive& ar) {
            T got{};
            ar >> got;
            return std::memcmp(&got, &value, sizeof got) == 0;
          }};
}

TEST(PDArchiveTest, EveryFieldTypeIsWrittenLittleEndianAndReadBack) {
  const std::vector<FieldCase> cases = {
      Scalar<unsigned char>("u8", 0xA5, {0xA5}),
      Scalar<char>("char", 'z', {'z'}),
      Scalar<unsigned short>("u16", 0x1234, {0x34, 0x12}),
      Scalar<short>("i16", -2, {0xFE, 0xFF}),
      Scalar<unsigned int>("u32", 0x01020304u, {4, 3, 2, 1}),
      Scalar<int>("i32", -3, {0xFD, 0xFF, 0xFF, 0xFF}),
      Scalar<unsigned long>("unsigned long is 32-bit", 258ul, {0x02, 0x01, 0, 0}),
      Scalar<long>("long is 32-bit", -2l, {0xFE, 0xFF, 0xFF, 0xFF}),
      Scalar<float>("float", 1.0f, {0, 0, 0x80, 0x3F}),
      Scalar<double>("double", -2.0, {0, 0, 0, 0, 0, 0, 0, 0xC0}),
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new archive for each case, so that its contents are that one field and nothing else.
    CPDMemArchive ar;
    c.write(ar);
    EXPECT_EQ(Contents(ar), c.expected);
    // Writing leaves the position at the end, so without this the read would find no bytes.
    ar.Seek(CPDArchive::PDSeekBegin, 0);
    EXPECT_TRUE(c.readBack(ar));
    // Shows that the reader took exactly as many bytes as the writer stored.
    EXPECT_EQ(ar.Tell(), ar.GetArchiveSize());
    EXPECT_FALSE(ar.HasReadError());
  }
}

// Each long takes four of the eight bytes. Where long has 64 bits, the signed one must widen to -1
// and the unsigned one must keep its upper half zero.
TEST(PDArchiveTest, LongValuesAreSignOrZeroExtendedOnRead) {
  unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  CPDMemArchive ar(bytes, sizeof bytes, 0);
  long s = 0;
  unsigned long u = 0;
  ar >> s >> u;
  EXPECT_EQ(s, -1);
  EXPECT_EQ(u, 0xFFFFFFFFul);
}

TEST(PDArchiveTest, HostOrderVariantKeepsHostOrder) {
  CPDCMemArchive ar;
  ar << 258ul;
  // The expected bytes come from the host's own uint32_t, so the test holds on a machine of either
  // byte order.
  const uint32_t host = 258;
  Bytes expected(4);
  std::memcpy(expected.data(), &host, 4);
  EXPECT_EQ(Contents(ar), expected);
  EXPECT_EQ(ar.Swap(nullptr, 4), 4);
}

TEST(PDArchiveTest, ShortFieldReadsNothingAndFlagsTheError) {
  unsigned char bytes[] = {1, 2, 3};
  CPDMemArchive ar(bytes, sizeof bytes, 0);
  // A marker value: finding 77 afterwards proves the failed read did not touch the variable.
  unsigned int v = 77;
  ar >> v;
  EXPECT_EQ(v, 77u);
  EXPECT_TRUE(ar.HasReadError());
  EXPECT_EQ(ar.Tell(), 0);  // the partial read was undone
  unsigned short w = 0;
  // The error flag does not block later reads. From position 0 the two bytes 1 and 2 give 0x0201.
  ar >> w;
  EXPECT_EQ(w, 0x0201);
}

// Colour pairs: (back, fore, flags in) -> bytes, flags out, bytes consumed.
TEST(PDArchiveTest, ColourPairEncodings) {
  // In these cases flag 0x20 comes out when the back colour is stored through the table and 0x40
  // when the fore colour is; with both, one byte holds the pair. The low five bits pass through.
  // In the third case 0x43 becomes 0x23: 0x03 is kept, the old 0x40 is dropped and 0x20 is set.
  struct Case {
    tagPDColor back, fore;
    unsigned char flagsIn;
    Bytes bytes;
    unsigned char flagsOut;
    int consumed;
  };
  const std::vector<Case> cases = {
      {{192, 192, 192}, {0, 0, 128}, 0x00, {0xC3}, 0x60, 1},
      {{1, 2, 3}, {255, 255, 255}, 0x00, {1, 2, 3, 1}, 0x40, 4},
      {{255, 0, 0}, {9, 8, 7}, 0x43, {4, 9, 8, 7}, 0x23, 4},
      {{1, 1, 1}, {2, 2, 2}, 0x7F, {1, 1, 1, 2, 2, 2}, 0x1F, 6},
  };
  for (const Case& c : cases) {
    CPDMemArchive ar;
    tagPDColor back = c.back, fore = c.fore;
    EXPECT_EQ(ar.WriteBackandForeColor(back, fore, c.flagsIn), c.flagsOut);
    EXPECT_EQ(Contents(ar), c.bytes);
    ar.Seek(CPDArchive::PDSeekBegin, 0);
    tagPDColor b2{}, f2{};
    // The reader needs the flags the writer returned, because the bytes alone do not tell which
    // form each colour has.
    EXPECT_EQ(ar.ReadBackandForeColor(b2, f2, c.flagsOut), c.consumed);
    EXPECT_EQ(std::memcmp(&b2, &c.back, 3), 0);
    EXPECT_EQ(std::memcmp(&f2, &c.fore, 3), 0);
    EXPECT_EQ(ar.Tell(), ar.GetArchiveSize());
  }
  EXPECT_EQ(CPDArchive::SearchDefaultClrTable({0, 128, 128}), 15);
  // One step away from the table colour above gives 127, the answer for no match, so near colours
  // are not rounded.
  EXPECT_EQ(CPDArchive::SearchDefaultClrTable({0, 128, 129}), 127);
}

// Variants: every kind written to its stored bytes and read back equal.
TEST(PDArchiveTest, VariantRecordsRoundTrip) {
  // The payload is what follows the four-byte kind. Kinds 0 and 99 have none, so only the kind
  // itself is stored.
  struct Case {
    int kind;
    std::function<void(tagPDVariantEx&)> fill;
    Bytes payload;
  };
  // Static so that the lambdas below can use these arrays without capturing them.
  static uint16_t units[] = {0x61, 0x62};
  static char text[] = "hey";
  static unsigned char data[] = {9, 8};
  const std::vector<Case> cases = {
      {1, [](tagPDVariantEx& v) { v.u8 = 200; }, {200}},
      {2, [](tagPDVariantEx& v) { v.i8 = -1; }, {0xFF}},
      {4, [](tagPDVariantEx& v) { v.i16 = -2; }, {0xFE, 0xFF}},
      {5, [](tagPDVariantEx& v) { v.u16 = 0x0102; }, {2, 1}},
      {6, [](tagPDVariantEx& v) { v.i32 = -1; }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {7, [](tagPDVariantEx& v) { v.u32 = 7; }, {7, 0, 0, 0}},
      {8, [](tagPDVariantEx& v) { v.f = 1.0f; }, {0, 0, 0x80, 0x3F}},
      {9, [](tagPDVariantEx& v) { v.d = 1.0; }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {10, [](tagPDVariantEx& v) { v.strA = {3, text}; }, {3, 0, 0, 0, 'h', 'e', 'y'}},
      {11, [](tagPDVariantEx& v) { v.data = {2, data}; }, {2, 0, 0, 0, 9, 8}},
      {12, [](tagPDVariantEx& v) { v.strW = {2, units}; }, {2, 0, 0, 0, 0x61, 0, 0x62, 0}},
      {13, [](tagPDVariantEx& v) { v.words[0] = 1; v.words[1] = 0xFFFFFFFF; },
       {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {15, [](tagPDVariantEx& v) { v.words[0] = 0x030201; }, {1, 2, 3}},
      {16, [](tagPDVariantEx& v) { v.words[0] = 0x04030201; }, {1, 2, 3, 4}},
      {17, [](tagPDVariantEx& v) { v.words[0] = 0x00020001; }, {1, 0, 2, 0}},
      {20, [](tagPDVariantEx& v) { v.words[0] = 0x00020001; v.words[1] = 0x00040003; },
       {1, 0, 2, 0, 3, 0, 4, 0}},
      {21, [](tagPDVariantEx& v) { for (int i = 0; i < 4; ++i) v.words[i] = i + 1; },
       {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
      {26, [](tagPDVariantEx& v) {
         // Eight bytes in memory but seven in the archive: the 0 at index 5 is left out when
         // stored, and the 0x80 and 0x0D after it move up.
         unsigned char t[8] = {12, 34, 56, 78, 12, 0, 0x80, 0x0D};
         std::memcpy(v.words, t, 8);
       },
       {12, 34, 56, 78, 12, 0x80, 0x0D}},
      {-1, [](tagPDVariantEx& v) { v.block = {uint32_t(-5), 2, data}; },
       {0xFB, 0xFF, 2, 0, 0, 0, 9, 8}},
      {0, [](tagPDVariantEx&) {}, {}},
      {99, [](tagPDVariantEx&) {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    tagPDVariantEx v;
    PDVariantInit(&v);
    v.type = c.kind;
    c.fill(v);
    CPDMemArchive ar;
    ar << v;
    // The kind is stored as a 32-bit little-endian number; the non-negative kinds here fit in its
    // first byte, while -1 fills all four with 0xFF.
    Bytes expected = {static_cast<unsigned char>(c.kind), 0, 0, 0};
    if (c.kind < 0) expected = {0xFF, 0xFF, 0xFF, 0xFF};
    expected.insert(expected.end(), c.payload.begin(), c.payload.end());
    EXPECT_EQ(Contents(ar), expected);

    ar.Seek(CPDArchive::PDSeekBegin, 0);
    tagPDVariantEx r;
    PDVariantInit(&r);
    ar >> r;
    EXPECT_FALSE(ar.HasReadError());
    EXPECT_EQ(ar.Tell(), ar.GetArchiveSize());
    // Written again, the read variant gives the same bytes.
    CPDMemArchive again;
    // Comparing the bytes of a second write avoids comparing the variants themselves, whose
    // pointers differ after a read.
    again << r;
    EXPECT_EQ(Contents(again), expected);
    if (c.kind == 10) {
      // Index 3 lies one past the stored count for "hey"; the terminator is added on reading and
      // is not part of the archive.
      EXPECT_EQ(r.strA.chars[3], 0);  // terminated in memory
    }
    if (c.kind == 12) {
      EXPECT_EQ(r.strW.units[2], 0);
    }
    // Only r is cleared, as its blocks were made by the read; the pointers in v lead to the static
    // arrays above.
    PDVariantClear(&r);
  }
}

TEST(PDArchiveTest, VariantCountBeyondTheBytesThereIsRefused) {
  // Kind 11 claiming 0x7FFFFFFF bytes with 2 present: nothing allocated.
  unsigned char bytes[] = {11, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
  CPDMemArchive ar(bytes, sizeof bytes, 0);
  tagPDVariantEx v;
  PDVariantInit(&v);
  ar >> v;
  EXPECT_TRUE(ar.HasReadError());
  EXPECT_EQ(v.data.bytes, nullptr);
  // The claimed size must not survive the failure, or later code would trust a length with no
  // block behind it.
  EXPECT_EQ(v.data.size, 0u);
  // A negative count as well.
  unsigned char neg[] = {12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  CPDMemArchive ar2(neg, sizeof neg, 0);
  // Reuses the variant of the failed read, so a refusal must leave it fit for another one. The
  // count here is -1 as a signed number.
  ar2 >> v;
  EXPECT_TRUE(ar2.HasReadError());
  EXPECT_EQ(v.strW.units, nullptr);
}

TEST(PDArchiveTest, WritingNullBlockVariantsStoresCountZero) {
  tagPDVariantEx v;
  PDVariantInit(&v);
  v.type = 11;
  // A size of 40 with no block behind it. The write corrects the variant in place as well as
  // storing zero, which the check on v.data.size shows.
  v.data.size = 40;
  CPDMemArchive ar;
  ar << v;
  EXPECT_EQ(v.data.size, 0u);
  EXPECT_EQ(Contents(ar), (Bytes{11, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PDArchiveTest, MemoryArchiveWriteSeekAndRead) {
  CPDMemArchive ar;
  unsigned char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(ar.Write(ten, 10), 10);
  EXPECT_EQ(ar.Seek(CPDArchive::PDSeekBegin, 4), 4);
  // Overwrites bytes 4 and 5 inside the existing ten, so the size stays 10 while the position
  // moves to 6.
  EXPECT_EQ(ar.Write(ten, 2), 2);
  EXPECT_EQ(ar.GetArchiveSize(), 10);
  EXPECT_EQ(ar.Tell(), 6);
  // A memory archive clamps a seek to its contents: past the end gives 10, and before the start
  // gives 0.
  EXPECT_EQ(ar.Seek(CPDArchive::PDSeekEnd, 5), 10);
  EXPECT_EQ(ar.Seek(CPDArchive::PDSeekBegin, -3), 0);
  EXPECT_EQ(ar.Seek(CPDArchive::PDSeekBegin, 7), 7);
  unsigned char out[8];
  std::memset(out, 0xEE, sizeof out);
  // Three bytes remain from position 7. The 0xEE fill shows that the rest of the caller's buffer
  // stays untouched.
  EXPECT_EQ(ar.Read(out, 8), 3);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[3], 0xEE);
  EXPECT_EQ(ar.Read(out, 8), 0);
  EXPECT_EQ(ar.Write(nullptr, 3), 0);
  // Must be refused before any copying, since the source holds only ten bytes. The length is one
  // more than a signed 32-bit number can hold.
  EXPECT_EQ(ar.Write(ten, 0x80000000ul), 0);
  EXPECT_EQ(ar.GetArchiveSize(), 10);
}

TEST(PDArchiveTest, OwnStorageGrowsInStepsOf4096) {
  CPDMemArchive ar;
  // The first 256 bytes are there before anything is written.
  EXPECT_EQ(ar.GetBufferSize(), 256u);
  std::vector<unsigned char> bytes(5000, 7);
  ar.Write(bytes.data(), 300);
  EXPECT_EQ(ar.GetBufferSize(), 4096u);
  ar.Write(bytes.data(), 5000);
  // 300 and 5000 bytes make 5300, which needs two steps of 4096.
  EXPECT_EQ(ar.GetBufferSize(), 8192u);
}

TEST(PDArchiveTest, OwnStorageAtLeastDoublesWhenItGrows) {
  CPDMemArchive ar;
  const unsigned char byte = 9;
  // 16,385 bytes a byte at a time: 4096, 8192, 16384, then 32768 (not the
  // next step, 20480).
  for (int i = 0; i < 16385; ++i) ar.Write(&byte, 1);
  // The last byte does not fit in 16384, and doubling that wins over adding a single step.
  EXPECT_EQ(ar.GetBufferSize(), 32768u);
  EXPECT_EQ(ar.GetArchiveSize(), 16385);
  EXPECT_EQ(ar.GetBuffer()[16384], 9);
  // A write of more than twice that takes what it needs, in whole steps.
  const std::vector<unsigned char> many(100000, 4);
  ar.Write(many.data(), static_cast<unsigned long>(many.size()));
  EXPECT_EQ(ar.GetBufferSize(), 118784u);  // 29 x 4096 for 116,385 bytes
  EXPECT_EQ(ar.GetBuffer()[116384], 4);
}

TEST(PDArchiveTest, AttachedBufferIsWrittenInPlaceUntilOutgrown) {
  unsigned char small[16];
  for (int i = 0; i < 16; ++i) small[i] = static_cast<unsigned char>(i);
  CPDMemArchive ar(small, sizeof small, 0);
  ar.Seek(CPDArchive::PDSeekBegin, 2);
  unsigned char two[2] = {0xAA, 0xBB};
  ar.Write(two, 2);
  EXPECT_EQ(small[2], 0xAA);  // in place
  EXPECT_EQ(ar.GetBuffer(), small);

  ar.Seek(CPDArchive::PDSeekBegin, 10);
  unsigned char eight[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // Ends at 18, past the 16 attached bytes, so the contents move to the archive's own storage
  // before the write.
  ar.Write(eight, 8);
  EXPECT_NE(ar.GetBuffer(), small);
  EXPECT_EQ(ar.GetBufferSize(), 256u);  // own storage kept its first 256 bytes
  EXPECT_EQ(ar.GetArchiveSize(), 18);
  EXPECT_EQ(ar.GetBuffer()[2], 0xAA);
  // Byte 15 is new in the archive but old in the caller's buffer, so no part of the outgrowing
  // write went to the old place.
  EXPECT_EQ(ar.GetBuffer()[15], 1);
  EXPECT_EQ(small[15], 15);  // the caller's buffer is left alone
}

TEST(PDArchiveTest, AttachedBufferOutgrownMovesToExactSizeThenSteps) {
  // Allocated with new[] because the last constructor argument hands the block to the archive; a
  // local array could not be given away like this.
  auto* big = new unsigned char[1000];
  std::memset(big, 3, 1000);
  CPDMemArchive ar(big, 1000, 1);  // owned: released by the archive
  ar.Seek(CPDArchive::PDSeekBegin, 999);
  unsigned char two[2] = {5, 6};
  // Ends at 999 + 2 = 1001, too much for the 256 bytes of own storage, so a block of just that
  // size is made.
  ar.Write(two, 2);
  EXPECT_EQ(ar.GetBufferSize(), 1001u);
  EXPECT_EQ(ar.GetArchiveSize(), 1001);
  EXPECT_EQ(ar.GetBuffer()[998], 3);
  // One byte more, 1002 in all, brings back the 4096 steps; the next write reaches 5098 and so
  // takes 8192.
  ar.Write(two, 1);
  EXPECT_EQ(ar.GetBufferSize(), 4096u);
  std::vector<unsigned char> more(4096, 1);
  ar.Write(more.data(), more.size());
  EXPECT_EQ(ar.GetBufferSize(), 8192u);
}

TEST(PDArchiveTest, DetachHandsOverTheBytes) {
  CPDMemArchive ar;
  ar << 0x11223344u;
  unsigned long size = 0;
  // After this the block belongs to the caller, who must free it, and the archive is empty.
  unsigned char* p = ar.Detach(size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(p[0], 0x44);
  delete[] p;
  EXPECT_EQ(ar.GetArchiveSize(), 0);

  unsigned char borrowed[3] = {1, 2, 3};
  CPDMemArchive ar2(borrowed, 3, 0);
  // A borrowed buffer cannot be given away, so the caller gets a copy to free and the archive
  // keeps its three bytes.
  unsigned char* copy = ar2.Detach(size);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, borrowed);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(copy[2], 3);
  PDFreeMem(copy);
  EXPECT_EQ(ar2.GetArchiveSize(), 3);
}

TEST(PDArchiveTest, ReadLimitStopsReadsAndRestores) {
  unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  CPDMemArchive ar(bytes, sizeof bytes, 0);
  {
    CPDReadLimit outer(ar, 6);
    {
      // Asks for 100 bytes but is cut to the 6 the outer limit allows, so a nested record cannot
      // read past the one around it.
      CPDReadLimit inner(ar, 100);  // never beyond the enclosing limit
      EXPECT_EQ(ar.GetReadLimit(), 6);
      unsigned int v = 0;
      ar >> v;
      EXPECT_EQ(v, 0x04030201u);
      EXPECT_EQ(ar.GetReadableSize(), 2);
      // Four bytes are wanted and two are readable, so the read fails at the limit although the
      // buffer has more.
      ar >> v;
      EXPECT_TRUE(ar.HasReadError());
      EXPECT_EQ(v, 0x04030201u);
    }
    EXPECT_FALSE(ar.HasReadError());  // the inner record's failure stays there
    EXPECT_EQ(ar.GetReadLimit(), 6);
  }
  // -1 stands for no limit, the state from before the outer scope.
  EXPECT_EQ(ar.GetReadLimit(), -1);
  unsigned int v = 0;
  // Starts at byte 4, because the failed read inside the limit did not move the position.
  ar >> v;
  EXPECT_EQ(v, 0x08070605u);
}

// Gives each test its own directory. Teardown unlinks only the names a to d; a test that makes
// another file must add it there, or rmdir fails on the non-empty directory.
class PDFileArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp puts the real name over the X's.
    char tmpl[] = "/tmp/pdarchXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd;
    for (const char* f : {"a", "b", "c", "d"}) unlink((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
  }
  // Widens byte by byte, which is correct only for ASCII paths such as the ones used here.
  std::wstring Path(const char* name) {
    std::string p = dir_ + "/" + name;
    return std::wstring(p.begin(), p.end());
  }
  std::string dir_;
};

TEST_F(PDFileArchiveTest, OpenModesAndPermissions) {
  CPDFileArchive f;
  EXPECT_FALSE(f.OpenFile(nullptr, 3, 3));
  EXPECT_FALSE(f.OpenFile(Path("a").c_str(), 3, 1));  // missing, read-only: nothing made
  EXPECT_NE(access((dir_ + "/a").c_str(), F_OK), 0);
  // The same mode 3 that made nothing with access 1 creates the file with access 3.
  EXPECT_TRUE(f.OpenFile(Path("a").c_str(), 3, 3));
  EXPECT_FALSE(f.OpenFile(Path("b").c_str(), 2, 3));  // one file at a time
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  f << 258ul << static_cast<unsigned short>(7);
  // Four bytes for the unsigned long and two for the short.
  EXPECT_EQ(f.GetArchiveSize(), 6);
  EXPECT_EQ(f.Tell(), 6);
  EXPECT_EQ(f.Seek(CPDArchive::PDSeekBegin, 0), 0);
  unsigned long v = 0;
  f >> v;
  EXPECT_EQ(v, 258u);
  EXPECT_EQ(f.Seek(static_cast<CPDArchive::CPDSeekType>(9), 3), 0);
  f.Close();

  CPDFileArchive g;
  EXPECT_FALSE(g.OpenFile(Path("c").c_str(), 5, 3));  // mode 5 does not create
  EXPECT_TRUE(g.OpenFile(Path("a").c_str(), 5, 3));   // but truncates
  // The six bytes written through f are gone.
  EXPECT_EQ(g.GetArchiveSize(), 0);
  g.Close();

  CPDFileArchive h;
  EXPECT_TRUE(h.OpenFile(Path("d").c_str(), 4, 1));
  ASSERT_EQ(stat((dir_ + "/d").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
}

// A file of 40,000 bytes written byte by byte with write(2): byte i is
// i * 7 + (i >> 8), low 8 bits, so that every offset reads differently.
class PDFileArchiveBufferTest : public PDFileArchiveTest {
 protected:
  static constexpr int kSize = 40000;
  // The second term tells blocks of 256 apart: i * 7 alone gives 0 at both 0 and 256, but with it
  // byte 256 is 1. A read from the wrong buffer block therefore shows.
  static unsigned char At(int i) { return static_cast<unsigned char>(i * 7 + (i >> 8)); }
  void SetUp() override {
    // Runs first because it makes dir_, which the path below is built from.
    PDFileArchiveTest::SetUp();
    file_ = dir_ + "/a";
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < kSize; ++i) {
      const unsigned char b = At(i);
      ASSERT_EQ(::write(fd, &b, 1), 1);
    }
    ::close(fd);
  }
  // The file's bytes as they are on disk, read past every archive.
  Bytes OnDisk(long at, size_t length) {
    Bytes out(length);
    const int fd = ::open(file_.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::pread(fd, out.data(), length, at), static_cast<ssize_t>(length));
    ::close(fd);
    return out;
  }
  // Checks the returned count and trims the result to it, so callers compare only bytes that were
  // read; an expected 0 or -1 gives an empty result.
  Bytes Read(CPDFileArchive& f, unsigned long length, long expect) {
    Bytes out(length);
    EXPECT_EQ(f.Read(out.data(), length), expect);
    out.resize(expect > 0 ? static_cast<size_t>(expect) : 0);
    return out;
  }
  std::string file_;
};

TEST_F(PDFileArchiveBufferTest, ReadsSeeksAndWritesInterleave) {
  CPDFileArchive f;
  ASSERT_TRUE(f.OpenFile(Path("a").c_str(), 2, 3));
  EXPECT_EQ(f.GetArchiveSize(), kSize);
  unsigned int first = 0;
  f >> first;
  EXPECT_EQ(first, 0x150E0700u);  // bytes 00 07 0E 15
  EXPECT_EQ(f.Tell(), 4);

  // Across the buffer's end (32 KiB) and back before its start.
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekBegin, 32766), 32766);
  EXPECT_EQ(Read(f, 4, 4), (Bytes{At(32766), At(32767), At(32768), At(32769)}));
  // The read ended at 32770, so going back 32764 lands on 6, before the part of the file that was
  // read last.
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekCurrent, -32764), 6);
  EXPECT_EQ(Read(f, 2, 2), (Bytes{At(6), At(7)}));

  // Written in place, seen by the next read and on disk at once.
  const unsigned char two[2] = {0xAA, 0xBB};
  // Lands on bytes 8 and 9, straight after the two just read, so reading and writing share one
  // position.
  ASSERT_EQ(f.Write(two, 2), 2);
  EXPECT_EQ(f.Tell(), 10);
  EXPECT_EQ(OnDisk(8, 2), (Bytes{0xAA, 0xBB}));
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekBegin, 6), 6);
  EXPECT_EQ(Read(f, 6, 6), (Bytes{At(6), At(7), 0xAA, 0xBB, At(10), At(11)}));

  // A seek before the start is refused and leaves the position.
  EXPECT_EQ(f.Seek(CPDArchive::PDSeekCurrent, -100), -1);
  EXPECT_EQ(f.Tell(), 12);

  // Appended at the end: the size grows, and a read over the old end
  // finds old and new bytes; at the end a read gives what is left.
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekEnd, 0), kSize);
  const unsigned char three[3] = {1, 2, 3};
  ASSERT_EQ(f.Write(three, 3), 3);
  EXPECT_EQ(f.GetArchiveSize(), kSize + 3);
  // Five back from the new size of 40003 is 39998, two bytes before the old end.
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekEnd, -5), kSize - 2);
  EXPECT_EQ(Read(f, 8, 5), (Bytes{At(kSize - 2), At(kSize - 1), 1, 2, 3}));
  // Nothing left to read gives 0, which differs from the -1 of a closed file.
  EXPECT_EQ(Read(f, 8, 0), Bytes{});
  EXPECT_EQ(f.Tell(), kSize + 3);

  // One read larger than the buffer: the whole file as it now is.
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekBegin, 0), 0);
  // Asks for ten bytes more than the original size and gets the three that exist.
  const Bytes all = Read(f, kSize + 10, kSize + 3);
  EXPECT_EQ(all, OnDisk(0, kSize + 3));
  EXPECT_EQ(all[9], 0xBB);
  EXPECT_EQ(all[kSize], 1);

  // Past the end a write leaves a hole of zeros.
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekBegin, kSize + 5), kSize + 5);
  ASSERT_EQ(f.Write(three, 1), 1);
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekBegin, kSize + 2), kSize + 2);
  // From 40002: the last appended byte, the two zeros of the gap, then the byte written at 40005.
  EXPECT_EQ(Read(f, 4, 4), (Bytes{3, 0, 0, 1}));
}

TEST_F(PDFileArchiveBufferTest, AShortFieldAtTheEndReadsNothingAndAReadOnlyFileTakesNoWrite) {
  CPDFileArchive f;
  ASSERT_TRUE(f.OpenFile(Path("a").c_str(), 3, 1));
  ASSERT_EQ(f.Seek(CPDArchive::PDSeekEnd, -2), kSize - 2);
  unsigned int v = 7;
  f >> v;
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(f.HasReadError());
  EXPECT_EQ(f.Tell(), kSize - 2);  // stepped back over the partial read
  EXPECT_EQ(f.GetReadableSize(), 2);
  const unsigned char one = 0x55;
  // A refused write gives -1 and leaves the position, so the two bytes at the end can still be
  // read.
  EXPECT_EQ(f.Write(&one, 1), -1);
  EXPECT_EQ(f.Tell(), kSize - 2);
  EXPECT_EQ(Read(f, 2, 2), (Bytes{At(kSize - 2), At(kSize - 1)}));
  f.Close();
  // Once closed, both asking for the position and reading answer -1.
  EXPECT_EQ(f.Tell(), -1);
  EXPECT_EQ(f.Read(reinterpret_cast<unsigned char*>(&v), 4), -1);
}

TEST_F(PDFileArchiveTest, ReadLimitAppliesToFiles) {
  CPDFileArchive f;
  ASSERT_TRUE(f.OpenFile(Path("a").c_str(), 2, 3));
  f << 1u << 2u;
  f.Seek(CPDArchive::PDSeekBegin, 0);
  // Six bytes cover the first number and half of the second, so b keeps its 0 and the position
  // stays at 4 even though the file holds all eight.
  CPDReadLimit limit(f, 6);
  unsigned int a = 0, b = 0;
  f >> a >> b;
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 0u);
  EXPECT_TRUE(f.HasReadError());
  EXPECT_EQ(f.Tell(), 4);
}

}  // namespace
