/*
 * Builds trees of documents, page nodes and test objects and checks what CPDNodeBase does for
 * them: path lookup, casts, passing events down, summing download sizes, the data info bag and
 * deletion. A node joins the parent given to its constructor, and a CPDDocument joins the root set
 * by PDSetRootNode, so the fixture registers a root before a test body runs. Nodes are created
 * with new and belong to the tree: deleting a document deletes the nodes below it. The last test
 * covers a path's stored form and its limit of ten ids.
 */
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/zu_archive.h"
#include "documentshare/include/hmf/kq/zu_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

typedef ZU::CNullArchiveBaseT<ZU::swap_traits_auto> NullBase;
typedef ZU::CWriteMemArchiveT<ZU::CMemT<unsigned char>, NullBase> WriteArchive;
typedef ZU::CReadMemArchiveT<ZU::CFreeMemT<unsigned char*>, NullBase> ReadArchive;
typedef std::vector<unsigned char> B;

// An object node: an id, a kind, download amounts, and a log of what
// reached it.
struct ObjectNode : CPDNodeBase {
  ObjectNode(CPDNodeBase* page, unsigned long id, std::vector<std::string>* log,
             int* deleted = nullptr)
      : CPDNodeBase(page), m_id(id), m_log(log), m_deleted(deleted) {}
  ~ObjectNode() override {
    // Counts the deletion whether the node is deleted directly or by its parent, so a double
    // delete would also raise the count.
    if (m_deleted != nullptr) ++*m_deleted;
  }
  unsigned long GetNodeID() const override { return m_id; }
  int RouteMessage(enumMODULE_TYPE, enumMODULE_TYPE, unsigned long message, unsigned long, void*,
                   void*) override {
    Log("route");
    // The id in the result tells whose answer came back: message 100 answered by node 2 gives 102.
    return static_cast<int>(message + m_id);
  }
  void OnActive() override { Log("active"); }
  void OnInactive() override { Log("inactive"); }
  void OnSize() override { Log("size"); }
  void OnSetPresent(bool) override { Log("present"); }
  void OnDownloadSize(double& received, double& total) override {
    // Adds to the caller's sums and never assigns, because the same two variables pass through all
    // nodes of the subtree.
    received += m_received;
    total += m_total;
  }
  void Log(const char* what) {
    if (m_log != nullptr) m_log->push_back(std::string(what) + " " + std::to_string(m_id));
  }
  void SetHMFType(uint32_t t) { m_dwHMFType = t; }

  unsigned long m_id;
  std::vector<std::string>* m_log;
  int* m_deleted;
  double m_received = 0;
  double m_total = 0;
};

CPDNodePath PathOf(std::initializer_list<unsigned long> ids) {
  CPDNodePath p;
  for (unsigned long id : ids) p.Push(id);
  return p;
}

class NodeTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { PDSetRootNode(&m_root); }
  void TearDown() override {
    // The documents go while their root is still the registered one, as it was when they joined
    // it.
    m_root.DeleteChildList();
    PDSetRootNode(nullptr);
  }

  PDTempFolderScope m_tmp;
  CPDNodeBase m_root{nullptr};
};

TEST_F(NodeTreeTest, DocumentsJoinTheRootAndPathsLeadToObjects) {
  // No parent is passed: the constructor itself attaches the document to the registered root.
  auto* doc = new CPDDocument();
  doc->SetDocID(0x10020);
  ASSERT_EQ(doc->GetParentNode(), &m_root);
  EXPECT_EQ(doc->GetNodeID(), 0x10020u);
  auto* page1 = new CPDNodePage(doc, 1);
  auto* page3 = new CPDNodePage(doc, 3);
  new ObjectNode(page1, 7, nullptr);
  auto* onPage3 = new ObjectNode(page3, 7, nullptr);
  auto* shadow = new ObjectNode(page3, 7, nullptr);  // same id, created later

  CPDNodePath path;
  onPage3->GetNodePath(path);
  EXPECT_EQ(path, PathOf({0x10020, 3, 7}));
  // GetNodeByPath takes the ids off the path it is given, so a caller who still needs the path has
  // to look up with a copy.
  CPDNodePath copy = path;
  EXPECT_EQ(m_root.GetNodeByPath(copy), onPage3);
  EXPECT_TRUE(copy.IsEmpty());  // the lookup consumes its path
  EXPECT_EQ(path.GetCount(), 3u);
  // The assignment refills the emptied copy within the call. Of two children with the same id, the
  // one created first is found.
  EXPECT_NE(m_root.GetNodeByPath(copy = path), shadow);

  // A path is relative to the node asked: from the document, {3, 7} is enough. An empty path gives
  // the starting node, and a shorter path stops at the page.
  const struct {
    std::initializer_list<unsigned long> ids;
    CPDNodeBase* from;
    CPDNodeBase* expected;
  } cases[] = {
      {{0x10020, 2, 7}, &m_root, nullptr},
      {{0x10020, 3, 8}, &m_root, nullptr},
      {{0x10020, 3}, &m_root, page3},
      {{}, page1, page1},
      {{3, 7}, doc, onPage3},
  };
  for (const auto& c : cases) {
    CPDNodePath p = PathOf(c.ids);
    EXPECT_EQ(c.from->GetNodeByPath(p), c.expected);
  }
  EXPECT_EQ(doc->FindChildNode(3), page3);
  EXPECT_EQ(doc->FindChildNode(2), nullptr);
  CPDNodePath rootPath;
  m_root.GetNodePath(rootPath);
  EXPECT_TRUE(rootPath.IsEmpty());
}

