/*
 * Runs CPDNodeHMF, the node of an embedded object, between a FakeObject and a fake engine, view,
 * recorder and application. The object's callbacks and the engine's sends go through Note into one
 * list, so a test can check their order against each other. Received PDUs enter through Deliver
 * and go down the tree to the object; calls on the node come out in engine.sent or
 * s.recorder.records. Other groups cover the stored record, activation, drawing rectangles, object
 * tables, local media files and playback. An object given to a node must outlive it, because the
 * node releases it.
 */
#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/tests/hmf_comm_fakes.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/qvx2_player/doc_share/pd_hmf_players.h"
#include "documentshare/qvx2_player/doc_share/tests/node_test_util.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

using namespace hmftest;

// What the object saw, in order, shared with the engine's sends.
std::vector<std::string>* g_events = nullptr;
void Note(const std::string& e) {
  // The list exists only between SetUp and TearDown of the fixture; outside that time an event is
  // dropped.
  if (g_events != nullptr) g_events->push_back(e);
}

std::string HexOf(const unsigned char* p, unsigned long n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  // A null pointer gives an empty string whatever n says, which is why some callers also log the
  // length.
  for (unsigned long i = 0; p != nullptr && i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// Offers only the runtime and the message router. Any other interface, the toolbar sink among
// them, is refused, so a node holding this object has no toolbar.
class FakeObject : public IHMFObjectBase, public IHMFObjectRuntime, public IHMFMsgRouter {
 public:
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override {
    // The cast to the requested interface matters: with several bases, each one can lie at its own
    // address, and the caller will use the void pointer as exactly that interface.
    if (id == HMF_IID_OBJECT_RUNTIME) {
      *out = static_cast<IHMFObjectRuntime*>(this);
      return 0;
    }
    if (id == HMF_IID_OBJECT_MSG_ROUTER) {
      *out = static_cast<IHMFMsgRouter*>(this);
      return 0;
    }
    return HMF_E_NOINTERFACE;
  }
  int32_t Release() override {
    // Only counts and deletes nothing, since the tests keep their objects on the stack or in the
    // fixture.
    ++releases;
    return 0;
  }
  int32_t IsReleaseOnKillActive(HMFUsageMode) override { return 0; }
  int32_t OnSetActive(unsigned char) override { return 0; }
  int32_t OnKillActive() override { return 0; }
  int32_t DrawInactiveUI(void*, tagHMFRect*) override { return 0; }
  int32_t CreateActiveUI(void*, tagHMFRect*) override {
    Note("CreateActiveUI");
    return 0;
  }
  int32_t DestroyActiveUI() override { return 0; }
  int32_t OnPositionChanged(tagHMFRect* r) override {
    Note("OnPositionChanged " + std::to_string(r->left) + " " + std::to_string(r->top) + " " +
         std::to_string(r->right) + " " + std::to_string(r->bottom));
    return 0;
  }
  int32_t OnParentWindowChanged(void*) override { return 0; }

  int32_t OnCommandData(unsigned char* data, unsigned long length, unsigned long sender,
                        unsigned long flag) override {
    Note("OnCommandData " + HexOf(data, length) + " " + std::to_string(length) + " " +
         std::to_string(sender) + " " + std::to_string(flag));
    return 0;
  }
  int32_t OnAllBlockDataID(unsigned long count, unsigned long* ids, tagHMFVdData*) override {
    std::string s = "OnAllBlockDataID " + std::to_string(count);
    for (unsigned long i = 0; i < count; ++i) s += " " + std::to_string(ids[i]);
    Note(s);
    return 0;
  }
  int32_t OnBlockDataID(unsigned long id, tagHMFVdData* vd) override {
    Note("OnBlockDataID " + std::to_string(id) + " " + HexOf(vd->data, vd->size));
    return 0;
  }
  int32_t OnBlockData(unsigned long id, unsigned char* data, unsigned long n) override {
    Note("OnBlockData " + std::to_string(id) + " " + HexOf(data, n));
    return 0;
  }
  int32_t OnBlockDataRemoved(unsigned long id) override {
    Note("OnBlockDataRemoved " + std::to_string(id));
    return 0;
  }
  int32_t OnAllBlockDataRemoved() override {
    Note("OnAllBlockDataRemoved");
    return 0;
  }
  int32_t OnFileDownloadProgress(unsigned long id, wchar_t*, wchar_t*, unsigned long done,
                                 unsigned long size, tagHMFVdData*) override {
    Note("OnFileDownloadProgress " + std::to_string(id) + " " + std::to_string(done) + "/" +
         std::to_string(size));
    return 0;
  }
  int32_t OnBlockDataInFileRemoved(unsigned long) override { return 0; }
  int32_t OnParameterData(unsigned long id, unsigned char* data, unsigned long n) override {
    Note("OnParameterData " + std::to_string(id) + " " + HexOf(data, n));
    return 0;
  }
  int32_t OnParameterDataAppended(unsigned long id, unsigned char* data,
                                  unsigned long n) override {
    Note("OnParameterDataAppended " + std::to_string(id) + " " + HexOf(data, n));
    return 0;
  }
  int32_t OnParameterDataRemoved(unsigned long id) override {
    Note("OnParameterDataRemoved " + std::to_string(id));
    return 0;
  }
  int32_t OnAllParameterDataRemoved() override {
    Note("OnAllParameterDataRemoved");
    return 0;
  }
  int32_t OnUserRoleChanged(unsigned long role) override {
    Note("OnUserRoleChanged " + std::to_string(role));
    return 0;
  }
  int32_t OnUsersChanged(HMFUsersChange, unsigned long) override { return 0; }
  int32_t OnMute(unsigned long, unsigned char) override { return 0; }
  int32_t OnSystemCommand(HMFSysCmd, tagHMFVariant*) override { return 0; }
  int32_t OnStatusChanged(unsigned long user, unsigned long id, unsigned long value,
                          tagHMFVdData*) override {
    Note("OnStatusChanged " + std::to_string(user) + " " + std::to_string(id) + " " +
         std::to_string(value));
    return 0;
  }
  int32_t SetProperty(wchar_t*, wchar_t*) override { return 0; }
  int RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE, unsigned long message, unsigned long,
                   void*, void*) override {
    Note("RouteMessage " + std::to_string(from) + " " + std::to_string(message));
    // An answer that nothing else here gives, so a test can tell that the node passed the object's
    // own result back.
    return 77;
  }
  int releases = 0;
};

// A node whose object is given by the test, ready to activate.
struct TestNode : CPDNodeHMF {
  TestNode(CPDNodeBase* page, unsigned long id, const wchar_t* name) : CPDNodeHMF(page) {
    SetNodeID(id);
    InitOnFile(name, L"", 0);
  }
  void* Parent() const { return m_pParentWindow; }
  // Sets the object and the initialised flag directly, so activation uses this object and does not
  // try to load a plug-in.
  void Give(FakeObject* o) {
    m_pObject = o;
    m_bInitialised = 1;
  }
};

struct EventEngine : FakeEngine {
  // Notes the send and then hands it on, so both the event list and engine.sent see it. Only
  // single bytes of the PDU are read, which is enough for the small types, options and ids used
  // here.
  int ApeSendData(unsigned long ape, unsigned long dest, short prio, unsigned char* data,
                  unsigned long len, int a, unsigned long b) override {
    // The command type and, for private data, the option and data id.
    std::string e = "send " + std::to_string(dest);
    // The offsets hold for a path of three ids: 8 header bytes, the count, and 12 bytes of ids put
    // the command type at 24. Option, room and data id follow at 28, 32 and 36. The length checks
    // keep shorter PDUs from being read past their end.
    if (len >= 28) e += " type " + std::to_string(data[24]);
    if (len >= 40 && data[24] == 3) {
      e += " opt " + std::to_string(data[28]) + " id " + std::to_string(data[36]);
    }
    Note(e);
    return FakeEngine::ApeSendData(ape, dest, prio, data, len, a, b);
  }
};

class NodeHMFTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events = &events;
    // Replaces the Session's engine, so tests with this fixture read engine.sent and not
    // s.engine.sent.
    s.view.SetArmEngine(&engine);
    // Online mode is needed for the container runtime interface, which the node refuses when this
    // is 0.
    s.app.m_oContext.m_nOnlineWorkMode = 1;
    s.view.SetConnectionStatus(1);
    PDSetRootNode(&root);  // the document joins it
    doc = std::make_unique<CPDDocument>();
    doc->SetDocID(0x10);
    ShowPage(2);
    // An object is activated only on the current page of the active document, so both are set up
    // to match the node's document 0x10 and page 2.
    s.app.m_bHasActiveDoc = true;
    s.app.m_dwActiveDocID = 0x10;
    page = new CPDNodePage(doc.get(), 2);
    node = new TestNode(page, 7, L"TandorVdo");
    node->Give(&object);
  }
  // The document's current page, numbered no.
  CPDWbPage* ShowPage(unsigned short no) {
    // This is the drawn page, which is separate from the CPDNodePage of the tree. The two belong
    // together only through their number.
    auto* p = new CPDWbPage(doc.get());
    p->SetPDPageHeader(new CPDWbPageHeader(), 1);
    p->SetPageNo(no);
    doc->SetCurrentPage(p);
    return p;
  }
  void TearDown() override {
    // Deleting the document deletes the fixture's node, which releases its object. Root, fakes and
    // event list are therefore kept until this is done.
    doc.reset();
    PDSetRootNode(nullptr);
    g_events = nullptr;
  }
  // The document's node sits under a root of its own for path lookups.
  struct Root : CPDNodeBase {
    Root() : CPDNodeBase(nullptr) {}
  } root;
  std::vector<std::string> events;
  Session s;
  EventEngine engine;
  FakeObject object;
  std::unique_ptr<CPDDocument> doc;
  CPDNodePage* page = nullptr;
  TestNode* node = nullptr;
};

