// The annotation layer: ids, the checks on marks of other participants,
// the local clear, and the plain chain, enciphered chain and pointer
// section against bytes written by hand.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/zpdf/pdcore/pdu/tests/pd_pdu_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"

namespace {

using pdtest::Bytes;
using pdtest::Hex;

constexpr unsigned long kMe = 7;

class NotifyLog : public WbViewLog {
 public:
  int OnDocNotify(unsigned long code, unsigned long) override {
    codes.push_back(code);
    return 0;
  }
  std::vector<unsigned long> codes;
};

Bytes Contents(CPDMemArchive& ar) { return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

class PDAnnotationPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PDAnnotRegisterKinds();
    CPDAnnotationPage::ResetCountersForTesting();
    remote.SetUserId(kMe);
    doc.AddView(&log);
    doc.AddView(&remote);
    doc.SetPageCount(2);
  }
  void TearDown() override {
    CPDCrypto::ResetForTesting();
    CPDObjectFactory::ResetForTesting();
  }

  static CPDAnnotLine* Line(unsigned long node, unsigned long id = 0, unsigned char kind = 1) {
    auto* line = new CPDAnnotLine();
    line->SetNodeID(node);
    line->SetObjectID(id);
    line->SetPDAnnotLineStru(tagPDAnnotLine{.kind = kind, .x1 = 150, .y1 = 150, .x2 = 1500, .y2 = 1500});
    return line;
  }
  static CPDPointer* Pointer(unsigned long node, unsigned long id) {
    auto* p = new CPDPointer();
    p->SetNodeID(node);
    p->SetObjectID(id);
    p->SetPDPointerStru({1, 2, 3, 0, 40, 50, 0});
    return p;
  }
  // Every mark of the layer as (id, node, kind), table by table.
  static std::vector<std::vector<unsigned long>> Marks(const CPDAnnotationPage& layer) {
    std::vector<std::vector<unsigned long>> out;
    for (unsigned short t = 0; t < layer.GetAnnotationTableCount(); ++t) {
      const CPDObjectTable* table = layer.GetAnnotationTableAt(t);
      for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
        auto* s = dynamic_cast<CPDAnnotShape*>(table->GetItemAt(i)->pObject);
        out.push_back({t, s->GetObjectID(), s->GetNodeID(), s->GetRecord().kind});
      }
    }
    return out;
  }

  CPDDocument doc;
  NotifyLog log;
  RemoteViewLog remote;
  PDTestCipher cipher;
};

TEST_F(PDAnnotationPageTest, LocalMarksAreNumberedAcrossLayersAndRemoteOnesMustBeNumberedAndUnique) {
  CPDAnnotationPage first(&doc, 0);
  CPDAnnotationPage second(&doc, 1);
  EXPECT_EQ(first.AddAnnotationObject(Line(kMe)), 1u);
  EXPECT_EQ(second.AddAnnotationObject(Line(kMe)), 2u);

  std::unique_ptr<CPDAnnotLine> unnumbered(Line(9));
  EXPECT_EQ(first.AddAnnotationObject(unnumbered.get()), 0u);
  // An id held by anyone in the layer cannot be taken, whatever the node.
  for (unsigned long node : {9ul, 1ul, kMe}) {
    std::unique_ptr<CPDAnnotLine> colliding(Line(node, 1));
    EXPECT_EQ(first.AddAnnotationObject(colliding.get()), 0u) << node;
  }
  EXPECT_EQ(first.AddAnnotationObject(Line(9, (1u << 18) | 5)), (1u << 18) | 5);
  EXPECT_EQ(Marks(first), (std::vector<std::vector<unsigned long>>{{0, 1, kMe, 1}, {0, (1u << 18) | 5, 9, 1}}));
  // Found by id and node, in whichever table holds it.
  EXPECT_NE(first.GetAnnotationObjectByID((1u << 18) | 5, 9), nullptr);
  EXPECT_EQ(first.GetAnnotationObjectByID((1u << 18) | 5, kMe), nullptr);
}

