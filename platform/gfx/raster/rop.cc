#include "platform/gfx/raster/rop.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform::gfx::raster {

namespace {

// Result of a one-operand function given by its two-bit table (bit 0: at
// x = 0, bit 1: at x = 1).
// V is a word or a vector of words.
template <unsigned T, typename V>
inline V Of1(V x) {
  if constexpr (T == 0) return V{};
  if constexpr (T == 1) return ~x;
  if constexpr (T == 2) return x;
  return ~V{};
}

// Bitwise choice: c ? a : b in every bit.
template <typename V>
inline V Mux(V c, V a, V b) {
  return b ^ (c & (a ^ b));
}

// Splits the code on P, then on S; what is left depends on D alone. Codes
// whose halves agree fold to fewer operations.
template <unsigned R, typename V = uint32_t>
inline V Eval(V p, V s, V d) {
  constexpr unsigned p1 = R >> 4, p0 = R & 15;
  auto with_s = [&](auto nibble) {
    constexpr unsigned n = decltype(nibble)::value;
    if constexpr ((n >> 2) == (n & 3))
      return Of1<(n & 3)>(d);
    else
      return Mux<V>(s, Of1<(n >> 2)>(d), Of1<(n & 3)>(d));
  };
  if constexpr (p1 == p0)
    return with_s(std::integral_constant<unsigned, p0>{});
  else
    return Mux<V>(p, with_s(std::integral_constant<unsigned, p1>{}), with_s(std::integral_constant<unsigned, p0>{}));
}

template <unsigned R>
void Row(uint32_t* dest, const uint32_t* source, const uint32_t* pattern, size_t n, uint32_t set_bits) {
  constexpr bool uses_p = (R >> 4) != (R & 15);
  constexpr bool uses_s = ((R >> 2) & 0x33) != (R & 0x33);
  // The stores go through the cache, as the C library's copy makes them at
  // a screen's sizes: streamed past it, a screen copy whose bitmaps the
  // cache holds waited on memory, at half the speed of that copy.
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = uses_p ? pattern[i] : 0;
    const uint32_t s = uses_s ? source[i] : 0;
    dest[i] = Eval<R>(p, s, dest[i]) | set_bits;
  }
}

template <unsigned R>
uint32_t One(uint32_t p, uint32_t s, uint32_t d) {
  return Eval<R>(p, s, d);
}

template <size_t... I>
constexpr std::array<RopRow, 256> RowTable(std::index_sequence<I...>) {
  return {&Row<I>...};
}
template <size_t... I>
constexpr std::array<uint32_t (*)(uint32_t, uint32_t, uint32_t), 256> OneTable(std::index_sequence<I...>) {
  return {&One<I>...};
}

constexpr auto kRows = RowTable(std::make_index_sequence<256>());
constexpr auto kOnes = OneTable(std::make_index_sequence<256>());

}  // namespace

uint32_t Rop3(uint8_t code, uint32_t pattern, uint32_t source, uint32_t dest) {
  return kOnes[code](pattern, source, dest);
}

uint8_t Rop2ToRop3(int code) {
  if (code < 1 || code > 16) return 0xAA;
  const unsigned t = unsigned(code - 1);
  unsigned r = 0;
  for (unsigned p = 0; p < 2; ++p)
    for (unsigned s = 0; s < 2; ++s)
      for (unsigned d = 0; d < 2; ++d)
        if ((t >> (2 * p + d)) & 1) r |= 1u << (4 * p + 2 * s + d);
  return uint8_t(r);
}

uint32_t Rop2(int code, uint32_t pen, uint32_t dest) { return Rop3(Rop2ToRop3(code), pen, 0, dest); }

bool Rop3UsesPattern(uint8_t code) { return (code >> 4) != (code & 15); }
bool Rop3UsesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }

RopRow Rop3RowFunction(uint8_t code) { return kRows[code]; }

}  // namespace platform::gfx::raster
