// Unchecked fill and copy primitives.
//
// Small ranges go through an aligned 32-bit word loop unrolled by 16 words;
// from a few hundred bytes up the C library's vectorised routines are far
// faster than any portable word loop, so the bulk is handed to them.
#include <cstdint>
#include <cstring>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "documentshare/kqutil/safe_lib/safe_lib_internal.h"

using safe_lib_detail::kBulkBytes;

namespace {

// Word access through memcpy: no alignment or aliasing assumptions, and the
// compiler emits a single load or store.
inline uint32_t Load32(const unsigned char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

inline void Store32(unsigned char* p, uint32_t w) { std::memcpy(p, &w, 4); }

inline bool Aligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3u) == 0; }

void MoveUp(unsigned char* d, const unsigned char* s, size_t len) {
  if (((reinterpret_cast<uintptr_t>(d) ^ reinterpret_cast<uintptr_t>(s)) & 3u) == 0) {
    while (len > 0 && !Aligned4(d)) {
      *d++ = *s++;
      --len;
    }
    // Loading a whole group before storing it is safe going up: a store
    // only ever lands on source words that were already read.
    while (len >= 64) {
      uint32_t w[16];
      for (int i = 0; i < 16; ++i) w[i] = Load32(s + 4 * i);
      for (int i = 0; i < 16; ++i) Store32(d + 4 * i, w[i]);
      d += 64;
      s += 64;
      len -= 64;
    }
    while (len >= 4) {
      Store32(d, Load32(s));
      d += 4;
      s += 4;
      len -= 4;
    }
  }
  while (len > 0) {
    *d++ = *s++;
    --len;
  }
}

void MoveDown(unsigned char* d, const unsigned char* s, size_t len) {
  d += len;
  s += len;
  if (((reinterpret_cast<uintptr_t>(d) ^ reinterpret_cast<uintptr_t>(s)) & 3u) == 0) {
    while (len > 0 && !Aligned4(d)) {
      *--d = *--s;
      --len;
    }
    while (len >= 64) {
      d -= 64;
      s -= 64;
      len -= 64;
      uint32_t w[16];
      for (int i = 0; i < 16; ++i) w[i] = Load32(s + 4 * i);
      for (int i = 0; i < 16; ++i) Store32(d + 4 * i, w[i]);
    }
    while (len >= 4) {
      d -= 4;
      s -= 4;
      len -= 4;
      Store32(d, Load32(s));
    }
  }
  while (len > 0) {
    *--d = *--s;
    --len;
  }
}

}  // namespace

extern "C" {

void mem_prim_set(void* dest, size_t len, uint8_t value) {
  auto* p = static_cast<unsigned char*>(dest);
  if (len >= kBulkBytes) {
    std::memset(p, value, len);
    return;
  }
  while (len > 0 && !Aligned4(p)) {
    *p++ = value;
    --len;
  }
  const uint32_t w = 0x01010101u * value;
  while (len >= 64) {
    for (int i = 0; i < 16; ++i) Store32(p + 4 * i, w);
    p += 64;
    len -= 64;
  }
  while (len >= 4) {
    Store32(p, w);
    p += 4;
    len -= 4;
  }
  while (len > 0) {
    *p++ = value;
    --len;
  }
}

void mem_prim_set16(uint16_t* dest, size_t count, uint16_t value) {
  for (size_t i = 0; i < count; ++i) dest[i] = value;
}

void mem_prim_set32(uint32_t* dest, size_t count, uint32_t value) {
  for (size_t i = 0; i < count; ++i) dest[i] = value;
}

void mem_prim_move(void* dest, const void* src, size_t len) {
  auto* d = static_cast<unsigned char*>(dest);
  auto* s = static_cast<const unsigned char*>(src);
  if (len == 0 || d == s) return;
  if (len >= kBulkBytes) {
    std::memmove(d, s, len);
  } else if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s)) {
    MoveUp(d, s, len);
  } else {
    MoveDown(d, s, len);
  }
}

void mem_prim_move8(uint8_t* dest, const uint8_t* src, size_t count) {
  mem_prim_move(dest, src, count);
}

void mem_prim_move16(uint16_t* dest, const uint16_t* src, size_t count) {
  mem_prim_move(dest, src, count * sizeof(uint16_t));
}

void mem_prim_move32(uint32_t* dest, const uint32_t* src, size_t count) {
  mem_prim_move(dest, src, count * sizeof(uint32_t));
}

}  // extern "C"
