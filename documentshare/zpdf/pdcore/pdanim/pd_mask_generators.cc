/*
 * Draws the one-bit masks of animated transitions: for a progress p, the bits uncovered so far are
 * set in a buffer of H + 2 rows of R bytes. ForFilterType picks a generator, which wraps the
 * buffer in a Canvas, turns p into widths and row counts, and draws through Canvas calls that end
 * in ApplyBits, memset or memcpy. The shapes are rebuilt from p on every call, so the buffer has
 * to be cleared first. Only the random generators carry state between calls, in the CPDRandomOrder
 * passed with the arguments. A generator returns false when it cannot work with its arguments or
 * gets no memory.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_mask_generators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"

// ---- bit operations ------------------------------------------------------------

void SetMemory(uint32_t n, uint8_t* row, uint8_t set) {
  // Bits count from the high bit of row[0]. With n = 11 and set nonzero, one whole byte becomes
  // 0xFF and row[1] takes three more bits: 0xFF00 >> 3 is 0x1FE0, cut to 0xE0. Clearing the same
  // run keeps row[1] & 0x1F.
  if (n == 0 || row == nullptr) return;
  const uint32_t whole = n / 8, rest = n % 8;
  std::memset(row, set != 0 ? 0xFF : 0x00, whole);
  // At a byte boundary row[whole] is already the byte after the run and may lie past the buffer,
  // so it must not even be read.
  if (rest == 0) return;
  if (set != 0) {
    row[whole] |= static_cast<uint8_t>(0xFF00u >> rest);
  } else {
    row[whole] &= static_cast<uint8_t>(0xFFu >> rest);
  }
}

// Sets n bits starting at `position`, or, when `forward` is 0, the n bits that end just before it.
// Going backward with n = 11 fills position[-1] and the three low bits of position[-2] (0xFF >> 5
// = 0x07), so the caller must own the bytes before `position`.
void SetMemoryByte(uint32_t n, uint8_t* position, uint8_t forward) {
  if (n == 0 || position == nullptr) return;
  if (forward != 0) {
    SetMemory(n, position, 1);
    return;
  }
  const uint32_t whole = n / 8, rest = n % 8;
  std::memset(position - whole, 0xFF, whole);
  if (rest != 0) position[-static_cast<ptrdiff_t>(whole) - 1] |= static_cast<uint8_t>(0xFFu >> (8 - rest));
}

namespace {

// Bits [a, b) of one row, already cut to the row. Whole bytes by memset,
// at most two partial bytes.
[[gnu::always_inline]] inline void ApplyBits(uint8_t* row, uint64_t a, uint64_t b, bool set) {
  if (a >= b) return;
  uint64_t first = a / 8, last = (b - 1) / 8;
  // For [3, 13) the head mask is 0xFF >> 3 = 0x1F in byte 0, and the tail mask is 0xFF00 >> 5 cut
  // to 0xF8 in byte 1. Bit b - 1 = 12 is the last one inside, which is why the tail is worked out
  // from b - 1; from b itself a run ending on a byte boundary would touch the next byte.
  const uint8_t head = static_cast<uint8_t>(0xFFu >> (a % 8));
  const uint8_t tail = static_cast<uint8_t>(0xFF00u >> (((b - 1) % 8) + 1));
  // Within one byte both limits apply at once, so the masks are intersected; applying them in turn
  // would set the whole union.
  if (first == last) {
    const uint8_t m = head & tail;
    row[first] = set ? (row[first] | m) : (row[first] & ~m);
    return;
  }
  row[first] = set ? (row[first] | head) : (row[first] & ~head);
  row[last] = set ? (row[last] | tail) : (row[last] & ~tail);
  if (last > first + 1) std::memset(row + first + 1, set ? 0xFF : 0x00, last - first - 1);
}

}  // namespace

void SetMemoryBytes(uint32_t a, uint32_t b, uint32_t rowBytes, uint8_t* row, uint8_t set) {
  if (row == nullptr) return;
  // The row length in bits is taken in 64 bits because rowBytes * 8 can overflow 32. A start at or
  // past the cut end leaves an empty run, which ApplyBits ignores.
  const uint64_t end = std::min<uint64_t>(b, uint64_t{rowBytes} * 8);
  ApplyBits(row, a, end, set != 0);
}

// ---- random order ------------------------------------------------------------------

bool CPDRandomOrder::Advance(uint32_t n, uint32_t target, float p) {
  // A p of 0 or less starts a new run of the transition, and a changed n makes the old permutation
  // useless, so both drop the order. Otherwise the same permutation serves every step, which keeps
  // cells uncovered once they have been shown.
  if (p <= 0 || m_order.size() != n) Free();
  if (m_order.empty() && n > 0) {
    try {
      m_order.resize(n);
    } catch (const std::bad_alloc&) {
      Free();
      return false;
    }
    for (uint32_t i = 0; i < n; ++i) m_order[i] = i;
    std::shuffle(m_order.begin(), m_order.end(), m_rng);
  }
  // The count never falls while an order is kept: with 40 cells shown, a later target of 30 still
  // leaves 40. The first m_nRevealed entries of m_order are the uncovered cells.
  m_nRevealed = std::max(m_nRevealed, std::min(target, n));
  return true;
}

void CPDRandomOrder::Free() {
  // Swapping with an empty vector gives the storage back, where clear() would keep the capacity.
  // The order is then empty, so the next Advance with n > 0 shuffles afresh.
  std::vector<uint32_t>().swap(m_order);
  m_nRevealed = 0;
}

// ---- generators -------------------------------------------------------------------

namespace {

int64_t RoundF(float v) { return PDRound<int64_t>(v); }
int64_t RoundD(double v) { return PDRound<int64_t>(v); }
// A NaN is answered with 0 before the conversion.
int64_t FloorD(double v) { return std::isnan(v) ? 0 : PDTruncate<int64_t>(std::floor(v)); }
// Integer division that answers 0 for a zero divisor (empty staircases).
int64_t Div(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// Div(a + s * i, d) for i = 0, 1, ..., n - 1 in turn, the staircase of a
// row-by-row pass. Where the numerator stays non-negative over the run and
// d is positive, each value comes from the last by adding the quotient and
// remainder of s, without a division; otherwise every value is divided
// out. Either way the values are Div's.
class Ramp {
 public:
  // `n` is the number of Next calls the caller will make. The numerator is linear in i, so
  // checking its first and last values covers the run. Calling Next more often than n can take the
  // numerator below 0, where the stepped value is a floor while Div cuts toward 0.
  Ramp(int64_t a, int64_t s, int64_t d, int64_t n) : m_a(a), m_s(s), m_d(d) {
    m_stepped = d > 0 && a >= 0 && (n <= 0 || a + s * (n - 1) >= 0);
    if (!m_stepped) return;
    m_q = a / d;
    m_r = a % d;
    m_sq = s / d;
    m_sr = s % d;
    // C++ gives s % d the sign of s, but Next expects a remainder step in [0, d). For a = 10, s =
    // -3, d = 4 the step becomes quotient -1, remainder 1, and four calls give 2, 1, 1, 0, the
    // same as 10/4, 7/4, 4/4, 1/4.
    if (m_sr < 0) {
      m_sr += d;
      --m_sq;
    }
  }
  // The value for the next i.
  [[gnu::always_inline]] int64_t Next() {
    if (!m_stepped) return Div(m_a + m_s * m_i++, m_d);
    const int64_t q = m_q;
    m_q += m_sq;
    m_r += m_sr;
    // Both remainders are below m_d, so their sum is below 2 * m_d and one carry is enough.
    if (m_r >= m_d) {
      m_r -= m_d;
      ++m_q;
    }
    return q;
  }

 private:
  int64_t m_a, m_s, m_d;
  int64_t m_i = 0;
  bool m_stepped = false;
  int64_t m_q = 0, m_r = 0, m_sq = 0, m_sr = 0;
};

// One mask of H + 2 rows; every operation is cut to the buffer.
class Canvas {
 public:
  Canvas(uint16_t w, uint16_t h, uint8_t* bits, uint32_t r)
      : W(w), H(h), R(r), B(int64_t{r} * 8), F(int64_t{r} * 4), m_bits(bits) {}

  uint8_t* Row(int64_t r) const {
    // Rows H and H + 1 are valid targets: several shapes mirror row i to H - i or round half of an
    // odd H up and so reach row H. A buffer of only H rows would be overrun.
    if (m_bits == nullptr || r < 0 || r >= int64_t{H} + 2) return nullptr;
    return m_bits + static_cast<size_t>(r) * R;
  }
  void Bits(int64_t r, int64_t a, int64_t b, bool set = true) const {
    uint8_t* row = Row(r);
    if (row == nullptr) return;
    // Clamping both ends lets callers pass widths that are negative or too large: a run wholly
    // outside collapses to a == b and draws nothing.
    a = std::clamp<int64_t>(a, 0, B);
    b = std::clamp<int64_t>(b, 0, B);
    ApplyBits(row, static_cast<uint64_t>(a), static_cast<uint64_t>(b), set);
  }
  void First(int64_t r, int64_t n, bool set = true) const { Bits(r, 0, n, set); }
  // A negative n counts as 0. An n above B puts the start below 0, and Bits cuts it to the whole
  // row.
  void Last(int64_t r, int64_t n, bool set = true) const { Bits(r, B - std::max<int64_t>(n, 0), B, set); }
  void Fwd(int64_t r, int64_t w) const { Bits(r, F, F + w); }
  void Bwd(int64_t r, int64_t w) const { Bits(r, F - w, F); }
  void Rows(int64_t a, int64_t b) const {
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, int64_t{H} + 2);
    if (a >= b || m_bits == nullptr) return;
    std::memset(m_bits + static_cast<size_t>(a) * R, 0xFF, static_cast<size_t>(b - a) * R);
  }
  void RightHalf(int64_t a, int64_t b) const {
    // The halves split at byte R / 2, which is the bit centre F only when R is even. With R = 5
    // the split is at bit 16 while F is 20.
    for (int64_t r = std::max<int64_t>(a, 0); r < b; ++r) {
      uint8_t* row = Row(r);
      if (row == nullptr) return;
      std::memset(row + R / 2, 0xFF, R - R / 2);
    }
  }
  void LeftHalf(int64_t a, int64_t b) const {
    for (int64_t r = std::max<int64_t>(a, 0); r < b; ++r) {
      uint8_t* row = Row(r);
      if (row == nullptr) return;
      std::memset(row, 0xFF, R / 2);
    }
  }
  // Copies row `from` into rows [a, b). Rows of no bytes take nothing
  // (their pattern is an empty scratch row, with no storage).
  void CopyRow(const uint8_t* from, int64_t a, int64_t b) const {
    if (from == nullptr || R == 0) return;
    for (int64_t r = std::max<int64_t>(a, 0); r < b; ++r) {
      uint8_t* row = Row(r);
      if (row == nullptr) return;
      std::memcpy(row, from, R);
    }
  }

  // W and H are the mask's pixels, R the bytes per row, B the bits per row and F the middle bit of
  // the row. B includes padding, so shapes measured with B or F are centred on the stored row and
  // not on W. Held in 64 bits, the products in the width formulas do not overflow.
  const int64_t W, H, R, B, F;

 private:
  uint8_t* m_bits;
};

// A scratch row of R bytes, cleared; empty on failure.
std::vector<uint8_t> ScratchRow(uint32_t R, bool& ok) {
  std::vector<uint8_t> v;
  try {
    v.assign(R, 0);
    ok = true;
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  return v;
}

void ScratchBits(std::vector<uint8_t>& row, int64_t a, int64_t b) {
  const int64_t B = static_cast<int64_t>(row.size()) * 8;
  a = std::clamp<int64_t>(a, 0, B);
  b = std::clamp<int64_t>(b, 0, B);
  ApplyBits(row.data(), static_cast<uint64_t>(a), static_cast<uint64_t>(b), true);
}

// The chord widths of an ellipse or a diamond are drawn centred, one row
// each, from row (H - count) >> 1; set opens, clear closes.
void DrawCentred(const Canvas& c, const std::vector<int64_t>& widths, bool set) {
  const int64_t count = static_cast<int64_t>(widths.size());
  // Each run is centred on W and not on the padded row: with W = 10 a width of 4 covers bits [3,
  // 7).
  const int64_t top = (c.H - count) >> 1;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t a = (c.W - widths[i]) >> 1;
    c.Bits(top + i, a, a + widths[i], set);
  }
}

}  // namespace

namespace pdmask {

bool Barn(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  const Canvas c(W, H, bits, R);
  switch (args.subtype) {
    case 1: {
      // Two flaps close in from the row ends. Each is B / 2 * p bits wide, so they meet in the
      // middle at p = 1.
      const int64_t n = RoundF(static_cast<float>(c.B) / 2 * p);
      for (int64_t r = 0; r < H; ++r) {
        c.First(r, n);
        c.Last(r, n);
      }
      break;
    }
    case 2: {
      const int64_t n = std::min<int64_t>(RoundF(static_cast<float>(W) * p), W);
      // Taking W - a as the end keeps the gap on both sides equal when W - n is odd: for W = 9 and
      // n = 4, a is 2 and the run is [2, 7).
      const int64_t a = (W - n) >> 1;
      for (int64_t r = 0; r < H; ++r) c.Bits(r, a, W - a);
      break;
    }
    case 3: {
      const int64_t n = RoundF(static_cast<float>(H) / 2 * p);
      c.Rows(0, n);
      c.Rows(H - std::max<int64_t>(n, 0), H);
      break;
    }
    case 4: {
      const int64_t n = std::min<int64_t>(RoundF(static_cast<float>(H) * p), H);
      const int64_t a = (H - n) >> 1;
      c.Rows(a, a + n);
      break;
    }
    default:
      break;
  }
  return true;
}

bool Blinds(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  if (args.exitEffect < 0) return false;
  const Canvas c(W, H, bits, R);
  const bool exit = args.exitEffect != 0;
  if (args.subtype == 5) {
    const float b = static_cast<float>(H) / 6;
    const int64_t s = static_cast<int64_t>(std::floor(b));
    // A blind may not grow past its own band of s rows, since rounding b * p can give more than
    // the floor of b. For H = 60 the bands are 10 rows; at p = 0.5 the first one covers rows 0 to
    // 4, or 5 to 9 for an exit effect, which grows from the far edge of each band.
    const int64_t d = std::min<int64_t>(RoundF(b * p), s);
    for (int64_t k = 0; k < 6; ++k) {
      if (exit) {
        c.Rows((k + 1) * s - d, (k + 1) * s);
      } else {
        c.Rows(k * s, k * s + d);
      }
    }
  } else if (args.subtype == 6) {
    const float b = static_cast<float>(W) / 6;
    const int64_t s = RoundF(b);
    const int64_t d = std::min<int64_t>(RoundF(b * p), s);
    bool ok = false;
    // The vertical blinds look the same in every row, so one pattern row is built and copied H
    // times.
    std::vector<uint8_t> row = ScratchRow(R, ok);
    if (!ok) return false;
    for (int64_t k = 0; k < 6; ++k) {
      if (exit) {
        ScratchBits(row, (k + 1) * s - d, (k + 1) * s);
      } else {
        ScratchBits(row, k * s, k * s + d);
      }
    }
    c.CopyRow(row.data(), 0, H);
  }
  return true;
}

bool Box(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  const Canvas c(W, H, bits, R);
  if (args.subtype == 7) {
    // The frame closes inward. With H = 8, B = 16 and p = 0.5, rows 0 to 1 and 6 to 7 are full (g
    // = 2), and the H - k = 4 rows between them get n = 4 bits at each end.
    const int64_t n = RoundF(static_cast<float>(c.B) * p / 2);
    const int64_t g = RoundF(static_cast<float>(H) * p / 2);
    const int64_t k = static_cast<int64_t>(std::floor(static_cast<float>(H) * p));
    c.Rows(0, g);
    for (int64_t i = 0; i < H - k; ++i) {
      c.First(g + i, n);
      c.Last(g + i, n);
    }
    c.Rows(H - std::max<int64_t>(g, 0), H);
  } else if (args.subtype == 8) {
    // The box grows from the centre. v and g are held to the mask size, which keeps a and top from
    // going negative.
    const int64_t v = std::min<int64_t>(RoundF(static_cast<float>(H) * p), H);
    const int64_t g = std::min<int64_t>(RoundF(static_cast<float>(W) * p), W);
    const int64_t a = (W - g) >> 1, top = (H - v) >> 1;
    for (int64_t r = top; r < top + v; ++r) c.Bits(r, a, a + g);
  }
  return true;
}

bool Circle(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  if (args.subtype != 7 && args.subtype != 8) return true;
  const Canvas c(W, H, bits, R);
  const bool closing = args.subtype == 7;
  // The closing form fills the mask and then clears an ellipse that shrinks with 1 - p; the
  // opening form sets one that grows with p.
  const float q = closing ? 1 - p : p;
  if (closing) c.Rows(0, H);
  // The axes reach twice the mask's size at q = 1 because an ellipse that only touched the edges
  // would miss the corners. Chords are clamped to W and rows to H, so the part outside is never
  // drawn.
  const int64_t g = RoundF(2.0f * static_cast<float>(W) * q);
  const int64_t h = std::max<int64_t>(RoundF(2.0f * static_cast<float>(H) * q), 0);
  const int64_t count = std::min<int64_t>(H, h);
  if (count <= 0) return true;
  std::vector<int64_t> chord;
  try {
    chord.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int64_t rx = g / 2, ry = h / 2;
  // l is the squared ratio of the half axes, so a row i away from the centre has the half chord
  // sqrt(rx² - l * i²). A ry of 0 would divide by zero and gives 0 instead.
  const float l = ry != 0 ? static_cast<float>(rx * rx) / static_cast<float>(ry * ry) : 0.0f;
  const int64_t r2 = rx * rx;
  const int64_t m = count >> 1;
  for (int64_t i = 0; i < m; ++i) {
    // Rounding can take the radicand just below 0 near the poles.
    const float under = std::max(0.0f, static_cast<float>(r2) - l * static_cast<float>(i * i));
    const int64_t w = std::clamp<int64_t>(RoundF(2.0f * std::sqrt(under)), 0, W);
    // The chords are stored from the middle outward, one value for the rows above and below the
    // centre. With count = 4, i = 0 fills entry 1 and i = 1 fills entries 0 and 2. The pairs end
    // at index 2m - 2, so the last entry takes its width from entry 0.
    chord[m - 1 - i] = chord[m - 1 + i] = w;
  }
  chord[count - 1] = chord[0];
  DrawCentred(c, chord, !closing);
  return true;
}

bool Diamond(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  if (args.subtype != 7 && args.subtype != 8) return true;
  const Canvas c(W, H, bits, R);
  const bool closing = args.subtype == 7;
  const float q = closing ? 1 - p : p;
  if (closing) c.Rows(0, H);
  // As with the ellipse, the diamond is twice the mask's size at q = 1. At H / 2 rows from the
  // centre its width is then still about W, which covers the corners.
  const int64_t g = RoundF(2.0f * static_cast<float>(W) * q);
  const int64_t h = std::max<int64_t>(RoundF(2.0f * static_cast<float>(H) * q), 0);
  const int64_t count = std::min<int64_t>(H, h);
  if (count <= 0) return true;
  std::vector<int64_t> width;
  try {
    width.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Widths shrink in fixed point with 8 fraction bits. For g = 100 and h = 50 the step is 25600 /
  // 25 = 1024, or 4 bits per row, giving 100, 96, 92 from the centre outward. h is at least 1 here
  // because count is positive.
  const int64_t step = PDTruncate<int64_t>(static_cast<double>(g) * 256 / (static_cast<double>(h) * 0.5));
  int64_t acc = g * 256;
  const int64_t m = count >> 1;
  for (int64_t i = 0; i < m; ++i) {
    width[m - 1 - i] = width[m - 1 + i] = std::clamp<int64_t>(acc >> 8, 0, W);
    acc -= step;
  }
  width[count - 1] = width[0];
  DrawCentred(c, width, !closing);
  return true;
}

bool Dissolve(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  if (args.order == nullptr) return false;
  const Canvas c(W, H, bits, R);
  // The cell side is chosen for about 2048 cells whatever the size. For 1024 x 512, area is 524288
  // >> 11 = 256, the side is 16 and the grid 64 x 32 = 2048 cells. Tiny masks fall back to cells
  // of one pixel.
  const int64_t area = (int64_t{W} * H) >> 11;
  const int64_t cell = std::max<int64_t>(static_cast<int64_t>(std::floor(std::sqrt(static_cast<float>(area)))), 1);
  const int64_t cols = (W + cell - 1) / cell, rows = (H + cell - 1) / cell;
  const int64_t n = cols * rows;
  const int64_t target = std::clamp<int64_t>(RoundF(static_cast<float>(n) * p), 0, n);
  if (!args.order->Advance(static_cast<uint32_t>(n), static_cast<uint32_t>(target), p)) return false;
  if (n == 0) return true;
  // Revealed cells become marks; each cell row's pattern is built from
  // runs of marked cells and copied into its pixel rows (the mask arrives
  // cleared), so a step costs the mask's bytes whatever p is.
  std::vector<uint8_t> marks, pattern;
  try {
    marks.assign(static_cast<size_t>(n), 0);
    pattern.assign(R, 0);
  } catch (const std::bad_alloc&) {
    // Dropping the order on failure makes the next step begin with a new shuffle.
    args.order->Free();
    return false;
  }
  const uint32_t* cells = args.order->Cells();
  for (uint32_t i = 0; i < args.order->Revealed(); ++i) marks[cells[i]] = 1;
  for (int64_t row = 0; row < rows; ++row) {
    std::fill(pattern.begin(), pattern.end(), 0);
    bool any = false;
    for (int64_t col = 0; col < cols;) {
      if (marks[static_cast<size_t>(row * cols + col)] == 0) {
        ++col;
        continue;
      }
      int64_t end = col;
      while (end < cols && marks[static_cast<size_t>(row * cols + end)] != 0) ++end;
      // The last column and the last cell row can stick out of the mask, because cols and rows are
      // rounded up; both are cut to W and H.
      ScratchBits(pattern, cell * col, std::min<int64_t>(cell * end, W));
      any = true;
      col = end;
    }
    if (any) c.CopyRow(pattern.data(), cell * row, std::min<int64_t>(cell * (row + 1), H));
  }
  // The last step needs no further order, so its memory goes back at once.
  if (p >= 1) args.order->Free();
  return true;
}

// Leaves the mask untouched and reports success for any p.
bool Fade(const tagPDMaskArgs&, uint16_t, uint16_t, uint8_t*, uint32_t, float) { return true; }

bool Image(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float) {
  // Every row is set whole, padding included, and p has no influence.
  Canvas(W, H, bits, R).Rows(0, H);
  return true;
}

bool Pixelate(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  return Image(args, W, H, bits, R, p);
}

bool Plus(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  const Canvas c(W, H, bits, R);
  const int64_t n = RoundF(static_cast<float>(c.B) / 2 * p);
  if (args.subtype == 8) {
    const double f = static_cast<double>(H) / 2;
    // The bar's half height g and the start s are rounded so that s + g is always RoundD(f), which
    // holds the centre still as the bar grows. For H = 8 and p = 0.5, rows 2 to 5 are full and the
    // upright covers rows 0 to 2 and 6 to 8; row 8 is the first of the two extra rows.
    const int64_t g = RoundD(f * p);
    const int64_t s = RoundD(f) - g;
    c.Rows(s, s + 2 * g);
    for (int64_t i = 0; i <= s; ++i) {
      c.Bits(i, c.F - n, c.F + n);
      c.Bits(H - i, c.F - n, c.F + n);
    }
  } else if (args.subtype == 7) {
    // The four corners grow toward the centre and leave a shrinking plus. Row i is mirrored to H -
    // i, so the pair for i = 0 is rows 0 and H; using (H + 1) / 2 accounts for that extra row.
    const int64_t count = RoundD((static_cast<double>(H) + 1) / 2 * p);
    for (int64_t i = 0; i < count; ++i) {
      for (int64_t r : {i, H - i}) {
        c.First(r, n);
        c.Last(r, n);
      }
    }
  }
  return true;
}

bool RandomBar(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  if (args.subtype != 5 && args.subtype != 6) return true;
  if (args.order == nullptr) return false;
  const Canvas c(W, H, bits, R);
  const bool rowsKind = args.subtype == 5;
  const int64_t n = rowsKind ? H : W;
  const int64_t target = std::clamp<int64_t>(RoundF(static_cast<float>(n) * p), 0, n);
  if (!args.order->Advance(static_cast<uint32_t>(n), static_cast<uint32_t>(target), p)) return false;
  const uint32_t* cells = args.order->Cells();
  const uint32_t revealed = args.order->Revealed();
  // Marks for the fewer side: the revealed bars, or late in the run the
  // ones still hidden, between which every bar is revealed.
  const bool markHidden = 2ull * revealed > static_cast<uint64_t>(n);
  std::vector<uint8_t> marks;
  bool ok = true;
  std::vector<uint8_t> row = rowsKind ? std::vector<uint8_t>() : ScratchRow(R, ok);
  try {
    if (ok) marks.assign(static_cast<size_t>(n), markHidden ? 1 : 0);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    args.order->Free();
    return false;
  }
  if (markHidden) {
    for (int64_t i = revealed; i < n; ++i) marks[cells[i]] = 0;
  } else {
    for (uint32_t i = 0; i < revealed; ++i) marks[cells[i]] = 1;
  }
  // Runs of revealed bars are filled at once.
  for (int64_t k = 0; k < n;) {
    if (marks[static_cast<size_t>(k)] == 0) {
      ++k;
      continue;
    }
    int64_t end = k;
    if (markHidden) {
      // Late in the run the shown bars form long stretches, so memchr looks for the next hidden
      // bar; a null result means the stretch runs to n.
      const void* hidden = std::memchr(marks.data() + k, 0, static_cast<size_t>(n - k));
      end = hidden != nullptr ? static_cast<const uint8_t*>(hidden) - marks.data() : n;
    } else {
      while (end < n && marks[static_cast<size_t>(end)] != 0) ++end;
    }
    if (rowsKind) {
      c.Rows(k, end);
    } else {
      ScratchBits(row, k, end);
    }
    k = end;
  }
  // Column bars are collected in one pattern row and copied at the end, whereas row bars went
  // straight to the canvas.
  if (!rowsKind && args.order->Revealed() > 0) c.CopyRow(row.data(), 0, H);
  if (p >= 1) args.order->Free();
  return true;
}

namespace {

// The edge transitions shared by Slide, Stretch and Wipe.
enum class Edge { kFirstBits, kLastBits, kCentreBits, kTopRows, kBottomRows, kNone };

void DrawEdge(const Canvas& c, Edge e, float p) {
  const int64_t n = RoundF(static_cast<float>(c.B) * p), rows = RoundF(static_cast<float>(c.H) * p);
  switch (e) {
    case Edge::kFirstBits:
      for (int64_t r = 0; r < c.H; ++r) c.First(r, n);
      break;
    case Edge::kLastBits:
      for (int64_t r = 0; r < c.H; ++r) c.Last(r, n);
      break;
    case Edge::kCentreBits:
      for (int64_t r = 0; r < c.H; ++r) c.Bits(r, c.F - n, c.F + n);
      break;
    case Edge::kTopRows:
      c.Rows(0, rows);
      break;
    case Edge::kBottomRows:
      c.Rows(c.H - std::max<int64_t>(rows, 0), c.H);
      break;
    case Edge::kNone:
      break;
  }
}

}  // namespace

bool Slide(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  static constexpr Edge kEdges[] = {Edge::kLastBits, Edge::kFirstBits, Edge::kBottomRows, Edge::kTopRows};
  // The subtype indexes the table directly, so the range test must match its length. Other
  // subtypes draw nothing and still succeed; Stretch and Wipe do the same with their own ranges.
  if (args.subtype >= 10 && args.subtype <= 13) DrawEdge(Canvas(W, H, bits, R), kEdges[args.subtype - 10], p);
  return true;
}

bool Stretch(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  static constexpr Edge kEdges[] = {Edge::kCentreBits, Edge::kFirstBits, Edge::kLastBits, Edge::kTopRows,
                                    Edge::kBottomRows};
  if (args.subtype >= 9 && args.subtype <= 13) DrawEdge(Canvas(W, H, bits, R), kEdges[args.subtype - 9], p);
  return true;
}

bool Wipe(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  static constexpr Edge kEdges[] = {Edge::kFirstBits, Edge::kLastBits, Edge::kTopRows, Edge::kBottomRows};
  if (args.subtype >= 23 && args.subtype <= 26) DrawEdge(Canvas(W, H, bits, R), kEdges[args.subtype - 23], p);
  return true;
}


bool CheckerBoard(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  const Canvas c(W, H, bits, R);
  if (args.subtype == 9) {
    if (args.exitEffect < 0) return false;
    const bool exit = args.exitEffect != 0;
    int64_t sq = c.B / 7, cols = 7;
    // Squares narrower than 18 bits are widened to 18 and their number reduced to fit, with at
    // least one column. The bands below get a minimum of 5 rows in the same way.
    if (sq < 18) {
      sq = 18;
      cols = std::max<int64_t>(c.B / 18, 1);
    }
    int64_t sh = H / 10, bands = 10;
    if (sh < 5) {
      sh = 5;
      bands = H / 5;
    }
    const int64_t n = RoundF(static_cast<float>(sq) * p);
    bool okA = false, okC = false;
    std::vector<uint8_t> a = ScratchRow(R, okA), cRow = ScratchRow(R, okC);
    if (!okA || !okC) return false;
    // Cutting at W keeps the squares out of the row's padding, since ScratchBits itself stops only
    // at the end of the bytes.
    auto cut = [&](std::vector<uint8_t>& row, int64_t from, int64_t to) {
      ScratchBits(row, from, std::min<int64_t>(to, W));
    };
    for (int64_t k = 0; k < cols; ++k) {
      if (exit) {
        cut(a, sq * (k + 1) - n, sq * (k + 1));
      } else {
        cut(a, sq * k, sq * k + n);
      }
    }
    // Odd bands are shifted right by half a square. That leaves half a square open at the left
    // edge, to be filled as the tail of a square that starts before bit 0.
    const int64_t half = sq >> 1;
    if (p >= 0.5f) {
      cut(cRow, half + sq * (cols - 1), W);
      for (int64_t k = cols - 2; k >= 0; --k) {
        if (exit) {
          cut(cRow, half + sq * (k + 1) - n, half + sq * (k + 1));
        } else {
          cut(cRow, half + sq * k, half + sq * k + n);
        }
      }
      // The square before bit 0 starts at half - sq. With sq = 20 and p = 0.75, n is 15, so it
      // covers [-10, 5) and 5 bits show, which is n - half. In the exit form it grows from its
      // right end, so the whole half is already covered by p = 0.5.
      cut(cRow, 0, exit ? half : std::abs(n - half));
    } else {
      const int64_t n2 = std::min(n, half);
      for (int64_t k = cols - 1; k >= 0; --k) {
        if (exit) {
          cut(cRow, half + sq * (k + 1) - n2, half + sq * (k + 1));
        } else {
          cut(cRow, half + sq * k, half + sq * k + n2);
        }
      }
      if (exit) cut(cRow, half - n2, half);
    }
    for (int64_t b = 0; b < bands; ++b) c.CopyRow(b % 2 == 0 ? a.data() : cRow.data(), b * sh, b * sh + sh);
  } else if (args.subtype == 25) {
    int64_t sw = c.B / 14, cols = 14;
    if (sw < 9) {
      sw = 9;
      cols = c.B / 9;
    }
    int64_t sh = H / 5, rows = 5;
    if (sh < 10) {
      sh = 10;
      rows = H / 10;
    }
    const int64_t n = RoundF(static_cast<float>(sh) * p);
    // t is how far a shifted square has wrapped to the top of its cell after p = 0.5. For sh = 20
    // and p = 0.75, unshifted columns show rows 0 to 14 of each cell, shifted ones rows 0 to 4 and
    // 10 to 19: 15 rows in both cases.
    const int64_t t = RoundD(static_cast<double>(sh) * (static_cast<double>(p) - 0.5));
    const int64_t hr = RoundD(static_cast<double>(sh) / 2), hf = sh / 2;
    // Column k covers bits [sw k, sw (k + 1)); the margin to the right of
    // the last column is column `cols`, shifted by hr when odd. Columns
    // fall in three groups (unshifted, shifted by hf, the shifted margin);
    // a row shows some of the groups, so every row is one of eight
    // patterns, built once and copied.
    bool ok[3] = {false, false, false};
    std::vector<uint8_t> group[3] = {ScratchRow(R, ok[0]), ScratchRow(R, ok[1]), ScratchRow(R, ok[2])};
    if (!ok[0] || !ok[1] || !ok[2]) return false;
    for (int64_t k = 0; k <= cols; ++k) {
      const int64_t from = sw * k, to = k == cols ? c.B : sw * (k + 1);
      // An odd margin has its own group because its shift hr can differ from hf when sh is odd. An
      // even margin simply joins the unshifted columns.
      const int which = k % 2 == 0 ? 0 : k == cols ? 2 : 1;
      ScratchBits(group[which], from, to);
    }
    std::vector<uint8_t> combined[8];
    for (int m = 1; m < 8; ++m) {
      bool okM = false;
      combined[m] = ScratchRow(R, okM);
      if (!okM) return false;
      // Bit gi of m selects group gi, matching how the row loop below puts m together. Entry 0
      // stays empty, and a row with m = 0 is not copied.
      for (int gi = 0; gi < 3; ++gi) {
        if ((m >> gi & 1) == 0) continue;
        for (uint32_t i = 0; i < R; ++i) combined[m][i] |= group[gi][i];
      }
    }
    auto in = [](int64_t r, int64_t a, int64_t b) { return r >= a && r < b; };
    // Whether row r lies in a square of square row i of a column shifted
    // by `shift` (0: unshifted).
    auto covered = [&](int64_t r, int64_t shift) {
      // Rounding can push a shifted square past its own cell: if sh = 11 and hr rounds to 6, top +
      // hr + hr is 12 rows down. The square row above r's own is therefore tested as well.
      for (int64_t i = r / sh; i >= r / sh - 1 && i >= 0; --i) {
        if (i >= rows) continue;
        const int64_t top = i * sh;
        // 0 works as the mark for unshifted columns because sh is at least 10, which makes hf and
        // hr at least 5.
        if (shift == 0) {
          if (in(r, top, top + n)) return true;
        } else if (p <= 0.5f) {
          if (in(r, top + shift, top + shift + n)) return true;
        } else if (in(r, top, top + t) || in(r, top + shift, top + shift + hr)) {
          return true;
        }
      }
      return false;
    };
    for (int64_t r = 0; r < int64_t{H} + 2; ++r) {
      const int m = (covered(r, 0) ? 1 : 0) | (covered(r, hf) ? 2 : 0) | (covered(r, hr) ? 4 : 0);
      if (m != 0) c.CopyRow(combined[m].data(), r, r + 1);
    }
  }
  return true;
}

bool Strips(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  // An empty mask must stop here, since M % m below would divide by zero.
  if (W == 0 || H == 0) return false;
  uint16_t sub = args.subtype;
  if (sub < 14 || sub > 17) return false;
  if (args.transitionIn != 0) sub = static_cast<uint16_t>(31 - sub);  // 14<->17, 15<->16
  const Canvas c(W, H, bits, R);
  int64_t n = 0, count = 0;
  if (W == H) {
    n = std::max<int64_t>(H / 14, 1);
    count = 14;
  } else {
    // The band height n grows with the aspect ratio. For 640 x 480: s = 34, half = 17, q = 1, r =
    // 160, so n = 34 + floor(5.67) = 39. That gives count = 12 bands over 468 rows and leaves 12
    // rows for the remainder.
    const int64_t m = std::min<int64_t>(W, H), M = std::max<int64_t>(W, H);
    const int64_t s = std::max<int64_t>(m / 14, 1);
    const int64_t half = std::max<int64_t>(s >> 1, 1);
    const int64_t q = M / m, r = M % m;
    n = s + (q - 1) * half +
        static_cast<int64_t>(std::floor(static_cast<float>(r) / static_cast<float>(m) * static_cast<float>(half)));
    count = H / n;
  }
  // pos runs over H + B so that the band starting last can still cross the whole row: a band
  // lagging by lag rows is full once pos exceeds B + lag.
  int64_t pos = static_cast<int64_t>(std::floor(p * static_cast<float>(c.H + c.B)));
  const bool lastBits = sub == 16 || sub == 17;
  // Draws the part of rows [r0, r1) reached so far. Each band starts n * i behind the first, which
  // makes the staircase edge.
  auto band = [&](int64_t r0, int64_t r1, int64_t lag) {
    if (pos <= lag) return;
    if (pos > c.B + lag) {
      c.Rows(r0, r1);
      return;
    }
    for (int64_t r = r0; r < r1; ++r) {
      if (lastBits) {
        c.Last(r, pos - lag);
      } else {
        c.First(r, pos - lag);
      }
    }
  };
  const int64_t g = count * n;
  const bool remainder = g < H;
  if (sub == 14 || sub == 16) {
    if (remainder) {
      band(g, H, 0);
      // The remainder rows at the bottom act as the first step here, so once pos has passed n the
      // full bands above run n behind them.
      if (pos > n) pos -= n;
    }
    for (int64_t i = 0; i < count; ++i) band(n * (count - 1 - i), n * (count - i), n * i);
  } else {
    // Here the staircase starts at the top, so the remainder rows come last, with a lag of all g
    // rows before them.
    for (int64_t i = 0; i < count; ++i) band(n * i, n * (i + 1), n * i);
    if (remainder) band(g, H, g);
    if (pos > c.B + g) c.Rows(0, H);
  }
  return true;
}

bool Wedge(const tagPDMaskArgs&, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  const Canvas c(W, H, bits, R);
  const double e = static_cast<double>(H) / 2;
  const int64_t hr = RoundD(e), hf = FloorD(e), F = c.F;
  const double pd = p;
  // Two edges open from the top centre, mirrored left and right, and each quarter of p follows one
  // stretch of the border. In this one the edges move along the top to the corners: with B = 80, H
  // = 20 and p = 0.125, g is 20, so row 0 covers bits 20 to 59 and row 5 bits 30 to 49.
  if (p <= 0.25f) {
    const int64_t g = RoundF(2.0f * static_cast<float>(c.B) * p);
    for (int64_t i = 0; i < hr; ++i) {
      const int64_t w = Div(g * (hr - i), hr);
      c.Bits(i, F - w, F + w);
    }
  } else if (p <= 0.5f) {
    // The edges run down the sides to mid height. t is the height still to go, and rows above hf -
    // t are already full.
    const int64_t t = RoundD(e * (1 - 4 * (pd - 0.25)));
    if (hf > t) c.Rows(0, hf - t);
    for (int64_t i = 0; i < t; ++i) {
      const int64_t w = Div(F * (t - i), t);
      c.Bits(hf - t + i, F - w, F + w);
    }
  } else if (p <= 0.75f) {
    // Below mid height the drawing comes in from the row ends, with t growing from 0 to half the
    // height.
    const int64_t t = RoundD(e * 4 * (pd - 0.5));
    c.Rows(0, hr);
    for (int64_t i = 0; i < t; ++i) {
      const int64_t w = Div(F * (t - i), t);
      c.First(hr + i, w);
      c.Last(hr + i, w);
    }
  } else {
    // The edges return along the bottom to the centre. l falls from F to 0, and at 0 every lower
    // row is filled from both ends to the middle.
    const int64_t l = RoundF(static_cast<float>(F) * (1 - 4 * (p - 0.75f)));
    c.Rows(0, hr);
    for (int64_t i = 0; i < hf; ++i) {
      const int64_t w = F - Div(l * i, hr);
      c.First(hr + i, w);
      c.Last(hr + i, w);
    }
  }
  return true;
}

namespace {

// One hand turns clockwise from the top centre, an eighth of p for each stretch from an axis to a
// corner or back. In each branch a width or height follows the hand along the border, and the
// halves and quarters already passed are filled whole. Neighbouring branches have to agree at
// their limits: n = 4 * B * p reaches F at 0.125, where the next one starts at the corner.
void WheelOne(const Canvas& c, float p) {
  const int64_t H = c.H, B = c.B, F = c.F;
  const int64_t Hr = RoundD(static_cast<double>(H) / 2), Hf = H / 2;
  const float h2 = static_cast<float>(H) / 2;
  if (p <= 0.125f) {
    const int64_t n = RoundF(4.0f * static_cast<float>(B) * p);
    for (int64_t i = 0; i < Hr; ++i) c.Fwd(i, Div((Hr - i) * n, Hr));
  } else if (p <= 0.25f) {
    // k is the height the hand still has to fall to reach mid height, so it shrinks from H / 2 to
    // 0.
    const int64_t k = RoundF(h2 * (1 - 8 * (p - 0.125f)));
    const int64_t a = static_cast<int64_t>(std::floor(h2 - static_cast<float>(k)));
    c.RightHalf(0, a);
    for (int64_t i = 0; i < k; ++i) c.Fwd(a + i, Div(F * (k - i), k));
  } else if (p <= 0.375f) {
    const int64_t k = RoundF(8 * h2 * (p - 0.25f));
    c.RightHalf(0, Hf);
    for (int64_t i = 0; i < k; ++i) c.Last(Hf + i, Div(F * (k - i), k));
  } else if (p <= 0.5f) {
    const int64_t z = RoundF(static_cast<float>(F) * (1 - 8 * (p - 0.375f)));
    c.RightHalf(0, Hf);
    for (int64_t i = 0; i < Hf; ++i) c.Last(Hf + i, F - Div(z * i, Hf));
  } else if (p <= 0.625f) {
    const int64_t n = RoundF(4.0f * static_cast<float>(B) * (p - 0.5f));
    c.RightHalf(0, H);
    for (int64_t i = 0; i < Hr; ++i) c.Bits(Hr + i, F - Div(n * i, Hr), F);
  } else if (p <= 0.75f) {
    // The hand climbs the left edge. Rows from Hf + k down are complete, and the k rows above them
    // lack the triangle next to the left edge.
    const int64_t k = static_cast<int64_t>(std::floor(h2 * (1 - 8 * (p - 0.625f))));
    c.RightHalf(0, Hf + k);
    c.Rows(Hf + k, H);
    for (int64_t i = 0; i < k; ++i) c.Bwd(Hf + i, F - Div(F * (k - i), k));
  } else if (p <= 0.875f) {
    const int64_t k = RoundF(8 * h2 * (p - 0.75f));
    c.RightHalf(0, Hf);
    c.Rows(Hf, H);
    for (int64_t i = 0; i < k; ++i) c.First(Hf - k + i, Div(F * i, k));
  } else {
    const int64_t z = RoundF(static_cast<float>(F) * (1 - 8 * (p - 0.875f)));
    c.RightHalf(0, Hf);
    c.Rows(Hf, H);
    for (int64_t i = 0; i < Hf; ++i) c.First(i, F - Div((Hf - i) * z, Hf));
  }
}

// Two hands start at the top and bottom centre and each covers half a turn, so a quarter of p
// takes a hand as far as an eighth does in WheelOne. The second hand's area is the first one's
// turned by 180 degrees: right half against left half, Fwd in the upper rows against runs ending
// at F in the lower ones.
void WheelTwo(const Canvas& c, float p) {
  const int64_t H = c.H, B = c.B, F = c.F;
  const int64_t Hr = RoundD(static_cast<double>(H) / 2), Hf = H / 2;
  if (p <= 0.25f) {
    const int64_t n = RoundF(2.0f * static_cast<float>(B) * p);
    for (int64_t i = 0; i < Hr; ++i) {
      c.Fwd(i, Div((Hr - i) * n, Hr));
      c.Bits(Hr + i, F - Div(n * i, Hr), F);
    }
  } else if (p <= 0.5f) {
    const int64_t k = RoundF(static_cast<float>(H) / 2 - 2.0f * static_cast<float>(H) * (p - 0.25f));
    const int64_t u = Hr - k;
    c.RightHalf(0, u);
    c.LeftHalf(H - u, H);
    for (int64_t i = 0; i < k; ++i) {
      const int64_t w = Div(F * (k - i), k);
      c.Fwd(u + i, w);
      c.Bwd(Hf + i, F - w);
    }
  } else if (p <= 0.75f) {
    const int64_t k = RoundF(2.0f * static_cast<float>(H) * (p - 0.5f));
    c.RightHalf(0, Hf);
    c.LeftHalf(Hf, 2 * Hf);
    for (int64_t i = 0; i < k; ++i) {
      c.Last(Hf + i, Div(F * (k - i), k));
      c.First(Hf - k + i, Div(F * i, k));
    }
  } else {
    const int64_t z = RoundF(static_cast<float>(F) - 2.0f * static_cast<float>(B) * (p - 0.75f));
    c.RightHalf(0, Hf);
    c.LeftHalf(Hf, 2 * Hf);
    for (int64_t i = 0; i < Hf; ++i) {
      c.Last(Hr + i, F - Div(z * i, Hf));
      c.First(i, F - Div((Hf - i) * z, Hf));
    }
  }
}

// Three hands share the turn. They start at the top centre and on the left and right edges 0.3 * H
// below mid height, and each stops where the next one began. Progress is measured as distance
// along the border.
void WheelThree(const Canvas& c, float p) {
  const int64_t H = c.H, B = c.B, F = c.F;
  const int64_t Hr = RoundD(static_cast<double>(H) / 2), Hf = H / 2;
  if (p >= 1) {
    c.Rows(0, H);
    return;
  }
  const double Hd = static_cast<double>(H), Bd = static_cast<double>(B), Fd = static_cast<double>(F);
  const double pd = p;
  const int64_t g = RoundD(0.3 * Hd);
  // First sweep.
  const double s1 = pd * (Bd + 0.4 * Hd);
  int which = 0;
  if (s1 <= 0.2 * Hd) {
    which = 1;
    const int64_t h = RoundD(0.3 * Hd + s1);
    for (int64_t i = 0; i < h; ++i) c.Last(Hr + i, Div(F * (h - i), h));
  } else if (s1 <= 0.2 * Hd + Bd / 2) {
    which = 2;
    const int64_t cc = RoundD(Bd / 2 - (s1 - 0.2 * Hd));
    for (int64_t i = 0; i < Hr; ++i) c.Last(Hr + i, F - Div(cc * i, Hr));
  } else if (s1 < 0.2 * Hd + Bd) {
    which = 3;
    c.RightHalf(Hr, 2 * Hr);
  } else {
    which = 4;
    c.Rows(Hr, 2 * Hr);
  }
  // The branches above draw from mid height, but the hand started 0.3 * H lower, so the wedge
  // between is cleared. This must come before the second sweep, whose last stretch sets bits in
  // that wedge.
  for (int64_t i = 0; i < g; ++i) c.Last(Hr + i, Div(F * (g - i), g), false);
  if (which == 3) {
    const int64_t cc = RoundD(s1 - (0.2 * Hd + Bd / 2));
    for (int64_t i = 0; i < Hr; ++i) c.Bits(Hr + i, F - Div(cc * i, Hr), F);
  } else if (which == 4) {
    const int64_t cc = RoundD(Hd / 2 - (s1 - (0.2 * Hd + Bd)));
    for (int64_t i = 0; i < cc; ++i) c.First(Hr + i, Div(F * (cc - i), cc), false);
  }
  // Second sweep.
  const double s2 = pd * (Fd + 0.8 * Hd);
  if (s2 <= Fd) {
    const int64_t cc = RoundD(s2);
    for (int64_t i = 0; i < Hr; ++i) c.Fwd(i, Div((Hr - i) * cc, Hr));
  } else if (s2 <= Fd + Hd / 2) {
    const int64_t cc = RoundD(Hd / 2 - (s2 - Fd));
    c.RightHalf(0, Hr - cc);
    for (int64_t i = 0; i < cc; ++i) c.Fwd(Hf - cc + i, Div(F * (cc - i), cc));
  } else {
    const int64_t cc = RoundD(s2 - Fd - Hd / 2);
    c.RightHalf(0, Hr);
    for (int64_t i = 0; i < cc; ++i) c.Last(Hr + i, Div(F * (cc - i), cc));
  }
  // Third sweep.
  if (s2 <= 0.3 * Hd) {
    // The whole wedge is set first, and then the part the hand has not reached is cleared; cc
    // shrinks to 0 as s2 nears 0.3 * H.
    for (int64_t i = 0; i < g; ++i) c.First(Hr + i, Div(F * (g - i), g));
    const int64_t cc = RoundD(0.3 * Hd - s2);
    for (int64_t i = 0; i < cc; ++i) c.First(Hr + i, Div(F * (cc - i), cc), false);
  } else if (s2 <= 0.8 * Hd) {
    for (int64_t i = 0; i < g; ++i) c.First(Hf + i, Div(F * (g - i), g));
    const int64_t cc = RoundD(s2 - 0.3 * Hd);
    for (int64_t i = 0; i < cc; ++i) c.First(Hr - cc + i, Div(F * i, cc));
  } else {
    for (int64_t i = 0; i < g; ++i) c.First(Hf + i, Div(F * (g - i), g));
    const int64_t cc = RoundD(Fd - (s2 - 0.8 * Hd));
    for (int64_t i = 0; i < Hf; ++i) c.First(i, F - Div((Hr - i) * cc, Hr));
  }
}

// Four hands start on the axes and cover a quarter turn each. Up to p = 0.5 they move from the
// axes to the corners, after that from the corners to the next axes, with z and k as the distance
// still to go.
void WheelFour(const Canvas& c, float p) {
  const int64_t H = c.H, B = c.B, F = c.F;
  const int64_t Hr = RoundD(static_cast<double>(H) / 2), Hf = H / 2;
  if (p <= 0.5f) {
    const int64_t n = RoundF(static_cast<float>(B) * p), h = RoundF(static_cast<float>(H) * p);
    for (int64_t i = 0; i < Hr; ++i) {
      c.Fwd(i, Div((Hr - i) * n, Hr));
      c.Bits(Hr + i, F - Div(n * i, Hr), F);
    }
    for (int64_t i = 0; i < h; ++i) {
      c.Last(Hr + i, Div(F * (h - i), h));
      c.First(Hf - h + i, Div(F * i, h));
    }
  } else {
    const float q = 1 - p;
    const int64_t z = RoundF(static_cast<float>(B) * q), k = RoundF(static_cast<float>(H) * q);
    c.RightHalf(0, Hr - k);
    c.LeftHalf(H - (Hr - k), H);
    for (int64_t i = 0; i < k; ++i) {
      const int64_t w = Div(F * (k - i), k);
      c.Fwd(Hf - k + i, w);
      c.Bwd(Hf + i, F - w);
    }
    for (int64_t i = 0; i < Hf; ++i) {
      c.Last(Hr + i, F - Div(z * i, Hf));
      c.First(i, F - Div((Hf - i) * z, Hf));
    }
  }
}

// Subtype 22 as thirteen passes, numbered 1 to 13 in the order below, one
// after another.
void WheelEightInPasses(const Canvas& c, float p) {
  const int64_t H = c.H, B = c.B, F = c.F;
  const int64_t Hr = RoundD(static_cast<double>(H) / 2), Hf = H / 2;
  const int64_t m = RoundF(static_cast<float>(B) / 2 * p), k = RoundF(static_cast<float>(H) / 2 * p);
  c.RightHalf(0, k);
  const int64_t d = Hr - k;
  for (int64_t i = 0; i < d; ++i) c.Fwd(k + i, Div(F * (d - i), d));
  for (int64_t i = 0; i < Hr; ++i) c.Bits(i, F, F + Div(F * (Hr - i), Hr), false);
  for (int64_t i = 0; i < Hr; ++i) c.Fwd(i, Div((Hr - i) * m, Hr));
  for (int64_t i = 0; i < Hr; ++i) c.Last(Hr + i, F - Div((F - m) * i, Hr));
  for (int64_t i = 0; i < Hr; ++i) c.Last(Hr + i, Div(F * (Hr - i), Hr), false);
  for (int64_t i = 0; i < k; ++i) c.Last(Hr + i, Div(F * (k - i), k));
  for (int64_t i = 0; i < Hr; ++i) c.First(Hr + i, Div(F * (Hr - i), Hr));
  for (int64_t i = 0; i < d; ++i) c.First(Hr + i, Div(F * (d - i), d), false);
  for (int64_t i = 0; i < Hr; ++i) c.Bits(Hr + i, F - Div(m * i, Hr), F);
  for (int64_t i = 0; i < Hf; ++i) c.First(i, F - Div((Hr - i) * (F - m), Hr));
  for (int64_t i = 0; i < Hr; ++i) c.First(i, Div(F * i, Hr), false);
  for (int64_t i = 0; i < k; ++i) c.First(Hr - k + i, Div(F * i, k));
}

// Sets bits [a1, b1) and [a2, b2) of a row, either run possibly empty.
[[gnu::always_inline]] inline void SetTwoRuns(uint8_t* row, int64_t a1, int64_t b1, int64_t a2, int64_t b2) {
  const bool one = a1 < b1, two = a2 < b2;
  // Runs that overlap or touch are written as one, so [0, 8) and [8, 16) become a single fill.
  // Empty runs are sorted out first because their ends would stretch the union. Nothing is clamped
  // here, so the bounds must already lie in the row.
  if (one && two && a2 <= b1 && a1 <= b2) {
    ApplyBits(row, static_cast<uint64_t>(std::min(a1, a2)), static_cast<uint64_t>(std::max(b1, b2)), true);
    return;
  }
  if (one) ApplyBits(row, static_cast<uint64_t>(a1), static_cast<uint64_t>(b1), true);
  if (two) ApplyBits(row, static_cast<uint64_t>(a2), static_cast<uint64_t>(b2), true);
}

void WheelEight(const Canvas& c, float p) {
  const int64_t H = c.H, B = c.B, F = c.F;
  const int64_t Hr = RoundD(static_cast<double>(H) / 2), Hf = H / 2;
  if (p >= 1) {
    c.Rows(0, H);
    return;
  }
  // The passes' bits, written once: for 0 <= p < 1 on rows of an even
  // number of bytes every width lies in [0, F] and the centre F is a byte
  // boundary, so each pass stays in one half of its row, and on the
  // cleared mask they leave each half of a row as the union of two runs.
  // Anything else goes through the passes. wN is the width of pass N.
  if (!(p >= 0) || c.R % 2 != 0 || c.Row(0) == nullptr) {
    WheelEightInPasses(c, p);
    return;
  }
  const int64_t m = RoundF(static_cast<float>(B) / 2 * p), k = RoundF(static_cast<float>(H) / 2 * p);
  const int64_t d = Hr - k;
  // Rows [0, Hr). Right half: [F, F + w4) and what the clear [F, F + w3)
  // leaves of the right half (rows below k) or of [F, F + w2). Left half:
  // [0, w13) and what the clear [0, w12) leaves of [0, w11).
  Ramp w2(F * d, -F, d, d), w3(F * Hr, -F, Hr, Hr), w4(Hr * m, -m, Hr, Hr);
  Ramp w11(Hr * (F - m), -(F - m), Hr, Hf), w12(0, F, Hr, Hr), w13(0, F, k, k);
  for (int64_t r = 0; r < Hr; ++r) {
    uint8_t* row = c.Row(r);
    if (row == nullptr) break;
    const int64_t reach = r < k ? F : w2.Next();
    const int64_t cleared = w3.Next(), low = w4.Next();
    // With B = 160, H = 20 and p = 0.5, F is 80, m 40, k 5 and d 5. Row 0 has low 40 and cleared =
    // reach = 80, so only [80, 120) is set. Row 5 has low 20, cleared 40 and reach 80, so [80,
    // 100) and [120, 160) are set.
    SetTwoRuns(row, F, F + low, F + cleared, F + reach);
    const int64_t first = r < Hf ? w11.Next() : 0;
    const int64_t gap = w12.Next();
    const int64_t start = r >= Hr - k ? w13.Next() : 0;
    // When H is odd and Hr is rounded up, pass 11 stops one row short of Hr. The second run then
    // ends at 0 and is empty.
    SetTwoRuns(row, 0, start, gap, r < Hf ? F - first : 0);
  }
  // Rows Hr + i, i in [0, Hr). Right half: [B - w7, B) (i < k) and what
  // the clear of the last w6 leaves of the last w5. Left half:
  // [F - w10, F) and what the clear [0, w9) (i < d) leaves of [0, w8).
  // The cleared tail w6 and the set head w8 are the same staircase.
  Ramp w5(0, F - m, Hr, Hr), w6(F * Hr, -F, Hr, Hr), w7(F * k, -F, k, k);
  Ramp w9(F * d, -F, d, d), w10(0, m, Hr, Hr);
  for (int64_t i = 0; i < Hr; ++i) {
    uint8_t* row = c.Row(Hr + i);
    if (row == nullptr) break;
    const int64_t last = F - w5.Next(), keep = w6.Next();
    const int64_t tip = i < k ? w7.Next() : 0;
    // `keep` is the tail that pass 6 clears, so the first run stops short of it; pass 7 puts the
    // last `tip` bits back for the first k rows.
    SetTwoRuns(row, B - last, B - keep, B - tip, B);
    const int64_t head = keep;
    const int64_t cut = i < d ? w9.Next() : 0;
    SetTwoRuns(row, cut, head, F - w10.Next(), F);
  }
}

}  // namespace

// An unknown subtype leaves the mask as it came and still counts as success.
bool Wheel(const tagPDMaskArgs& args, uint16_t W, uint16_t H, uint8_t* bits, uint32_t R, float p) {
  const Canvas c(W, H, bits, R);
  switch (args.subtype) {
    case 18: WheelOne(c, p); break;
    case 19: WheelTwo(c, p); break;
    case 20: WheelThree(c, p); break;
    case 21: WheelFour(c, p); break;
    case 22: WheelEight(c, p); break;
    default: break;
  }
  return true;
}

// The filter type is the index, so the order of the table is fixed by the type numbers and a new
// generator belongs at the position of its number. Type 0 and types from 19 up give null, which
// the caller has to check before the call.
PDMaskGenerator ForFilterType(uint16_t filterType) {
  static constexpr PDMaskGenerator kTable[] = {
      nullptr, &Barn,     &Blinds,    &Box,   &CheckerBoard, &Circle, &Diamond, &Dissolve, &Fade,  &Image,
      &Pixelate, &Plus,   &RandomBar, &Slide, &Stretch,      &Strips, &Wedge,   &Wheel,    &Wipe};
  return filterType < std::size(kTable) ? kTable[filterType] : nullptr;
}

}  // namespace pdmask
