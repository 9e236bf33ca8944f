// Helpers of the graphics-record tests: records with a hand-written body
// behind a one-byte-size header, sub-records written to and read from
// memory, and the largest block asked of the heap while a reader runs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
#endif

namespace pdgraphicstest {

using pdobjtest::Bytes;
using pdobjtest::Concat;
using pdobjtest::Hex;

// Current-form header: header size 5, flags 0 (one-byte size and id),
// the type, the total size, id 0; then the body.
inline Bytes Record(unsigned char type, const std::string& body) {
  const Bytes b = Hex(body);
  Bytes r{5, 0, type, static_cast<unsigned char>(5 + b.size()), 0};
  return Concat(r, b);
}

inline Bytes Body(const Bytes& record) {
  return record.empty() ? Bytes{} : Bytes(record.begin() + record[0], record.end());
}

template <class T>
Bytes WriteSub(T& sub) {
  CPDMemArchive ar;
  CPDDoc doc(nullptr);
  if (!sub.SerializeToArchive(ar, doc)) return {};
  return pdobjtest::Contents(ar);
}

// Reads a sub-record; *used gets the bytes consumed.
template <class T>
bool ReadSub(T& sub, const Bytes& bytes, long* used = nullptr) {
  Bytes copy = bytes;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  CPDDoc doc(nullptr);
  const bool ok = sub.SerializeFromArchive(ar, doc);
  if (used != nullptr) *used = ar.Tell();
  return ok;
}

// The largest single heap request made while a scope is alive; only
// sanitizer builds can watch the heap (Watching() says so).
class LargestAllocation {
 public:
  LargestAllocation() {
    Install();
    s_largest = 0;
    s_active = true;
  }
  ~LargestAllocation() { s_active = false; }
  size_t Largest() const { return s_largest; }
  static bool Watching() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
  }

 private:
  static void Install() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = [] {
      __sanitizer_install_malloc_and_free_hooks(
          [](const volatile void*, size_t size) {
            if (s_active && size > s_largest) s_largest = size;
          },
          [](const volatile void*) {});
      return true;
    }();
    (void)installed;
#endif
  }
  static inline size_t s_largest = 0;
  static inline bool s_active = false;
};

// Reads bad, then next, from one archive: bad is refused without a heap
// block of 4 KiB or more, and the framing goes on to next, which reads.
// Gives next's object, null when it did not read.
inline std::unique_ptr<CPDIDObject> RefusedThenNext(CPDDocument& doc, const Bytes& bad,
                                                    const Bytes& next) {
  Bytes both = Concat(bad, next);
  CPDMemArchive ar(both.data(), both.size(), 0);
  {
    LargestAllocation watch;
    auto first = CPDIDObject::CreateObject(ar, doc, PDSER_CURRENT, nullptr);
    EXPECT_TRUE(first);
    if (!first) return nullptr;
    EXPECT_FALSE(first->SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
    if (LargestAllocation::Watching()) {
      EXPECT_LT(watch.Largest(), 4096u);
    }
  }
  EXPECT_EQ(ar.Tell(), static_cast<long>(bad.size()));
  auto second = CPDIDObject::CreateObject(ar, doc, PDSER_CURRENT, nullptr);
  if (!second || !second->SerializeFromArchive(ar, PDSER_CURRENT, nullptr)) return nullptr;
  return second;
}

// The graphics records registered with the factory for the test's time.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGraphicsRecords(); }
  void TearDown() override { CPDObjectFactory::ResetForTesting(); }
  CPDDocument doc;
};

// A graphics test reading records of class T back through the factory;
// the record read lives until the next ReadBack.
template <class T>
class ReadBackTest : public GraphicsTest {
 protected:
  T* ReadBack(const Bytes& stored) {
    m_read = pdobjtest::ReadByFactory(doc, stored, PDSER_CURRENT);
    return dynamic_cast<T*>(m_read.get());
  }
  std::unique_ptr<CPDIDObject> m_read;
};

}  // namespace pdgraphicstest
