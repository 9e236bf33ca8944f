/*
 * Runs the vector and map classes through their cursor, the nested recorder type, which is bound
 * to one container and both walks and edits it. A search puts the cursor on the match or at the
 * end and returns the cursor itself, so a read or a set can be chained onto it. Tests on plain
 * numbers come first, then maps, then vectors of pointers, where a policy object handed to erase
 * or clear disposes of the elements. The local Node type logs calls to Touch and Tag, which lets a
 * test compare the order of calls as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/kq_container.h"
#include "documentshare/include/hmf/kq/zu_mem.h"
#include "documentshare/kqutil/template/tests/node_shapes.h"

namespace {

typedef KQ::CVector<unsigned long> Ids;

// Uses a cursor of its own, so reading the contents does not move the cursor under test. The loop
// ends when the cursor turns false, which on an empty vector is at once.
std::vector<unsigned long> Contents(Ids& v) {
  std::vector<unsigned long> out;
  for (Ids::recorder r(v); r; ++r) out.push_back(*r);
  return out;
}

TEST(ContainerTest, CursorOnAnEmptyVectorIsAtTheEnd) {
  Ids v;
  Ids::recorder r(v);
  EXPECT_FALSE(static_cast<int>(r));
  EXPECT_TRUE(!r);
  EXPECT_TRUE(r.eof());
  EXPECT_EQ(r.size(), 0u);
}

TEST(ContainerTest, FindScansFromTheFirstElement) {
  Ids v;
  for (unsigned long x : {5ul, 6ul, 7ul}) v.insert(x);
  Ids::recorder r(v);
  ++r;
  ++r;
  // Two steps lead past the 5, so a search that went on from here would miss it. Comparing
  // addresses shows that find returns the cursor itself and no copy.
  EXPECT_EQ(*r, 7u);
  EXPECT_EQ(&r.find(KQ::EqualTo(), 5ul), &r);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 5u);
  // A failed search does not leave the cursor on its former element, the 5, but at the end.
  EXPECT_EQ(&r.find(KQ::EqualTo(), 9ul), &r);
  EXPECT_TRUE(r.eof());
}

TEST(ContainerTest, EraseMovesToTheNextElement) {
  Ids v;
  for (unsigned long x : {1ul, 2ul, 3ul}) v.insert(x);
  Ids::recorder r(v);
  r.find(KQ::EqualTo(), 2ul);
  // Erasing 2 from {1, 2, 3} leaves the cursor on 3. A loop that erases must therefore not step as
  // well, or it skips an element.
  r.erase();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 3u);
  r.erase();
  EXPECT_TRUE(r.eof());
  r.erase();  // at the end: nothing
  EXPECT_EQ(Contents(v), (std::vector<unsigned long>{1}));
  int calls = 0;
  // The callable receives the erased element. At the end there is none, so it must not run.
  r.erase([&](unsigned long) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(ContainerTest, SetInsertAndForceInsert) {
  Ids v;
  Ids::recorder r(v);
  r.set(10);  // at the end: appends
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 10u);
  r.set(11);  // on an element: replaces it
  EXPECT_EQ(r.size(), 1u);
  EXPECT_EQ(r.force_insert(12ul), 1);  // vectors always append
  EXPECT_EQ(*r, 12u);
  EXPECT_EQ(r.insert(13ul), 1);
  EXPECT_EQ(r.get_data(), 13u);
  EXPECT_EQ(Contents(v), (std::vector<unsigned long>{11, 12, 13}));
  --r;
  EXPECT_EQ(*r, 12u);
  // A copied cursor takes over the position, here 12, and does not start at the first element.
  Ids::recorder copy(r);
  EXPECT_EQ(*copy, 12u);
  copy.begin();
  EXPECT_EQ(*copy, 11u);
  EXPECT_TRUE(copy.end().eof());
}

TEST(ContainerTest, MapNeverOverwrites) {
  KQ::CMap<unsigned long, unsigned long, std::less<unsigned long>> m;
  EXPECT_TRUE(m.insert(1, 100).second);
  // The second insert under key 1 reports false and hands back the entry already there, with its
  // value of 100.
  auto again = m.insert(1, 200);
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first->second, 100u);
  decltype(m)::recorder r(m);
  // A map cursor searches by key alone, without a predicate.
  r.find(1ul);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->second, 100u);
  r.find(2ul);
  EXPECT_TRUE(r.eof());
}

TEST(ContainerTest, MapCursorInsertsWithoutOverwriting) {
  using Map = KQ::CMap<unsigned long, unsigned long, std::less<unsigned long>>;
  Map m;
  Map::recorder r(m);
  EXPECT_EQ(r.insert(std::make_pair(5ul, 50ul)), 1);
  ASSERT_FALSE(r.eof());
  EXPECT_EQ(r->first, 5u);
  // The result is 1 when an entry was added and 0 when the key was taken. In both cases the cursor
  // ends on the entry with that key, even where it sorts before the previous one, as 3 does before
  // 5.
  EXPECT_EQ(r.insert(std::make_pair(3ul, 30ul)), 1);
  EXPECT_EQ(r->first, 3u);
  // The key is there: nothing changes, the cursor stands on its entry.
  EXPECT_EQ(r.insert(std::make_pair(5ul, 99ul)), 0);
  EXPECT_EQ(r->first, 5u);
  EXPECT_EQ(r->second, 50u);
  // force_insert and set overwrite the value of the entry found.
  EXPECT_EQ(r.force_insert(std::make_pair(5ul, 51ul)), 1);
  EXPECT_EQ(r.find(5ul)->second, 51u);
  r.find(3ul).set(std::make_pair(3ul, 31ul));
  EXPECT_EQ(r.find(3ul)->second, 31u);
  // At the end there is no entry to overwrite, so set adds one. With keys 3 and 5 that makes the
  // three entries counted below.
  r.end().set(std::make_pair(7ul, 70ul));
  EXPECT_EQ(r->first, 7u);
  EXPECT_EQ(m.size(), 3u);
}

struct Node {
  explicit Node(unsigned long id, std::vector<std::string>* log) : id_(id), log_(log) {}
  virtual ~Node() = default;
  unsigned long GetNodeID() const { return id_; }
  unsigned long GetID() const { return id_; }
  virtual void Touch() { log_->push_back("touch" + std::to_string(id_)); }
  void Tag(unsigned long x, unsigned char y) {
    log_->push_back(std::to_string(id_) + ":" + std::to_string(x) + "," + std::to_string(y));
  }
  unsigned long id_;
  std::vector<std::string>* log_;
};

// A policy that frees nothing, since the nodes live on the stack. It notes how many elements the
// watched vector still holds at the moment of the call, so watched has to be the vector being
// cleared.
struct ReleaseLogger {
  KQ::CVector<Node*>* watched;
  std::vector<std::string>* log;
  void operator()(Node* n) const {
    log->push_back("release" + std::to_string(n->id_) + " seen " + std::to_string(watched->size()));
  }
};

TEST(ContainerTest, ClearWithPolicyEmptiesTheContainerFirst) {
  std::vector<std::string> log;
  Node a(1, &log), b(2, &log), c(3, &log);
  KQ::CVector<Node*> v;
  KQ::CVector<Node*>::recorder r(v);
  r.clear(ReleaseLogger{&v, &log});
  EXPECT_TRUE(log.empty());
  for (Node* n : {&a, &b, &c}) v.insert(n);
  r.begin();
  r.clear(ReleaseLogger{&v, &log});
  // The count is 0 from the first release on: the elements have left the vector before the policy
  // sees any of them, and a policy that looks back finds no half-released list.
  EXPECT_EQ(log, (std::vector<std::string>{"release1 seen 0", "release2 seen 0", "release3 seen 0"}));
  EXPECT_EQ(v.size(), 0u);
}

TEST(ContainerTest, ReleasePoliciesDeleteThroughTheCursor) {
  int alive = 0;
  // Counts live objects through a pointer, so a delete shows up as a drop in alive.
  struct Job {
    explicit Job(int* alive) : alive_(alive) { ++*alive_; }
    ~Job() { --*alive_; }
    unsigned long GetID() const { return id; }
    int* alive_;
    unsigned long id = 0;
  };
  KQ::CVector<Job*> jobs;
  KQ::CVector<Job*>::recorder r(jobs);
  for (unsigned long i = 1; i <= 3; ++i) {
    ZU::CAutoPtr<Job, ZU::CAutoPtr_traits_delete> job(new Job(&alive));
    job->id = i;
    // Until Detach the smart pointer owns the job; afterwards the vector holds a bare pointer and
    // the policies below do the deleting.
    r.insert(job.Detach());
  }
  EXPECT_EQ(alive, 3);
  r.find(FindByGetID(), 2ul);
  ASSERT_TRUE(r);
  r.erase(ZU::CAutoPtr_traits_delete());
  EXPECT_EQ(alive, 2);
  EXPECT_EQ((*r)->id, 3u);
  int seen = 0;
  // The cursor stands on job 3, yet the walk covers the whole vector: 1 + 3 = 4.
  r.for_each([&](Job* j) { seen += static_cast<int>(j->id); });
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(r.size(), 2u);
  r.clear(ZU::CAutoPtr_traits_delete());
  EXPECT_EQ(alive, 0);
}

TEST(ContainerTest, ListEnumAndListFind) {
  std::vector<std::string> log;
  Node a(1, &log), b(2, &log);
  KQ::CVector<Node*> v;
  v.insert(&a);
  v.insert(&b);
  KQ::ListEnum(v, &Node::Touch);
  KQ::ListEnum(v, &Node::Tag, 9ul, static_cast<unsigned char>(4));
  EXPECT_EQ(log, (std::vector<std::string>{"touch1", "touch2", "1:9,4", "2:9,4"}));

  // The result is a cursor too: true on a match, at the end without one.
  auto found = KQ::ListFind(v, FindByNodeID(), 2ul);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, &b);
  EXPECT_TRUE(KQ::ListFind(v, FindByNodeID(), 5ul).eof());
}

TEST(ContainerTest, ListEnumReverseSkipsNullElements) {
  std::vector<std::string> log;
  Node a(1, &log), b(2, &log);
  KQ::CVector<Node*> empty;
  KQ::ListEnumReverse(empty, &Node::Touch);
  EXPECT_TRUE(log.empty());

  KQ::CVector<Node*> one;
  one.insert(&a);
  KQ::ListEnumReverse(one, &Node::Touch);
  EXPECT_EQ(log, (std::vector<std::string>{"touch1"}));

  log.clear();
  KQ::CVector<Node*> v;
  v.insert(&a);
  // A call through this null element would be undefined. The backward walk has to pass over it and
  // still reach node 1.
  v.insert(nullptr);
  v.insert(&b);
  KQ::ListEnumReverse(v, &Node::Touch);
  EXPECT_EQ(log, (std::vector<std::string>{"touch2", "touch1"}));
}

TEST(ContainerTest, PredicatesOverValueElements) {
  KQ::CVector<BlockID> blocks;
  blocks.insert(BlockID{1, 100});
  blocks.insert(BlockID{2, 200});
  KQ::CVector<BlockID>::recorder r(blocks);
  r.find(FindByGlobalID(), 200ul);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nLocalID, 2u);
  // FindByID has a template for pointers to records and an overload for BlockID. These elements
  // are values, so the overload runs and compares nLocalID.
  r.find(FindByID(), 1ul);
  EXPECT_EQ(KQ::GetPointer(*r)->nGlobalID, 100u);
  // GetPointer gives the address of the element inside the vector, not of a copy.
  BlockID* p = KQ::GetPointer(*r);
  EXPECT_EQ(p, &*r);

  // The sink type is only declared, so no object can be made. The address is just compared, never
  // followed.
  IRequestGlobalIDSink* sink = reinterpret_cast<IRequestGlobalIDSink*>(0x10);
  KQ::CVector<CAllocHandleSinkMap::SinkMapping> maps;
  maps.insert({3, nullptr});
  maps.insert({4, sink});
  KQ::CVector<CAllocHandleSinkMap::SinkMapping>::recorder m(maps);
  EXPECT_EQ(m.find(CAllocHandleSinkMap::FindBySink(), sink)->nNum, 4u);
  EXPECT_EQ(m.find(CAllocHandleSinkMap::FindByNum(), 3ul)->pSink, nullptr);
  // Equality needs both fields: number 3 is stored with a null sink, so 3 with this sink matches
  // nothing.
  EXPECT_TRUE(m.find(KQ::EqualTo(), CAllocHandleSinkMap::SinkMapping{3, sink}).eof());
  EXPECT_FALSE(m.find(KQ::EqualTo(), CAllocHandleSinkMap::SinkMapping{4, sink}).eof());
}

}  // namespace
