// Buffers the crypto platform hands out; the caller releases them with
// ICmCrypto::Free.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

// n zero bytes (at least one), or null when out of memory.
inline unsigned char* CmNewBytes(std::size_t n) { return new (std::nothrow) unsigned char[n ? n : 1](); }

// A copy of n bytes (n may be 0), or null when out of memory.
inline unsigned char* CmNewCopy(const void* data, std::size_t n) {
  unsigned char* p = CmNewBytes(n);
  if (p && n) std::memcpy(p, data, n);
  return p;
}

// The whole text and a terminating zero.
inline char* CmNewText(const std::string& text) {
  unsigned char* p = CmNewBytes(text.size() + 1);
  if (p) std::memcpy(p, text.data(), text.size());
  return reinterpret_cast<char*>(p);
}
