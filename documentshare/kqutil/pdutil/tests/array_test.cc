#include "documentshare/include/hmf/kq/pd_array.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct tagPDPoint {
  int32_t x;
  int32_t y;
};

using PointArray = CPDArrayBase<tagPDPoint, 8>;
using IntArray = CPDArrayBase<int, 16>;

std::vector<int> Items(const IntArray& a) {
  std::vector<int> v;
  for (int i = 0; i < a.GetCount(); ++i) v.push_back(a[i]);
  return v;
}

TEST(PDArrayTest, GrowsByItsStep) {
  PointArray a;
  EXPECT_EQ(a.GetHead(), nullptr);
  // The additions that needed a new block (the new one is allocated while
  // the old is alive, so its address always differs): every 8th, from the
  // first. Growth by doubling would skip the one at 24 and those after 32.
  std::vector<int> grew_at;
  const tagPDPoint* head = nullptr;
  for (int i = 0; i < 41; ++i) {
    ASSERT_EQ(a.Add(tagPDPoint{i, -i}, 0), 1);
    if (a.GetHead() != head) grew_at.push_back(i);
    head = a.GetHead();
  }
  EXPECT_EQ(grew_at, (std::vector<int>{0, 8, 16, 24, 32, 40}));
  EXPECT_EQ(a.GetCount(), 41);
  for (int i = 0; i < 41; ++i) EXPECT_EQ(a[i].x, i);
}

TEST(PDArrayTest, OutOfRangeGivesTheZeroValue) {
  PointArray a;
  a.Add(tagPDPoint{3, 4}, 0);
  for (int index : {-1, 1, 1000}) {
    const tagPDPoint p = a[index];
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
  EXPECT_EQ(a.SetAt(1, tagPDPoint{1, 1}), 0);
  EXPECT_EQ(a.RemoveAt(-1), 0);
  EXPECT_EQ(a.RemoveAt(1), 0);
  EXPECT_EQ(a.GetCount(), 1);
}

TEST(PDArrayTest, UniqueAddAndInsert) {
  IntArray a;
  EXPECT_EQ(a.Add(5, 1), 1);
  EXPECT_EQ(a.Add(5, 1), 0);
  EXPECT_EQ(a.Add(5, 0), 1);
  EXPECT_EQ(a.InsertAt(0, 5, 1), 0);
  EXPECT_EQ(a.GetCount(), 2);

  EXPECT_EQ(a.InsertAt(2, 7, 0), 1);  // at count: appends
  EXPECT_EQ(a.InsertAt(4, 8, 0), 0);  // past count
  EXPECT_EQ(a.InsertAt(-1, 8, 0), 0);
  EXPECT_EQ(a.InsertAt(0, 1, 0), 1);
  EXPECT_EQ(a.InsertAt(2, 3, 0), 1);
  EXPECT_EQ(Items(a), (std::vector<int>{1, 5, 3, 5, 7}));
  EXPECT_EQ(a.GetIndex(5), 1);
  EXPECT_EQ(a.GetIndex(9), -1);
}

TEST(PDArrayTest, RemovalKeepsTheBlock) {
  IntArray a;
  for (int i = 0; i < 5; ++i) a.Add(i, 0);
  int* block = a.GetHead();
  EXPECT_EQ(a.RemoveAt(4), 1);  // the last: nothing moves
  EXPECT_EQ(a.RemoveAt(0), 1);
  EXPECT_EQ(a.Remove(2), 1);
  EXPECT_EQ(a.Remove(9), 0);
  EXPECT_EQ(Items(a), (std::vector<int>{1, 3}));
  EXPECT_EQ(a.GetHead(), block);
  EXPECT_EQ(a.SetAt(1, 8), 1);
  EXPECT_EQ(a[1], 8);
  a.RemoveAll();
  EXPECT_EQ(a.GetHead(), nullptr);
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(PDArrayTest, AssignmentCopiesExactly) {
  IntArray five;
  for (int i = 0; i < 5; ++i) five.Add(i * 10, 0);
  IntArray copy(five);
  EXPECT_EQ(Items(copy), Items(five));
  EXPECT_NE(copy.GetHead(), five.GetHead());
  // Capacity is exactly 5: the sixth element needs a new block.
  int* block = copy.GetHead();
  copy.Add(50, 0);
  EXPECT_NE(copy.GetHead(), block);

  IntArray empty;
  copy = empty;
  EXPECT_EQ(copy.GetCount(), 0);
  EXPECT_EQ(copy.GetHead(), nullptr);
}

TEST(PDArrayTest, ComparesBytes) {
  const tagPDPoint a{1, 2};
  const tagPDPoint b{1, 2};
  const tagPDPoint c{2, 1};
  EXPECT_EQ(PointArray::Compare(&a, &b), 1);
  EXPECT_EQ(PointArray::Compare(&a, &c), 0);
}

}  // namespace
