/*
 * Builds the lookup tables once and runs binary arithmetic coding over them in both directions. A
 * is the interval width and E the table index that bounds it, so a decision's split is one look-up
 * at E plus a negative shift. The less probable symbol takes the lower part, the other the upper
 * part. When E falls to 0 or below, a byte moves out of V, or into it when decoding, and E gains
 * 64. Both directions must update A, E and the context identically, or every later decision
 * decodes wrongly.
 */
#include "appshare/dlc/dlc_mqcoder.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kExpLow = -178;
constexpr int kExpHigh = 65;

// Integer-valued results are exact in the formulas below only up to
// rounding noise; a value this close to an integer is that integer.
constexpr long double kNoise = 1e-9L;

long double CeilNoisy(long double x) {
  const long double r = std::round(x);
  if (std::fabs(x - r) < kNoise) return r;
  return std::ceil(x);
}

struct Tables {
  std::array<uint32_t, kExpHigh - kExpLow + 1> exponent{};
  std::array<int32_t, 128> adjust{};
  std::array<float, 128> threshold{};
  std::array<PriorityTableEntry, 126> priority{};

  // How far E may have to drop after a more probable symbol, for a shift of -i. In the worst case
  // A is just above entry E - 1 and loses entry E - i. For i = 8 that leaves 0.917 - 0.5 = 0.417
  // of entry E; -8 log2(0.417) is about 10.1, so the drop is 11. The cap of 30 also covers i = 0
  // and 1, where the difference is not positive.
  static int32_t AdjustFor(int i) {
    const long double diff = std::exp2(-1.0L / 8) - std::exp2(-i / 8.0L);
    if (diff <= kNoise) return 30;
    const long double v = CeilNoisy(-8.0L * std::log2(diff));
    return v > 30 ? 30 : int32_t(v);
  }

  Tables() {
    // Entry i is 2^(22 + i/8) rounded up: entry 64 is 0x40000000, the starting width, and entry
    // -176 is 1.
    for (int i = -176; i <= 64; ++i)
      exponent[size_t(i - kExpLow)] = uint32_t(CeilNoisy(std::exp2(22.0L + i / 8.0L)));
    for (int i = 0; i < 128; ++i) adjust[size_t(i)] = AdjustFor(i);
    // Each threshold lies midway, in the exponent, between two neighbouring shifts. Entry 7 is
    // about 0.522 and entry 8 about 0.479, so p = 0.5 gets shift index 8, an exact halving.
    for (int i = 0; i < 127; ++i) {
      const long double p = std::exp2(-(2.0L * i + 1) / 16);
      threshold[size_t(i)] = float(std::floor(p * 1e9L + 0.5L) / 1e9L);
    }
    threshold[127] = -1.0f;

    struct Row {
      int state, shift, lps, mps, symbol;
    };
    // States 0 to 44 only lead onward, so a context passes through them once; from 45 up, every
    // transition stays at 45 or above.
    static constexpr Row kListed[] = {
        {0, -9, 1, 2, 1},     {1, -17, 4, 3, 0},    {2, -20, 4, 5, 1},    {3, -21, 7, 6, 0},
        {4, -9, 7, 8, 1},     {5, -24, 8, 9, 1},    {6, -24, 11, 10, 0},  {7, -10, 12, 11, 0},
        {8, -11, 12, 13, 1},  {9, -28, 13, 14, 1},  {10, -26, 16, 15, 0}, {11, -13, 17, 16, 0},
        {12, -9, 17, 18, 1},  {13, -14, 18, 19, 1}, {14, -31, 19, 20, 1}, {15, -28, 22, 21, 0},
        {16, -14, 23, 22, 0}, {17, -10, 24, 23, 0}, {18, -10, 24, 25, 1}, {19, -16, 25, 26, 1},
        {20, -33, 26, 27, 1}, {21, -30, 29, 28, 0}, {22, -16, 30, 29, 0}, {23, -11, 31, 30, 0},
        {24, -8, 31, 32, 1},  {25, -13, 32, 33, 1}, {26, -18, 33, 34, 1}, {27, -35, 34, 35, 1},
        {28, -31, 37, 36, 0}, {29, -18, 38, 37, 0}, {30, -13, 39, 38, 0}, {31, -9, 40, 39, 0},
        {32, -10, 40, 41, 1}, {33, -14, 41, 42, 1}, {34, -19, 42, 43, 1}, {35, -37, 43, 44, 1},
        {36, -32, 89, 94, 0}, {37, -19, 87, 89, 0}, {38, -14, 86, 87, 0}, {39, -10, 45, 86, 0},
        {40, -9, 45, 46, 1},  {41, -11, 46, 47, 1}, {42, -15, 47, 48, 1}, {43, -22, 48, 50, 1},
        {44, -38, 50, 56, 1}, {45, -8, 46, 86, 0},  {46, -11, 45, 47, 1}, {47, -14, 45, 48, 1},
        {48, -17, 46, 49, 1}, {49, -20, 47, 50, 1}, {50, -23, 47, 51, 1}, {51, -26, 48, 52, 1},
        {52, -29, 48, 53, 1}, {86, -11, 45, 87, 0}, {87, -14, 45, 88, 0}, {88, -17, 86, 89, 0},
        {89, -20, 87, 90, 0}, {90, -23, 87, 91, 0}, {91, -26, 88, 92, 0}, {92, -29, 88, 93, 0},
    };
    auto put = [&](int s, int shift, int lps, int mps, int symbol) {
      PriorityTableEntry& e = priority[size_t(s)];
      e.lpsShift = int16_t(shift);
      e.mpsAdjust = int16_t(-AdjustFor(-shift));
      e.nextLps = uint8_t(lps);
      e.nextMps = uint8_t(mps);
      e.mpsSymbol = uint8_t(symbol);
      e.zero = 0;
    };
    for (const Row& r : kListed) put(r.state, r.shift, r.lps, r.mps, r.symbol);
    // The two long tails, for symbol 1 and then symbol 0, follow a rule. Each more probable symbol
    // deepens the shift by 3, from -32 down to -128, where the state repeats. A less probable one
    // falls back about half way: state 85 goes to 49 + 33 / 2 = 65.
    for (int s = 53; s <= 85; ++s) put(s, -(32 + 3 * (s - 53)), 49 + (s - 52) / 2, s == 85 ? 85 : s + 1, 1);
    for (int s = 93; s <= 125; ++s) put(s, -(32 + 3 * (s - 93)), 89 + (s - 92) / 2, s == 125 ? 125 : s + 1, 0);
  }
};