// Only the count word varies; the three ids stay. With 0B000000 the path claims eleven ids that it
// does not have.
B IssueFixture(const char* count) {
  return Hex(std::string("07 08 00 22 00000000 ") + count +
             " 10000000 02000000 07000000 04000000 00 0000000000000000 02000000 AB CD");
}

TEST_F(NodeHMFTest, HandWrittenObjectCommandReachesObjectSeven) {
  // Route through a small tree: root -> document 0x10 -> page 2 -> node 7.
  LogNode tree(nullptr, 0);
  LogNode d(&tree, 0x10);
  CPDNodePage p(&d, 2);
  // Declared before the node, so it is destroyed after it.
  FakeObject o;  // outlives the node, which releases it
  TestNode n(&p, 7, L"TandorVdo");
  n.Give(&o);
  events.clear();
  EXPECT_EQ(Deliver(tree, IssueFixture("03000000"), 2, 0x1234), 1);
  // The event lists the bytes, the length 2, the sender 0x1234 as 4660, and the flag 0.
  EXPECT_EQ(events, std::vector<std::string>({"OnCommandData ABCD 2 4660 0"}));
  events.clear();
  EXPECT_EQ(Deliver(tree, IssueFixture("0B000000"), 2, 0x1234), 1);
  EXPECT_TRUE(events.empty());
  // A length that passes the body's end reaches nobody.
  EXPECT_EQ(Deliver(tree,
                    Hex("07 08 00 22 00000000 03000000 10000000 02000000 07000000 04000000"
                        "00 0000000000000000 03000000 AB CD"),
                    2, 1),
            1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(o.releases, 0);
}

// A first activation makes the node hold back its own statuses until the listing of all users'
// statuses has come in. They then go out in the order in which they were set.
TEST_F(NodeHMFTest, HeldStatusesGoOutInOrderAfterTheListing) {
  EXPECT_EQ(node->SetStatus(5, 9, nullptr), 0);  // before the first activation: sent at once
  ASSERT_FALSE(events.empty());
  // Target 94 is 0x5E, type 3 is private data and option 2 is a set.
  EXPECT_EQ(events.back(), "send 94 type 3 opt 2 id 5");
  node->OnActive();
  EXPECT_TRUE(node->IsHoldStatus());
  events.clear();
  // A held status is accepted with 0 although nothing is sent yet.
  EXPECT_EQ(node->SetStatus(7, 1, nullptr), 0);
  EXPECT_EQ(node->SetStatus(8, 2, nullptr), 0);
  EXPECT_TRUE(events.empty());
  // The listing of status 3: users 12 (value 5) and 13 (too short), little-endian values.
  // (To object 9, a second node of the page.)
  const B listing = Hex("07 08 00 22 00000000 03000000 10000000 02000000 09000000 03000000"
                        "11000000 01000000 03000000 0C000000 04000000 05000000"
                        "0D000000 02000000 0100");
  FakeObject o;  // outlives the node, which releases it
  TestNode n(page, 9, L"TandorVdo");
  n.Give(&o);
  n.OnActive();
  n.SetStatus(7, 1, nullptr);
  n.SetStatus(8, 2, nullptr);
  events.clear();
  EXPECT_EQ(Deliver(root, listing), 1);
  // The listed value reaches the object first, and the two held statuses follow. User 13's record
  // has two bytes where a value needs four, so it gives no callback, and the value is not
  // available below.
  EXPECT_EQ(events, std::vector<std::string>({"OnStatusChanged 12 3 5", "send 94 type 3 opt 2 id 7",
                                              "send 94 type 3 opt 2 id 8"}));
  EXPECT_FALSE(n.IsHoldStatus());
  unsigned long v = 0;
  EXPECT_EQ(n.GetStatus(12, 3, &v), 0);
  EXPECT_EQ(v, 5u);
  // User 3 is ourselves: a status we set can be read back like the others.
  EXPECT_EQ(n.GetStatus(3, 7, &v), 0);  // our own, after it went out
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(n.GetStatus(13, 3, &v), HMF_E_NOTAVAILABLE);
}

TEST_F(NodeHMFTest, FirstActivationAsksTheServerOnce) {
  events.clear();
  node->OnActive();
  const std::vector<std::string> first = events;
  // The view comes first, then the requests: public data (type 2), a private ask with option 18,
  // which covers all statuses, and public data again. The object is visible before any answer can
  // arrive.
  EXPECT_EQ(first, std::vector<std::string>({"CreateActiveUI", "send 94 type 2", "send 94 type 3 opt 18 id 0",
                                             "send 94 type 2"}));
  node->OnInactive();
  // Cleared after the deactivation, so that only the second activation counts. It creates the view
  // again but repeats none of the requests.
  events.clear();
  node->OnActive();
  EXPECT_EQ(events, std::vector<std::string>({"CreateActiveUI"}));
}

}  // namespace

