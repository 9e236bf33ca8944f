#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/zu_archive.h"
#include "documentshare/include/hmf/kq/zu_string.h"
#include "documentshare/kqutil/template/tests/node_shapes.h"

namespace {

typedef ZU::CNullArchiveBaseT<ZU::swap_traits_auto> NullBase;
typedef ZU::IArchiveT<ZU::swap_traits_auto> VirtualBase;
typedef ZU::CWriteMemArchiveT<ZU::CMemT<unsigned char>, NullBase> WriteArchive;
typedef ZU::CReadMemArchiveT<ZU::CFreeMemT<unsigned char*>, NullBase> ReadArchive;
typedef ZU::CReadMemArchiveT<ZU::CFreeMemT<unsigned char const*>, NullBase> ConstReadArchive;
typedef ZU::CWriteMemArchiveT<ZU::CMemT<unsigned char>, VirtualBase> VirtualArchive;

std::vector<unsigned char> Bytes(const WriteArchive& ar) {
  return std::vector<unsigned char>(ar.GetFirst(), ar.GetLast());
}
template <class A>
std::vector<unsigned char> BytesOf(const A& ar) {
  return std::vector<unsigned char>(ar.GetFirst(), ar.GetLast());
}
typedef std::vector<unsigned char> B;

TEST(ArchiveTest, IntegersAreLittleEndian) {
  WriteArchive w;
  w << static_cast<unsigned long>(258) << static_cast<long long>(-2)
    << static_cast<unsigned short>(0x1234) << static_cast<unsigned int>(0xA1B2C3D4u)
    << static_cast<unsigned char>(0xEE) << 'z';
  EXPECT_EQ(Bytes(w), (B{0x02, 0x01, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xEE, 'z'}));

  B bytes = Bytes(w);
  ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes.data(), bytes.size()));
  unsigned long ul = 0;
  long long ll = 0;
  unsigned short us = 0;
  unsigned int ui = 0;
  unsigned char uc = 0;
  char c = 0;
  r >> ul >> ll >> us >> ui >> uc >> c;
  EXPECT_EQ(ul, 258u);
  EXPECT_EQ(ll, -2);
  EXPECT_EQ(us, 0x1234);
  EXPECT_EQ(ui, 0xA1B2C3D4u);
  EXPECT_EQ(uc, 0xEE);
  EXPECT_EQ(c, 'z');
  EXPECT_TRUE(r.Eof());
  EXPECT_FALSE(r.Failed());
}

TEST(ArchiveTest, ByteOrderOverloadsGiveTheStoredBytes) {
  unsigned short us = 0x0102;
  kq_tonet(&us);
  unsigned char b2[2];
  std::memcpy(b2, &us, 2);
  EXPECT_EQ(B(b2, b2 + 2), (B{0x02, 0x01}));
  kq_fromnet(&us);
  EXPECT_EQ(us, 0x0102);

  unsigned long ul = 0x01020304;
  kq_tonet(&ul);
  unsigned char b4[4];
  std::memcpy(b4, &ul, 4);
  EXPECT_EQ(B(b4, b4 + 4), (B{0x04, 0x03, 0x02, 0x01}));
  kq_fromnet(&ul);
  EXPECT_EQ(ul, 0x01020304u);

  long long ll = 0x0102030405060708LL;
  kq_tonet(&ll);
  unsigned char b8[8];
  std::memcpy(b8, &ll, 8);
  EXPECT_EQ(B(b8, b8 + 8), (B{8, 7, 6, 5, 4, 3, 2, 1}));
  kq_fromnet(&ll);
  EXPECT_EQ(ll, 0x0102030405060708LL);

  char c = 'q';
  kq_tonet(&c);
  EXPECT_EQ(c, 'q');
}

