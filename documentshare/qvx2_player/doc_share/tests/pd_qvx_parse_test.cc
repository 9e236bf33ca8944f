/*
 * Feeds blocks of index and cache-index records to Parse and checks the interpreters or records
 * that reach its callback. IndexRecord and Block encode events, ParseIndex runs the parser over
 * them, and Collector keeps the results so that class, fields and PDU bytes can be examined after
 * the archive is gone. The factory tests fix which class follows from a record's type, its event
 * type and the action or node command inside its PDU, for many header forms and for damaged ones.
 * Others cover stepping over damaged records, equal results from memory and file, and the replay
 * of a build step into a view.
 */
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/qvx2_player/doc_share/tests/doc_share_test_util.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_doc_view.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

using docsharetest::Bytes;
using docsharetest::FileArchive;
using docsharetest::Hex;
using docsharetest::ReadArchive;
using docsharetest::Written;

// Tests fill this by position and leave out the tail, so the order of the members matters and the
// defaults apply to whatever is omitted.
struct Event {
  unsigned char type = 0;
  unsigned char eventType = 0;
  Bytes pdu;
  uint32_t time = 0;
  uint32_t objectId = 0x77;
};

// One index record, written by our writer (its bytes are checked against
// hand-written fixtures in the record tests).
Bytes IndexRecord(const Event& e, const char* text = nullptr) {
  CQVXIndexRecord r;
  r.m_nTime = e.time;
  CQVXPayLoad& p = r.m_oPayLoad;
  p.m_nType = e.type;
  p.m_nEventType = e.eventType;
  // Flag, document, page and parameters are the same in every record, so tests can expect them
  // back as fixed numbers.
  p.m_nFlag = 0x50;
  p.m_nDocID = 0x10000;
  p.m_nPageID = 3;
  p.m_nObjID = e.objectId;
  p.m_nParam1 = 11;
  p.m_nParam2 = 12;
  if (text != nullptr) p.m_strToc = text;
  // The payload only borrows this copy, so it has to live until the record is written. Without PDU
  // bytes nothing is attached and the data length stays 0.
  Bytes pdu = e.pdu;
  if (!pdu.empty()) p.m_oData.Attach(pdu.data(), static_cast<unsigned long>(pdu.size()), 0);
  return Written([&](CPDArchive& ar) { r.SerializeTo(ar); });
}