namespace {

// A type-95 record: header (size field 4 bytes, type 95, size, id 9), bag
// format 16, the bag's main record ("TandorAud", no rectangle, no source),
// large object id 0xC0000005, the extra-data record (the name again in
// 16-bit units, nothing else).
std::string Record95(const char* size, const char* tail) {
  // The size counts the whole record from its first byte: 82 (0x52) up to the end of the main
  // record, 86 (0x56) with the large object id, 120 (0x78) with the extra data. Other tests patch
  // bytes at fixed places: the type at 2, the id at 7, the bag format at 8.
  return std::string("08 03 5F ") + size + " 09  10000000 "
         "01000000 09000000 54616E646F72417564 01000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00 "
         "00000000 00000000 00000000 00000000 00000000 00000000 00000000 FFFFFFFF " + tail;
}
// The first word is 0xC0000005 in little-endian order. The name follows as a count of 9 and nine
// 16-bit units, without a terminator.
const char kLargeAndExtra[] =
    "050000C0  09000000 5400 6100 6E00 6400 6F00 7200 4100 7500 6400 00000000 00000000 00000000";

struct ReadResult {
  bool ok;
  long end;
  unsigned long large;
  std::wstring name;
};

ReadResult ReadRecord(CPDNodePage* page, CPDDocument* doc, const B& bytes) {
  // Starts with id 0 and no name, so whatever the result holds was read from the record.
  TestNode n(page, 0, L"");
  n.SetPDDocument(doc);
  // The archive wants non-const memory, so it gets a copy of the bytes.
  B copy = bytes;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  ReadResult r;
  r.ok = n.SerializeFromArchive(ar, PDSER_CURRENT, nullptr);
  // Taken after a failed read too: a reader must leave the archive at the record's end, so that
  // the next record can be read.
  r.end = ar.Tell();
  r.large = n.GetLargeObjectID();
  r.name = n.GetCompName();
  return r;
}

TEST_F(NodeHMFTest, HandWrittenRecord95ReadsAndWritesBackTheSame) {
  const B bytes = Hex(Record95("78000000", kLargeAndExtra));
  // Checks the hand count first: if the text does not have the 0x78 bytes its size field claims,
  // the rest proves nothing.
  ASSERT_EQ(bytes.size(), 0x78u);
  TestNode n(page, 0, L"");
  n.SetPDDocument(doc.get());
  B copy = bytes;
  CPDMemArchive in(copy.data(), copy.size(), 0);
  ASSERT_TRUE(n.SerializeFromArchive(in, PDSER_CURRENT, nullptr));
  EXPECT_EQ(n.GetNodeID(), 9u);
  EXPECT_EQ(n.GetLargeObjectID(), 0xC0000005u);
  EXPECT_EQ(n.GetCompName(), L"TandorAud");
  // Kind 1 follows from the name TandorAud in the record; this node was made with an empty name.
  EXPECT_EQ(n.GetHMFType(), 1);
  CPDMemArchive out;
  ASSERT_TRUE(n.SerializeToArchive(out, PDSER_CURRENT));
  // Byte for byte the same, so writing has to choose the same type, bag format and order of parts
  // as the input.
  EXPECT_EQ(B(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize()), bytes);
}

TEST_F(NodeHMFTest, Record95ReadsOnlyWhatItsSizeHolds) {
  // The size field decides, not the bytes that follow. With 0x52 no large object id is read even
  // if one comes next, and with 0x54 two bytes of an id are too few, so the id stays 0xFFFFFFFF. A
  // size of 0x30 cuts the main record, and only then does the read fail.
  const struct {
    const char* name;
    const char* size;
    const char* tail;
    bool ok;
    long end;
    unsigned long large;
  } cases[] = {
      {"whole", "78000000", kLargeAndExtra, true, 0x78, 0xC0000005},
      {"ends after the main record", "52000000", "", true, 0x52, 0xFFFFFFFF},
      // The next record's bytes follow; they are not taken for the id.
      {"ends after the main record, more follows", "52000000", kLargeAndExtra, true, 0x52,
       0xFFFFFFFF},
      {"half an id", "54000000", "0500 00C0", true, 0x54, 0xFFFFFFFF},
      {"id, no extra data", "56000000", "050000C0 09000000", true, 0x56, 0xC0000005},
      {"cut inside the main record", "30000000", kLargeAndExtra, false, 0x30, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    const ReadResult r = ReadRecord(page, doc.get(), Hex(Record95(c.size, c.tail)));
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.end, c.end) << c.name;
    EXPECT_EQ(r.large, c.large) << c.name;
  }
  // The older type 94 carries no bag this reader knows: skipped whole.
  B old = Hex(Record95("78000000", kLargeAndExtra));
  old[2] = 0x5E;
  const ReadResult r = ReadRecord(page, doc.get(), old);
  EXPECT_FALSE(r.ok);
  // Even a refused record moves the archive to its end, 0x78.
  EXPECT_EQ(r.end, 0x78);
}

TEST_F(NodeHMFTest, KindInterfacesAndEnumeration) {
  const struct {
    const wchar_t* name;
    int kind;
  } kinds[] = {{L"TandorAud", 1}, {L"TandorVdo", 2}, {L"TandorFlh", 3}, {L"TandorRcd", 4},
               {L"TandorWeb", 5}, {L"TandorStm", 255}, {L"", 255}};
  for (const auto& k : kinds) {
    TestNode n(page, 50, k.name);
    EXPECT_EQ(n.GetHMFType(), k.kind);
    // A second InitOnFile with a known name does not change the kind, not even where the first
    // name gave 255.
    n.InitOnFile(L"TandorAud", L"", 0);
    EXPECT_EQ(n.GetHMFType(), k.kind);  // kept
  }
  void* out = nullptr;
  EXPECT_EQ(node->GetHMFInterface(HMF_IID_CONTAINER_RUNTIME, &out), 0);
  EXPECT_EQ(out, static_cast<IHMFContainerRuntime*>(node));
  s.app.m_oContext.m_nOnlineWorkMode = 0;
  EXPECT_EQ(node->GetHMFInterface(HMF_IID_CONTAINER_RUNTIME, &out), HMF_E_NOINTERFACE);
  // A null out pointer is refused as an invalid argument, before the question whether the
  // interface exists.
  EXPECT_EQ(node->GetHMFInterface(HMF_IID_CONTAINER_TOOLBAR, nullptr), HMF_E_INVALIDARG);

  // Alone on its document: nothing. With three objects on two pages: the
  // other two, page by page.
  IEnumHMF* e = nullptr;
  ASSERT_TRUE(node->StartEnumContainer(&e));
  // The enumeration leaves out the node that started it, so a lone object gets an empty one. The
  // caller releases the enumerator in either case.
  EXPECT_EQ(e->Next(), nullptr);
  e->Release();
  // Object 8 on page 3 is created before object 9 on page 2, yet 9 comes first below: the order
  // follows the pages and not the creation.
  CPDNodePage* page3 = new CPDNodePage(doc.get(), 3);
  auto* b = new TestNode(page3, 8, L"TandorWeb");
  auto* c = new TestNode(page, 9, L"TandorAud");
  ASSERT_TRUE(node->StartEnumContainer(&e));
  EXPECT_EQ(e->Next(), static_cast<IHMFContainerBase*>(c));
  EXPECT_EQ(e->Next(), static_cast<IHMFContainerBase*>(b));
  EXPECT_EQ(e->Next(), nullptr);
  EXPECT_TRUE(e->Reset());
  EXPECT_EQ(e->Next(), static_cast<IHMFContainerBase*>(c));
  e->Release();
}

TEST_F(NodeHMFTest, TokensStayWithTheirFirstAssignment) {
  unsigned long user = 0;
  HMFTokenState state{};
  // A token nobody has been given is reported as an error, and not as a free state.
  EXPECT_EQ(node->GetTokenState(9, &state, &user), static_cast<int32_t>(0x80000016u));
  EXPECT_EQ(node->AssignTokenToUser(9, 42, nullptr), 0);
  EXPECT_FALSE(node->IsHoldingToken(9));  // we are user 3
  // The call succeeds, but the first assignment stands: the holder read below is still user 42.
  EXPECT_EQ(node->AssignTokenToUser(9, 43, nullptr), 0);
  EXPECT_EQ(node->GetTokenState(9, &state, &user), 0);
  EXPECT_EQ(user, 42u);
  EXPECT_EQ(static_cast<uint32_t>(state), 1u);
  EXPECT_EQ(node->AssignTokenToSelf(4, nullptr), 0);
  EXPECT_TRUE(node->IsHoldingToken(4));
  // The assignment: set, room 4, token 9, the user in network order, added (2, description).
  const unsigned char desc[] = {0xEE};
  tagHMFVdData vd{1, const_cast<unsigned char*>(desc)};
  engine.sent.clear();
  EXPECT_EQ(node->AssignTokenToUser(9, 42, &vd), 0);
  ASSERT_EQ(engine.sent.size(), 1u);
  const B& pdu = engine.sent[0].bytes;
  // The last 29 bytes are seven words and one byte: option 2, room 4, token 9, data length 4, user
  // 42 (2A), added length 5, the word 2, and EE. The added length covers that word and the
  // description.
  EXPECT_EQ(B(pdu.end() - 29, pdu.end()),
            Hex("02000000 04000000 09000000 04000000 2A000000 05000000 02000000 EE"));
  s.view.SetPresenterID(4);
  // With user 4 as presenter the assignment is refused, although user 42 already holds the token.
  EXPECT_EQ(node->AssignTokenToUser(9, 42, nullptr), static_cast<int32_t>(0x80000015u));
  // A request carries the token id, then the description, to everyone.
  engine.sent.clear();
  EXPECT_EQ(node->RequestToken(6, &vd), 0);
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].target, 0xC0u);
  // Command type 5, token 6, then the description. It has no length word of its own and ends with
  // the PDU.
  EXPECT_EQ(B(engine.sent[0].bytes.end() - 9, engine.sent[0].bytes.end()),
            Hex("05000000 06000000 EE"));
}

