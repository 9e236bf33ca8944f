/*
 * Checks PDU classes against byte strings spelled out by hand, so the layout is pinned apart from
 * the code that writes it. Cases supplies the table for the round-trip test, which writes each
 * PDU, reads it through the dispatch and writes it again, then does a shorter round with the early
 * form. The other tests cover what a plain round trip does not show: unknown types, encryption
 * flags, payloads that end early and objects that already hold data when they are read into.
 */
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_pdu_factory.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"

namespace {

using pdtest::Bytes;
using pdtest::Cat;
using pdtest::Hex;

// The current header of a fresh PDU: version 7, size 16, application 0,
// the type, the total size, time 0, no flags.
Bytes Header(unsigned char type, size_t payload) {
  // The size counts the header too: an application payload of 5 bytes gives 21, written as 15 00.
  // Only the low two of the four size bytes are filled in, so a payload here must stay below 65520
  // bytes.
  const uint32_t size = static_cast<uint32_t>(16 + payload);
  return Bytes{7, 16, 0, type, static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// make is a function and not a finished PDU because the round-trip test needs two fresh, equal
// objects per row, one for each form it writes.
struct TypeCase {
  const char* name;
  unsigned char type;
  std::function<std::unique_ptr<CPDNetworkPDU>()> make;
  Bytes payload;  // written out by hand from the layout
};

// The caller has to name T, as it cannot be deduced from a generic lambda. fill runs on the
// concrete class before the pointer turns into one to the base, so setters that the base lacks can
// be used.
template <class T>
std::unique_ptr<CPDNetworkPDU> Make(std::function<void(T&)> fill) {
  auto pdu = std::make_unique<T>();
  fill(*pdu);
  return pdu;
}

// The hex groups follow the wire order with the low byte first: document id 0x10002 becomes
// 02000100. Fields that a row does not set show what the constructor left in them.
std::vector<TypeCase> Cases() {
  return {
      {"application", 1, [] { return Make<CPDApplicationPDU>([](auto& p) { p.SetApplication(2); p.SetParam(0x11223344); }); },
       Hex("02 44332211")},
      {"document", 2,
       [] {
         return Make<CPDDocumentPDU>([](auto& p) {
           p.SetAction(1);
           p.SetDocumentID(0x10002).SetParam(0x40000001).SetDocVersion(14).SetQVXFlag(0x0102).SetQVXCurPageID(3);
         });
       },
       Hex("01 02000100 01000040 0E 0201 03000000 FFFFFFFF FFFFFFFF")},
      {"page", 3,
       [] {
         return Make<CPDPagePDU>([](auto& p) {
           p.SetAction(8);
           p.SetPageID(2).SetDocumentID(5).SetPageWidth(9600).SetPageHeight(-1).SetQVXFlag(0x0202);
         });
       },
       Hex("08 02000000 05000000 80250000 FFFFFFFF 00000000 0202 FFFFFFFF FFFFFFFF")},
      {"annotation", 4,
       [] {
         return Make<CPDAnnotationPDU>([](auto& p) {
           p.SetAction(2);
           p.SetPageID(1).SetDocumentID(5).SetAnnotationID(7).SetNodeID(9);
         });
       },
       Hex("02 01000000 05000000 07000000 09000000 00000000 0000")},
      {"viewing", 5,
       [] {
         return Make<CPDViewingPDU>([](auto& p) { p.SetAction(8); p.SetPageID(2); p.SetDocumentID(5); p.SetParam(1); });
       },
       Hex("08 02000000 05000000 01000000")},
      {"privilege", 6, [] { return Make<CPDPriviledgePDU>([](auto& p) { p.SetAction(1); p.SetPriviledge(0xF0); }); },
       Hex("01 F0000000 00000000")},
      {"pointer moved", 7,
       [] {
         return Make<CPDPointerPDU>([](auto& p) {
           p.SetAction(2);
           p.SetPointerID(4).SetDocumentID(5).SetNodeID(6).SetParam(7).SetNewPosition({100, -2});
         });
       },
       Hex("02 04000000 05000000 06000000 07000000 64000000 FEFFFFFF")},
      {"pointer moved, set from a pointer record", 7,
       [] {
         return Make<CPDPointerPDU>([](auto& p) {
           tagPDPointer mark;
           // 300 is 0x12C, hence 2C010000, and -5 is FBFFFFFF. red and shapeID are set too but
           // leave no trace in the payload.
           mark.red = 9, mark.x = 300, mark.y = -5, mark.shapeID = 2;
           p.SetAction(2);
           p.SetPointerID(4).SetDocumentID(5).SetNodeID(6).SetParam(7).SetNewPointer(mark);
         });
       },
       Hex("02 04000000 05000000 06000000 07000000 2C010000 FBFFFFFF")},
      {"pointer deleted", 7,
       [] {
         return Make<CPDPointerPDU>([](auto& p) {
           p.SetAction(3);
           // A position is set here as well, but the payload ends after the parameter: action 3
           // carries none, where action 2 above adds eight bytes.
           p.SetPointerID(4).SetDocumentID(5).SetNodeID(6).SetParam(7).SetNewPosition({100, -2});
         });
       },
       Hex("03 04000000 05000000 06000000 07000000")},
      {"requirement 1", 8,
       [] { return Make<CPDJavaRequirementPDU>([](auto& p) { p.SetRequirement(1); p.SetPageSize({800, 600}); }); },
       Hex("01 00000000 20030000 58020000")},
      {"requirement 2", 8,
       [] { return Make<CPDJavaRequirementPDU>([](auto& p) { p.SetRequirement(2); p.SetKeepAnimation(1); }); },
       Hex("02 00000000 01")},
      {"requirement 3", 8, [] { return Make<CPDJavaRequirementPDU>([](auto& p) { p.SetRequirement(3); }); },
       Hex("03 00000000")},
      {"object tables", 9,
       [] { return Make<CPDObjectTablePDU>([](auto& p) { p.SetPageID(1).SetDocumentID(5).SetObjectTableNum(2); }); },
       Hex("01000000 05000000 00000000 0200 0000")},
      {"page transition", 10,
       [] {
         return Make<CPDPageTransitionPDU>([](auto& p) {
           p.SetPageID(1);
           p.SetDocumentID(5);
           p.SetPageTransition({0x10, 0x0A, 2, 513, 0, 1, 0x1234});
         });
       },
       Hex("01000000 05000000 00000000 10 0A000000 02 0102 00 01 34120000")},
      {"animation event", 11,
       [] { return std::make_unique<CPDAnimationEventPDU>(tagPDAnimationEventPDU{12, 1, 5, 0x30, 2, 13}); },
       Hex("0C 01000000 05000000 30000000 02000000 0D000000")},
      {"presenter request", 12,
       [] { return Make<CPDRequestUpdateSessionDataPdu>([](auto& p) { p.SetParam(42); }); },
       Hex("00000000 2A000000")},
      {"acknowledge", 13,
       [] {
         // A page context always carries node 0 and the current page id (0).
         CDvPageContext context;
         // context dies when this lambda returns, before the PDU is written, so the PDU must not
         // need it later. The last argument, 7, comes first in the payload and the 3 follows in
         // two bytes.
         return std::make_unique<CPDAckDocObjectPdu>(3, &context, 7);
       },
       Hex("07000000 0300 00000000 00000000")},
      {"user page updated", 14, [] { return std::make_unique<CPDUserPageUpdatedPdu>(5, 2, 7, 3); },
       Hex("0500 0200 07000000 0300")},
      {"begin import", 15,
       [] {
         return Make<CPDBeginImportFilePdu>([](auto& p) {
           // The name is preceded by its length in bytes, not characters: three characters of two
           // bytes give 6, and no terminator follows.
           p.SetFilename(L"abc");
           p.SetFileSize(1000);
           p.SetDocumentID(5);
         });
       },
       Hex("06000000 610062006300 E8030000 05000000")},
      {"end import", 16,
       [] { return Make<CPDEndImportFilePdu>([](auto& p) { p.SetPageNumber(4); p.SetDocumentID(5); }); },
       Hex("04000000 05000000")},
      {"reorder", 20,
       [] {
         return Make<CPDReorderDocPDU>([](auto& p) {
           p.AddDocID(5);
           p.AddDocID(6);
           p.AddDocID(7);
         });
       },
       Hex("0300 00000000 05000000 06000000 07000000")},
      {"advance page", 21, [] { return Make<CPDAdvancePagePDU>([](auto& p) { p.SetAction(2); p.SetDocID(5); }); },
       Hex("02 0000 00000000 05000000 0000")},
      {"laser pointer", 22,
       [] {
         return Make<CPDLaserPointerPDU>([](auto& p) {
           p.SetAction(1);
           p.SetDocumentID(5);
           p.SetPageID(2);
           p.SetPosition({10, 20});
         });
       },
       Hex("01 05000000 02000000 0A000000 14000000 00000000")},
      {"context event", 24,
       [] {
         return Make<CPDAnimEventPDU>([](auto& p) {
           p.SetPDAnimEventPDUStru({133, 2, 5, 0, 0});
           // These 22 bytes reappear unchanged behind the 17 bytes of the event's own record,
           // which begins with 133 as 85. The archive and the context are both gone before the PDU
           // is written.
           pdtest::Input in(Hex("02000000 01000000 0100 FFFFFFFF 10000000 00000000"));
           CPDAnimContext context;
           EXPECT_TRUE(context.SerializeFromArchive(in.ar()));
           p.SetAnimContext(&context);
         });
       },
       Hex("85 02000000 05000000 00000000 00000000 02000000 01000000 0100 FFFFFFFF 10000000 00000000")},
      {"slide status", 25,
       [] {
         return Make<CPDSlideStatusPdu>([](auto& p) {
           const unsigned short records[] = {2, 4};
           p.SetDocID(5);
           p.SetSlideCount(10);
           p.SetRecordProperty(0x11);
           p.SetSlideStatus(records, 2);
           p.SetRecordCount(2);
         });
       },
       Hex("05000000 0A00 11 0200 0200 0400")},
      {"pre-download info", 38,
       [] {
         return Make<CPDPreDownloadInfoPDU>([](auto& p) {
           p.SetPDPreDownloadInfoPDUStru({1, 2, {1, 2, 3, 4}});
           // SetDocID gets a bare pointer without a length; the two entries match the 2 in the
           // record set just before.
           const unsigned long ids[] = {5, 6};
           p.SetDocID(ids);
         });
       },
       Hex("0100 0200 01000000 02000000 03000000 04000000 05000000 06000000")},
      {"pre-download document", 39,
       [] {
         return Make<CPDPreDownloadDocPDU>([](auto& p) {
           // The 2 and the 1 are the byte lengths of the title and the date, which follow the
           // fixed part as 6162 and 78 with no terminator.
           p.SetPDPreDownloadDocPDUStru({1, 5, 6, 7, 2, 1, {0, 0, 0, 0}});
           p.SetDocTitle(reinterpret_cast<const unsigned char*>("ab"));
           p.SetDocDate(reinterpret_cast<const unsigned char*>("x"));
         });
       },
       Hex("0100 05000000 06000000 07000000 0200 0100 00000000 00000000 00000000 00000000 6162 78")},
      {"document settings", 40,
       [] { return Make<CPDDocumentSettingsPDU>([](auto& p) { p.SetPDDocumentSettingsPDUStru({5, 3}); }); },
       Hex("05000000 03")},
      {"recording information", 81,
       [] {
         return Make<CPDQvxInfo>([](auto& p) {
           // The payload opens with its own length: 0x20 is 32, eight 4-byte fields including this
           // one. The flag 0x0302 takes four bytes as well, 02030000.
           p.SetType(16);
           p.SetFlag(0x0302);
           p.SetDocID(5);
           p.SetPageID(1);
         });
       },
       Hex("20000000 10000000 02030000 05000000 01000000 FFFFFFFF FFFFFFFF FFFFFFFF")},
      {"general, no buffer", 241,
       [] {
         return Make<CPDGeneralPDU>([](auto& p) {
           p.SetPDGeneralPDUStru({1, 2, 3, 4, 5, 6, 0});
         });
       },
       Hex("0100 0200 03000000 04000000 05000000 06000000 00000000")},
      {"general with a buffer", 241,
       [] {
         return Make<CPDGeneralPDU>([](auto& p) {
           p.SetPDGeneralPDUStru({1, 2, 3, 4, 5, 6, 3});
           p.SetBuffer(reinterpret_cast<const unsigned char*>("xyz"));
         });
       },
       Hex("0100 0200 03000000 04000000 05000000 06000000 03000000 78797A")},
      {"grouped", 0, [] { return std::make_unique<CPDGroupedPDU>(); }, Bytes{}},
  };
}

TEST(PDPduTypesTest, EveryTypeWritesItsLayoutAndReadsBackThroughTheDispatch) {
  for (const TypeCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPDNetworkPDU> pdu = c.make();
    EXPECT_EQ(pdu->GetPDUType(), c.type);
    const Bytes expected = Cat({Header(c.type, c.payload.size()), c.payload});
    const Bytes written = pdtest::Written(*pdu);
    ASSERT_EQ(written, expected);

    // Three foreign bytes behind the PDU show that reading stops at its own end and not at the end
    // of the archive.
    const Bytes stream = Cat({written, Hex("EE EE EE")});
    pdtest::Input in(stream);
    std::unique_ptr<CPDNetworkPDU> read = PDReadPDU(in.ar());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPDUType(), c.type);
    EXPECT_EQ(in.ar().Tell(), static_cast<long>(written.size()));
    EXPECT_EQ(pdtest::Written(*read), written) << "what was read writes the same bytes";

    // The early form reads back too (no early form: the header alone).
    std::unique_ptr<CPDNetworkPDU> early = c.make();
    const Bytes earlyBytes = pdtest::Written(*early, PDSER_EARLY);
    pdtest::Input inEarly(earlyBytes);
    // The receiver is made from the type number alone, so it starts with constructor values and
    // not with those of the row. Reading must also use up the early bytes exactly.
    std::unique_ptr<CPDNetworkPDU> back = PDCreatePDU(c.type);
    EXPECT_TRUE(back->SerializeFromArchive(inEarly.ar()));
    EXPECT_EQ(inEarly.ar().Tell(), static_cast<long>(earlyBytes.size()));
  }
}

TEST(PDPduTypesTest, CourseMaterialIsWrittenUnderTheDocumentType) {
  CPDCourseMaterialPdu p;
  p.SetDocumentID(5);
  p.SetFileSize(100);
  p.SetFileName(L"ab");
  p.SetFileDate(L"1");
  const Bytes payload = Hex("05000000 64000000 04000000 61006200 02000000 3100");
  EXPECT_EQ(pdtest::Written(p), Cat({Header(2, payload.size()), payload}));
  unsigned char type = 0;
  // Input copies the bytes, so the temporary from Written may vanish right away. The peek has to
  // leave the position at 0 so that a full read can still follow.
  pdtest::Input in(pdtest::Written(p));
  ASSERT_TRUE(PDPeekPDUType(in.ar(), type));
  EXPECT_EQ(type, PD_PDU_TYPE_DOCUMENT);
  EXPECT_EQ(in.ar().Tell(), 0);
}

TEST(PDPduTypesTest, UnknownTypeIsSkippedByItsSize) {
  // Type 0x63 is 99, which no row of Cases uses, and its size 0x14 is 20: the header's 16 plus 4.
  // The viewing PDU behind it therefore starts at byte 20.
  const Bytes stream = Cat({Hex("07 10 00 63 14000000 00000000 00000000 01020304"), Header(5, 13),
                            Hex("01 02000000 03000000 04000000")});
  pdtest::Input in(stream);
  // Null means here that no object was made for the type; the archive has still moved past the
  // PDU, and the next call finds the following one.
  EXPECT_EQ(PDReadPDU(in.ar()), nullptr);
  EXPECT_EQ(in.ar().Tell(), 20);
  std::unique_ptr<CPDNetworkPDU> next = PDReadPDU(in.ar());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(static_cast<CPDViewingPDU&>(*next).GetParam(), 4u);
}

TEST(PDPduTypesTest, EncryptionFlagsFollowTheClassAndAction) {
  // For documents, pages, annotations and pointers the action picks the flags, so each has rows
  // with and without them; the other classes here give 0x01 with no action set.
  struct {
    const char* name;
    std::function<std::unique_ptr<CPDNetworkPDU>()> make;
    unsigned long flags;
    bool encrypted;
  } cases[] = {
      {"document 1", [] { return Make<CPDDocumentPDU>([](auto& p) { p.SetAction(1); p.SetEncryption(1); }); }, 0x1E, true},
      {"document 2", [] { return Make<CPDDocumentPDU>([](auto& p) { p.SetAction(2); p.SetEncryption(1); }); }, 0, false},
      {"document 4", [] { return Make<CPDDocumentPDU>([](auto& p) { p.SetAction(4); p.SetEncryption(1); }); }, 0x02, true},
      {"document 1, cipher off", [] { return Make<CPDDocumentPDU>([](auto& p) { p.SetAction(1); p.SetEncryption(0); }); }, 0, false},
      {"page 1", [] { return Make<CPDPagePDU>([](auto& p) { p.SetAction(1); p.SetEncryption(1); }); }, 0x0E, true},
      {"page 2", [] { return Make<CPDPagePDU>([](auto& p) { p.SetAction(2); p.SetEncryption(1); }); }, 0x0E, true},
      {"page 8", [] { return Make<CPDPagePDU>([](auto& p) { p.SetAction(8); p.SetEncryption(1); }); }, 0, false},
      {"annotation 6", [] { return Make<CPDAnnotationPDU>([](auto& p) { p.SetAction(6); p.SetEncryption(1); }); }, 0x02, true},
      {"annotation 3", [] { return Make<CPDAnnotationPDU>([](auto& p) { p.SetAction(3); p.SetEncryption(1); }); }, 0, false},
      {"pointer 1", [] { return Make<CPDPointerPDU>([](auto& p) { p.SetAction(1); p.SetEncryption(1); }); }, 0x02, true},
      {"pointer 2", [] { return Make<CPDPointerPDU>([](auto& p) { p.SetAction(2); p.SetEncryption(1); }); }, 0, false},
      {"laser", [] { return Make<CPDLaserPointerPDU>([](auto& p) { p.SetEncryption(1); }); }, 0x01, true},
      {"requirement", [] { return Make<CPDJavaRequirementPDU>([](auto& p) { p.SetEncryption(1); }); }, 0x01, true},
      {"transition", [] { return Make<CPDPageTransitionPDU>([](auto& p) { p.SetEncryption(1); }); }, 0x01, true},
      {"begin import", [] { return Make<CPDBeginImportFilePdu>([](auto& p) { p.SetEncryption(1); }); }, 0x01, true},
      {"end import", [] { return Make<CPDEndImportFilePdu>([](auto& p) { p.SetEncryption(1); }); }, 0x01, true},
      {"slide status", [] { return Make<CPDSlideStatusPdu>([](auto& p) { p.SetEncryption(1); }); }, 0x01, true},
      {"advance", [] { return Make<CPDAdvancePagePDU>([](auto& p) { p.SetEncryption(1); }); }, 0x01, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.make()->GetEncryptionFlag(), c.flags);
  }
  // IsEncrypted asks for every bit of the row.
  CPDDocumentPDU partial;
  partial.SetAction(1);
  // A document with action 1 needs 0x1E. 0x0E lacks the bit 0x10 and does not count as encrypted;
  // setting 0x10 next completes it, which also shows that SetEncryptionFlag adds to the bits
  // already there and does not replace them.
  partial.SetEncryptionFlag(0x0E);
  EXPECT_FALSE(partial.IsEncrypted());
  partial.SetEncryptionFlag(0x10);
  EXPECT_TRUE(partial.IsEncrypted());
  // Action 2 requires no bits at all. A bare test that all required bits are set would hold for an
  // empty set, so this case has to answer false by itself.
  CPDDocumentPDU closed;
  closed.SetAction(2);
  closed.SetEncryption(1);
  EXPECT_FALSE(closed.IsEncrypted());
}

// The pointer record's place is the PDU's new position; what does not
// travel stays with the PDU that was given it.
TEST(PDSessionPduTest, ANewPointerRecordGivesThePositionAndKeepsTheRest) {
  CPDPointerPDU pdu;
  tagPDPointer mark;
  mark.green = 7, mark.x = 120, mark.y = 80, mark.shapeID = 3;
  pdu.SetNewPointer(mark);
  EXPECT_EQ(pdu.GetNewPosition().x, 120);
  EXPECT_EQ(pdu.GetNewPosition().y, 80);
  // The later position replaces just x and y of the record: 120, 80 become 10, 20.
  pdu.SetNewPosition({10, 20});
  const tagPDPointer back = pdu.GetNewPointer();
  EXPECT_EQ(back.x, 10);
  EXPECT_EQ(back.y, 20);
  EXPECT_EQ(back.green, 7);
  EXPECT_EQ(back.shapeID, 3);
}

TEST(PDSessionPduTest, ShortPayloadKeepsTheConstructorValues) {
  {
    // Ten bytes, ending right after the version 14. The recording getters must then return the
    // constructor's values, 0 for the flag and 0xFFFFFFFF for the rest.
    const Bytes payload = Hex("03 05000000 00000000 0E");  // no recording group
    pdtest::Input in(Cat({Header(2, payload.size()), payload}));
    CPDDocumentPDU d;
    ASSERT_TRUE(d.SerializeFromArchive(in.ar()));
    EXPECT_EQ(d.GetDocVersion(), 14);
    EXPECT_EQ(d.GetQVXFlag(), 0);
    EXPECT_EQ(d.GetQVXCurPageID(), 0xFFFFFFFFu);
    EXPECT_EQ(d.GetQVXParam0(), 0xFFFFFFFFu);
    EXPECT_EQ(d.GetQVXParam1(), 0xFFFFFFFFu);
  }
  {
    // These 21 bytes lack the last ten of the current 31, the flag and two parameters. 00010000 is
    // the height 256.
    const Bytes payload = Hex("08 02000000 05000000 80250000 00010000 00000000");  // the early layout
    pdtest::Input in(Cat({Header(3, payload.size()), payload}));
    CPDPagePDU p;
    ASSERT_TRUE(p.SerializeFromArchive(in.ar()));
    EXPECT_EQ(p.GetPageHeight(), 256);
    EXPECT_EQ(p.GetQVXFlag(), 0);
    EXPECT_EQ(p.GetQVXParam0(), 0xFFFFFFFFu);
  }
  {
    // A recording group begun but cut short is refused.
    const Bytes payload = Hex("03 05000000 00000000 0E 0201 0300");
    // After the flag 0201 just two of the four bytes of the next field are left. The group may be
    // absent as a whole, but not in part.
    pdtest::Input in(Cat({Header(2, payload.size()), payload}));
    CPDDocumentPDU d;
    EXPECT_FALSE(d.SerializeFromArchive(in.ar()));
  }
}

TEST(PDSessionPduTest, ReorderWritesTheIdsItHoldsWithTheirCount) {
  CPDReorderDocPDU sent;
  for (unsigned long id : {5ul, 6ul, 7ul}) sent.AddDocID(id);
  const Bytes three = pdtest::Written(sent);

  // Reading appends to the ids already held: 1, 2 and then 5, 6, 7 make five, while GetDocNumber
  // gives the 3 from the stream. Use a fresh object if only the ids read are wanted.
  CPDReorderDocPDU target;
  target.AddDocID(1);
  target.AddDocID(2);
  pdtest::Input in(three);
  ASSERT_TRUE(target.SerializeFromArchive(in.ar()));
  EXPECT_EQ(target.GetDocNumber(), 3);
  ASSERT_EQ(target.GetDocIDArray().GetCount(), 5);
  EXPECT_EQ(target.GetDocIDArray()[0], 1u);
  EXPECT_EQ(target.GetDocIDArray()[4], 7u);

  // The count written comes from the array, 5, and not from the 3 that was read; the ids would
  // otherwise outnumber their count.
  const Bytes five = pdtest::Written(target);
  const Bytes payload = Hex("0500 00000000 01000000 02000000 05000000 06000000 07000000");
  EXPECT_EQ(five, Cat({Header(20, payload.size()), payload}));
  CPDReorderDocPDU again;
  pdtest::Input in2(five);
  ASSERT_TRUE(again.SerializeFromArchive(in2.ar()));
  EXPECT_EQ(again.GetDocNumber(), 5);
  EXPECT_EQ(again.GetDocIDArray().GetCount(), 5);

  // The count field alone no longer makes count and ids disagree.
  CPDReorderDocPDU counted;
  counted.AddDocID(9);
  // The 7 does not reach the bytes: one id is held, so the count is 1 and the payload 2 + 4 + 4 =
  // 10 bytes.
  counted.SetDocNumber(7);
  EXPECT_EQ(pdtest::Written(counted), Cat({Header(20, 10), Hex("0100 00000000 09000000")}));
}

TEST(PDSessionPduTest, JavaRequirementSharesThePageSizeWithTheKeepByte) {
  CPDJavaRequirementPDU p;
  p.SetPageSize({0x1234, 7});
  // The keep byte lies over the low byte of cx, so 0x1234 becomes 0x1201 and cy stays 7.
  p.SetKeepAnimation(1);
  EXPECT_EQ(p.GetPageSize().cx, 0x1201);
  EXPECT_EQ(p.GetPageSize().cy, 7);
}

}  // namespace
