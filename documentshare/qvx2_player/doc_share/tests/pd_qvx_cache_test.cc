/*
 * Tests the store that keeps data blocks by ID and the cache manager beneath it, which collects
 * records in a memory window and writes that window to a file when it is full or when an older
 * record must be loaded. FaultyFile stands in for the file, so a test can count writes, inspect
 * the bytes and make writes fail; stores built without one use a private temporary file. Record
 * sizes are chosen to force a window out at a known call, so the order of the writes matters in
 * most tests.
 */
#include "documentshare/qvx2_player/doc_share/pd_qvx_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// The bytes depend on position and seed, so a block can be computed again for comparison, and a
// shifted or swapped one shows.
Bytes Pattern(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 131 + seed * 7) >> 3);
  return b;
}

// Returns no bytes both for a failed read and for an empty block; tests that must tell them apart
// ask IsReady or Read.
Bytes ReadBack(CPDShareDataMgr& store, unsigned long id) {
  CPDDataBlock block;
  if (!store.Read(id, block)) return {};
  EXPECT_EQ(block.GetID(), id);
  Bytes b(block.GetSize());
  if (!b.empty()) block.Read(0, b.data(), static_cast<unsigned long>(b.size()));
  return b;
}

// An in-memory file that fails every write while told to.
class FaultyFile : public IPDCacheFile {
 public:
  bool failing = false;
  int writes = 0;
  Bytes bytes;
  bool WriteAt(uint64_t offset, const unsigned char* p, size_t n) override {
    // Counted before the failure check, so a write that was tried and failed can be told from one
    // that was never tried.
    ++writes;
    if (failing) return false;
    // Grows the file only when the write ends past it; a gap would be filled with zeros.
    if (bytes.size() < offset + n) bytes.resize(offset + n);
    std::memcpy(bytes.data() + offset, p, n);
    return true;
  }
  size_t ReadAt(uint64_t offset, unsigned char* p, size_t n) override {
    // Reading at or past the end gives 0, which also keeps the subtraction below from wrapping.
    if (offset >= bytes.size()) return 0;
    n = std::min<size_t>(n, bytes.size() - offset);
    std::memcpy(p, bytes.data() + offset, n);
    return n;
  }
};

TEST(SharedDataStore, BlocksReadBackUnchangedAndTheFirstOfAnIdStays) {
  CPDShareDataMgr store;
  const Bytes big = Pattern(6000000, 1);
  ASSERT_TRUE(store.Write(7, big.data(), static_cast<unsigned long>(big.size())));
  for (unsigned id = 100; id < 110; ++id) {
    const Bytes b = Pattern(400000, id);
    ASSERT_TRUE(store.Write(id, b.data(), static_cast<unsigned long>(b.size())));
  }
  const Bytes other = Pattern(10, 9);
  EXPECT_TRUE(store.Write(7, other.data(), 10));  // already stored: kept as it was
  EXPECT_EQ(ReadBack(store, 7), big);
  EXPECT_EQ(ReadBack(store, 105), Pattern(400000, 105));
  // Reads an earlier block after a later one, so the store has to go back as well as forward.
  EXPECT_EQ(ReadBack(store, 100), Pattern(400000, 100));
  EXPECT_TRUE(store.IsReady(103));
  EXPECT_FALSE(store.IsReady(99));
  CPDDataBlock none;
  EXPECT_FALSE(store.Read(99, none));
}

TEST(SharedDataStore, AnOldRecordIsReloadedFromTheFileAfterTheWindowMoved) {
  FaultyFile file;
  CPDShareDataMgr store(&file);
  const Bytes first = Pattern(1000, 1);
  ASSERT_TRUE(store.Write(1, first.data(), 1000));
  // Fill the window past its size so that it is written out and moves on.
  const Bytes chunk = Pattern(1000000, 2);
  for (unsigned id = 2; id < 9; ++id) ASSERT_TRUE(store.Write(id, chunk.data(), 1000000));
  // Without a write the first record would still be in memory, and reading it would prove nothing
  // about reloading.
  EXPECT_GE(file.writes, 1);
  EXPECT_EQ(ReadBack(store, 1), first);
  EXPECT_EQ(ReadBack(store, 8), chunk);
  EXPECT_EQ(ReadBack(store, 2), chunk);
}