TEST_F(NodeHMFTest, ReceivedRecordsReachTheObject) {
  LogNode tree(nullptr, 0);
  LogNode d(&tree, 0x10);
  CPDNodePage p(&d, 2);
  FakeObject o;  // outlives the node, which releases it
  TestNode n(&p, 7, L"TandorVdo");
  n.Give(&o);
  CPDNodePath path;
  path.Push(0x10);
  path.Push(2);
  path.Push(7);
  // Builds a public-data PDU with several records, written as option, room, then id and block for
  // each.
  auto pub = [&](UserDataOpt opt, unsigned long room, const std::vector<std::pair<unsigned long, B>>& recs) {
    CPDUWriteArchive body;
    body << static_cast<unsigned long>(opt) << room;
    for (size_t i = 0; i < recs.size(); ++i) {
      body << recs[i].first;
      body.WriteBlock(recs[i].second.data(), recs[i].second.size());
      // The added block follows the first record only, and a listing has none. Without this rule
      // the reader would take the zero length for the next record's id.
      if (i == 0 && opt != PD_USERDATA_LISTING) body.WriteBlock(nullptr, 0);
    }
    struct Raw : CPDUBag {
      explicit Raw(const CPDUWriteArchive& a) : ar(a) {}
      void SerializeTo(CPDUWriteArchive& out) const override { out.Write(ar.GetFirst(), ar.GetSize()); }
      const CPDUWriteArchive& ar;
    } raw(body);
    CPDUSender pdu(path, PD_NODECMD_PUBLIC_DATA, raw);
    return B(pdu.GetFirst(), pdu.GetFirst() + pdu.GetSize());
  };
  const B share1 = Hex("01090000 01000000 D1"), share2 = Hex("02090000 00000000"),
          share3 = Hex("03090000 00000000");
  // The cases run in this order on one node, which remembers what it was told: block 4 can be
  // removed because the listing before it made it known. For a block set and a parameter append
  // only the first record reaches the object, while a parameter set reports each one.
  const struct {
    const char* name;
    B pdu;
    std::vector<std::string> seen;
  } cases[] = {
      {"block set, three entries", pub(PD_USERDATA_SET, 2, {{1, share1}, {2, share2}, {3, share3}}),
       {"OnBlockDataID 1 D1"}},
      {"block listing", pub(PD_USERDATA_LISTING, 2, {{4, share2}, {5, share3}}),
       {"OnAllBlockDataID 2 4 5"}},
      {"block removed", pub(PD_USERDATA_REMOVE, 2, {{4, {}}}), {"OnBlockDataRemoved 4"}},
      {"blocks cleared", pub(PD_USERDATA_REMOVE_ALL, 2, {{0, {}}}), {"OnAllBlockDataRemoved"}},
      {"parameter append, two entries", pub(PD_USERDATA_APPEND, 1, {{6, {0xA1}}, {7, {0xA2}}}),
       {"OnParameterDataAppended 6 A1"}},
      {"parameter set, two entries", pub(PD_USERDATA_SET, 1, {{6, {0xA1}}, {7, {0xA2}}}),
       {"OnParameterData 6 A1", "OnParameterData 7 A2"}},
      {"parameter removed", pub(PD_USERDATA_REMOVE, 1, {{6, {}}}), {"OnParameterDataRemoved 6"}},
      {"parameters cleared", pub(PD_USERDATA_REMOVE_ALL, 1, {{0, {}}}),
       {"OnAllParameterDataRemoved"}},
      {"parameter ask", pub(PD_USERDATA_ASK, 1, {{6, {}}}), {}},
  };
  for (const auto& c : cases) {
    // Only the events are cleared; the node keeps its blocks for the next case.
    events.clear();
    EXPECT_EQ(Deliver(tree, c.pdu), 1) << c.name;
    EXPECT_EQ(events, c.seen) << c.name;
  }
}

TEST_F(NodeHMFTest, MessageRoutingAndToolbarIds) {
  doc->SetDocID(0x0FF20001);
  unsigned long a = 1, b = 2;
  // Message 100 writes the document's id through the second pointer, and the first may be null.
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 100, 0, nullptr, &b), 0);
  EXPECT_EQ(b, 0x0FF20001u);
  EXPECT_EQ(a, 1u);
  // The object index comes from persistent property 10.
  tagHMFVariant v;
  HMFVariantInit(&v);
  v.vt = 4;
  v.ulVal = 64;
  ASSERT_GE(node->SetPersistProperty(10, &v), 0);
  EXPECT_EQ(node->GetObjectIndex(), 64u);
  b = 7;
  // The channel id is made from the document id and the object index. Index 64 is refused and
  // index 5 is accepted; on refusal the caller's variable must stay as it was.
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 107, 0, &a, &b), -1);
  EXPECT_EQ(b, 7u);  // refused, nothing written
  v.ulVal = 5;
  ASSERT_GE(node->SetPersistProperty(10, &v), 0);
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 107, 0, &a, &b), 0);
  EXPECT_EQ(b, PDGlobal::FormChannelID(0x0FF20001, 5));
  events.clear();
  // Messages for the object are passed on, and its own answer 77 comes back. The logged 1 and 3
  // are the senders' module types.
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_STREAMING, MODULE_TYPE_OBJECT, 3, 0, nullptr, nullptr), 77);
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_VIEWER, MODULE_TYPE_OBJECT, 4, 0, nullptr, nullptr), 77);
  EXPECT_EQ(events, std::vector<std::string>({"RouteMessage 1 3", "RouteMessage 3 4"}));
  // A message number the node does not know, and below a route that does not end at the object or
  // the host, both give -1.
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 108, 0, nullptr, nullptr), -1);
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_HOST, MODULE_TYPE_VIEWER, 1, 0, nullptr, nullptr), -1);

  unsigned long index = 0;
  // A toolbar id is the index plus 1000. 999 and 2001 fall outside the range, while 2000 is still
  // accepted as index 1000.
  EXPECT_FALSE(CPDNodeHMF::TBIdToIndex(999, &index));
  EXPECT_FALSE(CPDNodeHMF::TBIdToIndex(2001, &index));
  EXPECT_TRUE(CPDNodeHMF::TBIdToIndex(2000, &index));
  EXPECT_EQ(index, 1000u);
  EXPECT_EQ(CPDNodeHMF::TBIdFromIndex(5), 1005);
}