TEST(ArchiveTest, ByteBlocks) {
  const unsigned char abc[3] = {'a', 'b', 'c'};
  ZU::CFreeMemT<unsigned char const*> block(abc, size_t{3});
  ZU::CMemT<unsigned char> empty;
  WriteArchive w;
  w << block.GetAction(ZU::ePersistTo) << empty.GetAction(ZU::ePersistTo);
  EXPECT_EQ(Bytes(w), (B{3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0}));

  B bytes = Bytes(w);
  ConstReadArchive r(ZU::CFreeMemT<unsigned char const*>(bytes.data(), bytes.size()));
  ZU::CFreeMemT<unsigned char const*> got, none;
  r >> got.GetAction(ZU::ePersistFrom);
  EXPECT_EQ(got.GetFirst(), bytes.data() + 4);  // inside the archive's memory
  EXPECT_EQ(got.GetSize(), 3u);
  EXPECT_EQ(r.GetCurrent(), bytes.data() + 7);
  r >> none.GetAction(ZU::ePersistFrom);
  EXPECT_EQ(none.GetSize(), 0u);
  EXPECT_EQ(none.GetFirst(), bytes.data() + 11);
  EXPECT_EQ(none.GetLast(), bytes.data() + 11);
  EXPECT_TRUE(r.Eof());
}

TEST(ArchiveTest, ByteBlockLongerThanTheBytesLeftIsRefused) {
  unsigned char bytes[] = {9, 0, 0, 0, 'a', 'b', 'c'};
  ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes, sizeof bytes));
  ZU::CFreeMemT<unsigned char const*> got(bytes, size_t{1});
  r >> got.GetAction(ZU::ePersistFrom);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(got.GetFirst(), nullptr);
  EXPECT_EQ(got.GetSize(), 0u);
  EXPECT_EQ(r.Tell(), 0u);  // back before the count
  unsigned int n = 0;
  r >> n;
  EXPECT_EQ(n, 9u);  // still usable
}

TEST(ArchiveTest, WideStringLayout) {
  ZU::CStringT<wchar_t> s(L"ab");
  WriteArchive w;
  w << s.GetAction(ZU::ePersistTo);
  B want = {0x24, 0, 0, 0, 0x61, 0, 0x62, 0};
  want.resize(4 + 36, 0);  // sixteen zero units follow the text
  EXPECT_EQ(Bytes(w), want);

  ConstReadArchive r(ZU::CFreeMemT<unsigned char const*>(w.GetFirst(), w.GetLast()));
  ZU::CStringT<wchar_t> back;
  r >> back.GetAction(ZU::ePersistFrom);
  EXPECT_EQ(std::wstring(back.c_str()), L"ab");
  EXPECT_EQ(back.GetMemInfo().GetSize(), 18u);
  EXPECT_TRUE(r.Eof());

  // After an append the buffer holds the text and one terminator.
  ZU::CStringT<wchar_t> appended;
  appended += L"x";
  WriteArchive w2;
  w2 << appended.GetAction(ZU::ePersistTo);
  EXPECT_EQ(Bytes(w2), (B{4, 0, 0, 0, 'x', 0, 0, 0}));

  // Characters above U+FFFF keep their low 16 bits.
  ZU::CStringT<wchar_t> high;
  high += L"\U0001F600";
  WriteArchive w3;
  w3 << high.GetAction(ZU::ePersistTo);
  EXPECT_EQ(Bytes(w3), (B{4, 0, 0, 0, 0x00, 0xF6, 0, 0}));
}