// The dirty window is written out before another record is loaded.
TEST(SharedDataStore, ReadingAnOlderRecordWritesTheDirtyWindowFirst) {
  FaultyFile file;
  CPDCacheMgr cache(&file);
  const Bytes a = Pattern(3000000, 1), b = Pattern(3000000, 2), c = Pattern(10, 3);
  const int64_t oa = cache.CacheObject(a.data(), 3000000);
  const int64_t ob = cache.CacheObject(b.data(), 3000000);  // the window grows
  const int64_t oc = cache.CacheObject(c.data(), 10);       // a and b written out; c only in memory
  // Offsets count the 4-byte length before each record: 3,000,000 + 4 = 3,000,004, and twice that
  // is 6,000,008.
  EXPECT_EQ(oa, 0);
  EXPECT_EQ(ob, 3000004);
  EXPECT_EQ(oc, 6000008);
  EXPECT_EQ(file.writes, 1);
  unsigned long size = 0;
  const unsigned char* p = cache.ReadObject(oa, size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Bytes(p, p + size), a);
  // Until the read of a, c existed only in memory. Finding it again shows that it was written out
  // before the window was reused.
  p = cache.ReadObject(oc, size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Bytes(p, p + size), c);
  // One byte late, the length is read from 00 00 00 and the first byte of c, 02. That makes
  // 0x02000000, or 33,554,432, far past the last record.
  EXPECT_EQ(cache.ReadObject(oc + 1, size), nullptr);  // not a record's start that fits
  EXPECT_EQ(cache.ReadObject(-1, size), nullptr);
}

TEST(SharedDataStore, TheFileHoldsEachRecordAsALittleEndianLengthAndItsBytes) {
  FaultyFile file;
  CPDCacheMgr cache(&file);
  const Bytes a = Pattern(3000000, 1), b = Pattern(3000000, 2), c = Pattern(10, 3);
  cache.CacheObject(a.data(), 3000000);
  cache.CacheObject(b.data(), 3000000);
  cache.CacheObject(c.data(), 10);  // a and b written out
  // Two records of 3,000,004 bytes; c is still in memory and not in the file.
  ASSERT_EQ(file.bytes.size(), 6000008u);
  // 3,000,000 = 0x002DC6C0, low byte first, then the record's bytes.
  EXPECT_EQ(Bytes(file.bytes.begin(), file.bytes.begin() + 4), (Bytes{0xC0, 0xC6, 0x2D, 0x00}));
  EXPECT_EQ(Bytes(file.bytes.begin() + 4, file.bytes.begin() + 3000004), a);
  EXPECT_EQ(Bytes(file.bytes.begin() + 3000004, file.bytes.begin() + 3000008), (Bytes{0xC0, 0xC6, 0x2D, 0x00}));
  EXPECT_EQ(Bytes(file.bytes.begin() + 3000008, file.bytes.end()), b);
}

TEST(SharedDataStore, AFailedWriteForgetsTheBlocksSoTheyAreAskedAgain) {
  FaultyFile file;
  CPDShareDataMgr store(&file);
  const Bytes chunk = Pattern(1000000, 4);
  file.failing = true;
  // Six blocks fill the window; the seventh has it written out, which fails.
  for (unsigned id = 1; id <= 6; ++id) ASSERT_TRUE(store.Write(id, chunk.data(), 1000000));
  // All six were accepted without touching the file, so their success does not yet mean that they
  // are stored on disk.
  EXPECT_EQ(file.writes, 0);
  // The result speaks for block 7 alone. The loss of the first six shows only in IsReady, which is
  // how they come to be requested again.
  EXPECT_TRUE(store.Write(7, chunk.data(), 1000000));
  EXPECT_EQ(file.writes, 1);
  for (unsigned id = 1; id <= 6; ++id) EXPECT_FALSE(store.IsReady(id)) << id;
  EXPECT_TRUE(store.IsReady(7));  // in the fresh window
  file.failing = false;
  // Accepted as new data, since the ID was forgotten; a known ID would have kept its old block.
  ASSERT_TRUE(store.Write(1, chunk.data(), 1000000));
  EXPECT_EQ(ReadBack(store, 1), chunk);
  EXPECT_EQ(ReadBack(store, 7), chunk);
}

TEST(SharedDataStore, AFailureFoundWhileReadingForgetsTheWindow) {
  FaultyFile file;
  CPDShareDataMgr store(&file);
  const Bytes chunk = Pattern(1000000, 4);
  // The seventh write sends blocks 1 to 6 to the file while writing still works, so only 7 and 8
  // can be lost below.
  for (unsigned id = 1; id <= 7; ++id) ASSERT_TRUE(store.Write(id, chunk.data(), 1000000));
  ASSERT_TRUE(store.Write(8, chunk.data(), 10));  // 7 and 8 only in memory
  file.failing = true;
  EXPECT_TRUE(ReadBack(store, 1).empty());  // the window could not be written first
  EXPECT_FALSE(store.IsReady(7));
  EXPECT_FALSE(store.IsReady(8));
  file.failing = false;
  // Block 1 was in the file all along: the failed read did not forget it, only the blocks of the
  // window.
  EXPECT_EQ(ReadBack(store, 1), chunk);
}

TEST(SharedDataStore, ABlockPastTheMapsOffsetsIsRefused) {
  CPDShareDataMgr store;
  store.SetOffsetLimitForTesting(2000);
  const Bytes b = Pattern(1500, 5);
  // The limit applies to where a record starts, not where it ends. Block 2 starts at 1504 and is
  // taken although it ends at 3008; block 3 would start at 3008, past 2000.
  EXPECT_TRUE(store.Write(1, b.data(), 1500));
  EXPECT_TRUE(store.Write(2, b.data(), 1500));   // at 1504
  EXPECT_FALSE(store.Write(3, b.data(), 1500));  // at 3008: refused, not wrapped
  EXPECT_FALSE(store.IsReady(3));
  EXPECT_EQ(ReadBack(store, 2), b);
}