// Records follow each other without separators; a reader finds the next one through the size at
// the head of each frame.
Bytes Block(const std::vector<Event>& events) {
  Bytes out;
  for (const Event& e : events) {
    const Bytes r = IndexRecord(e);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// The callback target. OnIntp puts each interpreter into a unique_ptr, which makes the collector
// its owner, while OnCache gets a reference and stores a copy.
struct Collector {
  std::vector<std::unique_ptr<CPDPduIntp>> intps;
  std::vector<long> params;
  unsigned long OnIntp(CPDPduIntp* intp, long param) {
    intps.emplace_back(intp);
    params.push_back(param);
    // Parse is expected to return 1 although this returns 7, so the callback's result does not
    // become the parser's.
    return 7;
  }
  std::vector<CQVXCacheIndexRecord> caches;
  unsigned long OnCache(CQVXCacheIndexRecord& r, long param) {
    caches.push_back(r);
    params.push_back(param);
    return 0;
  }
};

// The archive is destroyed on return, and callers often pass a temporary block, so the
// interpreters must not point into either. The result 1 is expected for damaged blocks too: a
// skipped record does not make Parse fail.
Collector ParseIndex(const Bytes& block) {
  Collector c;
  ReadArchive in(block);
  EXPECT_EQ(Parse(in.ar, &c, &Collector::OnIntp, 42), 1);
  return c;
}

// Two digits between spaces, ready to be joined into a string for Hex: 11 becomes 0B.
std::string Hex2(unsigned char v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string(" ") + kDigits[v >> 4] + kDigits[v & 15] + " ";
}

// Encodes a PDU with only its action set, so the factory is tested on bytes from the real encoder
// and not on an imitation. The bytes are copied out before the archive goes.
template <class Pdu>
Bytes PduWithAction(unsigned char action) {
  Pdu pdu;
  pdu.SetAction(action);
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, 3));
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// Encodes a node command whose path holds the same document, page and object as the default
// records. Room and opt go into public data only; the other commands ignore them, so their room in
// the case table has no effect.
Bytes NodePdu(NodeCmdType cmd, unsigned long room, UserDataOpt opt = PD_USERDATA_SET) {
  CPDNodePath path;
  path.Push(0x10000);
  path.Push(3);
  path.Push(0x77);
  const unsigned char data[] = {1};
  if (cmd == PD_NODECMD_PUBLIC_DATA) {
    CPDUSender s(path, cmd, CPDUSenderPubdataBag(opt, room, 1, data, 1, nullptr, 0));
    return Bytes(s.GetFirst(), s.GetFirst() + s.GetSize());
  }
  CPDUSender s(path, cmd, CPDUSenderCmdBag(cmd == PD_NODECMD_OBJECT_DATA, data, 1));
  return Bytes(s.GetFirst(), s.GetFirst() + s.GetSize());
}

TEST(IndexParser, AnEmptyBlockMakesNoCall) {
  Collector c = ParseIndex({});
  EXPECT_TRUE(c.intps.empty());
}

TEST(IndexParser, RecordsBecomeInterpretersInBlockOrderWithTheirIndexData) {
  const Bytes block = Block({{9, 3, {0xA1, 0xA2}, 100, 0x77}, {1, 1, {0xB1}, 250, 0x88}});
  Collector c = ParseIndex(block);
  ASSERT_EQ(c.intps.size(), 2u);
  EXPECT_EQ(c.params, (std::vector<long>{42, 42}));
  // On a reference to a polymorphic object typeid gives the class of the object itself, which is
  // how the factory's choice is observed.
  const CPDPduIntp& first = *c.intps[0];
  EXPECT_EQ(typeid(first), typeid(CPDObjectTablePduIntp));
  EXPECT_EQ(first.GetTime(), 100u);
  EXPECT_EQ(first.GetType(), 9);
  EXPECT_EQ(first.GetEventType(), 3);
  EXPECT_EQ(first.GetFlag(), 0x50);
  EXPECT_EQ(first.GetDocID(), 0x10000u);
  EXPECT_EQ(first.GetPageID(), 3u);
  EXPECT_EQ(first.GetObjectID(), 0x77u);
  // The object ID appears twice, as itself and as extra parameter 0; the record's two parameters
  // follow as 1 and 2.
  EXPECT_EQ(first.GetExParam0(), 0x77u);
  EXPECT_EQ(first.GetExParam1(), 11u);
  EXPECT_EQ(first.GetExParam2(), 12u);
  // An interpreter starts out dirty. The build step test further down sees this fall to 0 once it
  // has run.
  EXPECT_EQ(first.GetDirty(), 1);
  EXPECT_EQ(Bytes(first.GetPduBytes(), first.GetPduBytes() + first.GetPduLength()), Bytes({0xA1, 0xA2}));
  const CPDPduIntp& second = *c.intps[1];
  EXPECT_EQ(typeid(second), typeid(CPDApplicationPduIntp));
  EXPECT_EQ(c.intps[1]->GetTime(), 250u);
  EXPECT_EQ(c.intps[1]->GetObjectID(), c.intps[1]->GetExParam0());
}

// A record's text lies between its event type and its other fields: they
// are read past it, texts of any length.
TEST(IndexParser, TheFieldsAfterARecordsTextAreReadPastIt) {
  // Texts of 1, 7 and 32 bytes move the later fields by different amounts, so a reader with fixed
  // offsets could not pass.
  for (const char* text : {"a", "slide 7", "a longer text of a slide's title"}) {
    SCOPED_TRACE(text);
    Bytes block = IndexRecord({9, 3, {0xA1, 0xA2, 0xA3}, 100, 0x66}, text);
    // A second record shows that the walk also finds the end of a frame that holds a text.
    const Bytes after = IndexRecord({1, 1, {0xB1}, 250, 0x88});
    block.insert(block.end(), after.begin(), after.end());
    Collector c = ParseIndex(block);
    ASSERT_EQ(c.intps.size(), 2u);
    const CPDPduIntp& first = *c.intps[0];
    EXPECT_EQ(typeid(first), typeid(CPDObjectTablePduIntp));
    EXPECT_EQ(first.GetTime(), 100u);
    EXPECT_EQ(first.GetType(), 9);
    EXPECT_EQ(first.GetEventType(), 3);
    EXPECT_EQ(first.GetFlag(), 0x50);
    EXPECT_EQ(first.GetDocID(), 0x10000u);
    EXPECT_EQ(first.GetPageID(), 3u);
    EXPECT_EQ(first.GetObjectID(), 0x66u);
    EXPECT_EQ(first.GetExParam0(), 0x66u);
    EXPECT_EQ(first.GetExParam1(), 11u);
    EXPECT_EQ(first.GetExParam2(), 12u);
    EXPECT_EQ(Bytes(first.GetPduBytes(), first.GetPduBytes() + first.GetPduLength()), Bytes({0xA1, 0xA2, 0xA3}));
    const CPDPduIntp& second = *c.intps[1];
    EXPECT_EQ(typeid(second), typeid(CPDApplicationPduIntp));
    EXPECT_EQ(second.GetTime(), 250u);
    EXPECT_EQ(second.GetObjectID(), 0x88u);
  }
}

TEST(IndexParser, AWrongPayloadSizeGivesExactlyOneInterpreter) {
  Bytes block = Block({{9, 3, {0xA1}, 100}, {21, 0, {0xC1}, 200}});
  // With one PDU byte the payload takes 36 bytes and its frame 50. The word now says 37, which no
  // longer fits 50 - 14, so the record is refused while the frame's size still leads to the next
  // one.
  block[14] += 1;  // the first payload's size word
  Collector c = ParseIndex(block);
  ASSERT_EQ(c.intps.size(), 1u);
  const CPDPduIntp& only = *c.intps[0];
  EXPECT_EQ(typeid(only), typeid(CPDAdvancePagePduIntp));
  EXPECT_EQ(c.intps[0]->GetTime(), 200u);
}

// A damaged record in the middle of a block costs that record only: the
// sound ones after it are read as those before it were, in order.
TEST(IndexParser, TheRecordsAfterADamagedOneStillBecomeInterpreters) {
  const Bytes first = IndexRecord({9, 3, {0xA1}, 100});
  Bytes damaged = IndexRecord({1, 1, {0xB1}, 150});
  // The frame's size stays right; changing that one instead would lose the step to the records
  // behind.
  damaged[14] += 1;  // its payload's size word
  const Bytes after = Block({{21, 0, {0xC1}, 200}, {9, 3, {0xD1, 0xD2}, 300}});
  Bytes block = first;
  block.insert(block.end(), damaged.begin(), damaged.end());
  block.insert(block.end(), after.begin(), after.end());
  Collector c = ParseIndex(block);
  // Time 150 belongs to the damaged record and must be missing, with the others in their order.
  std::vector<unsigned long> times;
  for (const auto& i : c.intps) times.push_back(i->GetTime());
  EXPECT_EQ(times, (std::vector<unsigned long>{100, 200, 300}));
  ASSERT_EQ(c.intps.size(), 3u);
  const CPDPduIntp& last = *c.intps[2];
  EXPECT_EQ(Bytes(last.GetPduBytes(), last.GetPduBytes() + last.GetPduLength()), Bytes({0xD1, 0xD2}));
}

// Every cut inside the last record yields no interpreter for it, and no
// stale field of the record before passes as a new one.
TEST(IndexParser, ATruncatedTailYieldsNone) {
  const Bytes one = Block({{9, 3, {0xA1, 0xA2, 0xA3}, 100}});
  Bytes block = one;
  block.insert(block.end(), one.begin(), one.end());
  // Each record takes 14 + 35 + 3 = 52 bytes. The cuts run from 52, where nothing of the second is
  // left, to 103, where only its last byte is missing.
  for (size_t cut = one.size(); cut < block.size(); ++cut) {
    SCOPED_TRACE(cut);
    Collector c = ParseIndex(Bytes(block.begin(), block.begin() + static_cast<long>(cut)));
    EXPECT_EQ(c.intps.size(), 1u);
  }
  // The same for a block whose only record lacks its last byte: no earlier record could lend it
  // fields.
  EXPECT_TRUE(ParseIndex(Bytes(one.begin(), one.end() - 1)).intps.empty());
}

// Both refused frames move the walk 14 bytes on, which leaves 4 bytes, too few for another header.
// If a refusal did not advance, this test would not end.
TEST(IndexParser, ABlockOfDamagedFramesEnds) {
  // Size words of 0, 13 and one past the end: refused, each walk advances.
  Collector c = ParseIndex(Hex("00000000 FFFFFFFF 0800 00000000 0D000000 FFFFFFFF 0800 00000000 FFFFFF00"));
  EXPECT_TRUE(c.intps.empty());
}

TEST(InterpreterFactory, ClassByTypeAndAction) {
  struct Case {
    const char* name;
    Event event;
    std::type_index want;
  };
  // Types 2, 3, 4, 7 and 22 are told apart by the action in the PDU; undecodable bytes and actions
  // without a class give CPDUnknownPduIntp. In type 34 event type 44 selects the Ex class. Type 80
  // goes by the node command, and for public data by room and event together: room 2 with event 45
  // is share info, with event 42 a plain command. Types 26 and 0 fall back to
  // CUFNodeCommandPduIntp.
  const Case cases[] = {
      {"document delete", {2, 19, PduWithAction<CPDDocumentPDU>(2)}, typeid(CPDDocumentDeletePduIntp)},
      {"document switch", {2, 20, PduWithAction<CPDDocumentPDU>(3)}, typeid(CPDDocumentSwitchToPduIntp)},
      {"page switch", {3, 23, PduWithAction<CPDPagePDU>(8)}, typeid(CPDPageSwitchToPduIntp)},
      {"page action 9", {3, 4, PduWithAction<CPDPagePDU>(9)}, typeid(CPDUnknownPduIntp)},
      {"page number", {3, 4, PduWithAction<CPDPagePDU>(10)}, typeid(CPDPageUpdatePageNoPduIntp)},
      {"annotation delete all", {4, 7, PduWithAction<CPDAnnotationPDU>(3)}, typeid(CPDAnnotationDeleteAllPduIntp)},
      {"pointer move", {7, 11, PduWithAction<CPDPointerPDU>(2)}, typeid(CPDUnknownPduIntp)},
      {"pointer delete all", {7, 12, PduWithAction<CPDPointerPDU>(4)}, typeid(CPDPointerDeleteAllPduIntp)},
      {"laser delete", {22, 10, PduWithAction<CPDLaserPointerPDU>(3)}, typeid(CPDLaserPointerDeletePduIntp)},
      {"document bytes that do not decode", {2, 18, {0xFF, 0x01}}, typeid(CPDUnknownPduIntp)},
      {"object table", {9, 3, {1}}, typeid(CPDObjectTablePduIntp)},
      {"node create", {32, 40, {1}}, typeid(CUFNodeCreatePduIntp)},
      {"node command", {34, 41, {1}}, typeid(CUFNodeCommandPduIntp)},
      {"node command with its status", {34, 44, {1}}, typeid(CUFNodeCommandPduIntpEx)},
      {"node command of a switch event", {34, 129, {1}}, typeid(CUFNodeCommandPduIntp)},
      {"node public data of a room", {36, 0, {1}}, typeid(CUFNodePubDataRoomPduIntp)},
      {"document settings", {40, 1, {1}}, typeid(CPDDocumentSettingsPduIntp)},
      {"type 26", {26, 0, {1}}, typeid(CUFNodeCommandPduIntp)},
      {"type 0", {0, 0, {1}}, typeid(CUFNodeCommandPduIntp)},
      {"file ids", {80, 42, NodePdu(PD_NODECMD_PUBLIC_DATA, 5)}, typeid(CHMFNodeFileIdsIntp)},
      {"file info", {80, 43, NodePdu(PD_NODECMD_PUBLIC_DATA, 3)}, typeid(CHMFNodeFileInfoIntp)},
      {"share info", {80, 45, NodePdu(PD_NODECMD_PUBLIC_DATA, 2)}, typeid(CHMFNodeShareInfoIntp)},
      {"share info of another event", {80, 42, NodePdu(PD_NODECMD_PUBLIC_DATA, 2)}, typeid(CUFNodeCommandPduIntp)},
      {"private data", {80, 0, NodePdu(PD_NODECMD_PRIVATE_DATA, 1)}, typeid(CUFNodePrivateDataPduIntp)},
      {"object command", {80, 0, NodePdu(PD_NODECMD_OBJECT_DATA, 0)}, typeid(CUFNodeCommandPduIntp)},
      {"token", {80, 0, NodePdu(PD_NODECMD_TOKEN_REQUEST, 0)}, typeid(CUFNodeHMFTokenPduIntp)},
      {"sync time", {80, 0, NodePdu(PD_NODECMD_SYNC_TIME, 0)}, typeid(CUFNodeSyncTimePduIntp)},
      {"not a node command", {80, 0, {0x07, 0x08, 0x00, 0x21}}, typeid(CUFNodeCommandPduIntp)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collector got = ParseIndex(Block({c.event}));
    ASSERT_EQ(got.intps.size(), 1u);
    const CPDPduIntp& made = *got.intps[0];
    EXPECT_EQ(std::type_index(typeid(made)), c.want);
    EXPECT_EQ(got.intps[0]->GetObjectID(), got.intps[0]->GetExParam0());
  }
}

// The class the factory makes for a record of the PDU type with these
// PDU bytes.
std::type_index MadeFor(unsigned char type, const Bytes& pdu) {
  Collector got = ParseIndex(Block({{type, 0, pdu}}));
  // No object can have the type void, so it can stand for no interpreter and still be compared
  // like a class.
  if (got.intps.size() != 1) return typeid(void);
  const CPDPduIntp& made = *got.intps[0];
  return typeid(made);
}

// The action a full decode of the bytes leaves in the PDU.
template <class Pdu>
unsigned char DecodedAction(const Bytes& pdu) {
  ReadArchive in(pdu);
  Pdu decoded;
  // The result is not looked at: for refused bytes, too, the action the PDU is left with is the
  // one to compare.
  decoded.SerializeFromArchive(in.ar);
  return decoded.GetAction();
}

// The factory chooses by the action of the recorded PDU without decoding
// it; whatever the header form, it must choose as a full decode would.
template <class Pdu>
void ChoosesAsAFullDecode(unsigned char type, const std::vector<Bytes>& seeds) {
  // Both sides pass through the factory. The right one gets a newly encoded PDU with the decoded
  // action, so the classes can be compared without a second table of actions here.
  auto check = [&](const Bytes& pdu) {
    EXPECT_EQ(MadeFor(type, pdu), MadeFor(type, PduWithAction<Pdu>(DecodedAction<Pdu>(pdu))))
        << "type " << int(type) << " action " << int(DecodedAction<Pdu>(pdu));
  };
  for (const Bytes& seed : seeds) check(seed);
  // Damaged forms of the seeds: cut short, a header byte or the action
  // changed.
  uint32_t rng = 12345;
  // The start value is fixed, so each run tries the same sequence of damaged forms.
  auto next = [&] { return rng = rng * 1103515245u + 12345u, rng >> 16; };
  for (int i = 0; i < 400; ++i) {
    Bytes pdu = seeds[next() % seeds.size()];
    // An empty PDU has nothing to alter, and the modulo operations below would divide by zero.
    if (pdu.empty()) continue;
    // About one in three is cut, at times to nothing. The loop below then makes no change, and the
    // empty PDU is checked as it is.
    if (next() % 3 == 0) pdu.resize(next() % pdu.size());
    for (int n = next() % 3; n >= 0 && !pdu.empty(); --n) {
      // The longest header that is accepted among the forms has 20 bytes, so 24 covers every
      // header and the action behind it, the bytes on which the choice depends.
      const size_t at = next() % std::min<size_t>(pdu.size(), 24);
      // Usually a step of one, which turns a size or a version into its neighbour; 255 wraps to 0.
      pdu[at] = static_cast<unsigned char>(next() % 4 == 0 ? next() : pdu[at] + 1);
    }
    check(pdu);
  }
}

// Headers by hand: the current 16-byte form, the reduced forms of
// versions 5 and 6, a current header longer than 16, the early 7-byte form
// (with a size and with size 0, which runs to the end), an enciphered
// payload, an empty payload and refused headers (a size one past the
// bytes among them).
std::vector<Bytes> HeaderForms(unsigned char type, unsigned char action) {
  // Size words count the whole PDU: in the first form 16 header bytes, the action and 9 more make
  // 26, or 0x1A; in the early form 7 + 1 + 4 make 12, or 0x0C. Tests pick forms by their position
  // in this list, so inserting one in the middle changes what they test.
  const std::string t = Hex2(type), a = Hex2(action);
  return {
      Hex("07 10 00" + t + "1A000000 11111111 00000000" + a + "01000000 02000000 03"),
      Hex("06 0C 00" + t + "12000000 22222222" + a + "01000000 02"),
      Hex("05 08 00" + t + "0D000000" + a + "01000000"),
      Hex("07 14 00" + t + "19000000 11111111 00000000 EEEEEEEE" + a + "01000000"),
      Hex("03 00" + t + "0C000000" + a + "01000000"),
      Hex("03 00" + t + "00000000" + a + "01000000 02000000"),
      Hex("07 10 00" + t + "15000000 11111111 01000000" + a + "01020304"),
      Hex("07 10 00" + t + "10000000 11111111 00000000"),
      Hex("07 20 00" + t + "15000000 11111111 00000000" + a + "01020304"),
      Hex("07 10 00" + t + "40000000 11111111 00000000" + a + "01020304"),
      Hex("07 10 00" + t + "16000000 11111111 00000000" + a + "01020304"),
      Hex("03 00" + t + "07000000"),
      Hex("07 10 00" + t + "0700"),
  };
}

TEST(InterpreterFactory, ChoosesByTheActionAsAFullDecodeWouldInEveryHeaderForm) {
  for (unsigned char action : {1, 2, 3, 4, 6, 8, 10, 11}) {
    SCOPED_TRACE(static_cast<int>(action));
    // The type appears twice on purpose of the format: once for the index record and once in the
    // header of the PDU it carries.
    ChoosesAsAFullDecode<CPDDocumentPDU>(2, HeaderForms(2, action));
    ChoosesAsAFullDecode<CPDPagePDU>(3, HeaderForms(3, action));
    ChoosesAsAFullDecode<CPDAnnotationPDU>(4, HeaderForms(4, action));
    ChoosesAsAFullDecode<CPDPointerPDU>(7, HeaderForms(7, action));
    ChoosesAsAFullDecode<CPDLaserPointerPDU>(22, HeaderForms(22, action));
  }
  // The hand-written forms are read where they hold the action.
  EXPECT_EQ(MadeFor(3, HeaderForms(3, 8)[1]), std::type_index(typeid(CPDPageSwitchToPduIntp)));
  // Form 5 is the early header with size 0, so the action at offset 7 has to be found without a
  // usable size.
  EXPECT_EQ(MadeFor(3, HeaderForms(3, 8)[5]), std::type_index(typeid(CPDPageSwitchToPduIntp)));
  // Form 3 has a 20-byte header. Its action lies at offset 20, so the header length in the PDU has
  // to be used and not the usual 16.
  EXPECT_EQ(MadeFor(2, HeaderForms(2, 3)[3]), std::type_index(typeid(CPDDocumentSwitchToPduIntp)));
  // Form 7 ends with its header, so it holds no action to choose by.
  EXPECT_EQ(MadeFor(2, HeaderForms(2, 3)[7]), std::type_index(typeid(CPDUnknownPduIntp)));
}

TEST(InterpreterFactory, TypesThatAreNotReplayedGiveNoneAndTheirBytesAreFreed) {
  for (unsigned char type : {6, 12, 25}) {
    SCOPED_TRACE(static_cast<int>(type));
    // ParseIndex still sees Parse return 1; the callback is simply not called. With no interpreter
    // to own the three PDU bytes, the parser's side has to release them.
    EXPECT_TRUE(ParseIndex(Block({{type, 0, {1, 2, 3}}})).intps.empty());
  }
}

// View PDUs (the 16-byte header of type 5 and size 29, then the action,
// page 4, document 0x20001, parameter 0): what the presenter showed is
// replayed; the zoom read-out and the synchronisation handshake are not.
TEST(InterpreterFactory, ViewRecordsAreReplayedByTheirAction) {
  const struct {
    unsigned char action;
    // typeid(void), as MadeFor returns it, marks the actions that give no interpreter.
    std::type_index made;
  } cases[] = {
      {1, typeid(CPDViewingFullScreenPduIntp)}, {2, typeid(CPDViewingExitFullScreenPduIntp)},
      {4, typeid(CPDViewingFitInWindowPduIntp)}, {5, typeid(CPDViewingFitWidthPduIntp)},
      {7, typeid(CPDViewingViewportPduIntp)},  {0, typeid(void)},
      {3, typeid(void)},                        {6, typeid(void)},
      {8, typeid(void)},                        {9, typeid(void)},
      {10, typeid(void)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    const Bytes pdu = Hex("07 10 00 05 1D000000 00000000 00000000" + Hex2(c.action) + "04000000 01000200 00000000");
    EXPECT_EQ(MadeFor(PD_PDU_TYPE_VIEW, pdu), c.made);
  }
}

// A presenter's build step as recorded: the current 16-byte header, then
// action 5 (next step), page 3, document 0x20001, shape group 0xC0002,
// param (the step before it) 1 and param1 0xFFFFFFFF.
TEST(InterpreterFactory, ABuildStepRecordIsReplayedToTheViewAsRecorded) {
  // The header's 16 bytes, the action and five 4-byte numbers make 37, or 0x25. Low byte first,
  // 01000200 reads as 0x20001 and 0200 0C00 as 0xC0002.
  const Bytes pdu = Hex("07 10 00 0B 25000000 11111111 00000000"
                        "05 03000000 01000200 0200 0C00 01000000 FFFFFFFF");
  Collector got = ParseIndex(Block({{PD_PDU_TYPE_ANIMATIONEVENT, 0, pdu, 128000}}));
  ASSERT_EQ(got.intps.size(), 1u);
  CPDPduIntp& made = *got.intps[0];
  EXPECT_EQ(std::type_index(typeid(made)), std::type_index(typeid(CPDAnimationEventPduIntp)));
  EXPECT_EQ(made.GetType(), PD_PDU_TYPE_ANIMATIONEVENT);
  EXPECT_EQ(made.GetTime(), 128000u);
  EXPECT_EQ(made.GetPageID(), 3u);

  docsharetest::FakeDocView view;
  CPDPduTarget target(view);
  // Calling the interpreter is the replay: it delivers to the view once and clears its dirty mark.
  EXPECT_TRUE(made(&target));
  EXPECT_EQ(made.GetDirty(), 0);
  ASSERT_EQ(view.deliveries.size(), 1u);
  // The bytes have to arrive unchanged and with their header, because the receiver decodes the PDU
  // from its first byte.
  EXPECT_EQ(view.deliveries[0].bytes, pdu);
  EXPECT_EQ(view.deliveries[0].sender, 0xFFFFFFFFu);
  // What the live receiver reads from the bytes handed on.
  Bytes handed = view.deliveries[0].bytes;
  ReadArchive in(handed);
  CPDAnimationEventPDU step;
  ASSERT_TRUE(step.SerializeFromArchive(in.ar));
  EXPECT_EQ(step.GetAction(), 5);
  EXPECT_EQ(step.GetPageID(), 3u);
  EXPECT_EQ(step.GetDocumentID(), 0x20001u);
  EXPECT_EQ(step.GetShapeGroupID(), 0xC0002u);
  EXPECT_EQ(step.GetParam(), 1u);
  EXPECT_EQ(step.GetParam1(), 0xFFFFFFFFu);
}

TEST(InterpreterFactory, EventTypesAreFolded) {
  // Pairs of recorded and reported event type. Several values may fold into one, as 16, 17, 128
  // and 159 do into 18, so the recorded value cannot be recovered afterwards.
  const std::pair<unsigned char, unsigned char> cases[] = {
      {131, 23}, {16, 18}, {17, 18}, {128, 18}, {129, 20}, {130, 21}, {32, 19}, {33, 20}, {159, 18}, {22, 22},
  };
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(static_cast<int>(from));
    // Type 9 gives its class whatever the event type is, so each value yields an interpreter to
    // ask.
    Collector got = ParseIndex(Block({{9, from, {1}}}));
    ASSERT_EQ(got.intps.size(), 1u);
    EXPECT_EQ(got.intps[0]->GetEventType(), to);
  }
  // Every other event type stays as recorded.
  for (int e = 0; e < 256; ++e) {
    // Skips only the values that change. 22 is listed with itself and is therefore tested here
    // again.
    if (std::any_of(std::begin(cases), std::end(cases), [&](const auto& c) { return c.first == e && c.second != e; }))
      continue;
    SCOPED_TRACE(e);
    Collector got = ParseIndex(Block({{9, static_cast<unsigned char>(e), {1}}}));
    ASSERT_EQ(got.intps.size(), 1u);
    EXPECT_EQ(got.intps[0]->GetEventType(), e);
  }
}

TEST(InterpreterFactory, ARecordWithoutBytesGivesAnInterpreterWithoutBytes) {
  // Type 21 is chosen without looking at the PDU, so the record still counts. Its missing bytes
  // show as a null pointer and not as an empty buffer.
  Collector got = ParseIndex(Block({{21, 0, {}}}));
  ASSERT_EQ(got.intps.size(), 1u);
  EXPECT_EQ(got.intps[0]->GetPduBytes(), nullptr);
}

// Sound records in memory go straight from their bytes into interpreters;
// a file is read record by record. Both give the same interpreters, and so
// does a record with bytes after its PDU bytes (read field by field in
// memory too).
TEST(IndexParser, ABlockGivesTheSameInterpretersFromMemoryAndFromAFile) {
  // With the trailing record added below, the block holds six records but gives five interpreters:
  // the single byte of the type 5 record is no view PDU with an action to replay.
  Bytes block = Block({{9, 3, {0xA1, 0xA2}, 100, 0x77},
                       {3, 131, PduWithAction<CPDPagePDU>(8), 150, 0x12},
                       {34, 44, {1}, 175},
                       {5, 0, {1}, 180},
                       {21, 0, {}, 200}});
  Bytes trailing = IndexRecord({2, 128, PduWithAction<CPDDocumentPDU>(3), 250, 0x99});
  // Both sizes have to grow by the two bytes appended, or the payload would no longer fit its
  // frame and the record would be refused. Only the low bytes are changed, which is enough as long
  // as neither addition carries.
  trailing[0] += 2;   // the frame's size
  trailing[14] += 2;  // the payload's size
  trailing.insert(trailing.end(), {0xEE, 0xEE});
  block.insert(block.end(), trailing.begin(), trailing.end());

  // Flattens each interpreter into numbers, its class first and its PDU bytes last, so that two
  // collectors can be compared in one step. A hash_code is comparable only within one run of the
  // program, which suffices here.
  auto fields = [](const Collector& c) {
    std::vector<std::vector<unsigned long>> out;
    for (const auto& i : c.intps) {
      const CPDPduIntp& made = *i;
      out.push_back({std::type_index(typeid(made)).hash_code(), i->GetTime(), i->GetType(), i->GetEventType(),
                     i->GetFlag(), i->GetDocID(), i->GetPageID(), i->GetObjectID(), i->GetExParam0(),
                     i->GetExParam1(), i->GetExParam2(), i->GetDirty(), i->GetPduLength()});
      // For the record without PDU bytes this inserts the empty range from null to null.
      out.back().insert(out.back().end(), i->GetPduBytes(), i->GetPduBytes() + i->GetPduLength());
    }
    return out;
  };
  Collector fromMemory = ParseIndex(block);
  Collector fromFile;
  FileArchive file(block);
  ASSERT_TRUE(file.ar.IsOpen());
  EXPECT_EQ(Parse(file.ar, &fromFile, &Collector::OnIntp, 42), 1);
  // The count is checked separately, since two empty results would be equal as well.
  ASSERT_EQ(fromMemory.intps.size(), 5u);
  EXPECT_EQ(fields(fromMemory), fields(fromFile));
  const CPDPduIntp& last = *fromMemory.intps.back();
  EXPECT_EQ(typeid(last), typeid(CPDDocumentSwitchToPduIntp));
  EXPECT_EQ(last.GetEventType(), 18);
}

TEST(IndexParser, AnUnboundWrapperMakesNothing) {
  const Bytes block = Block({{9, 3, {1}}});
  ReadArchive in(block);
  // Constructed with 0, the wrapper has no target, so calling it gives 0 and no interpreter gets
  // out. The parser still walks the whole block and reports success.
  CPDQvxOpT<CPDPduIntp*> op(0);
  EXPECT_EQ(op(nullptr), 0u);
  EXPECT_TRUE(CPDQvxParser<CPDPduIntp*>::Parse(in.ar, op));  // nothing leaks (ASan)
}

TEST(CacheIndexParser, EveryWholeRecordReachesTheCallback) {
  // The size word steers the walk: the second record says 20, and the 4 bytes beyond the known 16
  // are skipped. The fourth is cut after 6 bytes and makes no call, yet Parse returns 1.
  const Bytes block = Hex(
      "10000000 00000000 01000000 00000100 | 14000000 00100000 02000000 00000100 EEEEEEEE |"
      " 10000000 00200000 03000000 00000200 | 10000000 0030");
  Collector c;
  ReadArchive in(block);
  EXPECT_EQ(Parse(in.ar, &c, &Collector::OnCache, 99), 1);
  ASSERT_EQ(c.caches.size(), 3u);
  EXPECT_EQ(c.caches[0].m_nCacheID, 1u);
  EXPECT_EQ(c.caches[1].m_nOffset, 0x1000u);
  EXPECT_EQ(c.caches[2].m_nCacheID, 3u);
  // Read from the record after the longer one, so a wrong step over the extra bytes would show
  // here.
  EXPECT_EQ(c.caches[2].m_nDocID, 0x20000u);
  EXPECT_EQ(c.params, (std::vector<long>{99, 99, 99}));
}

TEST(Names, TablesAndNumbers) {
  // A number without an entry in the table comes back as its decimal digits, as 26 does here and
  // event type 0 below.
  EXPECT_EQ(GetPDUDescPerID(26), L"26");
  EXPECT_EQ(GetPDUDescPerID(12), L"PD_PDU_REQUEST_UPDATE_SESSION_DATA");
  EXPECT_EQ(GetPDUDescPerID(80), L"PD_PDU_TYPE_HMF_FOR_QVX");
  EXPECT_EQ(GetEventDescPerID(255), L"QVX_EVENTTYPE_PD_DATA");
  EXPECT_EQ(GetEventDescPerID(131), L"QVX_EVENTTYPE_PD_PAGE_SWITCH_EX");
  EXPECT_EQ(GetEventDescPerID(0), L"0");
}

}  // namespace
