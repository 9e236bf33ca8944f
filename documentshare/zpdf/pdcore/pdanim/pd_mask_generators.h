// The bit operations and generators that draw a filter effect's reveal
// mask: each generator receives a cleared mask of height + 2 rows (the two
// extra rows are scratch, never drawn) and sets the bits of the area its
// transition has reached at progress p.
//
// Rows are rowBytes long (16-pixel words); the most significant bit of a
// byte is the leftmost pixel. Every write is cut at the row's ends and at
// the buffer's height + 2 rows, so no argument can make a generator write
// outside a buffer of that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// ---- bit operations ------------------------------------------------------------

// Sets (set != 0) or clears the first n bits starting at row.
void SetMemory(uint32_t n, uint8_t* row, uint8_t set);
// Sets n bits: forward, the n bits starting at position; backward, the n
// bits that end just before position.
void SetMemoryByte(uint32_t n, uint8_t* position, uint8_t forward);
// Sets or clears bits [a, b) of a row of rowBytes bytes; b is cut at the
// row's end, nothing happens when a >= b.
void SetMemoryBytes(uint32_t a, uint32_t b, uint32_t rowBytes, uint8_t* row, uint8_t set);

// ---- random order of cells -------------------------------------------------------

// The order in which the random transitions reveal their cells (or bars):
// shuffled once on the first step and revealed from the front, so a step
// costs what it draws and never retries. The generator is the effect's
// own, so no process-wide state is touched; tests seed it.
class CPDRandomOrder {
 public:
  void Seed(uint32_t seed) { m_rng.seed(seed); }
  // Count of cells of the order in force; 0 when there is none.
  uint32_t Count() const { return static_cast<uint32_t>(m_order.size()); }
  uint32_t Revealed() const { return m_nRevealed; }
  // Reveals cells up to target (never fewer than already revealed) in an
  // order over n cells, building a new one when the count changed or p <= 0.
  // False when the order cannot be allocated.
  bool Advance(uint32_t n, uint32_t target, float p);
  // The cells revealed, in order.
  const uint32_t* Cells() const { return m_order.data(); }
  void Free();

 private:
  std::vector<uint32_t> m_order;
  uint32_t m_nRevealed = 0;
  std::mt19937 m_rng{0x5EED1E55u};
};

// What a generator reads besides the mask: the variant, whether the
// effect that owns it exits (-1: no owning effect), whether the object
// comes into view, and the random order of the random transitions.
struct tagPDMaskArgs {
  uint16_t subtype = 0;
  int exitEffect = -1;
  uint8_t transitionIn = 0;
  CPDRandomOrder* order = nullptr;
};

// ---- generators -----------------------------------------------------------------

using PDMaskGenerator = bool (*)(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);

namespace pdmask {
bool Barn(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Blinds(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Box(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool CheckerBoard(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Circle(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Diamond(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Dissolve(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Fade(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Image(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Pixelate(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Plus(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool RandomBar(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Slide(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Stretch(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Strips(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Wedge(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Wheel(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);
bool Wipe(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p);

// The generator of a filter type (1..18; fade 8 included), or null for a
// type that leaves the mask clear.
PDMaskGenerator ForFilterType(uint16_t filterType);
}  // namespace pdmask