const Tables& T() {
  static const Tables t;
  return t;
}

}  // namespace

// Moved up by 178 elements so that negative indices work: ExponentTable[-178] is the array's first
// element.
const uint32_t* const ExponentTable = T().exponent.data() - kExpLow;
const PriorityTableEntry* const PriorityTable = T().priority.data();
const float* const Probability2ShiftTable = T().threshold.data();
const int32_t* const Shift2AdjustTable = T().adjust.data();

// Bisects the falling thresholds for the first one below p. Entry 0 is never tested, so the result
// is at least 1; p = 0 gives 127.
int ProbabilityToShiftIndex(float p) {
  int lo = 0, hi = 127, mid = 63;
  do {
    if (p > Probability2ShiftTable[mid])
      hi = mid;
    else
      lo = mid;
    mid = (lo + hi) / 2;
  } while (lo != mid);
  return hi;
}

// ---- CCoderBuffer ----

CCoderBuffer::~CCoderBuffer() {
  if (!assigned) std::free(start);
}

// Only ever grows an owned block. An assigned one is let go without a free and its bytes are not
// carried over. If malloc fails, an owned block and its contents stay as they were.
bool CCoderBuffer::ReAlloc(uint64_t size) {
  if (size > SIZE_MAX) return false;
  if (assigned) {
    start = position = end = nullptr;
    assigned = 0;
  } else if (uint64_t(end - start) >= size) {
    return true;
  }
  auto* fresh = static_cast<uint8_t*>(std::malloc(size ? size_t(size) : 1));
  if (!fresh) return false;
  const size_t used = size_t(position - start);
  if (used) std::memcpy(fresh, start, used);
  std::free(start);
  start = fresh;
  position = fresh + used;
  end = fresh + size;
  return true;
}