TEST_F(PDAnnotationPageTest, TheSequenceWrapsInsideItsBitsAndTablesStopBeforeTheGlobalBits) {
  CPDAnnotationPage layer(&doc, 0);
  EXPECT_EQ(layer.AddAnnotationObject(Line(kMe)), 1u);
  CPDAnnotationPage::s_dwAnnotationObjectIndex = CPDAnnotationPage::kSequenceMask - 1;
  EXPECT_EQ(layer.AddAnnotationObject(Line(kMe)), CPDAnnotationPage::kSequenceMask);
  // Wrapped: 1 is held, so the next free number is taken; the table bits
  // stay 0.
  EXPECT_EQ(layer.AddAnnotationObject(Line(kMe)), 2u);

  CPDAnnotationPage full(&doc, 1);
  for (unsigned long i = 0; i < CPDAnnotationPage::kMaxTables; ++i) {
    ASSERT_TRUE(full.AddAnnotationTable(new CPDObjectTable(&doc))) << i;
  }
  std::unique_ptr<CPDObjectTable> extra(new CPDObjectTable(&doc));
  EXPECT_FALSE(full.AddAnnotationTable(extra.get()));
  EXPECT_FALSE(full.AddAnnotationTable(full.GetAnnotationTableAt(0)));
  // No current table and no room for one: the mark is refused.
  std::unique_ptr<CPDAnnotLine> mark(Line(kMe));
  EXPECT_EQ(full.AddAnnotationObject(mark.get()), 0u);
}

TEST_F(PDAnnotationPageTest, DeletingAnEarlierTableStrandsNoLaterMark) {
  CPDAnnotationPage layer(&doc, 0);
  const unsigned long a = layer.AddAnnotationObject(Line(kMe));
  layer.GetAnnotationTableAt(0)->SetObjectTableSize(32760);  // as read back from a full table
  const unsigned long b = layer.AddAnnotationObject(Line(kMe));
  ASSERT_EQ(layer.GetAnnotationTableCount(), 2);
  EXPECT_EQ(b >> 18, 1u);
  EXPECT_TRUE(layer.DeleteAnnotationObjectByID(a, kMe));
  ASSERT_EQ(layer.GetAnnotationTableCount(), 1);
  // b names table 1, now at index 0.
  EXPECT_NE(layer.GetAnnotationObjectByID(b, kMe), nullptr);
  EXPECT_TRUE(layer.DeleteAnnotationObjectByID(b, kMe));
  EXPECT_TRUE(layer.IsBlankPage());
  // Another node's id never deletes.
  layer.AddAnnotationObject(Line(9, 40));
  layer.DeleteAnnotationObjectByID(40, kMe);
  EXPECT_NE(layer.GetAnnotationObjectByID(40, 9), nullptr);
}

TEST_F(PDAnnotationPageTest, ClearingMyMarksLeavesOthersAndDropsTablesLeftEmpty) {
  CPDAnnotationPage layer(&doc, 1);
  layer.AddAnnotationObject(Line(kMe));
  layer.AddAnnotationObject(Line(kMe));
  layer.GetAnnotationTableAt(0)->SetObjectTableSize(32760);
  layer.AddAnnotationObject(Line(9, 50, 4));
  layer.AddAnnotationObject(Line(kMe));
  ASSERT_EQ(layer.GetAnnotationTableCount(), 2);
  log.codes.clear();
  EXPECT_TRUE(layer.ClearMyAnnotationTable());
  EXPECT_EQ(Marks(layer), (std::vector<std::vector<unsigned long>>{{0, 50, 9, 4}}));
  EXPECT_EQ(log.codes, (std::vector<unsigned long>(3, CPDAnnotationPage::kNotifyObjectDeleted)));
  EXPECT_EQ(doc.GetUndoStack().GetCount(), 3);

  CPDAnnotationPage orphan(nullptr, 0);
  EXPECT_FALSE(orphan.ClearMyAnnotationTable());
  CPDMemArchive ar;
  EXPECT_FALSE(orphan.SerializeToArchive(ar, PDSER_CURRENT));
}

// One table of set 128 holding one line record (id 7), by hand.
struct ChainFixture {
  const char* name;
  unsigned char mode;
  const char* bytes;
  unsigned long node;  // the early record carries none
};

const ChainFixture kOneTable[] = {
    {"current", PDSER_CURRENT,
     "17 01000000 17000000 80000000 0000 0000 0000 FFFFFFFF"
     "  05 00 40 17 07  01 64 00 C8 00 E8 03 D0 07 1C 00 FF 00 80  78 56 34 12",
     0x12345678},
    {"early", PDSER_EARLY,
     "01000000 12000000 80 00 0000 FFFFFFFF"
     "  40 00 12 07  01 64 00 C8 00 E8 03 D0 07 1C 00 FF 00 80",
     0},
};

