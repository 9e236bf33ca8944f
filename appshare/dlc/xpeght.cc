/*
 * Packs a table of per-block flags into a short byte string and restores it. The encoder walks the
 * blocks in serpentine order and hands each finished run to xpeght_putonecode, which files it in
 * XpeghtWork as a byte or a large run. It then picks a form: one byte for a uniform table, run
 * bytes, Golomb codes, or a bit map when runs do not pay or fit. The decoder reads that choice
 * from the header byte and replays runs along the same ScanIndex path, so the two sides must
 * change together.
 */
#include "appshare/dlc/xpeght.h"

#include <cstring>

namespace {

constexpr int kMaxRunBytes = 1598;
constexpr int kMaxGolombBytes = 800;

// Position in the table of the i-th block of the row zigzag scan.
inline size_t ScanIndex(size_t i, size_t cols) {
  const size_t row = i / cols, col = i % cols;
  // Odd rows run right to left, so a run can carry on across a row end: with cols 4, i from 4 to 7
  // gives 7, 6, 5, 4.
  return row * cols + ((row & 1) ? cols - 1 - col : col);
}

void xpeght_putonecode(XpeghtWork& w, uint32_t run, uint32_t blocks) {
  if (w.abandoned) return;
  // At most 1598 body bytes pass this test; with the header and the count of large runs they just
  // fill the 1600 bytes of out.
  if (w.nRuns + 4 * w.nLarge + 1 > kMaxRunBytes) {
    w.abandoned = true;
    return;
  }
  // A run equal to blocks is the whole table. Its byte may be truncated, but the encoder then
  // emits the uniform form and does not use it.
  if (run < 256 || run == blocks) {
    w.runs[w.nRuns++] = uint8_t(run);
  } else if (w.nRuns < 128 && w.nLarge < kXpeghtMaxLarge) {
    // The position counts the short runs filed so far and tells the decoder where to slot this run
    // in. Below 128 it fits the 7 bits of a two-byte entry.
    w.largePos[w.nLarge] = uint16_t(w.nRuns);
    w.largeLen[w.nLarge] = uint16_t(run - 256);
    ++w.nLarge;
  } else {
    w.overflow = true;
  }
}

// Golomb codes of the run bytes into `dst`; returns the length or 0 when
// the stream would exceed the bound.
int GolombEncode(const uint8_t* runs, int n, uint8_t* dst) {
  std::memset(dst, 0, kMaxGolombBytes);
  // Bits 0 to 2 are kept for the final bit count modulo 8, from which the decoder finds the end of
  // the stream.
  size_t bit = 3;
  auto put = [&](int v) {
    if (bit / 8 >= size_t(kMaxGolombBytes)) return false;
    if (v) dst[bit / 8] |= uint8_t(1u << (bit % 8));
    ++bit;
    return true;
  };
  for (int i = 0; i < n; ++i) {
    // Each code is a 1, two remainder bits with the low one first, then q zeros. Run 10 gives v 9,
    // r 1, q 2 and the bits 1 1 0 0 0.
    const int v = runs[i] - 1;
    const int r = v & 3, q = v >> 2;
    if (!put(1) || !put(r & 1) || !put(r >> 1)) return 0;
    for (int z = 0; z < q; ++z)
      if (!put(0)) return 0;
  }
  if (bit / 8 >= size_t(kMaxGolombBytes)) return 0;
  dst[0] = uint8_t((dst[0] & ~7u) | (bit % 8));
  return int(bit / 8 + 1);
}

// Run lengths of a Golomb stream; -1 on failure.
int GolombDecode(const uint8_t* src, size_t len, uint16_t* runs) {
  if (len == 0) return -1;
  const size_t end = (len - 1) * 8 + (src[0] & 7);
  size_t bit = 3;
  auto get = [&]() { return (src[bit / 8] >> (bit % 8)) & 1; };
  int n = 0;
  while (bit < end) {
    if (bit + 3 > end) return -1;
    int s = get();
    ++bit;
    s |= get() << 1;
    ++bit;
    s |= get() << 2;
    ++bit;
    int zeros = 0;
    // The zeros end at the next code's leading 1 or at the end of the stream, so no terminator is
    // stored.
    while (bit < end && !get()) {
      ++zeros;
      ++bit;
    }
    if (n >= kMaxRunBytes) return -1;
    runs[n++] = uint16_t((s >> 1) + 4 * zeros + 1);
  }
  return n;
}

}  // namespace