bool CCoderBuffer::Write(const uint8_t* bytes, size_t n) {
  if (assigned) return false;
  const size_t room = size_t(end - position);
  if (room < n) {
    const uint64_t capacity = uint64_t(end - start);
    // Doubling is enough unless n exceeds the free room plus the whole capacity. With 64 bytes of
    // which 4 are free, n = 64 doubles to 128, while n = 100 asks for 164.
    const uint64_t want = room + capacity < n ? capacity + n : 2 * capacity;
    if (!ReAlloc(want)) return false;
  }
  std::memcpy(position, bytes, n);
  position += n;
  return true;
}

void CCoderBuffer::AssignBuffer(const uint8_t* bytes, size_t n) {
  if (!assigned) std::free(start);
  // Read only while assigned: nothing writes through an assigned buffer.
  start = position = const_cast<uint8_t*>(bytes);
  end = start + n;
  assigned = 1;
}

// Gives null for an assigned buffer, whose memory was never this object's to hand over.
uint8_t* CCoderBuffer::Release() {
  uint8_t* p = assigned ? nullptr : start;
  start = position = end = nullptr;
  assigned = 0;
  return p;
}

// ---- CMQCoder, coding ----

void CMQCoder::StartCompress() {
  V = 0;
  A = 0x40000000;
  E = 64;
  cache = 0;
  cacheValid = 0;
  error = 0;
  pending = 0;
  stagingPosition = staging;
  decisions = 0;
  outOfMemory = false;
}

void CMQCoder::FlushStaging() {
  const size_t n = size_t(stagingPosition - staging);
  // The staging area is emptied even when the write fails, so Emit can carry on within its bounds;
  // outOfMemory stays set until the next StartCompress.
  if (n && !buffer.Write(staging, n)) outOfMemory = true;
  stagingPosition = staging;
}

void CMQCoder::Emit(uint8_t b) {
  *stagingPosition++ = b;
  if (stagingPosition == stagingEnd) FlushStaging();
}

void CMQCoder::CodeMps(uint32_t d, int adjust) {
  const uint32_t sum = V + d;
  // A wrapped sum is a carry into bytes already taken from V. With cache 0x12 and two pending 0xFF
  // bytes, 0x13 and one 0x00 go out, and the second 0x00 becomes the new cache.
  if (sum < V) {
    ++cache;
    if (pending) {
      Emit(cache);
      for (uint32_t i = 1; i < pending; ++i) Emit(0);
      cache = 0;
      pending = 0;
    }
  }
  V = sum;
  A -= d;
  // E has to follow A down. The adjustment jumps to the lowest index possible for this shift, and
  // the loop climbs back to the first entry that holds A. Too small a jump would leave E too high.
  if (A <= ExponentTable[E - 1]) {
    E += adjust;
    while (A > ExponentTable[E]) ++E;
  }
}

void CMQCoder::CompressOneBit(_PriorityTableIndex* context, int bit) {
  const PriorityTableEntry& s = PriorityTable[*context];
  const uint32_t d = ExponentTable[E + s.lpsShift];
  ++decisions;
  if (bit == s.mpsSymbol) {
    CodeMps(d, s.mpsAdjust);
    *context = s.nextMps;
  } else {
    // The less probable symbol keeps the lower part, so V does not move and no carry can arise.
    // The context changes state on every decision, not just at renormalization.
    A = d;
    E += s.lpsShift;
    *context = s.nextLps;
  }
  if (E <= 0) CompressRenormalization();
}

// The same step with the probability given by the caller, so no state adapts. Both shift and
// adjust are added to E and so are negative, like the fields of PriorityTable.
void CMQCoder::CompressOneBit2(int bit, int shift, int adjust, int mps) {
  const uint32_t d = ExponentTable[E + shift];
  ++decisions;
  if (bit == mps) {
    CodeMps(d, adjust);
  } else {
    A = d;
    E += shift;
  }
  if (E <= 0) CompressRenormalization();
}

