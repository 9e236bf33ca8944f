// The document engine's allocation entry points (one size limit, the C
// allocator) and the deep-copy rules of its tagged value tagPDVariantEx.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks of 2^31 bytes or more are refused.
void* PDAllocMem(size_t size);
void* PDAllocMem0(size_t size);
void PDFreeMem(void* p);
// Null on failure; the old block then stays valid.
void* PDReallocMem(void* p, size_t size);
void* PDCalloc(size_t count, size_t size);
int PDZeroMem(void* p, size_t len);

// Test hook: the PDAllocMem calls since the last reset (PDAllocMem0 and
// PDReallocMem of null included) and the size of the newest one; while
// failing is set, every call answers null. Reset clears all three.
struct PDAllocMemStats {
  uint64_t calls;
  size_t lastSize;
};
PDAllocMemStats PDAllocMemGetStats();
void PDAllocMemSetFailing(bool failing);
// Calls numbered from 1 since the last reset fail from call n on (0: off),
// so a test can let the first allocations of a function succeed.
void PDAllocMemFailFrom(uint64_t n);
void PDAllocMemResetStats();

struct tagPDStrA {
  uint32_t length;  // characters without the terminator
  char* chars;
};

struct tagPDStrW {
  uint32_t length;  // 16-bit units without the terminator
  uint16_t* units;
};

struct tagPDVdData {
  uint32_t size;  // bytes
  unsigned char* bytes;
};

// Type codes; 10, 11, 12 and -1 own memory from PDAllocMem.
enum {
  kPDVarInt8 = 1,
  kPDVarUInt8 = 2,
  kPDVarChar = 3,
  kPDVarInt16 = 4,
  kPDVarUInt16 = 5,
  kPDVarInt32 = 6,
  kPDVarUInt32 = 7,
  kPDVarFloat = 8,
  kPDVarDouble = 9,
  kPDVarStrA = 10,
  kPDVarData = 11,
  kPDVarStrW = 12,
  kPDVarBlock = -1,
};

struct tagPDVariantEx {
  int32_t type;
  union {
    uint32_t words[4];
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    float f;
    double d;
    tagPDStrA strA;
    tagPDVdData data;
    tagPDStrW strW;
    struct {
      uint32_t w1;
      uint32_t size;  // bytes
      void* bytes;
    } block;
  };
};

void PDVdDataInit(tagPDVdData* v);
void PDVdDataClear(tagPDVdData* v);
// dest's previous memory is not freed.
bool PDVdDataCopy(tagPDVdData* dest, const tagPDVdData* src);

tagPDStrA clonePDStrinA(const tagPDStrA& s);
tagPDStrW clonePDStringW(const tagPDStrW& s);
tagPDStrA assignPDStringA(const char* p, uint32_t n);

void PDVariantInit(tagPDVariantEx* v);
void PDVariantClear(tagPDVariantEx* v);
// dest's previous contents are not freed.
bool PDVariantCopy(tagPDVariantEx* dest, const tagPDVariantEx* src);
