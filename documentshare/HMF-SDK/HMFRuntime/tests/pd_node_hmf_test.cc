#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/tests/hmf_comm_fakes.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pd_archive.h"
#include "documentshare/zpdf/pdcore/pd_document.h"

namespace {

using namespace hmftest;

// What the object saw, in order, shared with the engine's sends.
std::vector<std::string>* g_events = nullptr;
void Note(const std::string& e) {
  if (g_events != nullptr) g_events->push_back(e);
}

std::string HexOf(const unsigned char* p, unsigned long n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned long i = 0; p != nullptr && i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

class FakeObject : public IHMFObjectBase, public IHMFObjectRuntime, public IHMFMsgRouter {
 public:
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override {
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
  int32_t OnPositionChanged(tagHMFRect*) override { return 0; }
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
  void Give(FakeObject* o) {
    m_pObject = o;
    m_bInitialised = 1;
  }
};

struct EventEngine : FakeEngine {
  int ApeSendData(unsigned long ape, unsigned long dest, short prio, unsigned char* data,
                  unsigned long len, int a, unsigned long b) override {
    // The command type and, for private data, the option and data id.
    std::string e = "send " + std::to_string(dest);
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
    s.view.m_pEngine = &engine;
    s.app.m_oContext.m_nOnlineWorkMode = 1;
    s.view.m_nConnection = 1;
    PDSetRootNode(&root);  // the document joins it
    doc = std::make_unique<CPDDocument>();
    page = new CPDNodePage(doc.get(), 2);
    node = new TestNode(page, 7, L"TandorVdo");
    node->Give(&object);
  }
  void TearDown() override {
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

B IssueFixture(const char* count) {
  return Hex(std::string("07 08 00 22 00000000 ") + count +
             " 10000000 02000000 07000000 04000000 00 0000000000000000 02000000 AB CD");
}

TEST_F(NodeHMFTest, HandWrittenObjectCommandReachesObjectSeven) {
  // Route through a small tree: root -> document 0x10 -> page 2 -> node 7.
  LogNode tree(nullptr, 0);
  LogNode d(&tree, 0x10);
  CPDNodePage p(&d, 2);
  FakeObject o;  // outlives the node, which releases it
  TestNode n(&p, 7, L"TandorVdo");
  n.Give(&o);
  events.clear();
  EXPECT_EQ(Deliver(tree, IssueFixture("03000000"), 2, 0x1234), 1);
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

TEST_F(NodeHMFTest, HeldStatusesGoOutInOrderAfterTheListing) {
  EXPECT_EQ(node->SetStatus(5, 9, nullptr), 0);  // before the first activation: sent at once
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "send 94 type 3 opt 2 id 5");
  node->OnActive();
  EXPECT_TRUE(node->IsHoldStatus());
  events.clear();
  EXPECT_EQ(node->SetStatus(7, 1, nullptr), 0);
  EXPECT_EQ(node->SetStatus(8, 2, nullptr), 0);
  EXPECT_TRUE(events.empty());
  // The listing of status 3: users 12 (value 5) and 13 (too short), little-endian values.
  const B listing = Hex("07 08 00 22 00000000 03000000 10000000 02000000 07000000 03000000"
                        "11000000 01000000 03000000 0C000000 04000000 05000000"
                        "0D000000 02000000 0100");
  LogNode tree(nullptr, 0);
  LogNode d(&tree, 0x10);
  CPDNodePage p(&d, 2);
  FakeObject o;  // outlives the node, which releases it
  TestNode n(&p, 7, L"TandorVdo");
  n.Give(&o);
  n.OnActive();
  n.SetStatus(7, 1, nullptr);
  n.SetStatus(8, 2, nullptr);
  events.clear();
  EXPECT_EQ(Deliver(tree, listing), 1);
  EXPECT_EQ(events, std::vector<std::string>({"OnStatusChanged 12 3 5", "send 94 type 3 opt 2 id 7",
                                              "send 94 type 3 opt 2 id 8"}));
  EXPECT_FALSE(n.IsHoldStatus());
  unsigned long v = 0;
  EXPECT_EQ(n.GetStatus(12, 3, &v), 0);
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(n.GetStatus(3, 7, &v), 0);  // our own, after it went out
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(n.GetStatus(13, 3, &v), HMF_E_NOTAVAILABLE);
}

TEST_F(NodeHMFTest, FirstActivationAsksTheServerOnce) {
  events.clear();
  node->OnActive();
  const std::vector<std::string> first = events;
  EXPECT_EQ(first, std::vector<std::string>({"CreateActiveUI", "send 94 type 2", "send 94 type 3 opt 18 id 0",
                                             "send 94 type 2"}));
  node->OnInactive();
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
  return std::string("08 03 5F ") + size + " 09  10000000 "
         "01000000 09000000 54616E646F72417564 01000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00 "
         "00000000 00000000 00000000 00000000 00000000 00000000 00000000 FFFFFFFF " + tail;
}
const char kLargeAndExtra[] =
    "050000C0  09000000 5400 6100 6E00 6400 6F00 7200 4100 7500 6400 00000000 00000000 00000000";

struct ReadResult {
  bool ok;
  long end;
  unsigned long large;
  std::wstring name;
};

ReadResult ReadRecord(CPDNodePage* page, CPDDocument* doc, const B& bytes) {
  TestNode n(page, 0, L"");
  n.SetPDDocument(doc);
  B copy = bytes;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  ReadResult r;
  r.ok = n.SerializeFromArchive(ar, PDSER_CURRENT, nullptr);
  r.end = ar.Tell();
  r.large = n.GetLargeObjectID();
  r.name = n.GetCompName();
  return r;
}

TEST_F(NodeHMFTest, HandWrittenRecord95ReadsAndWritesBackTheSame) {
  const B bytes = Hex(Record95("78000000", kLargeAndExtra));
  ASSERT_EQ(bytes.size(), 0x78u);
  TestNode n(page, 0, L"");
  n.SetPDDocument(doc.get());
  B copy = bytes;
  CPDMemArchive in(copy.data(), copy.size(), 0);
  ASSERT_TRUE(n.SerializeFromArchive(in, PDSER_CURRENT, nullptr));
  EXPECT_EQ(n.GetNodeID(), 9u);
  EXPECT_EQ(n.GetLargeObjectID(), 0xC0000005u);
  EXPECT_EQ(n.GetCompName(), L"TandorAud");
  EXPECT_EQ(n.GetHMFType(), 1);
  CPDMemArchive out;
  ASSERT_TRUE(n.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(B(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize()), bytes);
}

TEST_F(NodeHMFTest, Record95ReadsOnlyWhatItsSizeHolds) {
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
    n.InitOnFile(L"TandorAud", L"", 0);
    EXPECT_EQ(n.GetHMFType(), k.kind);  // kept
  }
  void* out = nullptr;
  EXPECT_EQ(node->GetHMFInterface(HMF_IID_CONTAINER_RUNTIME, &out), 0);
  EXPECT_EQ(out, static_cast<IHMFContainerRuntime*>(node));
  s.app.m_oContext.m_nOnlineWorkMode = 0;
  EXPECT_EQ(node->GetHMFInterface(HMF_IID_CONTAINER_RUNTIME, &out), HMF_E_NOINTERFACE);
  EXPECT_EQ(node->GetHMFInterface(HMF_IID_CONTAINER_TOOLBAR, nullptr), HMF_E_INVALIDARG);

  // Alone on its document: nothing. With three objects on two pages: the
  // other two, page by page.
  IEnumHMF* e = nullptr;
  ASSERT_TRUE(node->StartEnumContainer(&e));
  EXPECT_EQ(e->Next(), nullptr);
  e->Release();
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
  EXPECT_EQ(node->GetTokenState(9, &state, &user), static_cast<int32_t>(0x80000016u));
  EXPECT_EQ(node->AssignTokenToUser(9, 42, nullptr), 0);
  EXPECT_FALSE(node->IsHoldingToken(9));  // we are user 3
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
  EXPECT_EQ(B(pdu.end() - 29, pdu.end()),
            Hex("02000000 04000000 09000000 04000000 2A000000 05000000 02000000 EE"));
  s.view.m_dwPresenterID = 4;
  EXPECT_EQ(node->AssignTokenToUser(9, 42, nullptr), static_cast<int32_t>(0x80000015u));
  // A request carries the token id, then the description, to everyone.
  engine.sent.clear();
  EXPECT_EQ(node->RequestToken(6, &vd), 0);
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].target, 0xC0u);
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
  auto pub = [&](UserDataOpt opt, unsigned long room, const std::vector<std::pair<unsigned long, B>>& recs) {
    CPDUWriteArchive body;
    body << static_cast<unsigned long>(opt) << room;
    for (size_t i = 0; i < recs.size(); ++i) {
      body << recs[i].first;
      body.WriteBlock(recs[i].second.data(), recs[i].second.size());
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
    events.clear();
    EXPECT_EQ(Deliver(tree, c.pdu), 1) << c.name;
    EXPECT_EQ(events, c.seen) << c.name;
  }
}

TEST_F(NodeHMFTest, MessageRoutingAndToolbarIds) {
  doc->SetDocID(0x0FF20001);
  unsigned long a = 1, b = 2;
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
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 107, 0, &a, &b), -1);
  EXPECT_EQ(b, 7u);  // refused, nothing written
  v.ulVal = 5;
  ASSERT_GE(node->SetPersistProperty(10, &v), 0);
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 107, 0, &a, &b), 0);
  EXPECT_EQ(b, PDGlobal::FormChannelID(0x0FF20001, 5));
  events.clear();
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_STREAMING, MODULE_TYPE_OBJECT, 3, 0, nullptr, nullptr), 77);
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_VIEWER, MODULE_TYPE_OBJECT, 4, 0, nullptr, nullptr), 77);
  EXPECT_EQ(events, std::vector<std::string>({"RouteMessage 1 3", "RouteMessage 3 4"}));
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 108, 0, nullptr, nullptr), -1);
  EXPECT_EQ(node->RouteMessage(MODULE_TYPE_HOST, MODULE_TYPE_VIEWER, 1, 0, nullptr, nullptr), -1);

  unsigned long index = 0;
  EXPECT_FALSE(CPDNodeHMF::TBIdToIndex(999, &index));
  EXPECT_FALSE(CPDNodeHMF::TBIdToIndex(2001, &index));
  EXPECT_TRUE(CPDNodeHMF::TBIdToIndex(2000, &index));
  EXPECT_EQ(index, 1000u);
  EXPECT_EQ(CPDNodeHMF::TBIdFromIndex(5), 1005);
}