void CMQCoder::CompressRenormalization() {
  while (E <= 0) {
    const uint8_t t = uint8_t(V >> 24);
    if (!cacheValid) {
      cache = t;
      cacheValid = 1;
    } else if (t == 0xFF) {
      // A later carry would turn this byte into 0x00 and raise the one before it, so it is only
      // counted until the next byte other than 0xFF settles the matter.
      ++pending;
    } else {
      Emit(cache);
      for (uint32_t i = 0; i < pending; ++i) Emit(0xFF);
      cache = t;
      pending = 0;
    }
    V <<= 8;
    A <<= 8;
    // Eight bits are eight octaves of eight steps each. A deep shift can need two rounds: E = -100
    // becomes -36, then 28.
    E += 64;
  }
}

int CMQCoder::FinishCompress() {
  // The staged bytes are older than the cache and the pending run, so they must reach the buffer
  // first.
  FlushStaging();
  auto put = [&](uint8_t b) {
    if (!buffer.Write(&b, 1)) outOfMemory = true;
  };
  if (cacheValid) {
    put(cache);
    for (uint32_t i = 0; i < pending; ++i) put(0xFF);
    cacheValid = 0;
    pending = 0;
  }
  // V supplies the last four bytes the decoder's register takes in; A follows as the four bytes
  // that StartDecompress splits off into trailing. A failed write shows in outOfMemory, not in the
  // return value.
  for (int k = 24; k >= 0; k -= 8) put(uint8_t(V >> k));
  for (int k = 24; k >= 0; k -= 8) put(uint8_t(A >> k));
  return error == 0;
}

// ---- CMQCoder, decoding ----

int CMQCoder::StartDecompress(const uint8_t* bytes, size_t length) {
  // Input shorter than four bytes leaves an empty body and still returns 1; the failure appears
  // when LoadCodeRegister finds too few bytes.
  const size_t body = length >= 4 ? length - 4 : 0;
  trailing = 0;
  if (length >= 4)
    trailing = uint32_t(bytes[body]) << 24 | uint32_t(bytes[body + 1]) << 16 | uint32_t(bytes[body + 2]) << 8 |
               bytes[body + 3];
  A = 0x40000000;
  E = 64;
  V = 0;
  cache = 0;
  cacheValid = 0;
  error = 0;
  pending = 0;
  decisions = 0;
  buffer.AssignBuffer(bytes, body);
  return 1;
}

bool CMQCoder::ReadByte(uint8_t* b) {
  if (buffer.position >= buffer.end) return false;
  *b = *buffer.position++;
  return true;
}

bool CMQCoder::LoadCodeRegister() {
  if (buffer.end - buffer.position < 4) return false;
  const uint8_t* p = buffer.position;
  V = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  buffer.position += 4;
  return true;
}

int CMQCoder::DecompressRenormalization() {
  while (E <= 0) {
    uint8_t b;
    // On failure E stays at 0 or below, outside the range the next look-up expects, so decoding
    // must stop here.
    if (!ReadByte(&b)) return 0;
    V = V << 8 | b;
    A <<= 8;
    E += 64;
  }
  return 1;
}

int CMQCoder::DecompressOneBit(_PriorityTableIndex* context, int* bit) {
  const PriorityTableEntry& s = PriorityTable[*context];
  const uint32_t d = ExponentTable[E + s.lpsShift];
  ++decisions;
  // V holds the code's offset from the interval's low end, so comparing it with the split tells
  // which part was coded. Taking the upper part subtracts d where the encoder added it.
  if (V < d) {
    *bit = 1 - s.mpsSymbol;
    A = d;
    E += s.lpsShift;
    *context = s.nextLps;
  } else {
    *bit = s.mpsSymbol;
    V -= d;
    A -= d;
    if (A <= ExponentTable[E - 1]) {
      E += s.mpsAdjust;
      while (A > ExponentTable[E]) ++E;
    }
    *context = s.nextMps;
  }
  return E > 0 ? 1 : DecompressRenormalization();
}

int CMQCoder::DecompressOneBit2(int* bit, int shift, int adjust, int mps) {
  const uint32_t d = ExponentTable[E + shift];
  ++decisions;
  if (V < d) {
    *bit = 1 - mps;
    A = d;
    E += shift;
  } else {
    *bit = mps;
    V -= d;
    A -= d;
    if (A <= ExponentTable[E - 1]) {
      E += adjust;
      while (A > ExponentTable[E]) ++E;
    }
  }
  return E > 0 ? 1 : DecompressRenormalization();
}
