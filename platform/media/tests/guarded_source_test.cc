// Picture sources as the scaler reads them, the clip writer's and the
// movie pictures the picture scaler takes: every large block from
// operator new ends right at an inaccessible page while a test asks for
// it, so a source the scaler reads past a row's end in faults. The
// process's own operator new is replaced, so this binary holds these
// tests alone.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/media/picture_scaler.h"
#include "tools/mkclip/clip_writer.h"

namespace {

std::atomic<bool> g_guard{false};
constexpr size_t kGuardFrom = size_t(64) << 10;

struct Mapping {
  void* block = nullptr;  // what operator new handed out
  void* base = nullptr;
  size_t bytes = 0;
};

// A fixed table: the bookkeeping itself never comes back through
// operator new or delete.
constexpr int kMaxGuarded = 64;
Mapping g_guarded[kMaxGuarded];

std::mutex& GuardMutex() {
  static std::mutex m;
  return m;
}

void* GuardedBlock(size_t size) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // Room for the block, its end on a page boundary less at most 15 bytes
  // (operator new's alignment), then one page left inaccessible.
  const size_t body = (size + 15) / 16 * 16;
  const size_t pages = (body + page - 1) / page;
  const size_t bytes = (pages + 1) * page;
  std::lock_guard<std::mutex> lock(GuardMutex());
  for (Mapping& m : g_guarded) {
    if (m.block != nullptr) continue;
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    char* guard = static_cast<char*>(base) + pages * page;
    mprotect(guard, page, PROT_NONE);
    m = Mapping{guard - body, base, bytes};
    return m.block;
  }
  return nullptr;
}

bool FreeGuarded(void* p) {
  std::lock_guard<std::mutex> lock(GuardMutex());
  for (Mapping& m : g_guarded) {
    if (m.block != p) continue;
    munmap(m.base, m.bytes);
    m = Mapping{};
    return true;
  }
  return false;
}

void* Allocate(size_t size) {
  void* p = nullptr;
  if (size >= kGuardFrom && g_guard.load()) {
    p = GuardedBlock(size);
  } else {
    p = std::malloc(size == 0 ? 1 : size);
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Release(void* p) {
  if (p != nullptr && !FreeGuarded(p)) std::free(p);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

class GuardedClipTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("mkclip-guard-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    g_guard.store(false);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_P(GuardedClipTest, WritesPicturesWhoseLastRowEndsAtAPage) {
  mkclip::ClipOptions o;
  o.width = GetParam().first;
  o.height = GetParam().second;
  o.seconds = 0.2;
  o.audio = false;
  const std::string path = (dir_ / "clip.mov").string();
  g_guard.store(true);
  const bool written = mkclip::WriteClip(path, o);
  g_guard.store(false);
  EXPECT_TRUE(written);
  EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// 1280 x 720 x 3 bytes is exactly 675 pages; the others end mid-group of
// the scaler's reads.
INSTANTIATE_TEST_SUITE_P(Sizes, GuardedClipTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{640, 480}, std::pair{1366, 768},
                                           std::pair{1022, 574}));

// Odd widths end between two of the readers' groups of pixels.
class GuardedPictureTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void TearDown() override { g_guard.store(false); }
};

TEST_P(GuardedPictureTest, ScalesAPictureWhoseLastRowEndsAtAPage) {
  const auto [width, height] = GetParam();
  g_guard.store(true);
  platform::media::MoviePicture picture;
  picture.width = width;
  picture.height = height;
  picture.words.assign(size_t(width) * size_t(height), 0xFF3366CC);
  g_guard.store(false);
  std::vector<uint8_t> out(platform::media::Rgb24RowBytes(640) * 360, 0);
  platform::media::PictureScaler scaler;
  for (int i = 0; i < 2; ++i) {  // the second with the kept context
    ASSERT_TRUE(scaler.Scale(picture, 640, 360, out.data(), out.size()));
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint8_t* p = out.data() + platform::media::Rgb24RowBytes(640) * size_t(y) + size_t(x) * 3;
        ASSERT_EQ(p[0], 0x33) << x << "," << y;
        ASSERT_EQ(p[1], 0x66) << x << "," << y;
        ASSERT_EQ(p[2], 0xCC) << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GuardedPictureTest,
                         ::testing::Values(std::pair{1281, 721}, std::pair{1283, 720}, std::pair{641, 361},
                                           std::pair{1280, 720}, std::pair{333, 1}));

}  // namespace
