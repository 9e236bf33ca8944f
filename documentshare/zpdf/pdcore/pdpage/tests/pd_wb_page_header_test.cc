#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace {

using namespace pdpagetest;

// The transition record of a new header: current framing, all zero.
Bytes ZeroTransition() {
  Fixture f;
  f.raw({0x05, 0x00, 0x00, 0x18, 0x00}).u8(0).u32(0).u8(0).u16(0).u8(0);
  f.raw({0x05, 0x00, 0x00, 0x0A, 0x00}).u8(0).u32(0);
  return f.bytes;
}

struct Layout {
  unsigned headerSize = 93;
  unsigned nameLength = 2, nameOffset = 85;
  unsigned refCount = 2, refOffset = 89;
  Bytes extra;  // between the name and the list
  uint16_t frame[4] = {0, 0, 12240, 15840};  // left, top, right, bottom
};

// Page 3, frame 12240 x 15840, name "AB", referenced tables 2 and 5.
Bytes HeaderFixture(const Layout& l = {}) {
  Fixture f;
  f.u16(l.headerSize).u32(0).u16(3);
  f.u16(l.frame[0]).u16(l.frame[1]).u16(l.frame[2]).u16(l.frame[3]);  // frame
  f.u16(0).u16(0).u16(0).u16(0);          // bound
  f.append(ZeroTransition());
  f.u32(0).u16(l.nameLength).u16(l.nameOffset).u16(0).u16(0xFFFF).u8(0).u32(0);
  f.u16(l.refCount).u16(l.refOffset).i32(-1).i32(-1).i32(-1).u32(0);
  EXPECT_EQ(f.size(), 85u);
  f.u16('A').u16('B').append(l.extra).u16(2).u16(5);
  return f.bytes;
}

const uint16_t kAB[] = {'A', 'B', 0};

class PageHeaderTest : public PageTest {
 protected:
  Bytes Write(CPDWbPageHeader& h, unsigned char mode = PDSER_CURRENT) {
    CPDMemArchive out;
    EXPECT_TRUE(h.SerializeToArchive(out, doc, mode));
    return Contents(out);
  }
};

TEST_F(PageHeaderTest, HandLaidHeaderReadsAndIsWhatTheWriterMakes) {
  const Bytes fixture = HeaderFixture();
  CPDWbPageHeader h;
  Reader in(fixture);
  ASSERT_TRUE(h.SerializeFromArchive(in.ar(), doc, PDSER_CURRENT));
  EXPECT_EQ(in.ar().Tell(), 93);
  EXPECT_EQ(h.GetPageNo(), 3);
  EXPECT_EQ(h.GetPageWidth(), 12240);
  EXPECT_EQ(h.GetPageHeight(), 15840);
  ASSERT_EQ(h.GetPageNameLength(), 2);
  EXPECT_EQ(h.GetPageName()[1], 'B');
  EXPECT_EQ(h.GetPageName()[2], 0);
  ASSERT_EQ(h.GetRefSharingObjectTableIDCount(), 2);
  EXPECT_EQ(h.GetRefSharingObjectTableIDAt(1), 5);
  EXPECT_EQ(h.GetRefSharingObjectTableIDAt(2), 0xFFFF);
  EXPECT_EQ(h.GetLocalObjectOffset(), -1);
  EXPECT_EQ(Write(h), fixture);

  CPDWbPageHeader made;
  made.SetPageNo(3);
  made.SetPageFrame(tagUPDRect16{0, 0, 12240, 15840});
  made.SetPageName(kAB);
  made.AddRefSharingObjectTableID(5);
  made.AddRefSharingObjectTableID(2);
  EXPECT_EQ(Write(made), fixture);
}

// A frame away from the origin: its four values in their stored order, the
// size from the differences.
TEST_F(PageHeaderTest, AFrameAwayFromTheOriginKeepsItsEdges) {
  Layout l;
  l.frame[0] = 100, l.frame[1] = 250, l.frame[2] = 12340, l.frame[3] = 16090;
  const Bytes fixture = HeaderFixture(l);
  CPDWbPageHeader h;
  Reader in(fixture);
  ASSERT_TRUE(h.SerializeFromArchive(in.ar(), doc, PDSER_CURRENT));
  const tagUPDRect16 frame = h.GetPageFrame();
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 250);
  EXPECT_EQ(frame.right, 12340);
  EXPECT_EQ(frame.bottom, 16090);
  EXPECT_EQ(h.GetPageWidth(), 12240);
  EXPECT_EQ(h.GetPageHeight(), 15840);
  EXPECT_EQ(Write(h), fixture);
}