// The toolbar's events reach the object's toolbar sink by index; an object
// without one gets nothing and the answers are empty.
TEST_F(NodeHMFTest, ToolbarEventsGoToTheObjectsToolbarSink) {
  // Filled beforehand, so the empty tooltip below shows that the node cleared the text itself.
  wchar_t text[8] = {L'x', L'y', 0};
  node->TBTooltipText(3, text, 8);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(node->GetToolbarPtr(), nullptr);
  // Without a sink the edit answers false and the drawing answers 0; none of these calls may reach
  // for the missing interface.
  EXPECT_FALSE(node->TBOnComboBoxEdit(1, 2, 3, 4, 5));
  EXPECT_EQ(node->TBOnComboBoxOwnerDraw(1, 2, nullptr), 0);
  node->TBOnButtonCmd(1);
  EXPECT_TRUE(events.empty());

  struct ToolbarObject : FakeObject, IHMFObjectToolbarSink {
    int32_t GetHMFInterface(HMFInterfaceID id, void** out) override {
      if (id == HMF_IID_OBJECT_TOOLBAR_SINK) {
        *out = static_cast<IHMFObjectToolbarSink*>(this);
        return 0;
      }
      // Everything but the toolbar sink is answered as before, so the node still finds the runtime
      // and the router.
      return FakeObject::GetHMFInterface(id, out);
    }
    int32_t GetTooltipText(unsigned long index, wchar_t* text, unsigned long size) override {
      Note("tooltip " + std::to_string(index) + " " + std::to_string(size));
      // Writes text only for index 2. For other indexes it returns 0 and leaves the buffer alone,
      // which is the case where the node has to empty it.
      if (index != 2) return 0;
      text[0] = L'T';
      text[1] = 0;
      return 1;
    }
    int32_t OnButtonCmd(unsigned long index) override {
      Note("button " + std::to_string(index));
      return 0;
    }
    int32_t OnDropdownCmd(unsigned long index, tagPOINT* p, unsigned long v) override {
      Note("dropdown " + std::to_string(index) + " " + std::to_string(p->x) + "," + std::to_string(p->y) + " " +
           std::to_string(v));
      return 0;
    }
    int32_t OnComboBoxCmd(unsigned long index, unsigned short code, unsigned long v) override {
      Note("combo " + std::to_string(index) + " " + std::to_string(code) + " " + std::to_string(v));
      return 0;
    }
    int32_t OnComboBoxEdit(unsigned long a, unsigned long, unsigned long, unsigned long,
                           unsigned long e) override {
      Note("edit " + std::to_string(a) + " " + std::to_string(e));
      return a == 1 ? 1 : 0;
    }
    int32_t OnComboBoxOwnerDraw(unsigned long index, unsigned long item, void*) override {
      Note("draw " + std::to_string(index) + " " + std::to_string(item));
      return 42;
    }
  } tb;
  node->Give(&tb);
  // The sink is found although the same question gave null for the earlier object, so that answer
  // was not kept.
  EXPECT_EQ(node->GetToolbarPtr(), static_cast<IHMFObjectToolbarSink*>(&tb));
  node->TBTooltipText(2, text, 8);
  EXPECT_EQ(std::wstring(text), L"T");
  text[0] = L'x';
  node->TBTooltipText(4, text, 8);  // the sink wrote none
  EXPECT_EQ(text[0], 0);
  node->TBOnButtonCmd(6);
  tagPOINT at{10, 20};
  node->TBOnDropdownCmd(7, &at, 9);
  node->TBOnComboBoxCmd(8, 3, 11);
  // The sink's 1 and 0 become true and false, and the last argument is passed through to it.
  EXPECT_TRUE(node->TBOnComboBoxEdit(1, 2, 3, 4, 5));
  EXPECT_FALSE(node->TBOnComboBoxEdit(2, 2, 3, 4, 6));
  EXPECT_EQ(node->TBOnComboBoxOwnerDraw(5, 12, nullptr), 42);
  EXPECT_EQ(events, std::vector<std::string>({"tooltip 2 8", "tooltip 4 8", "button 6", "dropdown 7 10,20 9",
                                              "combo 8 3 11", "edit 1 5", "edit 2 6", "draw 5 12"}));
  // tb ends with this test, while the node lives until TearDown and releases its object then. The
  // fixture's object is therefore put back first.
  node->Give(&object);
}

TEST_F(NodeHMFTest, ParameterRequestsAndRoles) {
  // The id 0xFFFFFFFE is answered according to the document id: refused for 0x0FFE0000, accepted
  // for 0x0FF10000 and 0x0FFF0000. 0xFFFFFFFD and 0xFFFFFFFC are refused until the host and play
  // mode are set below. A plain id such as 12 is simply requested.
  const struct {
    unsigned long docId;
    unsigned long id;
    int32_t result;
  } cases[] = {{0x0FFE0000, 0xFFFFFFFE, HMF_E_NOTAVAILABLE}, {0x0FF10000, 0xFFFFFFFE, 0},
               {0x0FFF0000, 0xFFFFFFFE, 0},                  {0x10, 0xFFFFFFFD, HMF_E_NOTAVAILABLE},
               {0x10, 0xFFFFFFFC, HMF_E_NOTAVAILABLE},       {0x10, 12, 0}};
  for (const auto& c : cases) {
    doc->SetDocID(c.docId);
    EXPECT_EQ(node->RequestParameterData(c.id), c.result) << std::hex << c.docId << " " << c.id;
  }
  s.app.m_bHost = true;
  s.recorder.SetPlayMode(true);
  EXPECT_EQ(node->RequestParameterData(0xFFFFFFFD), 0);
  EXPECT_EQ(node->RequestParameterData(0xFFFFFFFC), 0);
  // Objects ask with negative unsigned longs: the same 32-bit ids.
  EXPECT_EQ(node->RequestParameterData(static_cast<unsigned long>(-3)), 0);
  // Where unsigned long has 64 bits, -4 becomes 0xFFFFFFFFFFFFFFFC, so the node must look at the
  // low 32 bits to recognise 0xFFFFFFFC.
  EXPECT_EQ(node->RequestParameterData(static_cast<unsigned long>(-4)), 0);
  // The role is 2 until the context says that we present, and then it is 1, although the host flag
  // stays set.
  EXPECT_EQ(node->GetUserRole(), 2);
  s.app.m_oContext.m_bPresent = 1;
  EXPECT_EQ(node->GetUserRole(), 1);
  // Makes the engine's send report a failure, which the node passes on as not available.
  engine.sendResult = 1;
  EXPECT_EQ(node->PublishParameterData(1, nullptr, 0), HMF_E_NOTAVAILABLE);
}

TEST_F(NodeHMFTest, RecordingHooksOnlyWhileRecording) {
  const unsigned char one[] = {1};
  // While nothing is recorded the three hooks return false and leave the recorder untouched, so a
  // caller can tell that the data was not taken.
  EXPECT_FALSE(node->QVX2RecordFileInfo(PD_USERDATA_SET, 1, one, 1));
  EXPECT_FALSE(node->QVX2RecordShareInfo(PD_USERDATA_SET, 1, 2, one, 1));
  EXPECT_FALSE(node->QVX2SendPublicData(PD_USERDATA_SET, PD_PUBROOM_FILEINFO, 1, one, 1, nullptr,
                                        0, 0, 0));
  EXPECT_TRUE(s.recorder.records.empty());
  s.recorder.SetRecording(true);
  // The end of this record, checked below, reads: block id 1, data length 9, global id 0x900,
  // description length 1, the byte 01, and an empty added block. The 9 is 4 + 4 + 1.
  EXPECT_TRUE(node->QVX2RecordShareInfo(PD_USERDATA_SET, 1, 0x900, one, 1));
  ASSERT_EQ(s.recorder.records.size(), 1u);
  const Recorded& r = s.recorder.records[0];
  EXPECT_EQ(r.payload.m_nEventType, 45);
  EXPECT_EQ(r.payload.m_nType, 80);
  // The node is a TandorVdo, kind 2, which stands in the upper four bits.
  EXPECT_EQ(r.payload.m_nFlag, 0x20);
  EXPECT_EQ(r.priority, 2);
  EXPECT_EQ(r.target, 0u);
  // The record: global id and the data as a block.
  EXPECT_EQ(B(r.bytes.end() - 21, r.bytes.end()),
            Hex("01000000 09000000 00090000 01000000 01 00000000"));
  EXPECT_TRUE(engine.sent.empty());  // nothing to the session
  // Recording the page: the object is asked for its latest status.
  events.clear();
  node->OnQVX2RecordHMF();
  // The command has no bytes, hence the two spaces and the length 0. The sender is 0xFFFFFFFF, and
  // the flag 1 sets it apart from ordinary commands, which come with 0.
  EXPECT_EQ(events, std::vector<std::string>({"OnCommandData  0 4294967295 1"}));
  EXPECT_TRUE(node->IsNotRecorded());
}

}  // namespace

