/*
 * Checks the buffer records, the linked list that holds them and the critical section functions.
 * Records come from the heap and pass to the list on insertion. Setting valid to 0 gives one up:
 * GetFirst frees such records at the head, CleanInvalidBuf wherever they stand. TakeFirstIf and
 * Remove hand a record back unlinked, and the caller then deletes it.
 */
#include "mediachannels/audio/buffers/pointer_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A null record or null data reads as empty text, so a failed lookup shows as a mismatch instead
// of a crash.
std::string Text(const ACBufInfo* b) {
  return b == nullptr || b->data == nullptr ? "" : std::string(reinterpret_cast<const char*>(b->data), size_t(b->length));
}

// The length leaves out the terminating zero, which is why Text builds its string from the length.
ACBufInfo* Rec(const char* text, unsigned time = 0) { return new ACBufInfo(text, int(strlen(text)), 0, time); }

TEST(BufInfo, CopiesAppendsAndEmpties) {
  // A null source overrides the length of 5: the record is empty, yet still valid.
  ACBufInfo none(nullptr, 5, 0);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(none.valid, 1);
  ACBufInfo b("ab", 2, 7, 900);
  EXPECT_EQ(b.value, 7);
  EXPECT_EQ(b.time, 900u);
  EXPECT_EQ(b.Append(nullptr, 3), 0);
  EXPECT_EQ(b.Append("cde", 3), 1);
  EXPECT_EQ(Text(&b), "abcde");
  EXPECT_EQ(none.Append("x", 1), 1);
  EXPECT_EQ(Text(&none), "x");
  b.SetBuffer("zz", 2, 3);
  EXPECT_EQ(Text(&b), "zz");
  EXPECT_EQ(b.value, 3);
  EXPECT_TRUE(b.Delete());
  // Delete already dropped the bytes, so there is nothing left to empty and the answer is false.
  EXPECT_FALSE(b.EmptyBuffer());
  EXPECT_EQ(b.length, 0);
}

// Records of any length, however they grow, keep their bytes: those that
// fit live inside the record, longer ones outside it.
TEST(BufInfo, BytesKeptAcrossTheInsideLimit) {
  constexpr int kIn = ACBufInfo::kInlineBytes;
  const auto pattern = [](int n, char base) {
    std::string t;
    // The pattern repeats every 23 bytes and stays within letters for 'a' and 'A', so a shifted or
    // lost byte shows; the two bases mark where the appended part begins.
    for (int i = 0; i < n; ++i) t.push_back(static_cast<char>(base + i % 23));
    return t;
  };
  struct Case {
    int first, appended;
  };
  // The pairs sit on both sides of the limit: kIn - 1 plus 1 just fills the inside, kIn plus 1
  // moves existing bytes out, kIn + 5 starts outside, and 0 grows from a null source.
  for (const Case c : {Case{1, 0}, Case{kIn, 0}, Case{kIn + 1, 0}, Case{kIn - 1, 1}, Case{kIn, 1}, Case{10, kIn},
                       Case{kIn + 5, 40}, Case{0, kIn + 1}}) {
    const std::string a = pattern(c.first, 'a'), b = pattern(c.appended, 'A');
    ACBufInfo r(c.first ? a.data() : nullptr, c.first, 0, 1);
    if (c.appended) ASSERT_EQ(r.Append(b.data(), c.appended), 1);
    EXPECT_EQ(Text(&r), a + b) << c.first << "+" << c.appended;
    // One byte longer than the present contents, so a record that exactly filled the inside must
    // now go outside.
    const std::string z = pattern(c.first + c.appended + 1, '0');
    r.SetBuffer(z.data(), int(z.size()), 2);
    EXPECT_EQ(Text(&r), z) << c.first << "+" << c.appended;
    EXPECT_TRUE(r.Delete());
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.Append("q", 1), 1);
    EXPECT_EQ(Text(&r), "q");
  }
}

TEST(PointerListTest, TakeFirstIfTakesOnlyWhatTheTestAccepts) {
  PointerList list;
  list.AppendInOrder(Rec("a", 10));
  list.AppendInOrder(Rec("b", 20));
  unsigned seen = 0;
  // A refusal leaves the record in place; the test saw the head, time 10, and both records remain.
  EXPECT_EQ(list.TakeFirstIf([&](const ACBufInfo& r) {
    seen = r.time;
    return false;
  }), nullptr);
  EXPECT_EQ(seen, 10u);
  EXPECT_EQ(list.GetCount(), 2);
  std::unique_ptr<ACBufInfo> first(list.TakeFirstIf([](const ACBufInfo& r) { return r.time <= 15; }));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Text(first.get()), "a");
  EXPECT_EQ(first->next, nullptr);
  // The head is now b with time 20, so the answer is null although the list is not empty.
  EXPECT_EQ(list.TakeFirstIf([](const ACBufInfo& r) { return r.time <= 15; }), nullptr);
  EXPECT_EQ(Text(list.GetFirst()), "b");
  list.CleanAllBuf();
  EXPECT_EQ(list.TakeFirstIf([](const ACBufInfo&) { return true; }), nullptr);
}