TEST_F(NodeTreeTest, NodeCastAsksEachKind) {
  auto* doc = new CPDDocument();
  auto* page = new CPDNodePage(doc, 2);
  // The result takes its meaning from the declared type on the left: the same node_cast(doc) gives
  // the document or null. With auto the target kind would be missing.
  CPDDocument* asDoc = node_cast(doc);
  CPDNodePage* asPage = node_cast(page);
  CPDNodePage* docAsPage = node_cast(doc);
  CPDDocument* pageAsDoc = node_cast(page);
  CPDDocument* rootAsDoc = node_cast(&m_root);
  CPDDocument* none = node_cast(nullptr);
  EXPECT_EQ(asDoc, doc);
  EXPECT_EQ(asPage, page);
  EXPECT_EQ(docAsPage, nullptr);
  EXPECT_EQ(pageAsDoc, nullptr);
  EXPECT_EQ(rootAsDoc, nullptr);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(page->GetOwnerDocument(), doc);
  EXPECT_FALSE(page->QueryNodeInterface(CPDNodeBase::QN_NODE, nullptr));

  EXPECT_FALSE(page->HaveWebHMF());
  auto* web = new ObjectNode(page, 1, nullptr);
  // A web object counts by its kind, 5, and not by its presence: the child has no such kind until
  // the next line.
  EXPECT_FALSE(page->HaveWebHMF());
  web->SetHMFType(5);
  EXPECT_TRUE(page->HaveWebHMF());
}

TEST_F(NodeTreeTest, FanOutOrder) {
  std::vector<std::string> log;
  CPDNodePage page(nullptr, 1);
  new ObjectNode(&page, 1, &log);  // A
  new ObjectNode(&page, 2, &log);  // B
  // Activation runs through the children from the last to the first, the other three calls from
  // the first to the last. The expected log fixes both orders.
  page.OnActive();
  page.OnInactive();
  page.OnSize();
  page.OnSetPresent(true);
  EXPECT_EQ(log, (std::vector<std::string>{"active 2", "active 1", "inactive 1", "inactive 2",
                                           "size 1", "size 2", "present 1", "present 2"}));

  // Every child gets the message; the last child's answer wins.
  log.clear();
  EXPECT_EQ(page.RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 100, 0, nullptr, nullptr), 102);
  EXPECT_EQ(log, (std::vector<std::string>{"route 1", "route 2"}));
  CPDNodeBase lonely(nullptr);
  // Without children nobody answers, and the result is -1.
  EXPECT_EQ(lonely.RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 100, 0, nullptr, nullptr),
            -1);
  // The same through the router interface.
  IHMFMsgRouter& router = page;
  EXPECT_EQ(router.RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_HOST, 10, 0, nullptr, nullptr), 12);
}

TEST_F(NodeTreeTest, DownloadSizesSumOverTheSubtree) {
  auto* doc = new CPDDocument();
  auto* a = new ObjectNode(new CPDNodePage(doc, 1), 1, nullptr);
  auto* b = new ObjectNode(new CPDNodePage(doc, 2), 2, nullptr);
  a->m_received = 100;
  a->m_total = 400;
  b->m_received = 50;
  b->m_total = 50;
  // Both must start at 0, as the nodes only add: 100 + 50 received, 400 + 50 in total.
  double received = 0, total = 0;
  doc->OnDownloadSize(received, total);
  EXPECT_EQ(received, 150);
  EXPECT_EQ(total, 450);
}

