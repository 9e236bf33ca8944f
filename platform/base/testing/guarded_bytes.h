// GuardedBytes: a copy of some bytes placed so that the last one sits just
// before a page that cannot be read, for tests and fuzz targets of code that
// hands text to uninstrumented libraries (the sanitizers cannot see their
// reads, but the kernel stops the first one past the end).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace qvx_testing {

class GuardedBytes {
 public:
  explicit GuardedBytes(std::span<const uint8_t> bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t data_pages = (bytes.size() + page - 1) / page + (bytes.empty() ? 1 : 0);
    length_ = (data_pages + 1) * page;
    void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) abort();
    map_ = static_cast<uint8_t*>(map);
    uint8_t* guard = map_ + data_pages * page;
    if (mprotect(guard, page, PROT_NONE) != 0) abort();
    data_ = guard - bytes.size();
    if (!bytes.empty()) memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  explicit GuardedBytes(std::string_view text)
      : GuardedBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())) {}
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes() { munmap(map_, length_); }

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // The bytes as a C string: meaningful when the last byte is a NUL.
  const char* c_str() const { return reinterpret_cast<const char*>(data_); }

 private:
  uint8_t* map_ = nullptr;
  size_t length_ = 0;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace qvx_testing