TEST_F(PDAnnotationPageTest, AHandWrittenChainOfOneTableReadsAsThatMarkAndWritesBackTheSame) {
  for (const ChainFixture& c : kOneTable) {
    SCOPED_TRACE(c.name);
    Bytes bytes = Hex(c.bytes);
    CPDMemArchive in(bytes.data(), bytes.size(), 0);
    CPDAnnotationPage layer(&doc, 0);
    ASSERT_TRUE(layer.SerializeFromArchive(in, c.mode));
    EXPECT_EQ(in.Tell(), static_cast<long>(bytes.size()));
    EXPECT_EQ(Marks(layer), (std::vector<std::vector<unsigned long>>{{0, 7, c.node, 1}}));
    auto* line = dynamic_cast<CPDAnnotLine*>(layer.GetAnnotationObjectByID(7, c.node));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetRecord().x1, 100);
    EXPECT_EQ(line->GetRecord().penWidth, 28);
    CPDMemArchive out;
    ASSERT_TRUE(layer.SerializeToArchive(out, c.mode));
    EXPECT_EQ(Contents(out), bytes);
  }
}

TEST_F(PDAnnotationPageTest, AHandWrittenEncipheredChainReadsAsItsMarkAndWritesBackTheSame) {
  CPDCrypto::SetCipher(&cipher);
  // The current line record of the plain fixture, enciphered by the test
  // cipher (XOR with its key).
  Bytes inner = Hex("05 00 40 17 07  01 64 00 C8 00 E8 03 D0 07 1C 00 FF 00 80  78 56 34 12");
  for (unsigned char& b : inner) b ^= cipher.key;
  // Header counting one wrapper of 30 bytes; the wrapper: header (type 253,
  // size 30, the mark's id 7), u16 length 23, the enciphered record.
  Bytes bytes = Hex("17 01000000 1E000000 80000000 0000 0000 0000 FFFFFFFF  05 00 FD 1E 07  17 00");
  bytes.insert(bytes.end(), inner.begin(), inner.end());
  Bytes copy = bytes;
  CPDMemArchive in(copy.data(), copy.size(), 0);
  CPDAnnotationPage layer(&doc, 0);
  ASSERT_TRUE(layer.DecryptFromArchive(in, PDSER_CURRENT));
  EXPECT_EQ(in.Tell(), static_cast<long>(bytes.size()));
  EXPECT_EQ(Marks(layer), (std::vector<std::vector<unsigned long>>{{0, 7, 0x12345678, 1}}));
  CPDMemArchive out;
  ASSERT_TRUE(layer.EncryptToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), bytes);
}

TEST_F(PDAnnotationPageTest, TwoTablesRoundTripPlainAndEncipheredInBothLayouts) {
  CPDCrypto::SetCipher(&cipher);
  for (bool enciphered : {false, true})
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(std::to_string(enciphered) + " mode " + std::to_string(mode));
    CPDAnnotationPage::ResetCountersForTesting();
    CPDAnnotationPage layer(&doc, 0);
    layer.AddAnnotationObject(Line(kMe, 0, 2));
    layer.AddAnnotationObject(Line(9, 60, 3));
    layer.GetAnnotationTableAt(0)->SetObjectTableSize(32760);
    layer.AddAnnotationObject(Line(kMe, 0, 5));
    ASSERT_EQ(layer.GetAnnotationTableCount(), 2);

    CPDMemArchive out;
    out << static_cast<unsigned char>(0xEE);  // the chain need not start at 0
    ASSERT_TRUE(enciphered ? layer.EncryptToArchive(out, mode) : layer.SerializeToArchive(out, mode));
    Bytes bytes = Contents(out);
    // The first table's next-table field is the position after its header.
    const size_t header = mode == PDSER_EARLY ? 16 : 23;
    const size_t nextAt = 1 + (mode == PDSER_EARLY ? 12 : 19);
    EXPECT_EQ(PDLe32(bytes, nextAt), 1 + header);

    CPDMemArchive in(bytes.data(), bytes.size(), 0);
    in.Seek(CPDArchive::PDSeekBegin, 1);
    CPDAnnotationPage back(&doc, 0);
    ASSERT_TRUE(enciphered ? back.DecryptFromArchive(in, mode) : back.SerializeFromArchive(in, mode));
    EXPECT_EQ(in.Tell(), static_cast<long>(bytes.size()));
    ASSERT_EQ(back.GetAnnotationTableCount(), 2);
    EXPECT_NE(back.GetAnnotationTableAt(0)->GetNextObjectTable(), -1);
    EXPECT_EQ(back.GetAnnotationTableAt(1)->GetNextObjectTable(), -1);
    const unsigned long me = mode == PDSER_EARLY ? 0 : kMe;
    const unsigned long them = mode == PDSER_EARLY ? 0 : 9;
    EXPECT_EQ(Marks(back), (std::vector<std::vector<unsigned long>>{
                               {0, 1, me, 2}, {0, 60, them, 3}, {1, (1u << 18) | 2, me, 5}}));
  }
}