const uint8_t* xpeght_encode(XpeghtWork& w, const uint8_t* table, int width, int height,
                             int* length) {
  std::memset(w.runs, 0, sizeof w.runs);
  std::memset(w.out, 0, sizeof w.out);
  w.nRuns = w.nLarge = 0;
  w.abandoned = w.overflow = w.golomb = false;
  const size_t cols = (size_t(width) + 7) / 8, rows = (size_t(height) + 7) / 8;
  const uint32_t blocks = uint32_t(cols * rows);
  const uint8_t first = table[0] != 0;
  w.firstZero = first == 0;

  uint8_t value = first;
  uint32_t run = 0;
  for (size_t i = 0; i < blocks && !w.abandoned; ++i) {
    const uint8_t v = table[ScanIndex(i, cols)] != 0;
    if (v == value) {
      ++run;
      continue;
    }
    xpeght_putonecode(w, run, blocks);
    value = v;
    run = 1;
  }
  // The last run has no change of value after it, so it is filed here.
  if (!w.abandoned) xpeght_putonecode(w, run, blocks);

  // The ratio compares run bytes with bit map bytes: 6 runs over 64 blocks give 6 / 8 = 0.75.
  const double d = blocks > 7 ? double(blocks / 8) : 1.0;
  w.ratio = w.abandoned ? 10.0 : w.nRuns / d;

  if (!w.abandoned && !w.overflow && w.nRuns == 1 && w.nLarge == 0) {
    w.out[0] = uint8_t(0x40 | 0x10 | (first ? 0x08 : 0) | (w.firstZero ? 0x02 : 0));
    *length = 1;
    return w.out;
  }

  uint8_t golomb[kMaxGolombBytes];
  int g = 0;
  if (!w.abandoned && (w.ratio > 0.5 || (w.ratio > 0.1 && w.nLarge > 0)) && w.nRuns >= 2) {
    uint8_t largest = 0;
    for (int i = 0; i < w.nRuns; ++i) largest = w.runs[i] > largest ? w.runs[i] : largest;
    // Long runs are costly in Golomb form: run 80 takes 3 + 19 = 22 bits against 8 as a byte.
    if (largest < 80 || w.nRuns > 4) {
      g = GolombEncode(w.runs, w.nRuns, golomb);
      if (g > 0 && g / d < w.ratio) {
        w.ratio = g / d;
        w.golomb = true;
      }
    }
  }

  const size_t largeBytes =
      w.nLarge == 0 ? 0 : (w.nLarge >= 2 ? 1 : 0) + size_t(w.nLarge) * (blocks >= 768 ? 4 : 2);
  const size_t body = largeBytes + (w.golomb ? size_t(g) : size_t(w.nRuns));
  // The container frames small tables with a one-byte length, so a run form
  // longer than 256 bytes there falls back to the bit map too.
  const bool tooLong = blocks <= 2040 && 1 + body > 256;
  // An overflow means a run was dropped, so only the bit map can still hold the whole table. Up to
  // 2040 blocks it takes at most 1 + 255 bytes and meets the 256 limit.
  if (w.ratio > 1 || w.overflow || w.abandoned || tooLong) {
    w.out[0] = 0;
    const size_t bytes = (blocks + 7) / 8;
    for (size_t i = 0; i < blocks; ++i) {
      if (!table[i]) continue;
      const size_t group = i / 8, inGroup = i % 8;
      // With 10 blocks, blocks 8 and 9 land in bits 1 and 0 of the second byte. If blocks is a
      // multiple of 8, this group is never reached and k stays 8.
      const size_t k = (group == blocks / 8) ? blocks % 8 : 8;  // last group right-aligned
      w.out[1 + group] |= uint8_t(1u << (k - 1 - inGroup));
    }
    *length = int(1 + bytes);
    return w.out;
  }

  uint8_t* p = w.out;
  *p++ = uint8_t(0x40 | (w.nLarge >= 2 ? 0x20 : 0) | (w.nLarge ? 0x04 : 0) |
                 (w.firstZero ? 0x02 : 0) | (w.golomb ? 0x01 : 0));
  if (w.nLarge >= 2) *p++ = uint8_t(w.nLarge);
  for (int i = 0; i < w.nLarge; ++i) {
    if (blocks >= 768) {
      *p++ = uint8_t(w.largePos[i] >> 8);
      *p++ = uint8_t(w.largePos[i]);
      *p++ = uint8_t(w.largeLen[i] >> 8);
      *p++ = uint8_t(w.largeLen[i]);
    } else {
      // Below 768 blocks a length less 256 is at most 511 and fits 9 bits. Position 3 with run 300
      // gives 3 * 512 + 44 = 1580.
      const uint16_t word = uint16_t(w.largePos[i] * 512 + w.largeLen[i]);
      *p++ = uint8_t(word >> 8);
      *p++ = uint8_t(word);
    }
  }
  if (w.golomb) {
    std::memcpy(p, golomb, size_t(g));
    p += g;
  } else {
    std::memcpy(p, w.runs, size_t(w.nRuns));
    p += w.nRuns;
  }
  *length = int(p - w.out);
  // The result points into w.out, so the next encode with the same w overwrites it.
  return w.out;
}

