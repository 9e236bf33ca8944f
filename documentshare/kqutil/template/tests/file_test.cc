/*
 * Tests the file class on real files in a scratch directory, and the memory block class on top of
 * the handle table. The file tests create, seek, write and reopen, and count open descriptors to
 * see who closes what. One test joins both halves: a piece of a file goes through an archive into
 * a table block, is fetched again by handle and lands in a second file. The table outlives the
 * objects that use it, so tests that touch it reset it before and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "documentshare/include/hmf/kq/zu_file.h"

namespace {

typedef ZU::CAnsiFileT<ZU::CNullArchiveBaseT<ZU::swap_traits_auto>> File;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to /tmp, so the paths built from dir_ are
    // absolute.
    std::string base = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/kqfXXXXXX";
    // mkdtemp replaces the six X characters in place, so dir_ can be set only after the call.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    dir_ = base;
  }
  void TearDown() override {
    // A test that creates a file under another name must add it here: rmdir fails on a directory
    // that is not empty and would leave it behind.
    for (const char* n : {"a", "b", "c", "w\u00e9"}) unlink((dir_ + "/" + n).c_str());
    rmdir(dir_.c_str());
  }
  std::string Path(const char* n) const { return dir_ + "/" + n; }
  // F_GETFD changes nothing and fails on a descriptor that is not open.
  static bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }
  // Only differences between two counts mean anything, as the test program has descriptors of its
  // own open.
  static int OpenCount() {
    int n = 0;
    for (int fd = 0; fd < 1024; ++fd) n += IsOpen(fd);
    return n;
  }

  std::string dir_;
};

TEST_F(FileTest, OpenExistingOfAMissingFileFails) {
  File f;
  EXPECT_EQ(f.OpenExisting(Path("a").c_str(), ZU::eFileRead), -1);
  EXPECT_TRUE(!f);
  EXPECT_FALSE(f);
  EXPECT_EQ(f.GetSize(), 0);
}

TEST_F(FileTest, CreateNewIsExclusiveAndPrivate) {
  File f;
  ASSERT_NE(f.CreateNew(Path("a").c_str(), ZU::eFileReadWrite), -1);
  ASSERT_EQ(f.Write("hello", 5), 5);
  f.Close();

  File again;
  EXPECT_EQ(again.CreateNew(Path("a").c_str(), ZU::eFileReadWrite), -1);
  struct stat st {};
  ASSERT_EQ(stat(Path("a").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);  // untouched
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A wide name reaches the file system as UTF-8.
  ZU::CStringT<wchar_t> wide((dir_ + "/w\u00e9").c_str());
  File w;
  ASSERT_NE(w.CreateNew(wide.c_str(), ZU::eFileReadWrite), -1);
  ASSERT_EQ(stat(Path("w\u00e9").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link planted where the file goes is not followed.
  ASSERT_EQ(symlink(Path("a").c_str(), Path("b").c_str()), 0);
  File viaLink;
  EXPECT_EQ(viaLink.CreateNew(Path("b").c_str(), ZU::eFileReadWrite), -1);
}

TEST_F(FileTest, ReadSeekAndSize) {
  File f;
  ASSERT_NE(f.CreateNew(Path("a").c_str(), ZU::eFileReadWrite), -1);
  ASSERT_EQ(f.Write("0123456789", 10), 10);
  // The write left the position at 10, so reading needs a seek first.
  EXPECT_EQ(f.SeekSet(3), 3);
  EXPECT_EQ(f.GetSize(), 10);
  EXPECT_EQ(f.Tell(), 3);  // GetSize leaves the position alone
  char buf[4] = {};
  EXPECT_EQ(f.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "3456");
  // Two before the end of 10 bytes is 8, and one further is 9. One byte is left, so a read of 4
  // returns 1 and the next returns 0 for the end of the file.
  EXPECT_EQ(f.SeekEnd(-2), 8);
  EXPECT_EQ(f.SeekCur(1), 9);
  EXPECT_EQ(f.Read(buf, 4), 1);
  EXPECT_EQ(f.Read(buf, 4), 0);
  EXPECT_EQ(f.SeekSet(-1), -1);
}

TEST_F(FileTest, PositionsAndSizesAre64Bit) {
  File f;
  ASSERT_NE(f.CreateNew(Path("a").c_str(), ZU::eFileReadWrite), -1);
  // Cut to 32 bits this offset would be 7 and the size below would come out as 8. Seeking past the
  // end leaves a hole, so the file takes little disk space.
  const int64_t far = (int64_t(1) << 32) + 7;  // a sparse file past 4 GiB
  ASSERT_EQ(f.SeekSet(far), far);
  ASSERT_EQ(f.Write("x", 1), 1);
  EXPECT_EQ(f.GetSize(), far + 1);
  EXPECT_EQ(f.Tell(), far + 1);
}

TEST_F(FileTest, CreatingOverAnOpenFileClosesItFirst) {
  const int before = OpenCount();
  File f;
  ASSERT_NE(f.CreateNew(Path("a").c_str(), ZU::eFileReadWrite), -1);
  ASSERT_NE(f.CreateNew(Path("b").c_str(), ZU::eFileReadWrite), -1);
  // Had the second creation kept the descriptor of the first file, the count would be before + 2.
  EXPECT_EQ(OpenCount(), before + 1);
  // A failed creation closes the old file too: nothing stays half-held.
  EXPECT_EQ(f.CreateNew(Path("a").c_str(), ZU::eFileReadWrite), -1);
  EXPECT_EQ(OpenCount(), before);
}

TEST_F(FileTest, DetachKeepsTheFileOpen) {
  int fd = -1;
  {
    File f;
    ASSERT_NE(f.CreateNew(Path("a").c_str(), ZU::eFileReadWrite), -1);
    // After Detach the object no longer owns the descriptor, and its destruction at the end of the
    // block must not close it.
    fd = f.Detach();
    EXPECT_TRUE(!f);
  }
  EXPECT_TRUE(IsOpen(fd));
  File owner;
  owner.Attach(fd);
  EXPECT_TRUE(owner);
  owner.Close();
  EXPECT_FALSE(IsOpen(fd));
}

TEST_F(FileTest, OpensByFileNameObjects) {
  {
    File f;
    ASSERT_NE(f.CreateNew(Path("c").c_str(), ZU::eFileReadWrite), -1);
  }
  ZU::CStringT<wchar_t> path(Path("c").c_str());
  ZU::CFileNameT<wchar_t> name(path.c_str());
  File f;
  EXPECT_NE(f.OpenExisting(name, ZU::eFileRead), -1);
}

// A sender puts a piece of its file behind its offset into a table block;
// the receiver takes the block by handle and writes the piece at that
// offset of its own file.
TEST_F(FileTest, BlockTransferBetweenFiles) {
  {
    File src;
    ASSERT_NE(src.CreateNew(Path("a").c_str(), ZU::eFileReadWrite), -1);
    ASSERT_EQ(src.Write("0123456789", 10), 10);
  }
  // This fixture looks after files only, so the test resets the table itself.
  KQMemoryResetForTesting();
  unsigned long handle = 0;
  ZU::CMemory* sent = nullptr;
  {
    File src;
    ASSERT_NE(src.OpenExisting(Path("a").c_str(), ZU::eFileRead), -1);
    ZU::CWriteMemArchiveT<ZU::CMemT<unsigned char>, ZU::CNullArchiveBaseT<ZU::swap_traits_auto>> w;
    const unsigned long offset = 4;
    w << offset;
    // The archive stores the offset in four bytes, whatever the width of unsigned long. Resize
    // must come before the read: a raw read through GetCurrent cannot grow the buffer, and six
    // bytes have to fit behind the offset.
    ASSERT_EQ(w.Resize(4 + 6), 1);
    ASSERT_EQ(src.SeekSet(offset), 4);
    ASSERT_EQ(src.Read(w.GetCurrent(), 6), 6);
    // The block holds a copy of the bytes, as the archive goes away with this scope. The object
    // must stay alive until the receiver has opened the handle, because it holds the reference
    // that keeps the block.
    sent = new ZU::CMemory(w.GetFirst(), static_cast<uint32_t>(w.GetSize()));
    handle = *sent->GetHandle();
  }
  {
    ZU::CMemory block(handle);
    ZU::CWriteMemArchiveT<ZU::CMemT<unsigned char>, ZU::CNullArchiveBaseT<ZU::swap_traits_auto>> r;
    ASSERT_EQ(r.Resize(block.GetSize()), 1);
    // Success is 1 for Resize but 0 for Read on a block.
    ASSERT_EQ(block.Read(r.GetCurrent(), block.GetSize()), 0u);
    unsigned long offset = 0;
    r >> offset;
    EXPECT_EQ(offset, 4u);
    File dst;
    ASSERT_NE(dst.CreateNew(Path("b").c_str(), ZU::eFileReadWrite), -1);
    ASSERT_EQ(dst.SeekSet(static_cast<int64_t>(offset)), 4);
    // Taking out the offset moved the position to 4, so 10 - 4 = 6 bytes remain.
    ASSERT_EQ(dst.Write(r.GetCurrent(), r.GetSize() - r.Tell()), 6);
    EXPECT_EQ(dst.GetSize(), 10);
    ASSERT_EQ(dst.SeekSet(4), 4);
    char piece[6] = {};
    ASSERT_EQ(dst.Read(piece, 6), 6);
    EXPECT_EQ(std::string(piece, 6), "456789");
  }
  delete sent;
  KQMemoryResetForTesting();
}

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { KQMemoryResetForTesting(); }
  void TearDown() override { KQMemoryResetForTesting(); }
};

TEST_F(MemoryTest, SeekAndRefusedWritesStayInsideTheBlock) {
  ZU::CMemory m;
  m.Create(10);
  ASSERT_TRUE(m.GetHandle());
  EXPECT_EQ(m.GetSize(), 10u);
  // A seek past the end stops at the size: 20 becomes 10.
  m.Seek(20);
  EXPECT_EQ(m.GetPosition(), 10u);
  m.Seek(8);
  const unsigned char four[4] = {1, 2, 3, 4};
  EXPECT_EQ(m.Write(four, 4), static_cast<uint32_t>(KQMEM_OUT_OF_RANGE));
  // 8 + 4 = 12 exceeds the 10 bytes, so the write is refused, yet the position moves to the end.
  // Reading and writing share this position, so a caller has to seek before going on.
  EXPECT_EQ(m.GetPosition(), 10u);
  unsigned char out[10] = {};
  m.Seek(0);
  EXPECT_EQ(m.Write(four, 4), 0u);
  m.Seek(0);
  EXPECT_EQ(m.Read(out, 4), 0u);
  EXPECT_EQ(std::memcmp(out, four, 4), 0);
  EXPECT_EQ(m.GetPosition(), 4u);
}

TEST_F(MemoryTest, ByHandleKeepsTheReferenceCountBalanced) {
  const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
  ZU::CMemory* owner = new ZU::CMemory(data, 6);
  // Copied out first, as the object that knows the handle is deleted before the last check.
  const unsigned long h = *owner->GetHandle();
  ASSERT_NE(h, 0u);
  {
    ZU::CMemory reader(h);
    EXPECT_EQ(reader.GetSize(), 6u);
    unsigned char out[6] = {};
    EXPECT_EQ(reader.Read(out, 6), 0u);
    EXPECT_EQ(std::memcmp(out, data, 6), 0);
  }
  // The reader gave its reference back: one release frees the block.
  delete owner;
  uint32_t size = 0;
  EXPECT_EQ(KQMemoryGetSize(static_cast<uint32_t>(h), &size), static_cast<uint32_t>(KQMEM_INVALID_HANDLE));
}

TEST_F(MemoryTest, UnknownHandleIsDropped) {
  uint32_t h = 0;
  ASSERT_EQ(KQMemoryAlloc(4, &h), 0u);
  {
    // In a freshly reset table the first handle is 256, so 255 lies within the table but has no
    // block.
    ZU::CMemory bogus(h - 1);  // a free entry
    EXPECT_FALSE(bogus.GetHandle());
    EXPECT_EQ(bogus.GetSize(), 0u);
  }
  // One release is enough, so the failed object left the count of the real block alone.
  EXPECT_EQ(KQMemoryRelease(h), 0u);
}

TEST_F(MemoryTest, CreateZeroReleasesTheOldBlock) {
  ZU::CMemory m;
  m.Create(4);
  const unsigned long h = *m.GetHandle();
  m.Create(0);
  EXPECT_FALSE(m.GetHandle());
  EXPECT_EQ(m.GetSize(), 0u);
  uint32_t size = 0;
  EXPECT_EQ(KQMemoryGetSize(static_cast<uint32_t>(h), &size), static_cast<uint32_t>(KQMEM_INVALID_HANDLE));
}

}  // namespace