namespace {

// Activation of nodes whose object cannot be shown: what the node marks,
// shows and sends. Nodes without an object given try to load their plug-in,
// which no test folder holds, so their activation fails.
TEST_F(NodeHMFTest, ActivationOfObjectsThatCannotBeShown) {
  s.app.unplayable = {".xyz"};
  s.app.filtered = {".avi"};
  const struct {
    const char* what;
    const wchar_t* name;
    const wchar_t* localFile;  // null: none
    bool supportHMF;
    bool object;  // an object is given (activation succeeds)
    // Four separate results: the node's own mark, the mark on the current page, the alert to the
    // user and the creation of the view. An unplayable file marks the node but not the page, while
    // a viewer without embedded objects marks the page but not the node.
    bool unsupported, pageMarked, alert, view;
  } cases[] = {
      {"unplayable extension: the alert, no page mark", L"TandorVdo", L"/m/clip.xyz", true, true,
       true, false, true, false},
      {"filtered extension: the page mark", L"TandorVdo", L"/m/clip.avi", true, true, true, true,
       false, false},
      {"playable", L"TandorVdo", L"/m/clip.mov", true, true, false, false, false, true},
      {"unknown component", L"Other", nullptr, true, true, true, true, false, false},
      {"no component name: nothing marked", L"", nullptr, true, true, true, false, false, false},
      {"viewer without embedded objects", L"TandorAud", nullptr, false, true, false, true, false,
       false},
      {"web object without it: marked as well", L"TandorWeb", nullptr, false, true, false, true,
       false, false},
      {"web object whose plug-in cannot load: no mark", L"TandorWeb", nullptr, true, false, false,
       false, false, false},
  };
  for (const auto& c : cases) {
    // A new current page for each case, so that a mark set by an earlier one is gone.
    CPDWbPage* current = ShowPage(2);
    s.app.alerts.clear();
    s.app.m_bSupportHMF = c.supportHMF;
    FakeObject o;
    auto* n = new TestNode(page, 40, c.name);
    if (c.localFile != nullptr) n->SetLocalFile(c.localFile);
    // Without an object the activation tries to load the plug-in and fails, which leaves node and
    // page unmarked.
    if (c.object) n->Give(&o);
    events.clear();
    n->OnActive();
    EXPECT_EQ(n->IsUnsupported(), c.unsupported) << c.what;
    EXPECT_EQ(current->IsNotSupportHMF(), c.pageMarked) << c.what;
    // The list is compared as a whole, so a second alert would show as well.
    EXPECT_EQ(s.app.alerts, c.alert ? std::vector<int>{3} : std::vector<int>{}) << c.what;
    EXPECT_EQ(std::count(events.begin(), events.end(), "CreateActiveUI"), c.view ? 1 : 0) << c.what;
    // The node must go before o does, as it releases o. It would also stay in the page beside the
    // next node 40.
    delete n;
  }
}

TEST_F(NodeHMFTest, PlaybackSendsTheEmptyRecordWhenNothingCanBeShown) {
  s.recorder.SetPlayMode(true);
  // The path ends at node 40 (28), and the command is public data. Option, room, data id and both
  // block lengths are 0.
  const B empty = Hex("07 08 00 22 00000000 03000000 10000000 02000000 28000000 02000000"
                      "00000000 00000000 00000000 00000000 00000000");
  // A plug-in that cannot load, and an object the viewer cannot show.
  for (bool supportHMF : {true, false}) {
    // With true, the missing plug-in stops the activation; with false, the viewer's lack of
    // support does. Both must send the same record, and as the first PDU.
    s.app.m_bSupportHMF = supportHMF;
    engine.sent.clear();
    auto* n = new TestNode(page, 40, L"TandorWeb");
    n->OnActive();
    ASSERT_FALSE(engine.sent.empty()) << supportHMF;
    EXPECT_EQ(engine.sent[0].bytes, empty) << supportHMF;
    delete n;
  }
}

TEST_F(NodeHMFTest, AnObjectOffTheCurrentPageDeactivatesAtOnce) {
  // The current page is 2, so an object on page 3 cannot stay active.
  CPDNodePage* page3 = new CPDNodePage(doc.get(), 3);
  FakeObject o;
  auto* n = new TestNode(page3, 8, L"TandorVdo");
  n->Give(&o);
  events.clear();
  n->OnActive();
  EXPECT_FALSE(n->IsActive());
  EXPECT_TRUE(events.empty());  // no view, no requests
  // Current page, but not the active document.
  s.app.m_dwActiveDocID = 0x11;
  node->OnActive();
  EXPECT_FALSE(node->IsActive());
  EXPECT_TRUE(events.empty());
  // The same node becomes active once its document is the active one again: a refused activation
  // leaves nothing behind that blocks the next.
  s.app.m_dwActiveDocID = 0x10;
  node->OnActive();
  EXPECT_TRUE(node->IsActive());
  EXPECT_EQ(events.front(), "CreateActiveUI");
  delete n;
}

TEST_F(NodeHMFTest, AStreamObjectRepeatsOnlyItsMarkWhenActivatedAgain) {
  CPDWbPage* current = ShowPage(2);
  FakeObject o;
  auto* n = new TestNode(page, 41, L"TandorStm");
  n->Give(&o);
  n->OnActive();
  EXPECT_TRUE(current->HaveTandorStmObject());
  EXPECT_EQ(s.app.zoomReports, 1);
  // The mark is taken away by hand, so that finding it again proves that the second activation set
  // it.
  current->SetHaveTandorStmObject(0);
  events.clear();
  n->OnActive();
  EXPECT_TRUE(current->HaveTandorStmObject());
  EXPECT_EQ(s.app.zoomReports, 2);
  // No second view and no new requests: apart from the mark and the zoom report, the repeated call
  // does nothing visible.
  EXPECT_TRUE(events.empty());
  delete n;
}

TEST_F(NodeHMFTest, DrawRectangles) {
  // Only the addresses are used, as two distinct window handles to compare.
  int canvas = 0, parent = 0;
  s.app.m_pWbHWnd = &canvas;
  s.app.m_oClientRect = CDvViewRect{5, 6, 300, 400};  // top, left, bottom, right
  // Fifteen twips make a pixel and the sign of y turns around: 1500 gives 100 and -3000 gives 200.
  // Results are rounded: 22 / 15 gives 1, 29 / 15 gives 2, 7 / 15 gives 0. After the cut to 16
  // bits, 4464 / 15 gives 298.
  const struct {
    const char* what;
    tagHMFRect stored;
    void* parent;
    bool centred;
    tagHMFRect expected;
    // With no rectangle and no parent the node takes the canvas as its parent. A parent already
    // set is kept, and a stored rectangle leaves a missing parent null.
    void* parentAfter;
  } cases[] = {
      {"no rectangle: the canvas's client area", {-1, -1, -1, -1}, nullptr, false,
       {6, 5, 400, 300}, &canvas},
      {"no rectangle, a parent of its own", {-1, -1, -1, -1}, &parent, false, {6, 5, 400, 300},
       &parent},
      // Twips to pixels; page twips count upward.
      {"stored", {1500, -3000, 4500, -6000}, nullptr, false, {100, 200, 300, 400}, nullptr},
      {"rounded", {22, -8, 29, -7}, nullptr, false, {1, 1, 2, 0}, nullptr},
      // 70000 and -70000 keep their low 16 bits: 4464 and -4464.
      {"cut to 16 bits", {70000, -70000, 0, 0}, nullptr, false, {298, 298, 0, 0}, nullptr},
      {"centred content", {1500, -3000, 4500, -6000}, nullptr, true, {110, 196, 310, 396},
       nullptr},
  };
  // Used only for centred content: 100 + 10.9 becomes 110 and 200 - 3.5 becomes 196, so the
  // fraction is dropped. The other cases run with the same origin and must not move.
  s.app.m_dPageOriginX = 10.9;
  s.app.m_dPageOriginY = -3.5;
  for (const auto& c : cases) {
    auto* n = new TestNode(page, 42, L"TandorVdo");
    n->SetRect(c.stored);
    n->SetParentWindow(c.parent);
    s.app.m_bContentCentered = c.centred;
    tagHMFRect r{};
    n->GetDrawRect(r);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    EXPECT_EQ(n->Parent(), c.parentAfter) << c.what;
    delete n;
  }
}

TEST_F(NodeHMFTest, SizeMovesTheObjectAndTheTableTakesTheNode) {
  node->SetRect(tagHMFRect{150, -150, 300, -450});
  events.clear();
  // The call goes from the document through its page node to the object. 150 and -150 twips are 10
  // pixels, 300 is 20 and -450 is 30.
  doc->OnSize();
  EXPECT_EQ(events, std::vector<std::string>({"OnPositionChanged 10 10 20 30"}));
  CPDObjectTable table(doc.get());
  page->OnSetObjectTable(&table);
  ASSERT_EQ(table.GetItemCount(), 1u);
  // The table holds its objects as CPDIDObject, which is another base of the node than
  // CPDNodeBase, so the pointers are compared after the cast.
  EXPECT_EQ(table.GetItemAt(0)->pObject, static_cast<CPDIDObject*>(node));
  // The table leaves the node to the tree when it goes.
  table.ClearAllItems();
  // Clearing the table must not delete the node: the page node still has it and will delete it
  // later.
  EXPECT_EQ(page->GetChildCount(), 1u);
}

// The hand-written type-95 record with another object id.
B RecordWithId(unsigned char id) {
  B rec = Hex(Record95("78000000", kLargeAndExtra));
  // Byte 7 is the object id, after the three header bytes and the four of the size.
  rec[7] = id;
  return rec;
}

// A record read as a page's object table reads it: the factory's object,
// kept by the table when its record reads.
bool ReadInto(CPDObjectTable& table, B rec) {
  CPDMemArchive ar(rec.data(), static_cast<long>(rec.size()), 0);
  std::unique_ptr<CPDIDObject> obj =
      CPDIDObject::CreateObject(ar, *table.GetDocument(), PDSER_CURRENT, nullptr);
  // The factory has only created the object, and its content is read here. If that fails, the
  // unique_ptr deletes the node, which then also leaves its page node.
  if (!obj || !obj->SerializeFromArchive(ar, PDSER_CURRENT, nullptr)) return false;
  // Released only after a successful read, as from here on the table and the tree hold the node.
  return table.AddObject(obj.release()) != nullptr;
}

TEST_F(NodeHMFTest, TheFactoryBuildsNodesUnderTheirPageNode) {
  // Makes the node class known to CPDIDObject::CreateObject, so it has to run before the first
  // record is read.
  RegisterNodeHMFObjects();
  // Without a current page: nothing, the archive where it was.
  doc->SetCurrentPage(nullptr);
  {
    const B rec = RecordWithId(0x21);
    CPDMemArchive ar(const_cast<unsigned char*>(rec.data()), static_cast<long>(rec.size()), 0);
    EXPECT_EQ(CPDIDObject::CreateObject(ar, *doc, PDSER_CURRENT, nullptr), nullptr);
    // The archive must not have moved, so that the caller can still read or skip the record.
    EXPECT_EQ(ar.Tell(), 0);
  }
  ShowPage(4);
  CPDObjectTable table(doc.get());
  for (unsigned char id : {0x21, 0x22}) ASSERT_TRUE(ReadInto(table, RecordWithId(id)));
  // One node for page 4, made once, with both objects under it.
  CPDNodeBase* page4 = doc->FindChildNode(4);
  ASSERT_NE(page4, nullptr);
  // Page node 2 comes from the fixture and page node 4 from the factory. A third child would mean
  // that the second record had made its own page node.
  EXPECT_EQ(doc->GetChildCount(), 2u);
  ASSERT_EQ(page4->GetChildCount(), 2u);
  EXPECT_EQ(page4->GetChildAt(0)->GetNodeID(), 0x21u);
  EXPECT_EQ(page4->GetChildAt(1)->GetNodeID(), 0x22u);
  ASSERT_EQ(table.GetItemCount(), 2u);
  // The child is known as a CPDNodeBase and the table's entry as a CPDIDObject; the dynamic_cast
  // goes sideways between these two bases of one node.
  EXPECT_EQ(table.GetItemAt(1)->pObject, dynamic_cast<CPDIDObject*>(page4->GetChildAt(1)));
  // A record the node cannot read is dropped with its node.
  B bad = RecordWithId(0x23);
  // Changes the low byte of the bag format from 16 to 17.
  bad[8] = 0x11;  // a bag format nobody reads
  EXPECT_FALSE(ReadInto(table, bad));
  EXPECT_EQ(page4->GetChildCount(), 2u);
  // The page's tables keep the nodes; the document's tree deletes them
  // (the sanitizer run catches a second delete).
  table.ClearAllItems();
  EXPECT_EQ(page4->GetChildCount(), 2u);
}

// The media file a document carries as a large object: handed to the
// object only when the document was opened here and carries its large
// objects; the lookup's flag is kept whenever the lookup ran.
TEST_F(NodeHMFTest, TheMediaFileOfALargeObject) {
  PDTempFolderScope temp;
  const std::string path = temp.Folder() + "/movie.mov";
  std::ofstream(path) << "frames";
  const std::wstring wide = PDUTF16String(path, 1);
  auto* large = new CPDLargeObject();
  ASSERT_TRUE(large->SetFilename(wide.c_str()));
  large->SetPDDocument(doc.get());
  const unsigned long id = 0xC0000001u;
  // The node gets the same id further down, and through it finds this entry in the document's
  // table.
  large->SetObjectID(id);
  doc->NewLargeObjectTableAvailable()->AddObject(large);
  // The file is handed over only when both conditions hold. The flag is missing in one case alone:
  // opened here, but without large objects in the document, where no lookup takes place.
  const struct {
    bool mine, embedded;
    bool handed, flagged;
  } cases[] = {
      {true, true, true, true},
      {true, false, false, false},
      {false, false, false, true},
      {false, true, false, true},
  };
  for (const auto& c : cases) {
    doc->SetOpenedByMe(c.mine);
    auto* header = new CPDDocumentHeader();
    // The offset in the header tells whether the document carries large objects; -1 stands for
    // none.
    header->SetLargeObjectOffset(c.embedded ? 100 : -1);
    doc->SetPDDocumentHeader(header);
    FakeObject o;
    auto* n = new TestNode(page, 43, L"TandorVdo");
    n->Give(&o);
    n->SetLargeObjectID(id);
    n->OnActive();
    const wchar_t* local = n->GetLocalFile();
    EXPECT_EQ(local != nullptr && wide == local, c.handed) << c.mine << c.embedded;
    tagHMFVariant v;
    HMFVariantInit(&v);
    // Property 8 holds the local path and property 9 the flag. Either may be absent, so each is
    // read only after its call has returned 0.
    const bool named = n->GetPersistProperty(8, &v) == 0;
    EXPECT_EQ(named, c.handed) << c.mine << c.embedded;
    if (named) {
      EXPECT_EQ(v.vt, static_cast<uint32_t>(HMF_VT_WSTR));
      EXPECT_EQ(PDUTF16String(v.pwszVal).toUTF8(), path);
    }
    // The variant is used again for property 9, so the string from property 8 is given up first.
    HMFVariantClear(&v);
    const bool flagged = n->GetPersistProperty(9, &v) == 0;
    EXPECT_EQ(flagged, c.flagged) << c.mine << c.embedded;
    if (flagged) {
      EXPECT_EQ(v.bVal, 1);
    }
    HMFVariantClear(&v);
    delete n;
  }
}

// A streamed movie named without a folder is, on the copy of the one who
// opened the document, the file of that name beside the document; any other
// name, a missing file or an attendee's copy sets no local file.
TEST_F(NodeHMFTest, AStreamedMovieNamedAloneIsFoundBesideItsDocument) {
  PDTempFolderScope temp;
  const std::string folder = temp.Folder() + "/deck";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  std::ofstream(folder + "/clip.mov") << "frames";
  // A folder with a movie's name: its path exists, but it is not a file and must not be taken.
  ASSERT_EQ(::mkdir((folder + "/sub.mov").c_str(), 0700), 0);
  doc->SetPathName(PDUTF16String(folder + "/talk.hmf", 1).c_str());
  // Names with a folder, whether relative or absolute, as well as "..", the empty name and no name
  // at all lead to no lookup result. In the last row property 8 is already set and stays as it is,
  // although no such file was made here.
  const struct {
    const char* url;  // null: none
    const char* given8;
    bool mine;
    const char* local;  // property 8 after activation, null: none
  } cases[] = {
      {"clip.mov", nullptr, true, "/deck/clip.mov"},
      {"clip.mov", nullptr, false, nullptr},
      {"other.mov", nullptr, true, nullptr},
      {"sub.mov", nullptr, true, nullptr},
      {"deck/clip.mov", nullptr, true, nullptr},
      {"/elsewhere/clip.mov", nullptr, true, nullptr},
      {"..", nullptr, true, nullptr},
      {"", nullptr, true, nullptr},
      {nullptr, nullptr, true, nullptr},
      {"clip.mov", "/kept/clip.mov", true, "/kept/clip.mov"},
  };
  for (const auto& c : cases) {
    doc->SetOpenedByMe(c.mine);
    FakeObject o;
    auto* n = new TestNode(page, 44, L"TandorStm");
    n->Give(&o);
    // Owns the UTF-16 text that the variant only points at, and keeps it until the end of the
    // case.
    std::unique_ptr<unsigned short[]> units;
    tagHMFVariant v;
    if (c.url != nullptr) {
      units.reset(PDUTF16String(std::string(c.url), 1).toUTF16String());
      HMFVariantInit(&v);
      v.vt = HMF_VT_WSTR;
      v.pwszVal = units.get();
      ASSERT_GE(n->SetPersistProperty(HMF_PROP_URL, &v), 0);
    }
    if (c.given8 != nullptr) {
      std::unique_ptr<unsigned short[]> given(PDUTF16String(std::string(c.given8), 1).toUTF16String());
      HMFVariantInit(&v);
      v.vt = HMF_VT_WSTR;
      v.pwszVal = given.get();
      ASSERT_GE(n->SetPersistProperty(8, &v), 0);
    }
    n->OnActive();
    // Set up anew, because the variant may still point at text that a unique_ptr owns or has
    // already freed.
    HMFVariantInit(&v);
    const bool named = n->GetPersistProperty(8, &v) == 0;
    // Paths found beside the document begin with the temporary folder, while a path given
    // beforehand is expected exactly as it was given.
    const std::string want = c.local == nullptr ? "" : (c.given8 != nullptr ? "" : temp.Folder()) + c.local;
    EXPECT_EQ(named, c.local != nullptr) << (c.url != nullptr ? c.url : "(none)") << " mine " << c.mine;
    if (named) {
      EXPECT_EQ(v.vt, static_cast<uint32_t>(HMF_VT_WSTR));
      EXPECT_EQ(PDUTF16String(v.pwszVal).toUTF8(), want) << c.url;
    }
    HMFVariantClear(&v);
    delete n;
  }
}

}  // namespace