TEST(PointerListTest, GetFirstFreesInvalidRecordsAtTheHead) {
  PointerList list;
  ACBufInfo* a = Rec("a");
  ACBufInfo* b = Rec("b");
  ACBufInfo* c = Rec("c");
  EXPECT_EQ(list.InsertAtTail(a), 1);
  EXPECT_EQ(list.InsertAtTail(b), 2);
  EXPECT_EQ(list.InsertAtTail(c), 3);
  // The next GetFirst frees a and b, so neither pointer may be used after it.
  a->valid = b->valid = 0;
  EXPECT_EQ(list.GetFirst(), c);
  EXPECT_EQ(list.GetCount(), 1);
  list.CleanAllBuf();
}

TEST(PointerListTest, InsertionsIndexAndCleaning) {
  PointerList list;
  ACBufInfo* b = Rec("b");
  list.InsertAtTail(b);
  // A null position inserts at the front, ahead of b.
  list.InsertAfter(nullptr, Rec("a"));
  list.InsertAfter(b, Rec("c"));
  list.InsertAtTail(Rec("d"));
  EXPECT_EQ(Text(list.GetFirst()), "a");
  EXPECT_EQ(Text(list.GetLast()), "d");
  b->valid = 0;
  // Index and valid count pass over invalid records.
  EXPECT_EQ(Text(list.GetBufByIndex(1)), "c");
  EXPECT_EQ(list.GetBufByIndex(3), nullptr);
  EXPECT_EQ(list.GetValidCount(), 3);
  // The result is the number of records left, not the number freed: four less b.
  EXPECT_EQ(list.CleanInvalidBuf(), 3);
  EXPECT_EQ(list.GetCount(), 3);
  // Remove unlinks without freeing and gives the follower.
  ACBufInfo* c = list.GetBufByIndex(1);
  list.lock().Lock();
  ACBufInfo* after = list.Remove(c);
  list.lock().UnLock();
  EXPECT_EQ(Text(after), "d");
  // c is no longer linked, so removing it again finds nothing; its memory is still the caller's to
  // delete.
  EXPECT_EQ(list.Remove(c), nullptr);
  delete c;
  EXPECT_EQ(list.GetCount(), 2);
  list.CleanAllBuf();
  EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST(PointerListTest, CleaningAListOfOnlyInvalidRecordsEmptiesIt) {
  PointerList list;
  for (const char* t : {"x", "y"}) {
    ACBufInfo* r = Rec(t);
    r->valid = 0;
    list.InsertAtTail(r);
  }
  EXPECT_EQ(list.CleanInvalidBuf(), 0);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST(PointerListTest, TwoThreadsShareTheList) {
  PointerList list;
  std::thread producer([&] {
    for (int i = 0; i < 2000; ++i) list.InsertAtTail(Rec("p", unsigned(i)));
  });
  int consumed = 0;
  // GetFirst gives null while the list is empty, so the loop spins until the producer catches up.
  while (consumed < 2000) {
    if (ACBufInfo* first = list.GetFirst()) {
      // Marking is all the consumer does; the next GetFirst frees this record on its way to the
      // following one.
      first->valid = 0;
      ++consumed;
    }
  }
  producer.join();
  // The last record consumed is still linked, as no GetFirst came after it; this call frees it and
  // leaves none.
  EXPECT_EQ(list.CleanInvalidBuf(), 0);
}

TEST(CriticalSection, FreeFunctionsAndNullObjects) {
  // Null also answers 0, the same value as success, so the result cannot tell the two apart.
  EXPECT_EQ(InitializeCriticalSection(nullptr), 0);
  EXPECT_EQ(EnterCriticalSection(nullptr), 0);
  CVoIPCriticalSection cs;
  // Construction alone makes no mutex; created() turns true only after the initialise call.
  EXPECT_FALSE(cs.created());
  EXPECT_EQ(InitializeCriticalSection(&cs), 0);
  EXPECT_TRUE(cs.created());
  EXPECT_EQ(EnterCriticalSection(&cs), 0);
  // Destroying a locked mutex unlocks it first.
  EXPECT_EQ(DeleteCriticalSection(&cs), 0);
  EXPECT_FALSE(cs.created());
  // Create again over an existing mutex.
  EXPECT_EQ(cs.Create(), 0);
  EXPECT_EQ(cs.Create(), 0);
}

}  // namespace
