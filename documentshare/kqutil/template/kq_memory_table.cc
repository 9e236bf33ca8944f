// The table grows 256 entries at a time and is never shrunk; free entries
// are chained through their link field, the highest index on top.
#include "documentshare/include/hmf/kq/kq_memory_table.h"

#include <cstdlib>
#include <new>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

struct Entry {
  uint32_t index;
  unsigned char* data;  // null while free
  uint32_t size;
  int32_t link;  // in use: reference count; free: next free index, -1 at the end
};

constexpr uint32_t kGrowBy = 256;

Entry* g_table = nullptr;
uint32_t g_count = 0;
int32_t g_free = -1;
bool g_initialized = false;

bool Grow() {
  if (g_count > 0x7FFFFFFFu - kGrowBy) return false;
  const uint32_t new_count = g_count + kGrowBy;
  void* p = std::realloc(g_table, sizeof(Entry) * new_count);
  if (p == nullptr) return false;
  g_table = static_cast<Entry*>(p);
  for (uint32_t i = g_count; i < new_count; ++i) {
    g_table[i].index = i;
    g_table[i].data = nullptr;
    g_table[i].size = 0;
    g_table[i].link = g_free;
    g_free = static_cast<int32_t>(i);
  }
  g_count = new_count;
  return true;
}

// Null when the handle does not name a live block.
Entry* Lookup(uint32_t handle) {
  if (handle == 0 || handle > g_count) return nullptr;
  Entry* e = &g_table[handle - 1];
  if (e->data == nullptr || e->link <= 0) return nullptr;
  return e;
}

uint32_t CheckRange(uint32_t handle, uint32_t offset, const void* buffer, const uint32_t* length,
                    Entry** out) {
  if (!g_initialized) return KQMEM_NOT_INITIALIZED;
  Entry* e = Lookup(handle);
  if (e == nullptr) return KQMEM_INVALID_HANDLE;
  if (length == nullptr) return KQMEM_BAD_REQUEST;
  if (uint64_t(offset) + *length > e->size) return KQMEM_OUT_OF_RANGE;
  if (*length != 0 && buffer == nullptr) return KQMEM_BAD_REQUEST;
  *out = e;
  return KQMEM_OK;
}

}  // namespace

extern "C" {

uint32_t KQMemoryAlloc(uint32_t size, uint32_t* handle) {
  if (size == 0 || size > KQMEM_MAX_BLOCK || handle == nullptr) return KQMEM_BAD_REQUEST;
  g_initialized = true;
  if (g_free < 0 && !Grow()) return KQMEM_OUT_OF_MEMORY;
  Entry& e = g_table[g_free];
  unsigned char* data = new (std::nothrow) unsigned char[size];
  if (data == nullptr) return KQMEM_OUT_OF_MEMORY;  // the entry stays on the free list
  g_free = e.link;
  e.data = data;
  e.size = size;
  e.link = 1;
  *handle = e.index + 1;
  return KQMEM_OK;
}

uint32_t KQMemoryAddRef(uint32_t handle) {
  if (!g_initialized) return KQMEM_NOT_INITIALIZED;
  Entry* e = Lookup(handle);
  if (e == nullptr) return KQMEM_INVALID_HANDLE;
  if (e->link == INT32_MAX) return KQMEM_BAD_REQUEST;
  ++e->link;
  return KQMEM_OK;
}

uint32_t KQMemoryRelease(uint32_t handle) {
  if (!g_initialized) return KQMEM_NOT_INITIALIZED;
  Entry* e = Lookup(handle);
  if (e == nullptr) return KQMEM_INVALID_HANDLE;
  if (--e->link == 0) {
    delete[] e->data;
    e->data = nullptr;
    e->size = 0;
    e->link = g_free;
    g_free = static_cast<int32_t>(e->index);
  }
  return KQMEM_OK;
}

uint32_t KQMemoryGetSize(uint32_t handle, uint32_t* size) {
  if (!g_initialized) return KQMEM_NOT_INITIALIZED;
  Entry* e = Lookup(handle);
  if (e == nullptr) return KQMEM_INVALID_HANDLE;
  if (size == nullptr) return KQMEM_BAD_REQUEST;
  *size = e->size;
  return KQMEM_OK;
}

uint32_t KQMemoryWrite(uint32_t handle, uint32_t offset, const void* src, const uint32_t* length) {
  Entry* e = nullptr;
  const uint32_t rc = CheckRange(handle, offset, src, length, &e);
  if (rc != KQMEM_OK) return rc;
  const uint32_t n = *length;
  if (n != 0) memmove_s(e->data + offset, n, src, n);
  return KQMEM_OK;
}

uint32_t KQMemoryRead(uint32_t handle, uint32_t offset, void* dest, const uint32_t* length) {
  Entry* e = nullptr;
  const uint32_t rc = CheckRange(handle, offset, dest, length, &e);
  if (rc != KQMEM_OK) return rc;
  const uint32_t n = *length;
  if (n != 0) memmove_s(dest, n, e->data + offset, n);
  return KQMEM_OK;
}

void KQMemoryResetForTesting(void) {
  for (uint32_t i = 0; i < g_count; ++i) delete[] g_table[i].data;
  std::free(g_table);
  g_table = nullptr;
  g_count = 0;
  g_free = -1;
  g_initialized = false;
}

}  // extern "C"
