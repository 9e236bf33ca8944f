// Byte-order helpers of the share records. Share records are little-endian
// field by field; every reader and writer converts each 2- and 4-byte field
// through TSSwapByteOrder, which swaps only when g_nLittleEndian is 0 (the
// host is taken as little-endian from load on). Longer fields and byte
// strings are copied as they stand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

extern int g_nLittleEndian;

// Sets g_nLittleEndian back to 1 (also the tests' reset hook); returns 1.
int TSTestLittleEndian();
// Reverses a field of at most 4 bytes in place when g_nLittleEndian is 0.
inline void TSSwapByteOrder(void* buffer, uint32_t length) {
  if (g_nLittleEndian != 0 || length > 4) return;
  auto* bytes = static_cast<uint8_t*>(buffer);
  std::reverse(bytes, bytes + length);
}

// Both copy length bytes and then convert the destination; they return the
// position after the field. Inline: every field of every record comes
// through here.
inline const uint8_t* TSReadStream(const uint8_t* src, void* dest, uint32_t length) {
  std::memcpy(dest, src, length);
  TSSwapByteOrder(dest, length);
  return src + length;
}
inline uint8_t* TSWriteStream(uint8_t* dest, const void* src, uint32_t length) {
  std::memcpy(dest, src, length);
  TSSwapByteOrder(dest, length);
  return dest + length;
}

// Field readers write exactly the field's width at dest.
const uint8_t* TSReadBYTE(const uint8_t* src, void* dest);
const uint8_t* TSReadWORD(const uint8_t* src, void* dest);
const uint8_t* TSReadDWORD(const uint8_t* src, void* dest);
uint8_t* TSWriteBYTE(uint8_t* dest, uint8_t value);
uint8_t* TSWriteWORD(uint8_t* dest, uint16_t value);
uint8_t* TSWriteDWORD(uint8_t* dest, uint32_t value);