TEST(ArchiveTest, WideStringReadingEdges) {
  {  // n = 0: a buffer of no elements, still a terminated text
    unsigned char bytes[] = {0, 0, 0, 0};
    ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes, sizeof bytes));
    ZU::CStringT<wchar_t> s(L"old");
    r >> s.GetAction(ZU::ePersistFrom);
    EXPECT_EQ(s.GetMemInfo().GetSize(), 0u);
    EXPECT_EQ(s.Length(), 0u);
    ASSERT_NE(s.c_str(), nullptr);
    EXPECT_EQ(s.c_str()[0], 0);
  }
  {  // no zero unit: the text ends with the units
    unsigned char bytes[] = {4, 0, 0, 0, 'h', 0, 'i', 0};
    ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes, sizeof bytes));
    ZU::CStringT<wchar_t> s;
    r >> s.GetAction(ZU::ePersistFrom);
    EXPECT_EQ(s.GetMemInfo().GetSize(), 2u);
    EXPECT_EQ(s.Length(), 2u);
    EXPECT_EQ(std::wstring(s.c_str()), L"hi");
  }
  {  // odd count: the last byte is left
    unsigned char bytes[] = {3, 0, 0, 0, 'h', 0, 'x'};
    ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes, sizeof bytes));
    ZU::CStringT<wchar_t> s;
    r >> s.GetAction(ZU::ePersistFrom);
    EXPECT_EQ(s.GetMemInfo().GetSize(), 1u);
    EXPECT_EQ(r.Tell(), 6u);
    EXPECT_FALSE(r.Failed());
  }
  {  // longer than the bytes left: refused, the string keeps its text
    unsigned char bytes[] = {40, 0, 0, 0, 'h', 0};
    ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes, sizeof bytes));
    ZU::CStringT<wchar_t> s(L"keep");
    r >> s.GetAction(ZU::ePersistFrom);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.Tell(), 0u);
    EXPECT_EQ(std::wstring(s.c_str()), L"keep");
  }
}

TEST(ArchiveTest, ReadsPastTheEndFailAndLeaveTheArchiveUsable) {
  unsigned char bytes[] = {1, 2, 3};
  ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes, sizeof bytes));
  unsigned int v = 77;
  r >> v;
  EXPECT_EQ(v, 0u);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.Tell(), 0u);
  unsigned short s = 0;
  r >> s;
  EXPECT_EQ(s, 0x0201);
  EXPECT_EQ(r.Skip(2), nullptr);
  EXPECT_EQ(r.Tell(), 2u);
  EXPECT_EQ(r.Skip(1), bytes + 2);
  EXPECT_TRUE(r.Eof());
  unsigned char out[4] = {};
  EXPECT_EQ(r.Read(out, 1), 0u);
  EXPECT_EQ(r.Read(out, 0), 0u);
}

TEST(ArchiveTest, SeeksStayInsideTheMemory) {
  unsigned char bytes[8] = {};
  ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes, sizeof bytes));
  EXPECT_EQ(r.SeekSet(8), 8);
  EXPECT_EQ(r.SeekSet(9), -1);
  EXPECT_EQ(r.Tell(), 8u);
  EXPECT_EQ(r.SeekCur(-3), 5);
  EXPECT_EQ(r.SeekEnd(-8), 0);
  EXPECT_EQ(r.SeekEnd(1), -1);
  EXPECT_EQ(r.SeekCur(-1), -1);
  EXPECT_EQ(r.SeekEnd(LONG_MAX), -1);
  EXPECT_EQ(r.SeekCur(LONG_MIN), -1);
  EXPECT_EQ(r.Seek(ZU::CSeekType::eSeekCur, 2), 2);
  EXPECT_EQ(r.Seek(static_cast<ZU::CSeekType::ESeekType>(3), 1), -1);
  EXPECT_EQ(r.Tell(), 2u);
  EXPECT_EQ(r.GetCurrent(), bytes + 2);

  ReadArchive empty(ZU::CFreeMemT<unsigned char*>(bytes, size_t{0}));
  EXPECT_TRUE(empty.Eof());
  ReadArchive none{ZU::CFreeMemT<unsigned char*>()};
  EXPECT_TRUE(none.Eof());
  unsigned char c = 5;
  none >> c;
  EXPECT_EQ(c, 0);
}

