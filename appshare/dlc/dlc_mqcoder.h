// The DLC codec's adaptive binary arithmetic coder. The interval width is
// kept as an index into an exponential table (eight steps per octave), so a
// symbol costs additions and look-ups only; probabilities adapt through a
// 126-state machine or come from the caller as a table shift. Bytes leave
// through a one-byte cache with a count of pending 0xFF bytes that absorbs
// carries. The same object decodes.
#pragma once

#include <cstddef>
#include <cstdint>

// Interval widths: entry i (-178..65) through ExponentTable[i].
extern const uint32_t* const ExponentTable;

struct PriorityTableEntry {
  int16_t mpsAdjust;
  int16_t lpsShift;
  uint8_t nextLps;
  uint8_t nextMps;
  uint8_t mpsSymbol;
  uint8_t zero;
};
extern const PriorityTableEntry* const PriorityTable;      // 126 states
extern const float* const Probability2ShiftTable;         // 128 thresholds
extern const int32_t* const Shift2AdjustTable;            // 128 entries

// A context: the state number 0..125.
using _PriorityTableIndex = uint32_t;

// The shift index h (the shift is -h) for an explicit LPS probability p.
int ProbabilityToShiftIndex(float p);

// Growable byte buffer; an assigned buffer is the caller's memory, which is
// never freed or grown in place.
class CCoderBuffer {
 public:
  CCoderBuffer() = default;
  CCoderBuffer(const CCoderBuffer&) = delete;
  CCoderBuffer& operator=(const CCoderBuffer&) = delete;
  ~CCoderBuffer();

  bool ReAlloc(uint64_t size);
  bool Write(const uint8_t* bytes, size_t n);
  void AssignBuffer(const uint8_t* bytes, size_t n);
  // Hands the owned block (general heap) to the caller; the buffer is empty after.
  uint8_t* Release();

  uint8_t* start = nullptr;
  uint8_t* position = nullptr;
  uint8_t* end = nullptr;
  int assigned = 0;
};

class CMQCoder {
 public:
  // Coding side. The owner has started the buffer (its size is the owner's).
  void StartCompress();
  void CompressOneBit(_PriorityTableIndex* context, int bit);
  void CompressOneBit2(int bit, int shift, int adjust, int mps);
  void CompressRenormalization();
  int FinishCompress();

  // Decoding side: covers all but the last four bytes; V is loaded by the
  // owner after its own header bytes (LoadCodeRegister).
  int StartDecompress(const uint8_t* bytes, size_t length);
  bool ReadByte(uint8_t* b);
  bool LoadCodeRegister();
  // 0 when the input ran out; the section is then failed.
  int DecompressOneBit(_PriorityTableIndex* context, int* bit);
  int DecompressOneBit2(int* bit, int shift, int adjust, int mps);
  int DecompressRenormalization();
  int FinishDecompress() { return error == 0; }

  CCoderBuffer buffer;
  uint32_t V = 0;
  uint32_t A = 0x40000000;
  int32_t E = 64;
  uint8_t cache = 0;
  uint8_t cacheValid = 0;
  uint8_t error = 0;
  uint32_t pending = 0;
  uint8_t staging[64] = {};
  uint8_t* stagingPosition = staging;
  uint8_t* stagingEnd = staging + 64;
  uint32_t trailing = 0;
  // Symbols coded or decoded since the start (a measure, not part of the state).
  uint64_t decisions = 0;
  // Set when the output buffer could not grow; the owner fails the section.
  bool outOfMemory = false;

 private:
  void Emit(uint8_t b);
  void FlushStaging();
  void CodeMps(uint32_t d, int adjust);
};
