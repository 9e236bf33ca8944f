/*
 * Moves a 34-byte timing record between an archive and memory, and turns such a record into
 * durations and eased playback times. CPDTiming fills its owner's record through a reference, and
 * both stored forms share ReadBody and WriteBody; CPDTimingHelper works on its own copy. Lengths
 * are built in 64 bits at normal speed and divided by the speed last, in Scaled. GetOneDuration is
 * the base of the position methods: LocateAnimatePoint splits elapsed time by it and eases the
 * remainder with Celerate.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_timing.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"

namespace {

uint32_t U32(const unsigned char* p) {
  // Each byte is widened before its shift; p[3] << 24 as a plain int could reach the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int32_t Saturated(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Saturating at the 64-bit range: a length that large only ever becomes
// 2147483647 after scaling, and the product must not wrap on the way.
int64_t SatAdd(int64_t a, int64_t b) {
  int64_t r;
  // A sum overflows only when both operands have the same sign, so the sign of b picks the limit.
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}
int64_t SatMul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r))
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return r;
}

}  // namespace

// ---- stored object --------------------------------------------------------------

bool CPDTiming::IntializeIDObject(CPDDocument& doc) {
  m_pDocument = &doc;
  return true;
}

bool CPDTiming::ReadBody(CPDArchive& ar, tagPDTiming& rec) {
  unsigned char b[tagPDTiming::kStoredSize];
  // The whole body is fetched before any field is set, so a short read leaves rec unchanged.
  if (!ar.ReadExact(b, sizeof b)) return false;
  rec.duration = U32(b + 0);
  rec.triggerType = b[4];
  rec.delay = U32(b + 5);
  rec.triggerObjectID = U32(b + 9);
  rec.repeatCount = static_cast<int32_t>(U32(b + 13));
  rec.repeatDuration = U32(b + 17);
  rec.speed = static_cast<int32_t>(U32(b + 21));
  rec.accelerate = static_cast<int16_t>(U16(b + 25));
  rec.decelerate = static_cast<int16_t>(U16(b + 27));
  rec.autoReverse = b[29];
  rec.reserved1 = b[30];
  rec.reserved2 = b[31];
  rec.rewind = b[32];
  rec.reserved3 = b[33];
  return true;
}

void CPDTiming::WriteBody(CPDArchive& ar, const tagPDTiming& rec) {
  // Order and widths must match the offsets in ReadBody; the casts fix the width each field is
  // streamed with.
  ar << static_cast<unsigned int>(rec.duration) << rec.triggerType << static_cast<unsigned int>(rec.delay)
     << static_cast<unsigned int>(rec.triggerObjectID) << static_cast<int>(rec.repeatCount)
     << static_cast<unsigned int>(rec.repeatDuration) << static_cast<int>(rec.speed)
     << static_cast<short>(rec.accelerate) << static_cast<short>(rec.decelerate) << rec.autoReverse
     << rec.reserved1 << rec.reserved2 << rec.rewind << rec.reserved3;
}

bool CPDTiming::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  tagPDTiming rec = m_rec;
  if (!ReadBody(ar, rec)) return false;
  m_rec = rec;
  return true;
}

bool CPDTiming::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteBody(ar, m_rec);
  return true;
}

bool CPDTiming::Do_Read_Early(CPDArchive& ar) {
  tagPDTiming rec = m_rec;
  if (!ReadBody(ar, rec)) return false;
  m_rec = rec;
  return true;
}

bool CPDTiming::Do_Write_Early(CPDArchive& ar) {
  WriteBody(ar, m_rec);
  return true;
}

// ---- calculator -----------------------------------------------------------------

int64_t CPDTimingHelper::UnitTerm() const {
  // Also keeps the unsigned count - 1 below from wrapping when the count is 0.
  if (m_nAnimateCount <= 1) return 0;
  // Duration 500, delay 10 and 5 units give 500 * 0.1 * 4 = 200, so one iteration lasts 700.
  const float term = static_cast<float>(m_rec.duration) * (static_cast<float>(m_nAnimateDelay) / 100.0f) *
                     static_cast<float>(m_nAnimateCount - 1);
  return PDRound<int64_t>(term);
}

// Callers must rule out speed 0 first, since it is the divisor here. At 2000 a length of 700
// becomes 350; 1000 skips the float arithmetic and stays exact.
int32_t CPDTimingHelper::Scaled(int64_t length) const {
  if (m_rec.speed == 1000) return Saturated(length);
  return PDRound<int32_t>(static_cast<float>(length) * 1000.0f / static_cast<float>(m_rec.speed));
}

int32_t CPDTimingHelper::GetOneDuration() const {
  if (m_rec.speed == 0) return 0;
  return Scaled(SatAdd(static_cast<int64_t>(m_rec.duration), UnitTerm()));
}

int32_t CPDTimingHelper::GetTotalDuration(unsigned char finite) const {
  if (m_rec.speed == 0) return 0;
  // In 64 bits: a long repetition would wrap to a negative total in 32.
  const int64_t d = SatAdd(static_cast<int64_t>(m_rec.duration), UnitTerm());
  const int64_t m = m_rec.autoReverse != 0 ? 2 : 1;
  int64_t total;
  if (m_rec.repeatCount > 0) {
    const int64_t t = SatMul(SatMul(d, m_rec.repeatCount), m);
    // The limit applies before speed: 500 ms, 3 repeats and auto-reverse give 3000, a limit of
    // 2000 cuts that to 2000, and speed 2000 makes it 1000.
    total = m_rec.repeatDuration == 0 || t < static_cast<int64_t>(m_rec.repeatDuration) ? t : m_rec.repeatDuration;
  } else if (m_rec.repeatCount == 0) {
    // With no count given, the repeat duration replaces the single cycle, whether longer or
    // shorter.
    total = m_rec.repeatDuration != 0 ? m_rec.repeatDuration : SatMul(d, m);
  } else {
    if (finite == 0) return std::numeric_limits<int32_t>::max();
    total = SatMul(d, m);
  }
  return Scaled(total);
}

// Models a speed that ramps up over A, holds at v over M and ramps down over D. The peak v is
// chosen so the distance covered is exactly b, which makes the curve start at 0 and end at b.
void CPDTimingHelper::Celerate(int32_t& t, unsigned char reverse) const {
  // Each share within 0..100; together at most a whole iteration.
  const int32_t a = std::clamp<int32_t>(m_rec.accelerate, 0, 100);
  const int32_t d = std::clamp<int32_t>(m_rec.decelerate, 0, 100);
  if (a == 0 && d == 0) return;
  const int32_t b = GetOneDuration();
  if (t <= 0) {
    t = 0;
    return;
  }
  // Times at or past the end stay as they are; this also returns for b == 0, before any division
  // by it.
  if (static_cast<uint32_t>(t) >= static_cast<uint32_t>(b)) return;
  float fa = ConvertPDPercentToPPTPercent(a), fd = ConvertPDPercentToPPTPercent(d);
  if (a + d > 100) {
    fa = static_cast<float>(a) / static_cast<float>(a + d);
    fd = static_cast<float>(d) / static_cast<float>(a + d);
  }
  // Truncated so that M cannot wrap: b = 101 with shares of 50 and 50 gives 50 + 50, where
  // rounding up would give 102.
  uint32_t A = PDTruncate<uint32_t>(static_cast<float>(b) * fa);
  uint32_t D = PDTruncate<uint32_t>(static_cast<float>(b) * fd);
  // With the shares swapped, the b - t mirroring in GetAnimatePercent retraces the forward curve
  // backwards.
  if (reverse != 0) std::swap(A, D);
  const uint32_t ub = static_cast<uint32_t>(b);
  const uint32_t M = ub - A - D;
  // For b = 1000, A = 200, D = 300: v = 1000 / (250 + 500) = 1.333. Then 100 maps to 33, 200 to
  // 133, 700 to 800 and 850 to 950; neighbouring branches agree where they meet.
  const float v = static_cast<float>(b) / (static_cast<float>(A + D) / 2.0f + static_cast<float>(M));
  const auto ut = static_cast<uint32_t>(t);
  const float ft = static_cast<float>(t);
  // Entered only when A > 0, and the last branch only when D > 0, so neither divides by zero.
  if (ut < A) {
    t = PDRound<int32_t>(v * ft * ft / (2.0f * static_cast<float>(A)));
  } else if (ut <= ub - D) {
    t = PDRound<int32_t>(v * (ft - static_cast<float>(A) / 2.0f));
  } else {
    const float left = static_cast<float>(b) - ft;
    t = PDRound<int32_t>(static_cast<float>(b) - v * left * left / (2.0f * static_cast<float>(D)));
  }
}

void CPDTimingHelper::TickCorrection(uint32_t start, uint32_t& now, unsigned char reverse) const {
  // The unsigned difference stays right when the tick counter wraps between start and now.
  int32_t t = static_cast<int32_t>(now - start);
  Celerate(t, reverse);
  now = start + static_cast<uint32_t>(t);
}

float CPDTimingHelper::GetAnimatePercent(int32_t t, unsigned char reverse) const {
  const int32_t b = GetOneDuration();
  if (b <= 0) return 1.0f;
  // Mirrored before the range checks, so a reversed time past the end gives 0, not 1.
  if (reverse != 0) t = b - t;
  if (t < 0) return 0.0f;
  if (t > b) return 1.0f;
  return static_cast<float>(t) / static_cast<float>(b);
}

void CPDTimingHelper::LocateAnimatePoint(uint32_t elapsed, uint32_t& position, uint32_t& iteration,
                                         unsigned char& reverse) const {
  const int32_t b = GetOneDuration();
  // Without a positive length there is nothing to divide by; the caller's reverse is cleared too.
  if (b <= 0) {
    position = iteration = 0;
    reverse = 0;
    return;
  }
  const uint64_t one = static_cast<uint32_t>(b);
  const uint64_t p = m_rec.autoReverse != 0 ? 2 * one : one;
  iteration = static_cast<uint32_t>(elapsed / p);
  const uint64_t r = elapsed % p;
  // With b = 1000, auto-reverse and elapsed 3300, the cycle is 2000: iteration 1, r = 1300, so
  // reverse toggles and 300 is left to ease. Without auto-reverse r / one is 0 and the direction
  // stays.
  reverse = static_cast<unsigned char>(reverse ^ static_cast<unsigned char>(r / one));
  int32_t at = static_cast<int32_t>(r % one);
  // Must follow the toggle, because the direction decides which share comes first.
  Celerate(at, reverse);
  position = static_cast<uint32_t>(at);
}