TEST_F(PageHeaderTest, InPlaceRewriteKeepsTheReadLayout) {
  // Mode 5: the transition keeps the size it was read in, here 4 bytes
  // longer than its fields.
  Layout l;
  l.headerSize = 97;
  l.nameOffset = 89;
  l.refOffset = 93;
  Bytes fixture = HeaderFixture(l);
  fixture[24 + 3] = 0x1C;  // transition record size 28
  fixture.insert(fixture.begin() + 24 + 24, {0xC1, 0xC2, 0xC3, 0xC4});
  fixture.resize(97);
  // The fields after the transition moved by 4; rebuild them in place.
  Fixture tail;
  tail.u32(0).u16(2).u16(89).u16(0).u16(0xFFFF).u8(0).u32(0).u16(2).u16(93).i32(-1).i32(-1).i32(-1).u32(0);
  tail.u16('A').u16('B').u16(2).u16(5);
  std::copy(tail.bytes.begin(), tail.bytes.end(), fixture.begin() + 52);
  CPDWbPageHeader h;
  Reader in(fixture);
  ASSERT_TRUE(h.SerializeFromArchive(in.ar(), doc, PDSER_CURRENT));
  EXPECT_EQ(Write(h, PDSER_PAGE_HEADER_IN_PLACE), fixture);
}

TEST_F(PageHeaderTest, NamesAreCutAndTabsTurnedIntoReturns) {
  std::vector<uint16_t> sixty(60, 'x');
  sixty.push_back(0);
  const uint16_t tab[] = {'a', 11, 'b', 0};
  CPDWbPageHeader h;
  h.SetPageName(sixty.data());
  EXPECT_EQ(h.GetPageNameLength(), 50);
  EXPECT_EQ(h.GetPageName()[50], 0);
  h.SetPageName(tab);
  ASSERT_EQ(h.GetPageNameLength(), 3);
  EXPECT_EQ(h.GetPageName()[1], 13);
  h.SetPageName(nullptr);
  EXPECT_EQ(h.GetPageNameLength(), 0);
  EXPECT_EQ(h.GetPageName(), nullptr);
}

TEST_F(PageHeaderTest, ReferencedTablesAreKeptInOrderAndEndTheHeader) {
  CPDWbPageHeader h;
  for (unsigned short id : {7, 2, 5, 5}) h.AddRefSharingObjectTableID(id);
  ASSERT_EQ(h.GetRefSharingObjectTableIDCount(), 3);
  const Bytes b = Write(h);
  EXPECT_EQ(Bytes(b.end() - 6, b.end()), (Bytes{2, 0, 5, 0, 7, 0}));
  EXPECT_TRUE(h.IsRefSharingObjectTableID(7));
  EXPECT_FALSE(h.IsRefSharingObjectTableID(3));
}

TEST_F(PageHeaderTest, DamagedLayoutsAreRefused) {
  struct Case {
    const char* what;
    Layout layout;
  };
  Layout listShort;
  listShort.refOffset = 87;  // count 2 with 6 bytes left
  Layout nameOut;
  nameOut.nameOffset = 91;  // 4 name bytes would pass the header's end
  nameOut.refCount = 0;
  nameOut.refOffset = 0xFFFF;
  Layout tooSmall;
  tooSmall.headerSize = 80;  // below the fixed fields
  tooSmall.refCount = 0;
  tooSmall.nameLength = 0;
  for (const Case& c : {Case{"list", listShort}, Case{"name", nameOut}, Case{"size", tooSmall}}) {
    SCOPED_TRACE(c.what);
    CPDWbPageHeader h;
    Reader in(HeaderFixture(c.layout));
    EXPECT_FALSE(h.SerializeFromArchive(in.ar(), doc, PDSER_CURRENT));
  }
  const Bytes whole = HeaderFixture();
  for (size_t cut : {size_t{1}, size_t{40}, size_t{84}, size_t{92}}) {
    CPDWbPageHeader h;
    Reader in(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(h.SerializeFromArchive(in.ar(), doc, PDSER_CURRENT)) << cut;
  }
}

TEST_F(PageHeaderTest, ExtraBytesBeforeTheListComeBack) {
  Layout l;
  l.extra = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};
  l.headerSize = 103;
  l.refOffset = 99;
  const Bytes fixture = HeaderFixture(l);
  CPDWbPageHeader h;
  Reader in(fixture);
  ASSERT_TRUE(h.SerializeFromArchive(in.ar(), doc, PDSER_CURRENT));
  EXPECT_EQ(Write(h), fixture);

  // The early layout has no room for them.
  const Bytes early = Write(h, PDSER_EARLY);
  CPDWbPageHeader back;
  Reader in2(early);
  ASSERT_TRUE(back.SerializeFromArchive(in2.ar(), doc, PDSER_EARLY));
  EXPECT_EQ(back.GetHeaderSize(), early.size());
  EXPECT_EQ(early.size(), 103u - 10 - 6);  // no extra bytes, 6 fewer transition bytes
  EXPECT_EQ(back.GetRefSharingObjectTableIDAt(0), 2);
  EXPECT_EQ(back.GetPageName()[0], 'A');
}

