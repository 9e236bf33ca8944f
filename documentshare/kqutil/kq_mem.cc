// Length-prefixed memory blocks: [capacity u32][size u32][data].
#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

struct Header {
  uint32_t capacity;
  uint32_t size;
};

constexpr uint64_t kMaxCapacity = 0xFFFFFFFFu;
// The bounds-checked copies refuse 256 MiB and more.
constexpr size_t kSafeCopyLimit = 0x10000000;

unsigned char* Data(void* b) { return static_cast<unsigned char*>(b); }
Header* HeaderOf(void* b) { return reinterpret_cast<Header*>(Data(b) - sizeof(Header)); }
const Header* HeaderOf(const void* b) {
  return reinterpret_cast<const Header*>(static_cast<const unsigned char*>(b) - sizeof(Header));
}
void* RawOf(void* b) { return HeaderOf(b); }

void* NewBlock(uint64_t size, uint64_t capacity) {
  if (capacity < size) capacity = size;
  if (capacity > kMaxCapacity) return nullptr;
  void* raw = std::calloc(1, sizeof(Header) + static_cast<size_t>(capacity));
  if (raw == nullptr) return nullptr;
  Header* h = static_cast<Header*>(raw);
  h->capacity = static_cast<uint32_t>(capacity);
  h->size = static_cast<uint32_t>(size);
  return static_cast<unsigned char*>(raw) + sizeof(Header);
}

// Resizes the allocation; null leaves the old block as it was.
void* ResizeBlock(void* b, uint64_t capacity) {
  if (capacity > kMaxCapacity) return nullptr;
  void* raw = std::realloc(RawOf(b), sizeof(Header) + static_cast<size_t>(capacity));
  if (raw == nullptr) return nullptr;
  static_cast<Header*>(raw)->capacity = static_cast<uint32_t>(capacity);
  return static_cast<unsigned char*>(raw) + sizeof(Header);
}

void MoveBytes(void* dest, const void* src, size_t n) {
  if (n == 0) return;
  if (n < kSafeCopyLimit) {
    memmove_s(dest, n, src, n);
  } else {
    std::memmove(dest, src, n);
  }
}

bool InRange(const void* p, const void* lo, const void* hi) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return v >= reinterpret_cast<uintptr_t>(lo) && v <= reinterpret_cast<uintptr_t>(hi);
}

// The source of a write may lie inside the block that is about to move.
bool Overlaps(const void* b, const void* first, const void* last) {
  if (b == nullptr) return false;
  const uintptr_t lo = reinterpret_cast<uintptr_t>(b) - sizeof(Header);
  const uintptr_t hi = reinterpret_cast<uintptr_t>(b) + HeaderOf(b)->capacity;
  const uintptr_t f = reinterpret_cast<uintptr_t>(first);
  const uintptr_t l = reinterpret_cast<uintptr_t>(last);
  return f < hi && l > lo;
}

// Common checks of write and insert: the offset of pos and the byte count.
bool Prepare(void* b, void* pos, const void* first, const void* last, uint64_t* offset,
             size_t* count) {
  const uintptr_t f = reinterpret_cast<uintptr_t>(first);
  const uintptr_t l = reinterpret_cast<uintptr_t>(last);
  if (l < f || (f == 0 && l != 0)) return false;
  *count = l - f;
  if (b == nullptr) {
    if (pos != nullptr) return false;
    *offset = 0;
    return true;
  }
  if (pos == nullptr) {
    *offset = 0;
    return true;
  }
  if (!InRange(pos, b, Data(b) + HeaderOf(b)->size)) return false;
  *offset = static_cast<uint64_t>(Data(pos) - Data(b));
  return true;
}

}  // namespace

