// Baseline Huffman coding of quantised blocks: derived tables by Annex C,
// run/size coding with ZRL and EOB, 0xFF stuffing, and a reader that turns
// markers, the end of the data and invalid codes into zero bits or symbol 0.
#include <cstring>

#include "appshare/dlc/xpeg_internal.h"

namespace xpeg {

void xpeg_make_c_derived_tbl(const uint8_t* bits, const uint8_t* vals, HuffEncTable& t) {
  std::memset(&t, 0, sizeof t);
  uint32_t code = 0;
  int k = 0;
  for (int len = 1; len <= 16; ++len) {
    for (int i = 0; i < bits[len] && k < 256; ++i, ++k) {
      t.code[vals[k]] = uint16_t(code++);
      t.size[vals[k]] = uint8_t(len);
    }
    code <<= 1;
  }
}

bool xpeg_make_d_derived_tbl(const uint8_t* bits, const uint8_t* vals, bool isDc, int number,
                             HuffDecTable& t) {
  if (number < 0 || number > 3) return false;
  int total = 0;
  for (int len = 1; len <= 16; ++len) total += bits[len];
  if (total > 256) return false;
  std::memcpy(t.huffval, vals, size_t(total));
  if (isDc)
    for (int i = 0; i < total; ++i)
      if (vals[i] > 15) return false;
  std::memset(t.lookNbits, 0, sizeof t.lookNbits);
  std::memset(t.fast, 0, sizeof t.fast);
  int32_t code = 0;
  int p = 0;
  for (int len = 1; len <= 16; ++len) {
    if (bits[len]) {
      t.valoffset[len] = p - code;
      for (int i = 0; i < bits[len]; ++i, ++p, ++code) {
        if (len <= 8) {
          const int shift = 8 - len;
          for (int j = 0; j < (1 << shift); ++j) {
            t.lookNbits[(code << shift) + j] = uint8_t(len);
            t.lookSym[(code << shift) + j] = t.huffval[p];
          }
        }
        const int run = t.huffval[p] >> 4, size = t.huffval[p] & 15;
        if (!isDc && t.huffval[p] == 0 && len <= kFastBits) {
          const int shift = kFastBits - len;
          for (int j = 0; j < (1 << shift); ++j) t.fast[(code << shift) + j] = kFastEnd | len;
        }
        // DC symbols are sizes alone: size 0 is a difference of 0.
        if ((isDc || size) && len + size <= kFastBits) {
          const int shift = kFastBits - len;
          for (int j = 0; j < (1 << shift); ++j) {
            const int extra = size ? (j >> (shift - size)) & ((1 << size) - 1) : 0;
            const int value = !size ? 0 : extra < (1 << (size - 1)) ? extra - (1 << size) + 1 : extra;
            t.fast[(code << shift) + j] = int32_t(uint32_t(value) << 16) | (run << 8) | (len + size);
          }
        }
      }
      t.maxcode[len] = code - 1;
    } else {
      t.valoffset[len] = 0;
      t.maxcode[len] = -1;
    }
    code <<= 1;
  }
  t.maxcode[17] = 0x7fffffff;
  return true;
}

void HuffEncoder::emit_bits(uint32_t code, int size) {
  uint32_t buf = code & ((1u << size) - 1);
  putBits += size;
  buf <<= 24 - putBits;
  buf |= putBuffer;
  while (putBits >= 8) {
    const uint8_t c = uint8_t(buf >> 16);
    out->Put(c);
    if (c == 0xFF) out->Put(0);
    buf <<= 8;
    putBits -= 8;
  }
  putBuffer = buf & 0xFFFFFF;
}

void HuffEncoder::flush_bits() {
  emit_bits(0x7F, 7);
  putBuffer = 0;
  putBits = 0;
}

namespace {

inline int NumberBits(int v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

}  // namespace

void encode_one_block(HuffEncoder& e, const int16_t* coef, int lastDc, const HuffEncTable& dc,
                      const HuffEncTable& ac) {
  int diff = coef[0] - lastDc;
  int bits = diff;
  if (diff < 0) {
    diff = -diff;
    --bits;
  }
  int size = NumberBits(diff);
  e.emit_bits(dc.code[size], dc.size[size]);
  if (size) e.emit_bits(uint32_t(bits), size);

  int run = 0;
  for (int k = 1; k < 64; ++k) {
    int v = coef[kNaturalOrder[k]];
    if (!v) {
      ++run;
      continue;
    }
    while (run > 15) {
      e.emit_bits(ac.code[0xF0], ac.size[0xF0]);
      run -= 16;
    }
    int b = v;
    if (v < 0) {
      v = -v;
      --b;
    }
    size = NumberBits(v);
    const int sym = (run << 4) + size;
    e.emit_bits(ac.code[sym], ac.size[sym]);
    e.emit_bits(uint32_t(b), size);
    run = 0;
  }
  if (run) e.emit_bits(ac.code[0], ac.size[0]);
}

void BitReader::xpeg_fill_bit_buffer(int needed) {
  // Filled to 49..56 bits, so most blocks need one refill or none; bits
  // above `bits` are stale and every read masks them off.
  while (bits <= 48) {
    if (marker || pos >= size) break;
    uint8_t c = data[pos++];
    if (c == 0xFF) {
      while (pos < size && data[pos] == 0xFF) ++pos;
      if (pos >= size) {
        marker = 0x100;  // the end of the data stops reading like a marker
        break;
      }
      const uint8_t next = data[pos++];
      if (next != 0) {
        marker = next;
        break;
      }
    }
    buffer = (buffer << 8) | c;
    bits += 8;
  }
  // Past a marker or the end, the stream reads as zero bits.
  if (bits < needed) {
    buffer <<= 56 - bits;
    bits = 56;
  }
}

namespace {

// Codes longer than the lookahead, read a bit at a time.
[[gnu::noinline]] int DecodeLongCode(BitReader& r, const HuffDecTable& t) {
  int len = 1;
  int32_t code = int32_t(r.GetBits(1));
  while (len <= 16 && code > t.maxcode[len]) {
    code = (code << 1) | int32_t(r.GetBits(1));
    ++len;
  }
  if (len > 16) return 0;
  const int idx = t.valoffset[len] + code;
  return idx >= 0 && idx < 256 ? t.huffval[idx] : 0;
}

// Kept inline in the block loop: most symbols resolve from the lookahead.
inline int HuffDecode(BitReader& r, const HuffDecTable& t) {
  if (r.bits < 16) r.xpeg_fill_bit_buffer(16);
  const int look = int(r.buffer >> (r.bits - 8)) & 0xFF;
  const int nb = t.lookNbits[look];
  if (nb) {
    r.bits -= nb;
    return t.lookSym[look];
  }
  return DecodeLongCode(r, t);
}

}  // namespace

int xpeg_huff_decode(BitReader& r, const HuffDecTable& t) { return HuffDecode(r, t); }

namespace {

inline int Extend(uint32_t v, int s) {
  return int(v) < (1 << (s - 1)) ? int(v) - (1 << s) + 1 : int(v);
}

}  // namespace

int decode_one_block(BitReader& r, int lastDc, const HuffDecTable& dc, const HuffDecTable& ac,
                     int16_t* coef) {
  if (r.bits < 16) r.xpeg_fill_bit_buffer(16);
  const int32_t fastDc = dc.fast[int(r.buffer >> (r.bits - kFastBits)) & ((1 << kFastBits) - 1)];
  int s = 0, diff = 0;
  if (fastDc) {
    r.bits -= fastDc & 0xFF;
    diff = fastDc >> 16;
  } else {
    s = HuffDecode(r, dc);
    if (s) diff = Extend(r.GetBits(s), s);
  }
  // Kept in 16 bits as the coefficient is; corrupt data may wrap it.
  const int value = int16_t(uint16_t(uint32_t(lastDc) + uint32_t(diff)));
  coef[0] = int16_t(value);
  for (int k = 1; k < 64; ++k) {
    // A short code with its value bits: one lookup, the same bits consumed.
    if (r.bits < 16) r.xpeg_fill_bit_buffer(16);
    const int32_t fast = ac.fast[int(r.buffer >> (r.bits - kFastBits)) & ((1 << kFastBits) - 1)];
    if (fast) {
      r.bits -= fast & 0xFF;
      if (fast & kFastEnd) break;
      k += (fast >> 8) & 15;
      const bool last = k >= 63;
      coef[kNaturalOrder[last ? 63 : k]] = int16_t(fast >> 16);
      if (last) break;
      continue;
    }
    const int rs = HuffDecode(r, ac);
    const int run = rs >> 4;
    s = rs & 15;
    if (s) {
      k += run;
      const bool last = k >= 63;
      coef[kNaturalOrder[last ? 63 : k]] = int16_t(Extend(r.GetBits(s), s));
      if (last) break;
    } else {
      if (run != 15) break;
      k += 15;
    }
  }
  return value;
}

}  // namespace xpeg