TEST(ArchiveTest, WriteArchiveBuffer) {
  WriteArchive w;
  w << static_cast<unsigned long>(1) << static_cast<unsigned long>(2);
  ASSERT_EQ(w.GetSize(), 8u);
  w.SeekSet(0);
  EXPECT_EQ(w.Write("abcd", 4), 4u);
  EXPECT_EQ(w.GetSize(), 4u);

  w.SeekSet(4);
  ASSERT_EQ(w.Resize(100), 1);
  EXPECT_EQ(w.Tell(), 4u);
  EXPECT_EQ(w.GetSize(), 100u);
  // Read back through the read part.
  w.SeekSet(0);
  unsigned long v = 0;
  w >> v;
  EXPECT_EQ(v, 0x64636261u);

  // The buffer moves into another owner without a copy.
  unsigned char* first = w.GetFirst();
  ZU::CMemT<unsigned char> body;
  body.Attach(w.GetCont().Detach());
  EXPECT_EQ(body.GetFirst(), first);
  EXPECT_EQ(body.GetSize(), 100u);
  EXPECT_EQ(w.GetFirst(), nullptr);
}

TEST(ArchiveTest, GrowthFailuresAreReportedAndKeepTheContent) {
  WriteArchive w;
  w << static_cast<unsigned int>(0x11223344);
  EXPECT_EQ(w.Resize(0x100000000ul), 0);
  EXPECT_TRUE(w.Failed());
  EXPECT_EQ(Bytes(w), (B{0x44, 0x33, 0x22, 0x11}));
}

TEST(ArchiveTest, SerializeWritesRawAndSizedRuns) {
  const unsigned char raw[3] = {7, 8, 9};
  WriteArchive w;
  ZU::CSerialize::Write(w, raw, raw + 3);
  ZU::CSerialize::SizedWrite(w, raw, raw + 2);
  EXPECT_EQ(Bytes(w), (B{7, 8, 9, 2, 0, 0, 0, 7, 8}));
  const wchar_t wide[2] = {1, 2};
  EXPECT_EQ(ZU::GetByteSize(wide, wide + 2), 8u);
  EXPECT_EQ(ZU::GetByteSize<unsigned char>(raw, raw + 3), 3u);
}

struct Bag : ZU::IToBag {
  void SerializeTo(ZU::IWriteStreamT<ZU::swap_traits_auto>& s) const override {
    const unsigned char data[2] = {0xAA, 0xBB};
    ZU::CFreeMemT<unsigned char const*> block(data, size_t{2});
    s << static_cast<unsigned int>(5) << 'c' << static_cast<long long>(1)
      << block.GetAction(ZU::ePersistTo);
  }
};

TEST(ArchiveTest, VirtualArchiveCarriesNodePathsAndBags) {
  VirtualArchive w;
  w << static_cast<unsigned char>(1);
  CPath<unsigned long, 10ul> path;
  path.Push(7);
  path.Push(0x10203);
  w << path;
  Bag().SerializeTo(w);
  EXPECT_EQ(BytesOf(w), (B{1, 2, 0, 0, 0, 7, 0, 0, 0, 3, 2, 1, 0, 5, 0, 0, 0, 'c', 1, 0, 0, 0,
                           0, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB}));

  // The same object through its interfaces.
  ZU::IReadStreamT<ZU::swap_traits_auto>& in = w;
  ZU::IWriteArchiveT<ZU::swap_traits_auto>& out = w;
  EXPECT_EQ(out.GetSize(), 32u);
  EXPECT_EQ(out.Tell(), 32u);
  EXPECT_EQ(out.Seek(ZU::CSeekType::eSeekSet, 1), 1);
  unsigned char count[4] = {};
  EXPECT_EQ(in.Read(count, 4), 4u);
  EXPECT_EQ(count[0], 2);
  EXPECT_FALSE(in.Eof());
  EXPECT_EQ(out.Seek(ZU::CSeekType::eSeekEnd, 0), 32);
  EXPECT_TRUE(in.Eof());
}

}  // namespace