extern "C" {

void* kq_memalloc(uint32_t n) { return NewBlock(n, uint64_t(n) * 2); }

void* kq_memallocc(uint32_t n, uint32_t cap) { return NewBlock(n, cap); }

void* kq_memrealloc(void* b, uint32_t n) {
  if (b == nullptr) return kq_memalloc(n);
  Header* h = HeaderOf(b);
  if (h->capacity < n) {
    void* nb = ResizeBlock(b, uint64_t(n) + h->size);
    if (nb == nullptr) return nullptr;
    b = nb;
    h = HeaderOf(b);
  }
  h->size = n;
  return b;
}

void* kq_memreallocc(void* b, uint32_t cap) {
  if (b == nullptr) return NewBlock(0, cap);
  void* nb = ResizeBlock(b, cap);
  if (nb == nullptr) return nullptr;
  Header* h = HeaderOf(nb);
  if (h->size > cap) h->size = cap;
  return nb;
}

void* kq_memassign(const void* first, const void* last) {
  const uintptr_t f = reinterpret_cast<uintptr_t>(first);
  const uintptr_t l = reinterpret_cast<uintptr_t>(last);
  if (l < f || (f == 0 && l != 0) || l - f > kMaxCapacity / 2) return nullptr;
  const size_t n = l - f;
  void* b = kq_memalloc(static_cast<uint32_t>(n));
  if (b != nullptr) MoveBytes(b, first, n);
  return b;
}

void kq_memfree(void* b) {
  if (b != nullptr) std::free(RawOf(b));
}

void* kq_memwrite(void** holder, void* pos, const void* first, const void* last) {
  if (holder == nullptr) return nullptr;
  void* b = *holder;
  uint64_t offset = 0;
  size_t count = 0;
  if (!Prepare(b, pos, first, last, &offset, &count)) return nullptr;
  if (offset + count > kMaxCapacity) return nullptr;
  std::vector<unsigned char> copy;
  if (Overlaps(b, first, last)) {
    copy.assign(static_cast<const unsigned char*>(first), static_cast<const unsigned char*>(last));
    first = copy.data();
  }
  void* nb = kq_memrealloc(b, static_cast<uint32_t>(offset + count));
  if (nb == nullptr) return nullptr;
  *holder = nb;
  MoveBytes(Data(nb) + offset, first, count);
  return Data(nb) + offset;
}

void* kq_meminsert(void** holder, void* pos, const void* first, const void* last) {
  if (holder == nullptr) return nullptr;
  void* b = *holder;
  uint64_t offset = 0;
  size_t count = 0;
  if (!Prepare(b, pos, first, last, &offset, &count)) return nullptr;
  const uint64_t old_size = b == nullptr ? 0 : HeaderOf(b)->size;
  if (old_size + count > kMaxCapacity) return nullptr;
  std::vector<unsigned char> copy;
  if (Overlaps(b, first, last)) {
    copy.assign(static_cast<const unsigned char*>(first), static_cast<const unsigned char*>(last));
    first = copy.data();
  }
  void* nb = kq_memrealloc(b, static_cast<uint32_t>(old_size + count));
  if (nb == nullptr) return nullptr;
  *holder = nb;
  MoveBytes(Data(nb) + offset + count, Data(nb) + offset, static_cast<size_t>(old_size - offset));
  MoveBytes(Data(nb) + offset, first, count);
  return Data(nb) + offset;
}

void* kq_memerase(void* b, void* first, void* last) {
  if (b == nullptr) return nullptr;
  Header* h = HeaderOf(b);
  unsigned char* end = Data(b) + h->size;
  const uintptr_t f = reinterpret_cast<uintptr_t>(first);
  const uintptr_t l = reinterpret_cast<uintptr_t>(last);
  const uintptr_t d = reinterpret_cast<uintptr_t>(b);
  const uintptr_t e = reinterpret_cast<uintptr_t>(end);
  if (f < d || f >= e || l < f || l > e) return end;
  MoveBytes(first, last, e - l);
  h->size -= static_cast<uint32_t>(l - f);
  return first;
}

uint32_t kq_memgetsize(const void* b) { return b == nullptr ? 0 : HeaderOf(b)->size; }

uint32_t kq_memgetcapacity(const void* b) { return b == nullptr ? 0 : HeaderOf(b)->capacity; }

void* kq_memgetlast(void* b) { return b == nullptr ? nullptr : Data(b) + HeaderOf(b)->size; }

void* kq_memgetend(void* b) { return b == nullptr ? nullptr : Data(b) + HeaderOf(b)->capacity; }

}  // extern "C"