TEST_F(PDAnnotationPageTest, AFailedEncipheredWriteLeavesTheArchiveAsItWas) {
  CPDCrypto::SetCipher(&cipher);
  CPDAnnotationPage layer(&doc, 0);
  layer.AddAnnotationObject(Line(kMe));
  ASSERT_NE(layer.AddPointerObject(Pointer(kMe, 0)), 0u);
  cipher.refuse = true;
  CPDMemArchive out;
  out << static_cast<unsigned char>(0xEE);
  EXPECT_FALSE(layer.EncryptToArchive(out, PDSER_CURRENT));
  EXPECT_FALSE(layer.EncryptPointersToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), Bytes{0xEE});
  EXPECT_EQ(cipher.handedOut, cipher.freed);
}

TEST_F(PDAnnotationPageTest, AMarkFromAPduBelongsToItsSenderAndCannotTakeAHeldId) {
  CPDAnnotationPage sender(&doc, 0);
  sender.AddAnnotationObject(Line(5, 0x100, 1));
  sender.AddAnnotationObject(Line(kMe, 0x101, 2));  // claims to be ours
  sender.AddAnnotationObject(Line(6, 0x102, 3));    // claims an id we hold
  CPDMemArchive out;
  ASSERT_TRUE(sender.SerializeToArchive(out, PDSER_CURRENT));
  Bytes bytes = Contents(out);

  CPDAnnotationPage layer(&doc, 0);
  layer.AddAnnotationObject(Line(8, 0x102, 9));
  CPDMemArchive in(bytes.data(), bytes.size(), 0);
  ASSERT_TRUE(layer.SerializeFromArchive(in, PDSER_CURRENT, 9));
  EXPECT_EQ(Marks(layer), (std::vector<std::vector<unsigned long>>{
                              {0, 0x102, 8, 9}, {1, 0x100, 9, 1}, {1, 0x101, 9, 2}}));
  // A local clear keeps what the sender said was ours.
  layer.ClearMyAnnotationTable();
  EXPECT_EQ(Marks(layer).size(), 3u);
}

TEST_F(PDAnnotationPageTest, ThreeRemotePointersRoundTripPlainAndEnciphered) {
  CPDCrypto::SetCipher(&cipher);
  CPDAnnotationPage layer(&doc, 0);
  for (unsigned long n : {11ul, 12ul, 13ul}) ASSERT_EQ(layer.AddPointerObject(Pointer(n, n - 10)), n - 10);
  std::unique_ptr<CPDPointer> numberedLocal(Pointer(kMe, 4));
  EXPECT_EQ(layer.AddPointerObject(numberedLocal.get()), 0u);
  std::unique_ptr<CPDPointer> unnumberedRemote(Pointer(14, 0));
  EXPECT_EQ(layer.AddPointerObject(unnumberedRemote.get()), 0u);
  std::unique_ptr<CPDPointer> held(Pointer(14, 2));
  EXPECT_EQ(layer.AddPointerObject(held.get()), 0u);

  for (bool enciphered : {false, true}) {
    SCOPED_TRACE(enciphered);
    CPDMemArchive out;
    ASSERT_TRUE(enciphered ? layer.EncryptPointersToArchive(out, PDSER_CURRENT)
                           : layer.SerializePointersToArchive(out, PDSER_CURRENT));
    Bytes bytes = Contents(out);
    EXPECT_EQ(PDLe32(bytes, 0), 3u);
    for (unsigned long sender : {CPDAnnotationPage::kNoSender, 20ul}) {
      CPDMemArchive in(bytes.data(), bytes.size(), 0);
      CPDAnnotationPage back(&doc, 0);
      ASSERT_TRUE(enciphered ? back.DecryptPointersFromArchive(in, PDSER_CURRENT, sender)
                             : back.SerializePointersFromArchive(in, PDSER_CURRENT, sender));
      ASSERT_EQ(back.GetPointerObjectCount(), 3);
      for (unsigned long n : {11ul, 12ul, 13ul}) {
        EXPECT_NE(back.GetPointerObjectByID(n - 10, sender != 0 ? sender : n), nullptr) << n;
      }
    }
  }
}

