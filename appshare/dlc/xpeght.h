// The compact form of an xpeg hollow table: a header byte, then a bit map or
// the run lengths of a serpentine scan (long runs kept aside as large codes,
// short ones as bytes or Golomb codes). Tables hold one byte, 0 or 1, per
// 8x8 block, row-major.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kXpeghtBufSize = 1600;
constexpr int kXpeghtMaxLarge = 50;

// Per-call scratch of the coder; no allocation.
struct XpeghtWork {
  uint8_t runs[kXpeghtBufSize];
  uint8_t out[kXpeghtBufSize];
  uint16_t largePos[kXpeghtMaxLarge];
  uint16_t largeLen[kXpeghtMaxLarge];  // run length - 256
  int nRuns = 0;
  int nLarge = 0;
  bool abandoned = false;
  bool overflow = false;
  bool firstZero = false;
  bool golomb = false;
  double ratio = 0;
};

// Returns the form (in work.out) and its length, header byte included.
const uint8_t* xpeght_encode(XpeghtWork& work, const uint8_t* table, int width, int height,
                             int* length);

// Restores the table (B bytes) from a form of `length` bytes; 1 on success.
int xpeght_decode(XpeghtWork& work, const uint8_t* form, size_t length, int width, int height,
                  uint8_t* table);
