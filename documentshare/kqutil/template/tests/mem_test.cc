/*
 * Tests the low-level memory helpers: a growable buffer, a range that owns nothing, a handle
 * wrapper and an owning pointer with a release policy. The buffer tests tell a missing block from
 * an empty one and check which bytes survive a resize, a write or a hand-over. The pointer tests
 * count destructor runs and policy calls separately. The policy's counters are static, so a test
 * has to reset them before use.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "documentshare/include/hmf/kq/zu_mem.h"

namespace {

using ZU::CMemT;

TEST(MemTest, BufferWithoutBlock) {
  CMemT<unsigned char> m;
  EXPECT_EQ(m.GetSize(), 0u);
  EXPECT_EQ(m.GetFirst(), nullptr);
  EXPECT_EQ(m.GetLast(), nullptr);
  m.Clear();
  EXPECT_EQ(m.GetFirst(), nullptr);
  // Resize(0) still makes a block.
  m.Resize(0);
  // A null GetFirst therefore means that there is no block, while a size of 0 can mean either.
  EXPECT_NE(m.GetFirst(), nullptr);
  EXPECT_EQ(m.GetSize(), 0u);
}

TEST(MemTest, ResizeKeepsLeadingElementsAndZeroFillsNewBlocks) {
  CMemT<wchar_t> w;
  w.Resize(3);
  ASSERT_EQ(w.GetSize(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(w.GetFirst()[i], 0);
  w.GetFirst()[0] = L'a';
  w.GetFirst()[1] = L'b';
  w.Resize(100);
  // Growing may move the block, so the elements are fetched through GetFirst again and not through
  // a pointer kept from before.
  ASSERT_EQ(w.GetSize(), 100u);
  EXPECT_EQ(w.GetFirst()[0], L'a');
  EXPECT_EQ(w.GetFirst()[1], L'b');
  w.Resize(1);
  EXPECT_EQ(w.GetSize(), 1u);
  EXPECT_EQ(w.GetFirst()[0], L'a');
}

TEST(MemTest, ResizeBeyond32BitBytesIsRefusedAndKeepsTheBlock) {
  CMemT<wchar_t> w;
  w.Resize(2);
  w.GetFirst()[0] = L'x';
  // The byte count is 2^33, which cut to 32 bits would be 0 and look like a tiny request.
  w.Resize(uint64_t(1) << 31);  // 8 GiB of wide characters
  EXPECT_EQ(w.GetSize(), 2u);
  EXPECT_EQ(w.GetFirst()[0], L'x');
}

TEST(MemTest, WriteSetsTheSizeInUseToTheEndOfTheWrittenBytes) {
  const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CMemT<unsigned char> m(eight, eight + 8);
  ASSERT_EQ(m.GetSize(), 8u);
  const unsigned char two[2] = {9, 9};
  // The written range ends at 3 + 2 = 5 and that becomes the size. The old bytes 6, 7 and 8 drop
  // out, so this is no way to patch the middle of a buffer.
  unsigned char* at = m.Write(m.GetFirst() + 3, two, two + 2);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at, m.GetFirst() + 3);
  EXPECT_EQ(m.GetSize(), 5u);
  const unsigned char want[5] = {1, 2, 3, 9, 9};
  EXPECT_EQ(std::memcmp(m.GetFirst(), want, 5), 0);
  EXPECT_EQ(m.GetLast(), m.GetFirst() + 5);
  // Without a block the bytes start a new one.
  CMemT<unsigned char> fresh;
  ASSERT_NE(fresh.Write(nullptr, eight, eight + 8), nullptr);
  EXPECT_EQ(fresh.GetSize(), 8u);
  EXPECT_EQ(std::memcmp(fresh.GetFirst(), eight, 8), 0);
}

TEST(MemTest, DetachAndAttachMoveTheBlock) {
  const unsigned char bytes[4] = {1, 2, 3, 4};
  CMemT<unsigned char> a(bytes, bytes + 4);
  const unsigned char* first = a.GetFirst();
  CMemT<unsigned char> b;
  b.Attach(a.Detach());
  EXPECT_EQ(a.GetSize(), 0u);
  EXPECT_EQ(a.GetFirst(), nullptr);
  // The address is unchanged: the block itself went over and no bytes were copied.
  EXPECT_EQ(b.GetFirst(), first);
  EXPECT_EQ(b.GetSize(), 4u);
  EXPECT_EQ(std::memcmp(b.GetFirst(), bytes, 4), 0);
}

TEST(MemTest, FreeRange) {
  unsigned char buf[16] = {};
  // The range lies on a stack array, which nobody may free. The size_t makes the second argument a
  // count and not an end pointer.
  ZU::CFreeMemT<unsigned char*> r(buf, size_t{10});
  EXPECT_EQ(r.GetSize(), 10u);
  EXPECT_EQ(r.GetLast(), buf + 10);
  ZU::CFreeMemT<unsigned char*> copy(r);
  EXPECT_EQ(copy.GetFirst(), buf);
  r.Detach();
  EXPECT_EQ(r.GetFirst(), nullptr);
  EXPECT_EQ(r.GetLast(), nullptr);
  EXPECT_EQ(r.GetSize(), 0u);
  r.Assign(buf + 2, buf + 5);
  EXPECT_EQ(r.GetSize(), 3u);
}

TEST(MemTest, Handle) {
  // The second template argument is the value that stands for no handle; Detach puts it back.
  ZU::CHandle<unsigned long, 0> none(0);
  EXPECT_FALSE(none);
  ZU::CHandle<unsigned long, 0> h(42);
  EXPECT_TRUE(h);
  EXPECT_EQ(*h, 42u);
  EXPECT_EQ(h.Detach(), 42u);
  EXPECT_FALSE(h);
  EXPECT_EQ(*h, 0u);
}

struct Counted {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() { ++*deaths_; }
  int* deaths_;
};

// Looks at the watched pointer while the release is running, to see whether it was emptied
// beforehand. With watched null, was_empty is false.
struct CountingRelease {
  static int calls;
  static bool was_empty;
  static ZU::CAutoPtr<Counted, CountingRelease>* watched;
  static void Release(Counted* p) {
    ++calls;
    was_empty = watched != nullptr && watched->get() == nullptr;
    delete p;
  }
};
int CountingRelease::calls = 0;
bool CountingRelease::was_empty = false;
ZU::CAutoPtr<Counted, CountingRelease>* CountingRelease::watched = nullptr;

TEST(MemTest, AutoPtrReleasesOnceThroughItsPolicy) {
  int deaths = 0;
  CountingRelease::calls = 0;
  {
    ZU::CAutoPtr<Counted, CountingRelease> empty;
    // An empty pointer must not call its policy.
    empty.release();
    EXPECT_EQ(CountingRelease::calls, 0);

    ZU::CAutoPtr<Counted, CountingRelease> p(new Counted(&deaths));
    CountingRelease::watched = &p;
    p.release();
    EXPECT_EQ(CountingRelease::calls, 1);
    EXPECT_TRUE(CountingRelease::was_empty);  // emptied before the policy ran
    EXPECT_EQ(deaths, 1);
    // Reset before p goes out of scope, so the static member does not keep the address of a dead
    // object.
    CountingRelease::watched = nullptr;
  }
  EXPECT_EQ(CountingRelease::calls, 1);  // destruction afterwards calls nothing

  Counted* kept = nullptr;
  {
    ZU::CAutoPtr<Counted, ZU::CAutoPtr_traits_delete> p(new Counted(&deaths));
    kept = p.Detach();
  }
  EXPECT_EQ(deaths, 1);
  {
    // The new owner deletes the object that Detach had let go, which makes the second death.
    ZU::CAutoPtr<Counted, ZU::CAutoPtr_traits_delete> p(kept);
    EXPECT_EQ(p->deaths_, &deaths);
  }
  EXPECT_EQ(deaths, 2);
}

}  // namespace