TEST_F(PageHeaderTest, Rotation) {
  struct Case {
    unsigned short degrees;
    uint32_t bits;
    unsigned short back;
  };
  for (const Case& c : {Case{90, 2, 90}, Case{180, 4, 180}, Case{270, 8, 270}, Case{45, 0, 0}}) {
    CPDWbPageHeader h;
    h.SetDocumentRotationDegree(270);
    h.SetDocumentRotationDegree(c.degrees);
    EXPECT_EQ(h.GetFlags() & 0x0E, c.bits) << c.degrees;
    EXPECT_EQ(h.GetDocumentRotationDegree(), c.back);
  }
}

TEST_F(PageHeaderTest, EncipheredName) {
  XorCipher cipher;
  CPDCrypto::SetCipher(&cipher);
  CPDCrypto::SetEnabled(true);
  CPDWbPageHeader h;
  h.SetPageName(kAB);
  CPDMemArchive out;
  ASSERT_TRUE(h.EncryptToArchive(out, doc, PDSER_CURRENT, CPDWbPageHeader::kCryptPageName));
  const Bytes b = Contents(out);
  // Stored length: the cipher's 6 bytes as 3 units, at the name offset.
  EXPECT_EQ(b[48 + 4], 3);
  EXPECT_EQ(b[85], 'A' ^ 0x5A);
  CPDWbPageHeader back;
  Reader in(b);
  ASSERT_TRUE(back.DecryptFromArchive(in.ar(), doc, PDSER_CURRENT, CPDWbPageHeader::kCryptPageName));
  ASSERT_EQ(back.GetPageNameLength(), 2);
  EXPECT_EQ(back.GetPageName()[1], 'B');

  // The cipher's longer bytes are not taken for extra header bytes: a
  // deciphered header with a table list enciphers to the same bytes.
  h.AddRefSharingObjectTableID(4);
  CPDMemArchive withList;
  ASSERT_TRUE(h.EncryptToArchive(withList, doc, PDSER_CURRENT, CPDWbPageHeader::kCryptPageName));
  CPDWbPageHeader listBack;
  Reader in2(Contents(withList));
  ASSERT_TRUE(listBack.DecryptFromArchive(in2.ar(), doc, PDSER_CURRENT, CPDWbPageHeader::kCryptPageName));
  CPDMemArchive again;
  ASSERT_TRUE(listBack.EncryptToArchive(again, doc, PDSER_CURRENT, CPDWbPageHeader::kCryptPageName));
  EXPECT_EQ(Contents(again), Contents(withList));

  // Without the flag the name goes plain although the cipher is on.
  CPDMemArchive plain;
  ASSERT_TRUE(h.EncryptToArchive(plain, doc, PDSER_CURRENT, 0));
  EXPECT_EQ(Contents(plain)[85], 'A');

  // A cipher that refuses: the name is left out, never sent plain.
  CPDCrypto::SetCipher(nullptr);
  CPDMemArchive refused;
  ASSERT_TRUE(h.EncryptToArchive(refused, doc, PDSER_CURRENT, CPDWbPageHeader::kCryptPageName));
  EXPECT_EQ(Contents(refused)[48 + 4], 0);
  EXPECT_EQ(Contents(refused).size(), 85u + 2);  // fields and the table list
}

}  // namespace
