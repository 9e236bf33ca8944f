/*
 * Checks that a page's transition record is read into the right fields and written back byte for
 * byte, in a current and an early framing, against bytes laid out by hand. CPDTransition is built
 * on a page header and puts what it reads there, so the tests look at the header's transition
 * rather than at the serializer. Each test that reads or writes successfully first sets the
 * document.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace {

using namespace pdpagetest;

// Flags 0x10 (hidden slide), u32 0x04030201, speed 2, code 513, u8 7;
// sound effect 9, 0x0D0C0B0A.
const Bytes kCore = {0x10, 0x01, 0x02, 0x03, 0x04, 0x02, 0x01, 0x02, 0x07};
const Bytes kSoundCore = {0x09, 0x0A, 0x0B, 0x0C, 0x0D};

// Current framing: header size 5, flags 0, type 0, one-byte size, id 0.
Bytes CurrentRecord(const Bytes& tail = {}) {
  Fixture f;
  // Sizes count their own header: 5 + 9 core bytes + 10 for the nested sound record gives 24, and
  // a four-byte tail makes it 28.
  f.raw({0x05, 0x00, 0x00}).u8(5 + 9 + 10 + tail.size()).u8(0);
  f.append(kCore);
  f.raw({0x05, 0x00, 0x00, 0x0A, 0x00}).append(kSoundCore);
  f.append(tail);
  return f.bytes;
}

// Early framing: type 0, flags 0, one-byte size, id 0; 14 body bytes.
Bytes EarlyRecord() {
  Fixture f;
  // 0x12 is 18, the 4 header bytes plus 14 body bytes; here the sound bytes follow the core
  // without a header of their own.
  f.raw({0x00, 0x00, 0x12, 0x00}).append(kCore).append(kSoundCore);
  return f.bytes;
}

void ExpectFields(const tagPDTransition& t) {
  EXPECT_EQ(t.byFlags, 0x10);
  EXPECT_EQ(t.dwValue, 0x04030201u);
  EXPECT_EQ(t.bySpeed, 2);
  EXPECT_EQ(t.wTransitionCode, 513);
  EXPECT_EQ(t.byValue, 7);
  EXPECT_EQ(t.struSoundEffect.byValue, 9);
  EXPECT_EQ(t.struSoundEffect.dwValue, 0x0D0C0B0Au);
}

class TransitionTest : public PageTest {};

TEST_F(TransitionTest, BothFramingsReadAndWriteTheHandLaidBytes) {
  struct Case {
    unsigned char mode;
    Bytes bytes;
  };
  for (const Case& c : {Case{PDSER_CURRENT, CurrentRecord()}, Case{PDSER_EARLY, EarlyRecord()}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    CPDWbPageHeader header;
    CPDTransition t(header);
    t.SetPDDocument(&doc);
    Reader in(c.bytes);
    ASSERT_TRUE(t.SerializeFromArchive(in.ar(), c.mode, nullptr));
    EXPECT_EQ(in.ar().Tell(), static_cast<long>(c.bytes.size()));
    ExpectFields(header.GetPageTransition());

    // A second header receives only the field values, so the output cannot come from bytes kept by
    // the reader.
    CPDWbPageHeader other;
    other.SetPageTransition(header.GetPageTransition());
    CPDTransition w(other);
    w.SetPDDocument(&doc);
    CPDMemArchive out;
    ASSERT_TRUE(w.SerializeToArchive(out, c.mode));
    EXPECT_EQ(Contents(out), c.bytes);
  }
}

TEST_F(TransitionTest, KeptTailIsWrittenBackInTheReadSize) {
  const Bytes record = CurrentRecord({0xDE, 0xAD, 0xBE, 0xEF});
  CPDWbPageHeader header;
  CPDTransition t(header);
  t.SetPDDocument(&doc);
  Reader in(record);
  ASSERT_TRUE(t.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
  ExpectFields(header.GetPageTransition());
  CPDMemArchive out;
  ASSERT_TRUE(t.WriteByReadSize(out));
  EXPECT_EQ(Contents(out), record);
}

TEST_F(TransitionTest, WriteByReadSizeNeedsADocument) {
  CPDWbPageHeader header;
  CPDTransition t(header);
  CPDMemArchive out;
  EXPECT_FALSE(t.WriteByReadSize(out));
  EXPECT_EQ(out.GetArchiveSize(), 0);
}

TEST_F(TransitionTest, EarlyDocumentRewritesTheEarlyBody) {
  // No framing is named from here on: the version set on the document has to select the early one
  // for both the read and the write.
  doc.SetVersion(13);
  CPDWbPageHeader header;
  CPDTransition t(header);
  t.SetPDDocument(&doc);
  Reader in(EarlyRecord());
  ASSERT_TRUE(t.SerializeFromArchive(in.ar(), PDSER_BY_DOCUMENT, nullptr));
  CPDMemArchive out;
  ASSERT_TRUE(t.WriteByReadSize(out));
  EXPECT_EQ(Contents(out), EarlyRecord());
}

TEST_F(TransitionTest, BrokenSoundEffectFailsTheTransition) {
  Bytes record = CurrentRecord();
  // Index 17 is the size byte of the nested record, which has only 10 bytes left in the data.
  record[5 + 9 + 3] = 0x40;  // the sound record claims 64 bytes
  CPDWbPageHeader header;
  CPDTransition t(header);
  t.SetPDDocument(&doc);
  Reader in(record);
  EXPECT_FALSE(t.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
}

}  // namespace