int xpeght_decode(XpeghtWork& w, const uint8_t* form, size_t length, int width, int height,
                  uint8_t* table) {
  if (length < 1) return 0;
  const size_t cols = (size_t(width) + 7) / 8, rows = (size_t(height) + 7) / 8;
  const size_t blocks = cols * rows;
  if (blocks == 0) return 0;
  const uint8_t head = form[0];

  if ((head >> 6) == 0) {
    const size_t bytes = (blocks + 7) / 8;
    if (length < 1 + bytes) return 0;
    for (size_t i = 0; i < blocks; ++i) {
      const size_t group = i / 8, inGroup = i % 8;
      const size_t k = (group == blocks / 8) ? blocks % 8 : 8;
      table[i] = (form[1 + group] >> (k - 1 - inGroup)) & 1;
    }
    return 1;
  }
  if (head & 0x10) {
    std::memset(table, (head & 0x08) ? 1 : 0, blocks);
    return 1;
  }

  size_t pos = 1;
  int nLarge = 0;
  if (head & 0x04) {
    if (head & 0x20) {
      if (pos >= length) return 0;
      nLarge = form[pos++];
      if (nLarge > kXpeghtMaxLarge) return 0;
    } else {
      nLarge = 1;
    }
    const size_t entry = blocks >= 768 ? 4 : 2;
    // pos cannot exceed length here, so the unsigned subtraction does not wrap.
    if (length - pos < entry * size_t(nLarge)) return 0;
    for (int i = 0; i < nLarge; ++i, pos += entry) {
      if (entry == 4) {
        w.largePos[i] = uint16_t(form[pos] << 8 | form[pos + 1]);
        w.largeLen[i] = uint16_t(form[pos + 2] << 8 | form[pos + 3]);
      } else {
        const uint16_t word = uint16_t(form[pos] << 8 | form[pos + 1]);
        w.largePos[i] = word >> 9;
        w.largeLen[i] = word & 511;
      }
    }
  }

  uint16_t runs[kMaxRunBytes];
  int nRuns = 0;
  if (head & 0x01) {
    nRuns = GolombDecode(form + pos, length - pos, runs);
    if (nRuns < 0) return 0;
  } else {
    if (length - pos > size_t(kMaxRunBytes)) return 0;
    nRuns = int(length - pos);
    for (int i = 0; i < nRuns; ++i) runs[i] = form[pos + size_t(i)];
  }

  uint8_t value = (head & 0x02) ? 0 : 1;
  size_t filled = 0;
  auto fill = [&](size_t run) {
    // Stopping at blocks keeps an overlong run from writing past the table.
    for (size_t j = 0; j < run && filled < blocks; ++j) table[ScanIndex(filled++, cols)] = value;
    value ^= 1;
  };
  for (int i = 0; filled < blocks; ++i) {
    // Large runs filed at position i come before short run i, in list order. Runs 300, 5, 2 are
    // stored as a large run at position 0 and the bytes 5, 2.
    for (int l = 0; l < nLarge && filled < blocks; ++l)
      if (w.largePos[l] == i) fill(size_t(w.largeLen[l]) + 256);
    if (filled >= blocks) break;
    // Running out of runs before the table is full is a failure, and the part already filled stays
    // written.
    if (i >= nRuns) return 0;
    fill(runs[i]);
  }
  return 1;
}