TEST(SharedDataStore, EachStoreHasItsOwnPrivateFileAndClearRemovesIt) {
  CPDShareDataMgr one, two;
  const std::string a = one.GetCacheMgr().GetOwnFile()->GetTempFile().GetPath();
  const std::string b = two.GetCacheMgr().GetOwnFile()->GetTempFile().GetPath();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  struct stat st;
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string folder = a.substr(0, a.rfind('/'));
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const Bytes x = Pattern(100, 1);
  ASSERT_TRUE(one.Write(5, x.data(), 100));
  ASSERT_TRUE(one.Clear());
  EXPECT_FALSE(one.IsReady(5));
  // Clear takes the file off the disk, so the old path can no longer be found.
  EXPECT_NE(stat(a.c_str(), &st), 0);
  // The store keeps working on a fresh file.
  ASSERT_TRUE(one.Write(5, x.data(), 100));
  EXPECT_EQ(ReadBack(one, 5), x);
  const std::string c = one.GetCacheMgr().GetOwnFile()->GetTempFile().GetPath();
  EXPECT_FALSE(c.empty());
  EXPECT_EQ(stat(c.c_str(), &st), 0);
}

// The windows reach the private file whole wherever they start: the second
// one begins 36,228 bytes past a multiple of 64 KB.
TEST(SharedDataStore, ThePrivateFileHoldsEveryWindowWrittenOut) {
  CPDShareDataMgr store;
  const Bytes a = Pattern(6000000, 1), b = Pattern(10, 2), c = Pattern(3000000, 3), d = Pattern(5000000, 4);
  ASSERT_TRUE(store.Write(1, a.data(), 6000000));
  ASSERT_TRUE(store.Write(2, b.data(), 10));  // a written out
  ASSERT_TRUE(store.Write(3, c.data(), 3000000));
  ASSERT_TRUE(store.Write(4, d.data(), 5000000));
  // One byte is enough to force the full window out; this record itself stays in memory and is not
  // among the expected bytes.
  ASSERT_TRUE(store.Write(5, b.data(), 1));  // b, c and d written out
  Bytes expected;
  for (const Bytes* r : {&a, &b, &c, &d}) {
    const uint32_t n = static_cast<uint32_t>(r->size());
    // The length by hand, low byte first, so the check does not lean on the code under test.
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<unsigned char>(n >> (8 * i)));
    expected.insert(expected.end(), r->begin(), r->end());
  }
  std::ifstream in(store.GetCacheMgr().GetOwnFile()->GetTempFile().GetPath(), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 6,000,000 + 10 + 3,000,000 + 5,000,000 bytes and four lengths of 4 bytes make 14,000,026.
  ASSERT_EQ(file.size(), 14000026u);
  EXPECT_TRUE(file == expected);
  EXPECT_EQ(ReadBack(store, 3), c);
  EXPECT_EQ(ReadBack(store, 4), d);
}

TEST(SharedDataStore, AnEmptyBlockIsAnEmptyRecord) {
  CPDShareDataMgr store;
  const unsigned char none[1] = {0};
  // Size 0 with a valid pointer is a real record, whereas a null pointer with a size of 5 is
  // refused below and leaves the ID unknown.
  ASSERT_TRUE(store.Write(1, none, 0));
  EXPECT_TRUE(store.IsReady(1));
  CPDDataBlock block;
  EXPECT_TRUE(store.Read(1, block));
  EXPECT_EQ(block.GetSize(), 0u);
  EXPECT_FALSE(store.Write(2, nullptr, 5));
  EXPECT_FALSE(store.IsReady(2));
}

}  // namespace

namespace {

TEST(SharedDataStore, BlocksAndArchivesAreStoredAsTheirBytes) {
  CPDShareDataMgr store;
  const Bytes b = Pattern(5000, 3);
  CPDDataBlock block(5000);
  ASSERT_EQ(block.Write(0, b.data(), 5000), 5000u);
  ASSERT_TRUE(store.Write(11, block));
  EXPECT_EQ(ReadBack(store, 11), b);

  CPDMemArchive ar;
  ar.Write(b.data(), 100);
  // The cache manager knows no IDs: the offset it returns is the only key to the record, and a
  // negative one means failure.
  const int64_t at = store.GetCacheMgr().CacheObject(ar);
  ASSERT_GE(at, 0);
  CPDMemArchive out;
  ASSERT_TRUE(store.GetCacheMgr().ReadObject(at, out));
  EXPECT_EQ(Bytes(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize()), Bytes(b.begin(), b.begin() + 100));
}

}  // namespace
