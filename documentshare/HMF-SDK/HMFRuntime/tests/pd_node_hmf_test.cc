#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/tests/hmf_comm_fakes.h"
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
    if (len >= 28) e += " type " + std::to_string(data[27]);
    if (len >= 40 && data[27] == 3) {
      e += " opt " + std::to_string(data[31]) + " id " + std::to_string(data[39]);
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
             " 00000010 00000002 00000007 00000004 00 0000000000000000 00000002 AB CD");
}

TEST_F(NodeHMFTest, HandWrittenObjectCommandReachesObjectSeven) {
  // Route through a small tree: root -> document 0x10 -> page 2 -> node 7.
  LogNode tree(nullptr, 0);
  LogNode d(&tree, 0x10);
  CPDNodePage p(&d, 2);
  TestNode n(&p, 7, L"TandorVdo");
  FakeObject o;
  n.Give(&o);
  events.clear();
  EXPECT_EQ(Deliver(tree, IssueFixture("00000003"), 2, 0x1234), 1);
  EXPECT_EQ(events, std::vector<std::string>({"OnCommandData ABCD 2 4660 0"}));
  events.clear();
  EXPECT_EQ(Deliver(tree, IssueFixture("0000000B"), 2, 0x1234), 1);
  EXPECT_TRUE(events.empty());
  // A length that passes the body's end reaches nobody.
  EXPECT_EQ(Deliver(tree,
                    Hex("07 08 00 22 00000000 00000003 00000010 00000002 00000007 00000004"
                        "00 0000000000000000 00000003 AB CD"),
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
  const B listing = Hex("07 08 00 22 00000000 00000003 00000010 00000002 00000007 00000003"
                        "00000011 00000001 00000003 0000000C 00000004 05000000"
                        "0000000D 00000002 0100");
  LogNode tree(nullptr, 0);
  LogNode d(&tree, 0x10);
  CPDNodePage p(&d, 2);
  TestNode n(&p, 7, L"TandorVdo");
  FakeObject o;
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
