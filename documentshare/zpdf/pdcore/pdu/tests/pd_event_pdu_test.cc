/*
 * Checks event and session PDUs byte for byte: expected messages are built from hex as a 16-byte
 * header plus payload, compared with what the writers produce, and read back through
 * SerializeFromArchive or PDReadPDU. The inputs cover well-formed messages, lengths larger than
 * the payload, negative lengths, and objects whose counts disagree with the data they hold.
 * Several tests also check the archive position after a read, because the next PDU in a stream
 * starts there.
 */
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "documentshare/include/hmf/kq/kq_memory_table.h"
#include "documentshare/zpdf/pdcore/pdu/pd_pdu_factory.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"

namespace {

using pdtest::Bytes;
using pdtest::Cat;
using pdtest::Hex;

// Time and flags stay zero. The size field counts the header too, so an 18-byte payload gives 34,
// stored as 22 00. Just the two low bytes of the size are filled in, so a payload may be at most
// 65519 bytes before the field wraps.
Bytes Header(unsigned char type, size_t payload, unsigned char version = 7) {
  const uint32_t size = static_cast<uint32_t>(16 + payload);
  return Bytes{version, 16, 0, type, static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// Takes the header size from the actual payload, so a case with a wrong length carries it inside
// the payload while the outer size stays right.
Bytes Message(unsigned char type, const Bytes& payload) { return Cat({Header(type, payload.size()), payload}); }

TEST(PDEventPduTest, BeginImportOfAbcFixture) {
  // The name's length prefix counts bytes, not characters: three two-byte units make 6, with no
  // terminator sent. The payload is 4 + 6 + 4 + 4 = 18 bytes. The reader has to supply the
  // terminator itself for the string comparison below to hold.
  const Bytes fixture = Message(15, Hex("06 00 00 00 61 00 62 00 63 00  10000000 05000000"));
  CPDBeginImportFilePdu written;
  written.SetFilename(L"abc");
  written.SetFileSize(16);
  written.SetDocumentID(5);
  EXPECT_EQ(pdtest::Written(written), fixture);

  pdtest::Input in(fixture);
  CPDBeginImportFilePdu read;
  ASSERT_TRUE(read.SerializeFromArchive(in.ar()));
  ASSERT_NE(read.GetFilename(), nullptr);
  EXPECT_STREQ(read.GetFilename(), L"abc");
  EXPECT_EQ(read.GetFileSize(), 16u);
  EXPECT_EQ(read.GetDocumentID(), 5u);
}

struct HostileCase {
  const char* name;
  Bytes message;
};

// Lengths and counts that the bytes cannot hold are refused before
// anything is allocated; the archive still ends up at the PDU's end.
TEST(PDEventPduTest, LengthsBeyondThePayloadAreRefusedWithoutAllocating) {
  // The outer size is right in each case, so the inner length or count is what causes the refusal.
  // The narrowest miss is a buffer length of 4 with 3 bytes left. The recording case even keeps
  // its first word at 40, the true payload size, and overstates just the block length.
  const HostileCase cases[] = {
      {"general buffer of 2 GB over 30 bytes",
       Message(241, Cat({Hex("0100 0200 00000000 00000000 00000000 00000000 FFFFFF7F"), Bytes(30, 1)}))},
      {"general buffer one byte past", Message(241, Hex("0100 0200 00000000 00000000 00000000 00000000 04000000 616263"))},
      {"import name", Message(15, Hex("FEFFFF7F 6100 10000000 05000000"))},
      {"reorder count", Message(20, Hex("FFFF 00000000 01000000"))},
      {"slide records", Message(25, Hex("05000000 0A00 11 FFFF 0200"))},
      {"pre-download ids", Message(38, Hex("0100 FF7F 00000000 00000000 00000000 00000000 01000000"))},
      {"pre-download title", Message(39, Hex("0100 05000000 06000000 07000000 FF7F 0000 00000000 00000000 00000000 00000000 6162"))},
      {"pre-download date", Message(39, Hex("0100 05000000 06000000 07000000 0000 FF7F 00000000 00000000 00000000 00000000 6162"))},
      {"context sequence count", Message(24, Hex("81 02000000 05000000 00000000 00000000 02000000 FFFFFFFF 0100"))},
      {"context effect count", Message(24, Hex("81 02000000 05000000 00000000 00000000 02000000 00000000 FFFFFF1F"))},
      {"recording data block", Message(81, Cat({Hex("28000000 10000000 00000000 05000000 01000000 FFFFFFFF FFFFFFFF FFFFFFFF"),
                                                 Hex("FFFFFF7F 01020304")}))},
  };
  // Where allocations cannot be measured, the refusal and the archive position are still checked;
  // the size limits alone are skipped.
  const bool measured = pdtest::LargestAllocation::Available();
  if (measured) {
    pdtest::LargestAllocation::Start();
    // Proves that the counter works before it is relied on: if it missed allocations, the upper
    // limit in the loop would pass without testing anything.
    std::unique_ptr<unsigned char[]> probe(new unsigned char[100000]);
    EXPECT_GE(pdtest::LargestAllocation::Stop(), 100000u) << "the measurement sees allocations";
  }
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The two extra bytes stand for a following PDU. A reader that ran on past the message would
    // leave the position beyond c.message.size().
    const Bytes stream = Cat({c.message, Hex("EE EE")});
    // Built before measuring starts, so that the storage of the input itself does not count
    // towards the largest allocation.
    pdtest::Input in(stream);
    pdtest::LargestAllocation::Start();
    std::unique_ptr<CPDNetworkPDU> pdu = PDReadPDU(in.ar());
    const size_t largest = pdtest::LargestAllocation::Stop();
    EXPECT_EQ(pdu, nullptr);
    EXPECT_EQ(in.ar().Tell(), static_cast<long>(c.message.size()));
    if (measured) {
      // Leaves room for small allocations such as a PDU object, while a buffer sized from one of
      // the huge claims would go far over it.
      EXPECT_LT(largest, 4096u);
    }
  }
}

TEST(PDEventPduTest, NegativeLengthsMeanAbsent) {
  {
    // The length is -1, so no name bytes follow and the file size comes next. The earlier name
    // "old" must be cleared, not kept, and reading document ID 5 shows that the later fields
    // stayed aligned.
    pdtest::Input in(Message(15, Hex("FFFFFFFF 10000000 05000000")));
    CPDBeginImportFilePdu p;
    p.SetFilename(L"old");
    ASSERT_TRUE(p.SerializeFromArchive(in.ar()));
    EXPECT_EQ(p.GetFilename(), nullptr);
    EXPECT_EQ(p.GetDocumentID(), 5u);
  }
  {
    // F6FFFFFF is -10. The buffer is absent, but the length is kept as it was read and not
    // normalised to 0, so callers must test the pointer or the sign.
    pdtest::Input in(Message(241, Hex("0100 0200 00000000 00000000 00000000 00000000 F6FFFFFF")));
    CPDGeneralPDU p;
    ASSERT_TRUE(p.SerializeFromArchive(in.ar()));
    EXPECT_EQ(p.GetBuffer(), nullptr);
    EXPECT_EQ(p.GetBufferLen(), -10);
  }
  {
    // These lengths are 16-bit: FFFF is -1 for the title and 0100 is 1 for the date. Both texts
    // follow the fixed fields, and since the title takes no bytes, the single 78 belongs to the
    // date.
    pdtest::Input in(Message(39, Hex("0100 05000000 06000000 07000000 FFFF 0100 00000000 00000000 00000000 00000000 78")));
    CPDPreDownloadDocPDU p;
    ASSERT_TRUE(p.SerializeFromArchive(in.ar()));
    EXPECT_EQ(p.GetDocTitle(), nullptr);
    ASSERT_NE(p.GetDocDate(), nullptr);
    EXPECT_EQ(p.GetDocDate()[0], 'x');
  }
}

TEST(PDEventPduTest, WritersWriteTheLengthsOfWhatTheyHold) {
  // Counts set above what is held: what goes out is what is there.
  CPDSlideStatusPdu slides;
  const unsigned short records[] = {3};
  slides.SetSlideStatus(records, 1);
  // The count claims 4 records while one is held. Writing 4 would mean reading beyond the array,
  // so the output has count 1 and the single record 3.
  slides.SetRecordCount(4);
  EXPECT_EQ(pdtest::Written(slides), Message(25, Hex("00000000 0000 00 0100 0300")));
  CPDSlideStatusPdu none;
  none.SetRecordCount(4);
  EXPECT_EQ(pdtest::Written(none), Message(25, Hex("00000000 0000 00 0000")));
  EXPECT_EQ(none.GetRecordCount(), 0);

  CPDGeneralPDU general;
  // A length without a buffer goes out as 0, with no data bytes after it.
  general.SetBufferLen(5);
  EXPECT_EQ(pdtest::Written(general),
            Message(241, Hex("0000 0000 00000000 00000000 00000000 00000000 00000000")));

  CPDPreDownloadInfoPDU info;
  short two = 2;
  // The count has to be set before the ids, because SetDocID is given no length of its own.
  // Raising the count to 5 afterwards must not add ids: the message still carries 2, namely 8 and
  // 9.
  info.SetDocCount(two);
  const unsigned long ids[] = {8, 9};
  info.SetDocID(ids);
  short five = 5;
  info.SetDocCount(five);
  EXPECT_EQ(pdtest::Written(info),
            Message(38, Hex("0000 0200 00000000 00000000 00000000 00000000 08000000 09000000")));
}

TEST(PDEventPduTest, AnimationEventOfVersionOneHasNoParam1) {
  const Bytes payload = Hex("0D 01000000 05000000 30000000 02000000");
  CPDAnimationEventPDU p;
  // A marker value, so that a field the old message does not contain can be told apart from one
  // read as 0.
  p.SetParam1(77);
  // Version 1 is below 5: the early header.
  const Bytes early = Cat({Hex("01 00 0B 18000000"), payload});
  // The early header takes 7 bytes and the payload 1 + 4 * 4 = 17, which gives the size 0x18 = 24
  // and the final position checked below.
  pdtest::Input inEarly(early);
  ASSERT_TRUE(p.SerializeFromArchive(inEarly.ar()));
  EXPECT_EQ(p.GetAction(), 13);
  EXPECT_EQ(p.GetParam(), 2u);
  EXPECT_EQ(p.GetParam1(), 77u) << "not read";
  EXPECT_EQ(inEarly.ar().Tell(), 24);
  // Forwarded in the current form it carries param1, as version 5 readers expect.
  const Bytes forwarded = pdtest::Written(p);
  // The payload grows from 17 to 21 bytes by the four of param1. The version byte goes out as 5
  // although the object still reports 1, so writing does not change the version that was read.
  EXPECT_EQ(forwarded.size(), 16u + 21u);
  EXPECT_EQ(forwarded[0], 5);
  EXPECT_EQ(p.GetProtocolVersion(), 1);
  pdtest::Input in2(forwarded);
  CPDAnimationEventPDU again;
  ASSERT_TRUE(again.SerializeFromArchive(in2.ar()));
  EXPECT_EQ(again.GetParam1(), 77u);
}

TEST(PDEventPduTest, ContextTravelsOnlyWithTheEventTypesThatCarryOne) {
  // Page 3, sequence count 0, effect count 1, then one 9-byte effect record. The same bytes are
  // expected again inside the event messages below.
  pdtest::Input ctxIn(Hex("03000000 00000000 01000000 0100 0200 00 40000000"));
  CPDAnimContext context;
  ASSERT_TRUE(context.SerializeFromArchive(ctxIn.ar()));
  EXPECT_EQ(context.GetEffectStatusCount(), 1u);
  const Bytes contextBytes = Hex("03000000 00000000 01000000 0100 0200 00 40000000");

  // The carrying types are not one unbroken range: 132 lies between carrying types and has no
  // context.
  struct {
    unsigned char type;
    bool carries;
  } cases[] = {{129, true}, {130, true}, {131, true}, {132, false}, {133, true},
               {134, true}, {135, true}, {136, false}, {11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(CPDAnimEventPDU::UseAnimContext(c.type), c.carries);
    CPDAnimEventPDU p;
    p.SetPDAnimEventPDUStru({c.type, 3, 5, 0, 0});
    // Set for each type, including those that do not carry a context; for these the writer has to
    // leave it out, so that the payload is just the 17 fixed bytes.
    p.SetAnimContext(&context);
    const Bytes fixed = Cat({Bytes{c.type}, Hex("03000000 05000000 00000000 00000000")});
    const Bytes written = pdtest::Written(p);
    EXPECT_EQ(written, Message(24, c.carries ? Cat({fixed, contextBytes}) : fixed));

    pdtest::Input in(written);
    CPDAnimEventPDU back;
    ASSERT_TRUE(back.SerializeFromArchive(in.ar()));
    ASSERT_EQ(back.GetAnimContext() != nullptr, c.carries);
    if (c.carries) {
      EXPECT_EQ(back.GetAnimContext()->GetPageNumber(), 3);
    }
  }
  // A carrying type sent without a context reads back without one.
  CPDAnimEventPDU bare;
  bare.SetPDAnimEventPDUStru({133, 3, 5, 0, 0});
  pdtest::Input in(pdtest::Written(bare));
  CPDAnimEventPDU back;
  // Given a context beforehand to show that a read replaces old state: the message ends after the
  // fixed fields, so the pointer must become null.
  back.SetAnimContext(&context);
  ASSERT_TRUE(back.SerializeFromArchive(in.ar()));
  EXPECT_EQ(back.GetAnimContext(), nullptr);
}

TEST(PDEventPduTest, RecordingInformationCarriesItsDataBlock) {
  CPDQvxInfo info;
  info.SetType(CPDQvxInfo::kRecordStart);
  info.SetDocID(5);
  CPDDataBlock block(3);
  // The block is tested before use, since Write needs storage that was really obtained.
  ASSERT_FALSE(!block);
  block.Write(0, "xyz", 3);
  info.SetDataBlock(block);
  // The first word is the size of the whole payload including itself: nine 4-byte words and 3 data
  // bytes make 39, or 0x27. The data length stands just before the data.
  const Bytes payload = Hex("27000000 10000000 00000000 05000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 03000000 78797A");
  EXPECT_EQ(pdtest::Written(info), Message(81, payload));

  pdtest::Input in(Message(81, payload));
  CPDQvxInfo back;
  ASSERT_TRUE(back.SerializeFromArchive(in.ar()));
  EXPECT_EQ(back.GetPDQvxInfoStru().infoSize, 39u);
  ASSERT_EQ(back.GetDataBlock().GetSize(), 3u);
  char text[3];
  back.GetDataBlock().Read(0, text, 3);
  EXPECT_EQ(std::memcmp(text, "xyz", 3), 0);
  // No early form: the writer writes the header alone.
  EXPECT_EQ(pdtest::Written(info, PDSER_EARLY), Hex("03 00 51 07000000"));
}

TEST(PDEventPduTest, GroupedPduIsItsHeaderAndReadsExactlyItsSize) {
  CPDGroupedPDU g;
  g.SetPDGroupedPDUStru({1, 2, 3});
  // The three values set above do not appear in the output: it is a bare header of type 0 and size
  // 16.
  EXPECT_EQ(pdtest::Written(g), Header(0, 0));
  // A longer grouped PDU is passed over whole.
  const Bytes stream = Cat({Hex("07 10 00 00 18000000 00000000 00000000 0102030405060708"), Hex("EE")});
  // The size is 0x18 = 24, so 8 bytes follow the header. They must be skipped, leaving the archive
  // in front of EE.
  pdtest::Input in(stream);
  CPDGroupedPDU read;
  ASSERT_TRUE(read.SerializeFromArchive(in.ar()));
  EXPECT_EQ(in.ar().Tell(), 24);
}

TEST(PDEventPduTest, SlideStatusPropertiesAndRecords) {
  // The property byte 0x11 has two bits set, matching the two true answers below; the other three
  // must be false. The count 3 is followed by the 16-bit records 1, 3 and 5.
  pdtest::Input in(Message(25, Hex("05000000 0A00 11 0300 0100 0300 0500")));
  CPDSlideStatusPdu p;
  ASSERT_TRUE(p.SerializeFromArchive(in.ar()));
  EXPECT_TRUE(p.IsHideSlide());
  EXPECT_TRUE(p.IsSimpleEncode());
  EXPECT_FALSE(p.IsActiveSlide());
  EXPECT_FALSE(p.IsHideAllSlides());
  EXPECT_FALSE(p.IsActiveAllSlides());
  ASSERT_EQ(p.GetRecordCount(), 3);
  EXPECT_EQ(p.GetSlideRecords()[2], 5);
  EXPECT_EQ(p.GetSlideCount(), 10);
}

}  // namespace