TEST_F(NodeHMFTest, ParameterRequestsAndRoles) {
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
  s.recorder.m_bPlayMode = true;
  EXPECT_EQ(node->RequestParameterData(0xFFFFFFFD), 0);
  EXPECT_EQ(node->RequestParameterData(0xFFFFFFFC), 0);
  EXPECT_EQ(node->GetUserRole(), 2);
  s.app.m_oContext.m_bPresent = 1;
  EXPECT_EQ(node->GetUserRole(), 1);
  engine.sendResult = 1;
  EXPECT_EQ(node->PublishParameterData(1, nullptr, 0), HMF_E_NOTAVAILABLE);
}

TEST_F(NodeHMFTest, RecordingHooksOnlyWhileRecording) {
  const unsigned char one[] = {1};
  EXPECT_FALSE(node->QVX2RecordFileInfo(PD_USERDATA_SET, 1, one, 1));
  EXPECT_FALSE(node->QVX2RecordShareInfo(PD_USERDATA_SET, 1, 2, one, 1));
  EXPECT_FALSE(node->QVX2SendPublicData(PD_USERDATA_SET, PD_PUBROOM_FILEINFO, 1, one, 1, nullptr,
                                        0, 0, 0));
  EXPECT_TRUE(s.recorder.records.empty());
  s.recorder.m_bRecording = true;
  EXPECT_TRUE(node->QVX2RecordShareInfo(PD_USERDATA_SET, 1, 0x900, one, 1));
  ASSERT_EQ(s.recorder.records.size(), 1u);
  const Recorded& r = s.recorder.records[0];
  EXPECT_EQ(r.payload.m_nEventType, 45);
  EXPECT_EQ(r.payload.m_nType, 80);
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
  EXPECT_EQ(events, std::vector<std::string>({"OnCommandData  0 4294967295 1"}));
  EXPECT_TRUE(node->IsNotRecorded());
}

}  // namespace