TEST_F(NodeTreeTest, DataInfoBagIsMadeOnlyWhenAskedTo) {
  CPDNodeBase node(nullptr);
  EXPECT_EQ(node.GetDataInfoBag(0), nullptr);
  // The second call shows that the first, with 0, did not create a bag as a side effect.
  EXPECT_EQ(node.GetDataInfoBag(0), nullptr);
  CPDDataInfoBag* bag = node.GetDataInfoBag(1);
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(node.GetDataInfoBag(1), bag);
  EXPECT_EQ(node.GetDataInfoBag(0), bag);
  node.OnReEnroll();  // forgets the bag
  EXPECT_EQ(node.GetDataInfoBag(0), nullptr);
  node.GetDataInfoBag(1);  // the destructor releases it (leak check)
  EXPECT_EQ(node.GetDataTranser().GetOwner(), &node);
}

TEST_F(NodeTreeTest, DeletingADocumentDeletesEachNodeOnce) {
  int deleted = 0;
  auto* doc = new CPDDocument();
  for (unsigned long p = 1; p <= 2; ++p) {
    auto* page = new CPDNodePage(doc, p);
    for (unsigned long o = 1; o <= 3; ++o) new ObjectNode(page, o, nullptr, &deleted);
    // Gives the page a bag as well, which has to be released when the page is deleted with its
    // document.
    page->GetDataInfoBag(1);
  }
  auto* other = new CPDDocument();
  new ObjectNode(new CPDNodePage(other, 1), 9, nullptr, &deleted);
  EXPECT_EQ(m_root.GetChildList().size(), 2u);
  delete doc;
  // Two pages with three objects each make 6. The object under the other document is not among
  // them and is counted only after its own deletion.
  EXPECT_EQ(deleted, 6);
  EXPECT_EQ(m_root.GetChildList().size(), 1u);
  EXPECT_EQ(m_root.FindChildNode(other->GetNodeID()), other);
  // A child that is deleted on its own leaves its parent's list.
  CPDNodeBase* page = other->FindChildNode(1);
  delete page->FindChildNode(9);
  EXPECT_EQ(deleted, 7);
  EXPECT_EQ(page->GetChildList().size(), 0u);
}

TEST(NodePathTest, StoredFormAndRefusedCounts) {
  CPDNodePath path = PathOf({0x10020, 3, 7});
  WriteArchive w;
  path.SerialTo(w);
  // The count 3, then each id in four little-endian bytes: 0x10020 becomes 20 00 01 00.
  const B stored = {3, 0, 0, 0, 0x20, 0, 1, 0, 3, 0, 0, 0, 7, 0, 0, 0};
  EXPECT_EQ(B(w.GetFirst(), w.GetLast()), stored);

  // The archive takes a pointer to non-const bytes, so the const array is copied first.
  B bytes = stored;
  ReadArchive r(ZU::CFreeMemT<unsigned char*>(bytes.data(), bytes.size()));
  CPDNodePath back;
  ASSERT_TRUE(back.SerialFrom(r));
  EXPECT_EQ(back, path);

  // A count above 10, or ids cut short: the read fails and the path is
  // left as it was.
  const B refused[] = {
      {11, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4,  0, 0, 0, 5,  0, 0, 0,
       6,  0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0, 11, 0, 0, 0},
      {0xFF, 0xFF, 0xFF, 0xFF},
      {2, 0, 0, 0, 5, 0, 0, 0, 6, 0},
      {2, 0},
  };
  for (B in : refused) {
    ReadArchive bad(ZU::CFreeMemT<unsigned char*>(in.data(), in.size()));
    // Starts out equal to path, so a partial write would show. In the third input the id 5 is
    // complete and only the second id is cut, and still nothing may be stored.
    CPDNodePath kept = path;
    EXPECT_FALSE(kept.SerialFrom(bad));
    EXPECT_EQ(kept, path);
  }

  CPDNodePath full;
  // Ids 0 to 9 fill the path. The eleventh Push gives false.
  for (unsigned long i = 0; i < 10; ++i) EXPECT_TRUE(full.Push(i));
  EXPECT_FALSE(full.Push(10));
}

}  // namespace
