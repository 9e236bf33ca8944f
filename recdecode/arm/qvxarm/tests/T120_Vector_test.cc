/*
 * Exercises the pointer vector at its growth step, its index limits and its two ends, then checks
 * the fixed answers of the platform placeholders. Small integers cast to pointers serve as
 * elements, since the tests compare nothing but their identity.
 */
#include "recdecode/arm/qvxarm/T120_Vector.h"

#include <gtest/gtest.h>

#include "recdecode/arm/qvxarm/T120_Platform.h"

namespace {

void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

TEST(T120VectorTest, GrowsBy256AndKeepsOrder) {
  T120_Vector v;
  // The first 256 elements fill one block; the 257th makes the capacity 512 and must leave the
  // earlier ones in place.
  for (intptr_t i = 1; i <= 256; ++i) ASSERT_EQ(v.push_back(P(i), 0), 1);
  EXPECT_EQ(v.capacity(), 256);
  ASSERT_EQ(v.push_back(P(257), 0), 1);
  EXPECT_EQ(v.capacity(), 512);
  ASSERT_EQ(v.size(), 257);
  for (int i = 0; i < 257; ++i) ASSERT_EQ(v[i], P(i + 1));
  EXPECT_EQ(v[257], nullptr);
  EXPECT_EQ(v[-1], nullptr);
}

TEST(T120VectorTest, UniquePushesAndRemoval) {
  T120_Vector v;
  // A second argument of 1 refuses an element that is already present, at whichever end it is
  // pushed; 0 allows duplicates.
  EXPECT_EQ(v.push_back(P(1), 1), 1);
  EXPECT_EQ(v.push_back(P(1), 1), 0);
  EXPECT_EQ(v.push_front(P(1), 1), 0);
  EXPECT_EQ(v.size(), 1);
  EXPECT_EQ(v.push_back(P(1), 0), 1);
  EXPECT_EQ(v.push_front(P(2), 0), 1);  // 2 1 1
  EXPECT_EQ(v.push_back(P(3), 0), 1);   // 2 1 1 3
  // Removes just the first of the two equal elements.
  EXPECT_EQ(v.remove(P(1)), 1);         // 2 1 3
  ASSERT_EQ(v.size(), 3);
  EXPECT_EQ(v[0], P(2));
  EXPECT_EQ(v[1], P(1));
  EXPECT_EQ(v[2], P(3));
  EXPECT_EQ(v.remove(P(9)), 0);
}

TEST(T120VectorTest, IndexBounds) {
  T120_Vector v;
  v.push_back(P(1), 0);
  v.push_back(P(2), 0);
  // With two elements, index 2 is the end and still valid for inserting, while 3 would leave a gap
  // and is refused.
  EXPECT_EQ(v.insert_at(3, P(9)), 0);
  EXPECT_EQ(v.insert_at(-1, P(9)), 0);
  EXPECT_EQ(v.insert_at(2, P(3)), 1);  // appends
  EXPECT_EQ(v.insert_at(0, P(0)), 1);  // 0 1 2 3
  EXPECT_EQ(v.remove_at(-1), 0);
  EXPECT_EQ(v.remove_at(4), 0);
  ASSERT_EQ(v.size(), 4);
  EXPECT_EQ(v.remove_at(1), 1);  // 0 2 3
  EXPECT_EQ(v[1], P(2));
  EXPECT_EQ(v.back(), P(3));
  EXPECT_EQ(v.pop_back(), P(3));
  // P(0) is itself a null pointer, so this is a stored element. On an empty vector front() returns
  // null as well; the size tells the two cases apart.
  EXPECT_EQ(v.front(), P(0));
  EXPECT_EQ(v.size(), 2);
  // Also gives up the storage, so the capacity falls to 0 and not just the size.
  v.clear();
  EXPECT_EQ(v.capacity(), 0);
  EXPECT_EQ(v.front(), nullptr);
}

TEST(T120VectorTest, PopFront) {
  T120_Vector v;
  EXPECT_EQ(v.pop_front(), nullptr);
  v.push_back(P(5), 0);
  EXPECT_EQ(v.pop_front(), P(5));
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(v.pop_front(), nullptr);
}

struct Body : T120_Thread {
  void run() override {}
};

TEST(T120PlatformTest, PlaceholdersDoNothing) {
  Body thread;
  EXPECT_EQ(thread.stop(0), 1);
  EXPECT_EQ(thread.create(), 0);
  EXPECT_EQ(thread.get_thread_handle(), 0u);
  T120_Critical_Section section;
  EXPECT_EQ(section.trylock(), 0);
  T120_Lock lock(section);
  EXPECT_EQ(GetCurrentThreadId(), 1u);
}

}  // namespace
