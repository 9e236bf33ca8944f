/*
 * Exercises a pointer list through its position-based calls, where 0 stands both for "no node" and
 * for the end of a walk. Elements are addresses within one static array, so they are compared by
 * identity and never read. The insert and remove test walks the list both ways, which shows a
 * broken back link as well as a broken forward one. The block count reveals when the list takes
 * and gives up node storage.
 */
#include "documentshare/zpdf/pdcore/model/pd_ob_list.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

int g_items[32];

void* Item(int i) { return &g_items[i]; }

std::vector<void*> Forward(CPDPtrList& l) {
  std::vector<void*> v;
  // GetNext returns the element at pos and moves pos on, so the loop needs no step of its own.
  for (unsigned long pos = l.GetHeadPosition(); pos != 0;) v.push_back(l.GetNext(pos));
  return v;
}

std::vector<void*> Backward(CPDPtrList& l) {
  std::vector<void*> v;
  // Inserting at the front turns the tail-to-head walk into head-to-tail order, directly
  // comparable with Forward().
  for (unsigned long pos = l.GetTailPosition(); pos != 0;) v.insert(v.begin(), l.GetPrev(pos));
  return v;
}

std::vector<void*> Items(std::initializer_list<int> ids) {
  std::vector<void*> v;
  for (int i : ids) v.push_back(Item(i));
  return v;
}

TEST(PDListTest, BlocksComeAndGoWithTheElements) {
  CPDPtrList l(10);
  for (int i = 0; i < 10; ++i) l.AddTail(Item(i));
  EXPECT_EQ(l.BlockCountForTesting(), 1);
  // With blocks of 10, the eleventh element needs a second one.
  l.AddTail(Item(10));
  EXPECT_EQ(l.BlockCountForTesting(), 2);
  EXPECT_EQ(l.GetCount(), 11);
  while (!l.IsEmpty()) l.RemoveHead();
  EXPECT_EQ(l.BlockCountForTesting(), 0);
  EXPECT_EQ(l.GetHeadPosition(), 0u);
  EXPECT_EQ(l.GetTailPosition(), 0u);
}

TEST(PDListTest, InsertAndRemoveKeepBothDirections) {
  CPDPtrList l(4);
  const unsigned long p1 = l.AddTail(Item(1));
  l.AddHead(Item(0));
  const unsigned long p3 = l.InsertAfter(p1, Item(3));
  l.InsertBefore(p3, Item(2));
  l.InsertBefore(0, Item(9));  // as AddHead
  l.InsertAfter(0, Item(4));   // as AddTail
  EXPECT_EQ(Forward(l), Items({9, 0, 1, 2, 3, 4}));
  EXPECT_EQ(Backward(l), Forward(l));

  // p1 still names item 1 after the inserts around it. 9 0 1 2 3 4 becomes 9 0 2 3 4, and dropping
  // both ends leaves 0 2 3.
  l.RemoveAt(p1);
  EXPECT_EQ(l.RemoveHead(), Item(9));
  EXPECT_EQ(l.RemoveTail(), Item(4));
  EXPECT_EQ(Forward(l), Items({0, 2, 3}));
  EXPECT_EQ(Backward(l), Forward(l));
  EXPECT_EQ(l.GetHead(), Item(0));
  EXPECT_EQ(l.GetTail(), Item(3));

  l.SetAt(l.FindIndex(1), Item(7));
  EXPECT_EQ(l.GetAt(l.FindIndex(1)), Item(7));
}

TEST(PDListTest, FindAndFindIndex) {
  CPDPtrList l(10);
  const unsigned long a = l.AddTail(Item(1));
  l.AddTail(Item(2));
  const unsigned long c = l.AddTail(Item(1));
  EXPECT_EQ(l.FindIndex(0), a);
  EXPECT_EQ(l.FindIndex(2), c);
  EXPECT_EQ(l.FindIndex(3), 0u);
  EXPECT_EQ(l.FindIndex(-1), 0u);
  EXPECT_EQ(l.Find(Item(1), 0), a);
  EXPECT_EQ(l.Find(Item(1), a), c);  // the node at `after` is not considered
  EXPECT_EQ(l.Find(Item(1), c), 0u);
  EXPECT_EQ(l.Find(Item(5), 0), 0u);
}

TEST(PDListTest, AddingWholeLists) {
  CPDPtrList l(3);
  CPDPtrList other(3);
  l.AddTail(Item(5));
  l.AddTail(&other);
  EXPECT_EQ(Forward(l), Items({5}));
  other.AddTail(Item(1));
  other.AddTail(Item(2));
  l.AddTail(&other);
  l.AddHead(&other);
  EXPECT_EQ(Forward(l), Items({1, 2, 5, 1, 2}));
  // A copy that simply ran to the end of its source would never stop here, since each append
  // lengthens that source. Five elements must become ten.
  l.AddTail(&l);  // itself: its elements once more
  EXPECT_EQ(Forward(l), Items({1, 2, 5, 1, 2, 1, 2, 5, 1, 2}));
  EXPECT_EQ(Forward(other), Items({1, 2}));
}

TEST(PDListTest, ObjectListRemoveOnEmptyGivesNull) {
  CPDObList l(10);
  EXPECT_EQ(l.RemoveHead(), nullptr);
  EXPECT_EQ(l.RemoveTail(), nullptr);
  EXPECT_TRUE(l.IsEmpty());
  CPDObject a, b;
  l.AddTail(&a);
  l.AddTail(&b);
  EXPECT_EQ(l.Find(&b, 0), l.GetTailPosition());
  EXPECT_EQ(l.RemoveHead(), &a);
  EXPECT_EQ(l.RemoveHead(), &b);
  EXPECT_EQ(l.BlockCountForTesting(), 0);
}

}  // namespace
