#include "appshare/tshapi/ts_alloc.h"

#include <cstdlib>

namespace {
// Larger requests are refused rather than tried: no share bitmap comes near.
constexpr uint64_t kMaxBlock = uint64_t(1) << 31;
}  // namespace

void* TShAllocMem(uint64_t size) {
  if (size > kMaxBlock) return nullptr;
  return std::malloc(size ? size_t(size) : 1);
}

void* TShReallocMem(void* block, uint64_t size) {
  if (size > kMaxBlock) return nullptr;
  return std::realloc(block, size ? size_t(size) : 1);
}

void TShFreeMem(void* block) { std::free(block); }