TEST_F(PDAnnotationPageTest, BrokenChainsAndSectionsFail) {
  CPDCrypto::SetCipher(&cipher);
  const Bytes table = Hex(kOneTable[0].bytes);
  Bytes unended = table;
  unended[19] = 0x17;  // says another table follows; none does
  Bytes truncated(table.begin(), table.end() - 5);
  // Header counting 1000 wrappers in 4 bytes.
  const Bytes manyWrappers = Hex("17 E8030000 04000000 80000000 0000 0000 0000 FFFFFFFF  01 02 03 04");
  const Bytes otherSet = Hex("17 00000000 00000000 04000000 0000 0000 0000 FFFFFFFF");
  struct Case {
    const char* name;
    Bytes bytes;
    int form;  // 0 plain chain, 1 enciphered chain, 2 plain pointers, 3 enciphered pointers
  };
  const Case cases[] = {
      {"truncated", truncated, 0},
      {"no final table", unended, 0},
      {"enciphered, no final table", Hex("17 00000000 00000000 80000000 0000 0000 0000 17000000"), 1},
      {"wrappers beyond the bytes", manyWrappers, 1},
      {"not an annotation table", otherSet, 0},
      {"empty", {}, 0},
      {"two billion pointers", Hex("00 94 35 77  01 02 03 04"), 2},
      {"two billion enciphered pointers", Hex("00 94 35 77  01 02 03 04"), 3},
      {"negative pointer count", Hex("FF FF FF FF"), 2},
      {"pointer without its node", Hex("01000000  06 01 48 1A 00 07  FF 00 00 10 27 20 4E 00 04 00 00 00 4A 00 6F 00"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.bytes;
    CPDMemArchive in(bytes.data(), bytes.size(), 0);
    CPDAnnotationPage layer(&doc, 0);
    bool ok = true;
    switch (c.form) {
      case 0: ok = layer.SerializeFromArchive(in, PDSER_CURRENT); break;
      case 1: ok = layer.DecryptFromArchive(in, PDSER_CURRENT); break;
      case 2: ok = layer.SerializePointersFromArchive(in, PDSER_CURRENT); break;
      default: ok = layer.DecryptPointersFromArchive(in, PDSER_CURRENT); break;
    }
    EXPECT_FALSE(ok);
  }
}

TEST_F(PDAnnotationPageTest, QueriesAndPointerRemoval) {
  CPDAnnotationPage layer(&doc, 0);
  EXPECT_FALSE(layer.IsExistAnnotation(true, 2, 0));
  layer.AddAnnotationObject(Line(9, 3));
  layer.AddPointerObject(Pointer(9, 1));
  EXPECT_TRUE(layer.IsExistAnnotation(false, 0, 9));
  EXPECT_FALSE(layer.IsExistAnnotation(false, 0, kMe));
  EXPECT_TRUE(layer.IsExistAnnotation(true, 1, 0));
  EXPECT_FALSE(layer.IsExistAnnotation(false, 1, 9));
  EXPECT_TRUE(layer.IsExistAnnotation(true, 2, 0));
  EXPECT_FALSE(layer.IsExistAnnotation(false, 2, 9));
  EXPECT_TRUE(layer.IsExistAnnotation(false, 3, 9));
  EXPECT_FALSE(layer.IsExistAnnotation(false, 3, kMe));
  EXPECT_FALSE(layer.IsExistAnnotation(true, 4, 9));
  EXPECT_NE(layer.FindObjectFromPoint(50, 50), nullptr);  // on the line, in pixels
  EXPECT_EQ(layer.FindObjectFromPoint(50, 90), nullptr);
  log.codes.clear();
  EXPECT_TRUE(layer.DeleteLocalPointer(9));
  EXPECT_EQ(log.codes, (std::vector<unsigned long>{CPDAnnotationPage::kNotifyObjectDeleted}));
  EXPECT_FALSE(layer.DeletePointerByNodeID(9));
  EXPECT_EQ(layer.GetPointerObjectCount(), 0);
}

}  // namespace
