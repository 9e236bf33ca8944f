/*
 * Checks the index rules of TNDPtrArr and its element hooks, first with the base hooks over ints
 * on the stack, then with a subclass that owns heap ints and counts those it frees.
 */
#include "outside/tndbase/tnd_ptr_arr.h"

#include <gtest/gtest.h>

namespace {

// Owns int cells, like a counted array of separately allocated values.
class OwningArr : public TNDPtrArrOf<int> {
 public:
  ~OwningArr() override { RemoveAll(); }
  int deleted = 0;

 protected:
  void DataDelete(void* item) override {
    ++deleted;
    delete static_cast<int*>(item);
  }
  bool DataEqual(const void* a, const void* b) const override {
    return *static_cast<const int*>(a) == *static_cast<const int*>(b);
  }
};

}  // namespace

TEST(TNDPtrArr, BaseHooksNeitherFreeNorCompareValues) {
  int a = 1, b = 1;
  TNDPtrArrOf<int> arr;
  EXPECT_EQ(arr.Add(&a), 0);
  EXPECT_EQ(arr.Add(&b), 1);
  EXPECT_EQ(arr.Find(&b), 1);  // by address
  EXPECT_EQ(arr.GetAt(2), nullptr);
  EXPECT_EQ(arr.GetAt(-1), nullptr);
  // Index 99 is clipped to the size, 2, so the element is appended.
  EXPECT_TRUE(arr.InsertAt(99, &a));
  EXPECT_EQ(arr.GetSize(), 3);
  EXPECT_FALSE(arr.InsertAt(-1, &a));
  EXPECT_EQ(arr.Detach(0), &a);
  arr.RemoveAll();
  EXPECT_TRUE(arr.IsEmpty());
}

TEST(TNDPtrArr, RemoveAtClipsAndCallsTheHook) {
  OwningArr arr;
  for (int i = 0; i < 5; ++i) arr.Add(new int(i));
  // [3, 13) is clipped to [3, 5), so 0, 1 and 2 stay.
  EXPECT_EQ(arr.RemoveAt(3, 10), 2);
  EXPECT_EQ(arr.deleted, 2);
  EXPECT_EQ(arr.RemoveAt(7, 1), 0);
  int probe = 1;
  EXPECT_EQ(arr.Find(&probe), 1);  // by value through the subclass
  EXPECT_TRUE(arr.SetAt(0, new int(9)));
  // The third deletion is the old 0 that SetAt replaced.
  EXPECT_EQ(arr.deleted, 3);
  EXPECT_EQ(*arr.GetAt(0), 9);
}
