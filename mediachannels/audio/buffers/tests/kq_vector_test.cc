/*
 * Takes one vector of opaque pointers through growth, insertion, lookup, removal and copying, each
 * step building on the contents the last one left. Calls answer 1 when done and 0 when refused.
 */
#include "mediachannels/audio/buffers/kq_vector.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(KQVectorTest, GrowsInsertsAndRemoves) {
  CKQVector v;
  for (intptr_t i = 1; i <= 40; ++i) ASSERT_EQ(v.Add(P(i), false), 1);  // past one growth step
  EXPECT_EQ(v.GetCount(), 40);
  EXPECT_EQ(v.Add(P(5), true), 0);
  EXPECT_EQ(v.InsertAt(0, P(100)), 1);
  EXPECT_EQ(v.InsertAt(41, P(101)), 1);  // at the end
  // Two insertions made the count 42, so 42 would still append, while 43 would leave a gap and is
  // refused.
  EXPECT_EQ(v.InsertAt(43, P(102)), 0);
  EXPECT_EQ(v[0], P(100));
  EXPECT_EQ(v[1], P(1));
  EXPECT_EQ(v[41], P(101));
  EXPECT_EQ(v[42], nullptr);
  EXPECT_EQ(v[-1], nullptr);
  EXPECT_EQ(v.SetAt(42, P(1)), 0);
  EXPECT_EQ(v.SetAt(1, P(1000)), 1);
  EXPECT_EQ(v.GetIndex(P(1000)), 1);
  EXPECT_EQ(v.Remove(P(1000)), 1);
  EXPECT_EQ(v.Remove(P(1000)), 0);
  EXPECT_EQ(v[1], P(2));
  EXPECT_EQ(v.RemoveAt(v.GetCount()), 0);
  EXPECT_EQ(v.RemoveAt(0), 1);
  EXPECT_EQ(v[0], P(2));
  std::unique_ptr<CKQVector> copy(v.Clone());
  CKQVector assigned;
  assigned = v;
  v.RemoveAll();
  EXPECT_EQ(v.GetCount(), 0);
  // 42 entries less the two removed.
  EXPECT_EQ(copy->GetCount(), 40);
  EXPECT_EQ(assigned.GetCount(), 40);
  EXPECT_EQ((*copy)[39], P(101));
}

}  // namespace