// ---- A recording's Flash object under playback ----

namespace {

// Hands what playback sends to the live code into the node tree.
struct TreeView : docsharetest::NodeView {
  // Has to be set before anything is played, as the method below dereferences it.
  CPDNodeBase* root = nullptr;
  int QVX_OnDataIndication(unsigned short priority, unsigned char* bytes, unsigned long length,
                           unsigned long sender) override {
    // The bytes are copied into a vector for Deliver, and the priority changes to the signed type
    // used there.
    return Deliver(*root, B(bytes, bytes + length), static_cast<short>(priority), sender);
  }
};

TEST_F(NodeHMFTest, AFlashObjectOfARecordingIsDrivenByItsPlaybackNode) {
  // The live Flash object: node 7 on page 0 of the recorded document.
  LogNode tree(nullptr, 0);
  // Uses the id of the recorded document, since the played PDUs carry it at the start of their
  // path.
  LogNode d(&tree, docsharetest::tags::kDoc);
  CPDNodePage p(&d, 0);
  FakeObject o;
  TestNode n(&p, 7, L"TandorFlh");
  n.Give(&o);
  ASSERT_EQ(n.GetHMFType(), 3);
  // Its playback node, of the kind the recorded flag (Flash x 0x10) gives,
  // with a recorded playing status at 1000.
  docsharetest::NodeTree playback;
  // Time 1000, node 7, and the flag 0x30, which is kind 3 moved up by four bits.
  playback.Add(docsharetest::CommandRec(1000, 7, 0x30, docsharetest::StatusCmd(4, 0)));
  ASSERT_NE(playback.Node<CPDKqinlayplayer>(7), nullptr);
  TreeView view;
  view.root = &tree;
  view.Show(docsharetest::tags::kDoc);
  events.clear();
  // 1500 lies 500 ms after the recorded status. 500 is 0x1F4, which appears as F4010000 in the
  // second command.
  playback.mgr.FindDoc(docsharetest::tags::kDoc)->Jump(1500, view);
  // The recorded status, then the play run on by the jump's 500 ms (which
  // the position's kind word tells, for the movie to turn into frames).
  // Words: total 40, sub-command 10, scene 4, reserved, position kind,
  // position, advance, three properties.
  const std::string head = "280000000A000000" "04000000" "00000000";
  const std::string tail = "00000000" "00000000" "00000000" "00000000";
  // Four words of head, the kind and position words and four words of tail make 40 bytes, the
  // number in the first word and in the logged length. Both commands come from sender 0xFFFFFFFF
  // with flag 0.
  EXPECT_EQ(events,
            (std::vector<std::string>{"OnCommandData " + head + "00000000" "00000000" + tail + " 40 4294967295 0",
                                      "OnCommandData " + head + "F4010000" "F4010000" + tail + " 40 4294967295 0"}));
}

// A loaded page's table and its page node both hold the page's object:
// closing the document deletes it once (under ASan a second delete
// aborts), whether the page is the current one or the one being imported.
TEST(NodeHMFOwnershipTest, DocumentClosedWithAPageHoldingAnObjectDeletesItOnce) {
  for (bool importing : {false, true}) {
    SCOPED_TRACE(importing ? "importing" : "current");
    auto doc = std::make_unique<CPDDocument>();
    CPDWbPage* page = nullptr;
    if (importing) {
      // NewPage gives the page without making it the current one, so the document has to delete it
      // by another way than in the branch below.
      page = doc->NewPage();
    } else {
      page = new CPDWbPage(doc.get());
      page->SetPDPageHeader(new CPDWbPageHeader(), 1);
      page->SetPageNo(3);
      doc->SetCurrentPage(page);
    }
    ASSERT_NE(page, nullptr);
    // The page node gets the same number as the page, so tree and table describe one page.
    auto* node = new CPDNodeHMF(new CPDNodePage(doc.get(), page->GetPageNo()));
    node->SetPDDocument(doc.get());
    node->InitOnFile(L"TandorVdo", L"clip.mov", 10);
    // A result of 0 would mean that the table did not take the object, and the test would then
    // prove nothing.
    ASSERT_NE(page->AddObject(node, PDOBJSET_EMBEDDED, 0), 0u);
    // This call is the check itself: it has to delete the node once, although both the tree and
    // the page's table know it.
    doc.reset();
  }
}

}  // namespace
