// The xpeg container and JFIF mode over the block coder: header, hollow
// table section, quality byte, MCU rows top first, end marker.
#include "appshare/dlc/xpeg.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "appshare/dlc/xpeg_internal.h"
#include "appshare/dlc/xpeght.h"

using namespace xpeg;

// The process-wide working memory: the output stream buffer and the arena.
struct XpegBuffers {
  uint8_t* out = nullptr;
  size_t outCapacity = 0;
  uint8_t* arena = nullptr;
  size_t arenaSize = 0;
  // Kept across calls; freed when the library that holds them unloads.
  ~XpegBuffers() {
    xpeg_free(out);
    xpeg_free(arena);
    out = arena = nullptr;
    outCapacity = arenaSize = 0;
  }
};
// Grow and SetUp compare a request with the stored size to decide whether to allocate, so each
// pointer and its size must change together.
XpegBuffers g_xpegBuffers;

void XpegResetBuffersForTest() {
  xpeg_free(g_xpegBuffers.out);
  xpeg_free(g_xpegBuffers.arena);
  // The blocks are freed first because this assignment overwrites the pointers without freeing
  // them; the temporary's destructor finds only nulls.
  g_xpegBuffers = XpegBuffers{};
}

size_t XpegOutputCapacityForTest() { return g_xpegBuffers.outCapacity; }

// Rounding up to a multiple of 64 after adding two words leaves room for those words between the
// heap's pointer and the block. With 8-byte pointers, raw = 0x1010 gives 0x1010 + 16 + 63 =
// 0x105F, cut to 0x1040, and the words lie at 0x1030 to 0x103F.
void* xpeg_malloc(uint64_t size) {
  constexpr uint64_t kHead = 2 * sizeof(void*);
  // The first test keeps the 64-bit sum from wrapping before the second compares it with size_t.
  if (size > UINT64_MAX - kHead - 63 || size + kHead + 63 > SIZE_MAX) return nullptr;
  auto* raw = static_cast<uint8_t*>(std::malloc(size_t(size + kHead + 63)));
  if (!raw) return nullptr;
  const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + kHead + 63) & ~uintptr_t(63);
  auto* words = reinterpret_cast<uintptr_t*>(at);
  words[-1] = reinterpret_cast<uintptr_t>(raw);
  words[-2] = uintptr_t(size);
  return reinterpret_cast<void*>(at);
}

void xpeg_free(void* block) {
  if (!block) return;
  std::free(reinterpret_cast<void*>(static_cast<uintptr_t*>(block)[-1]));
}

void* DLCXpegMemAlloc(uint64_t size) { return xpeg_malloc(size); }
void DLCXpegMemFree(void* block) { xpeg_free(block); }

// `needed` is the total size, not an increase. A new block gets 65536 bytes of slack, so many
// small writes share one copy: Grow(1) on an empty stream gives a capacity of 65537. The data may
// move, so pointers into it do not outlast a call.
bool OutStream::Grow(size_t needed) {
  if (failed) return false;
  if (needed <= capacity) return true;
  const uint64_t want = uint64_t(needed) + 65536;
  auto* bigger = static_cast<uint8_t*>(xpeg_malloc(want));
  if (!bigger) {
    // Failure sticks, so later calls return at once, while the old block stays with the stream for
    // KeepOutput to hand back.
    failed = true;
    return false;
  }
  if (length) std::memcpy(bigger, data, length);
  xpeg_free(data);
  data = bigger;
  capacity = size_t(want);
  return true;
}

namespace {

constexpr int kFill = 153;

struct Component {
  int h, v;    // sampling factors
  int wb, hb;  // width and height in blocks
  int qt;      // quantisation table
  int tbl;     // 0 luma, 1 chroma Huffman tables
};

// State of one call. It owns no memory: planes, marks and tables point into the shared arena,
// which the next SetUp reuses, and the hollow table must outlive the coding.
struct Codec {
  int width = 0, height = 0, stride = 0, quality = 75;
  bool s444 = false;
  bool simd = false;  // SSE2 paths for this call
  int blocksPerMcu = 6, mcuCols = 0, mcuRows = 0;
  int cols = 0, rows = 0;  // Y blocks per row and block rows
  Component comp[3];
  uint8_t entries[3][64];
  alignas(16) int16_t wideEntries[3][64];  // the same, for the SSE2 transform
  uint16_t divisors[3][64];
  const uint8_t* hollow = nullptr;
  bool hasHollow = false;
  size_t pstride = 0;      // sample buffer row length
  uint8_t* plane[2][3];    // two sets for the decoder's upsampler
  // Six are enough because both decompressors set up the 4:2:0 layout; the encoder keeps its marks
  // in a local array of twelve.
  uint8_t* rowMarks[2];    // per MCU column, six marks of the MCU row
  uint8_t* upsample[4];    // upsampled chroma rows (decoder)
  int16_t* sums = nullptr;  // chroma column sums (SSE2 decoder)
  ColorTables* colors = nullptr;
  HuffEncTable* enc = nullptr;   // DC luma, AC luma, DC chroma, AC chroma
  HuffDecTable* dec = nullptr;
};

inline size_t Align64(size_t n) { return (n + 63) & ~size_t(63); }

// Lays out the arena for a width; regrows it only when a call needs more.
bool SetUp(Codec& c, int width, int height, int quality, bool s444) {
  c.width = width;
  c.height = height;
  c.quality = quality;
  c.s444 = s444;
  c.blocksPerMcu = s444 ? 12 : 6;
  c.mcuCols = (width + 15) / 16;
  c.mcuRows = (height + 15) / 16;
  c.cols = (width + 7) / 8;
  c.rows = (height + 7) / 8;
  for (int i = 0; i < 3; ++i) {
    Component& k = c.comp[i];
    k.h = k.v = (i == 0 || s444) ? 2 : 1;
    // Rounded up. Width 100 gives 7 MCU columns but (200 + 15) / 16 = 13 luma blocks, so the last
    // MCU has a luma column outside the picture.
    k.wb = int((int64_t(width) * k.h + 15) / 16);
    k.hb = int((int64_t(height) * k.v + 15) / 16);
    k.qt = i;
    k.tbl = i == 0 ? 0 : 1;
  }
  QuantEntries(quality, c.entries);
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 64; ++i) {
      c.divisors[t][i] = uint16_t(c.entries[t][i] * 8);
      c.wideEntries[t][i] = c.entries[t][i];
    }

  // Rounding to 64 also covers the 16-pixel MCU grid, so padding past the picture edge stays
  // inside the row: width 100 needs 112 samples and gets 128.
  c.pstride = (size_t(width) + 63) & ~size_t(63);
  const size_t planeBytes = c.pstride * 16;
  const size_t marks = Align64(size_t(c.mcuCols) * 6);
  const size_t up = Align64(c.pstride + 32);
  const size_t sums = Align64(4 * (size_t((width + 1) / 2) + 16) * sizeof(int16_t));
  // Each part is a multiple of 64 bytes and the arena is 64-byte aligned, so each pointer carved
  // from it is aligned too. The sum must match the steps p takes below, or the last tables run
  // past the end.
  const size_t need = 6 * planeBytes + 2 * marks + 4 * up + sums + Align64(sizeof(ColorTables)) +
                      Align64(4 * sizeof(HuffEncTable)) + Align64(4 * sizeof(HuffDecTable));
  if (need > g_xpegBuffers.arenaSize) {
    // Allocated before the old arena is freed, so a failure leaves the old one usable with its
    // size.
    void* arena = xpeg_malloc(need);
    if (!arena) return false;
    xpeg_free(g_xpegBuffers.arena);
    g_xpegBuffers.arena = static_cast<uint8_t*>(arena);
    g_xpegBuffers.arenaSize = need;
  }
  uint8_t* p = g_xpegBuffers.arena;
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 3; ++i, p += planeBytes) c.plane[s][i] = p;
  // One call covers all six planes because they lie back to back. The decoder writes no samples
  // for hollow blocks, so without this fill they could show samples of an earlier picture.
  std::memset(c.plane[0][0], kFill, 6 * planeBytes);
  for (int s = 0; s < 2; ++s, p += marks) c.rowMarks[s] = p;
  std::memset(c.rowMarks[0], 1, 2 * marks);
  for (int i = 0; i < 4; ++i, p += up) c.upsample[i] = p;
  c.sums = reinterpret_cast<int16_t*>(p);
  p += sums;
  c.colors = reinterpret_cast<ColorTables*>(p);
  p += Align64(sizeof(ColorTables));
  c.enc = reinterpret_cast<HuffEncTable*>(p);
  p += Align64(4 * sizeof(HuffEncTable));
  c.dec = reinterpret_cast<HuffDecTable*>(p);
  return true;
}

// Blocks are numbered component by component: in 4:2:0, 0 to 3 are luma, 4 and 5 chroma; in 4:4:4,
// block 9 belongs to component 9 / 4 = 2. FirstBlock must follow the same numbering.
inline int ComponentOf(const Codec& c, int block) {
  if (c.s444) return block / 4;
  return block < 4 ? 0 : block - 3;
}
inline int FirstBlock(const Codec& c, int comp) {
  if (comp == 0) return 0;
  return c.s444 ? 4 * comp : 3 + comp;
}

// Sets one flag per block, 1 meaning that the block has no bits in the stream. Encoder and decoder
// both call this; if they disagreed on one block, all the bits after it would be misread.
void SetMarks(const Codec& c, int mr, int mx, uint8_t* mark) {
  if (!c.hasHollow) {
    std::memset(mark, 0, size_t(c.blocksPerMcu));
    return;
  }
  // Upper pair first, then the lower: mr = 1, mx = 2, k = 3 reads row 3, column 5 of the table.
  // Positions outside the picture count as hollow.
  for (int k = 0; k < 4; ++k) {
    const int r = 2 * mr + k / 2, col = 2 * mx + k % 2;
    mark[k] = (r < c.rows && col < c.cols) ? c.hollow[size_t(r) * size_t(c.cols) + size_t(col)] != 0
                                           : 1;
  }
  if (c.s444) {
    for (int k = 0; k < 4; ++k) mark[4 + k] = mark[8 + k] = mark[k];
  } else {
    // A subsampled chroma block covers all four luma blocks, so it can be left out only when none
    // of them is coded.
    mark[4] = mark[5] = mark[0] && mark[1] && mark[2] && mark[3];
  }
}

// Repeats the last real sample up to `to`. `from` must be at least 1 because row[from - 1] is
// read.
inline void Widen(uint8_t* row, int from, int to) {
  if (to > from) std::memset(row + from, row[from - 1], size_t(to - from));
}

void ConvertRow(const Codec& c, const uint8_t* px, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  // The SSE2 routine returns how many pixels it converted; the table version continues from there,
  // or does the whole row when SSE2 is off.
  const int done = c.simd ? rgbtoyuvonelinesse2(px, c.width, y, cb, cr) : 0;
  rgb_to_ycc(*c.colors, px + size_t(done) * 4, c.width - done, y + done, cb + done, cr + done);
}

// Converts the rows of one MCU row into the sample buffers (set 0).
void preprocessline(Codec& c, const uint8_t* pixels, int mr) {
  const size_t ps = c.pstride;
  uint8_t** pl = c.plane[0];
  const int y0 = mr * 16, W = c.width, H = c.height;
  // Rows are counted from the top here but stored bottom first, so row 0 of a 50-row picture is
  // memory row 49.
  auto src = [&](int y) { return pixels + size_t(H - 1 - y) * size_t(int64_t(c.stride)); };
  if (c.s444) {
    int r = 0;
    for (; r < 16 && y0 + r < H; ++r)
      ConvertRow(c, src(y0 + r), pl[0] + r * ps, pl[1] + r * ps, pl[2] + r * ps);
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < r; ++k) Widen(pl[i] + k * ps, W, c.comp[i].wb * 8);
      for (int k = r; k < 16; ++k) std::memcpy(pl[i] + k * ps, pl[i] + (r - 1) * ps, ps);
    }
    return;
  }
  // The second set's chroma planes serve as the two-row colour buffer.
  uint8_t* cb[2] = {c.plane[1][1], c.plane[1][1] + ps};
  uint8_t* cr[2] = {c.plane[1][2], c.plane[1][2] + ps};
  const int yWidth = c.comp[0].wb * 8, cWidth = c.comp[1].wb * 8;
  int pairs = 0;
  for (; pairs < 8 && y0 + 2 * pairs < H; ++pairs) {
    // An odd last row pairs with itself. For H = 5 the pairs are (0,1), (2,3) and (4,4); the loops
    // at the end then repeat luma row 5 down to row 15 and chroma row 2 down to row 7.
    const int ya = y0 + 2 * pairs, yb = ya + 1 < H ? ya + 1 : ya;
    for (int j = 0; j < 2; ++j) {
      uint8_t* yrow = pl[0] + size_t(2 * pairs + j) * ps;
      ConvertRow(c, src(j ? yb : ya), yrow, cb[j], cr[j]);
      Widen(yrow, W, yWidth);
      Widen(cb[j], W, 2 * cWidth);
      Widen(cr[j], W, 2 * cWidth);
    }
    down_sampling(cb[0], cb[1], cWidth, pl[1] + size_t(pairs) * ps);
    down_sampling(cr[0], cr[1], cWidth, pl[2] + size_t(pairs) * ps);
  }
  for (int k = 2 * pairs; k < 16; ++k) std::memcpy(pl[0] + k * ps, pl[0] + (2 * pairs - 1) * ps, ps);
  for (int i = 1; i < 3; ++i)
    for (int k = pairs; k < 8; ++k) std::memcpy(pl[i] + k * ps, pl[i] + (pairs - 1) * ps, ps);
}

// Transforms all blocks of an MCU, then codes them in block order. lastDc holds one predictor per
// component and carries on from one MCU row to the next.
void compress_mcu_line(Codec& c, int mr, HuffEncoder& he, int* lastDc) {
  alignas(16) int16_t coef[12][64];
  uint8_t mark[12];
  const size_t ps = c.pstride;
  for (int mx = 0; mx < c.mcuCols; ++mx) {
    std::memset(coef, 0, sizeof coef);
    SetMarks(c, mr, mx, mark);
    for (int ci = 0; ci < 3; ++ci) {
      const Component& k = c.comp[ci];
      const int base = FirstBlock(c, ci);
      for (int br = 0; br < k.v; ++br) {
        const int b0 = base + br * k.h;
        if (mr * k.v + br < k.hb) {
          int lastReal = b0;
          for (int bc = 0; bc < k.h; ++bc) {
            const int b = b0 + bc, gbc = mx * k.h + bc;
            if (gbc < k.wb) {
              lastReal = b;
              if (!mark[b])
                (c.simd ? ff_fdct_sse2 : do_forward_dct)(
                    c.plane[0][ci] + size_t(br) * 8 * ps + size_t(gbc) * 8, ps, c.divisors[k.qt],
                    coef[b]);
            } else {
              // A block right of the picture takes its neighbour's DC and keeps zero AC, so its DC
              // difference is 0. This matters only without a hollow table; with one, SetMarks has
              // such blocks skipped.
              coef[b][0] = coef[lastReal][0];
            }
          }
        } else {
          // The same for a block row below the picture. An MCU's first block row is always inside,
          // so b0 - 1 stays within the component: luma block 2 copies 1, and 3 copies 2.
          for (int bc = 0; bc < k.h; ++bc) coef[b0 + bc][0] = coef[b0 + bc - 1][0];
        }
      }
    }
    for (int b = 0; b < c.blocksPerMcu; ++b) {
      // Skipped blocks leave lastDc unchanged. decompress_mculine follows the same rule, which
      // keeps the predictors of both sides equal.
      if (mark[b]) continue;
      const int ci = ComponentOf(c, b), tb = c.comp[ci].tbl;
      encode_one_block(he, coef[b], lastDc[ci], c.enc[2 * tb], c.enc[2 * tb + 1]);
      lastDc[ci] = coef[b][0];
    }
  }
}

bool EncodeImage(Codec& c, const uint8_t* pixels, OutStream& out) {
  BuildRgbTables(*c.colors);
  xpeg_make_c_derived_tbl(BITS_DC_LUMINANCE, VAL_DC_LUMINANCE, c.enc[0]);
  xpeg_make_c_derived_tbl(BITS_AC_LUMINANCE, VAL_AC_LUMINANCE, c.enc[1]);
  xpeg_make_c_derived_tbl(BITS_DC_CHROMINANCE, VAL_DC_CHROMINANCE, c.enc[2]);
  xpeg_make_c_derived_tbl(BITS_AC_CHROMINANCE, VAL_AC_CHROMINANCE, c.enc[3]);
  HuffEncoder he;
  he.out = &out;
  int lastDc[3] = {0, 0, 0};
  for (int mr = 0; mr < c.mcuRows && !out.failed; ++mr) {
    preprocessline(c, pixels, mr);
    compress_mcu_line(c, mr, he, lastDc);
  }
  // Bits still held in the coder must reach the stream before the end marker.
  he.flush_bits();
  out.Put(0xFF);
  out.Put(0xD9);
  return !out.failed;
}

// --- decoding ---

void decompress_mculine(Codec& c, int mr, BitReader& br, int* lastDc) {
  alignas(16) int16_t coef[6][64];
  // MCU rows alternate between two plane sets, so the previous row's samples and marks are still
  // present when chroma is blended across the boundary.
  const int set = mr & 1;
  const size_t ps = c.pstride;
  for (int mx = 0; mx < c.mcuCols; ++mx) {
    std::memset(coef, 0, sizeof coef);
    uint8_t* mark = c.rowMarks[set] + size_t(mx) * 6;
    SetMarks(c, mr, mx, mark);
    for (int b = 0; b < 6; ++b) {
      if (mark[b]) continue;
      const int ci = ComponentOf(c, b), tb = c.comp[ci].tbl;
      // Padding blocks outside the picture are read too when no table marks them hollow, because
      // their bits move the stream position and the DC predictor. They are dropped only at the
      // transform.
      lastDc[ci] = decode_one_block(br, lastDc[ci], c.dec[2 * tb], c.dec[2 * tb + 1], coef[b]);
    }
    // An MCU with all six blocks coded and inside the picture.
    if (!c.hasHollow && 2 * mx + 1 < c.comp[0].wb && 2 * mr + 1 < c.comp[0].hb &&
        mx < c.comp[1].wb && mr < c.comp[1].hb) {
      uint8_t* dst[6];
      for (int b = 0; b < 4; ++b)
        dst[b] = c.plane[set][0] + size_t(b / 2) * 8 * ps + size_t(2 * mx + b % 2) * 8;
      dst[4] = c.plane[set][1] + size_t(mx) * 8;
      dst[5] = c.plane[set][2] + size_t(mx) * 8;
      for (int b = 0; b < 6; ++b) {
        const int qt = c.comp[b < 4 ? 0 : b - 3].qt;
        if (c.simd)
          ff_idct_sse2(coef[b], c.wideEntries[qt], dst[b], ps);
        else
          do_inverse_dct(coef[b], c.entries[qt], c.colors->limit, dst[b], ps);
      }
      continue;
    }
    for (int ci = 0; ci < 3; ++ci) {
      const Component& k = c.comp[ci];
      const int base = FirstBlock(c, ci);
      for (int r = 0; r < k.v; ++r) {
        if (mr * k.v + r >= k.hb) continue;
        for (int bc = 0; bc < k.h; ++bc) {
          const int b = base + r * k.h + bc, gbc = mx * k.h + bc;
          if (gbc >= k.wb || mark[b]) continue;
          uint8_t* dst = c.plane[set][ci] + size_t(r) * 8 * ps + size_t(gbc) * 8;
          if (c.simd)
            ff_idct_sse2(coef[b], c.wideEntries[k.qt], dst, ps);
          else
            do_inverse_dct(coef[b], c.entries[k.qt], c.colors->limit, dst, ps);
        }
      }
    }
  }
}

// A hollow chroma block below or above a coded one takes the coded block's
// facing edge row, so the upsampler does not blend in stale samples.
void check_to_fill_hollow_pixels(Codec& c, int mr) {
  // Has to run after row mr is decoded and before EmitPair handles chroma row mr * 8 - 1, which
  // blends across the two sets.
  const int cur = mr & 1, prev = cur ^ 1;
  const size_t ps = c.pstride;
  for (int mx = 0; mx < c.mcuCols; ++mx) {
    for (int ci = 1; ci < 3; ++ci) {
      // 3 + ci selects marks 4 and 5, the two chroma blocks.
      const bool upper = c.rowMarks[prev][size_t(mx) * 6 + 3 + size_t(ci)];
      const bool lower = c.rowMarks[cur][size_t(mx) * 6 + 3 + size_t(ci)];
      if (upper == lower) continue;
      uint8_t* top = c.plane[cur][ci] + size_t(mx) * 8;
      uint8_t* bottom = c.plane[prev][ci] + 7 * ps + size_t(mx) * 8;
      if (lower)
        std::memcpy(top, bottom, 8);
      else
        std::memcpy(bottom, top, 8);
    }
  }
}

// Chroma row 13 is row 5 of set 1. Only rows of the last two decoded MCU rows are still held.
inline const uint8_t* ChromaRow(const Codec& c, int ci, int k) {
  return c.plane[(k / 8) & 1][ci] + size_t(k % 8) * c.pstride;
}

// Upsamples chroma row k and writes output rows 2k and 2k + 1.
void EmitPair(Codec& c, int k, uint8_t* out) {
  const int W = c.width, H = c.height;
  const int yTop = 2 * k;
  // The last MCU row can reach below the picture; its surplus chroma rows end here.
  if (yTop >= H) return;
  const int w = (W + 1) / 2;
  const int lastK = (H - 1) / 2;
  const int count = yTop + 1 < H ? 2 : 1;
  // Row 2k blends with the chroma row above, row 2k + 1 with the one below;
  // the edge rows blend with themselves.
  ChromaRows rows[2];
  for (int i = 0; i < 2; ++i) {
    const uint8_t* near = ChromaRow(c, 1 + i, k);
    rows[i] = {near, {k > 0 ? ChromaRow(c, 1 + i, k - 1) : near,
                      k < lastK ? ChromaRow(c, 1 + i, k + 1) : near}};
  }
  const uint8_t* yrow[2];
  uint8_t* px[2];
  for (int half = 0; half < count; ++half) {
    const int y = yTop + half;
    yrow[half] = c.plane[(y / 16) & 1][0] + size_t(y % 16) * c.pstride;
    px[half] = out + size_t(H - 1 - y) * 4 * size_t(W);
  }
  if (c.simd) {
    UpsampleToRgbSse2(*c.colors, rows[0], rows[1], w, W, count, yrow, px, c.sums);
    return;
  }
  for (int half = 0; half < count; ++half) {
    // Pictures up to 4 pixels wide have fewer than three chroma samples per row; these are
    // doubled, sample s filling columns 2s and 2s + 1, instead of interpolated.
    if (w >= 3) {
      UpsampleToRgb(*c.colors, yrow[half], rows[0].near, rows[0].far[half], rows[1].near,
                    rows[1].far[half], w, W, px[half]);
      continue;
    }
    uint8_t* up[2] = {c.upsample[0], c.upsample[1]};
    for (int i = 0; i < 2; ++i)
      for (int s = 0; s < w; ++s) up[i][2 * s] = up[i][2 * s + 1] = rows[i].near[s];
    ycc_to_rgb(*c.colors, yrow[half], up[0], up[1], W, px[half]);
  }
}

// Emits each chroma row once its neighbours above and below are decoded, so a set's last row waits
// for the next MCU row. At height 40 the three passes emit chroma rows 0 to 6, 7 to 14 and 15 to
// 23, and EmitPair ignores those from 20 on.
bool DecodeImage(Codec& c, const uint8_t* data, size_t size, uint8_t* out) {
  BuildYccTables(*c.colors);
  if (!xpeg_make_d_derived_tbl(BITS_DC_LUMINANCE, VAL_DC_LUMINANCE, true, 0, c.dec[0]) ||
      !xpeg_make_d_derived_tbl(BITS_AC_LUMINANCE, VAL_AC_LUMINANCE, false, 0, c.dec[1]) ||
      !xpeg_make_d_derived_tbl(BITS_DC_CHROMINANCE, VAL_DC_CHROMINANCE, true, 1, c.dec[2]) ||
      !xpeg_make_d_derived_tbl(BITS_AC_CHROMINANCE, VAL_AC_CHROMINANCE, false, 1, c.dec[3]))
    return false;
  BitReader br;
  br.data = data;
  br.size = size;
  int lastDc[3] = {0, 0, 0};
  for (int mr = 0; mr < c.mcuRows; ++mr) {
    decompress_mculine(c, mr, br, lastDc);
    if (mr > 0) {
      if (c.hasHollow) check_to_fill_hollow_pixels(c, mr);
      EmitPair(c, mr * 8 - 1, out);
    }
    const int last = mr + 1 == c.mcuRows ? 8 : 7;
    for (int k = 0; k < last; ++k) EmitPair(c, mr * 8 + k, out);
  }
  return true;
}

// --- containers ---

inline void Put16(OutStream& o, int v) {
  o.Put(uint8_t(v >> 8));
  o.Put(uint8_t(v));
}

bool ValidSize(int width, int height) {
  return width >= 1 && width <= 65535 && height >= 1 && height <= 65535;
}

// Lends the shared buffer to a stream. Grow may free that buffer and leave the shared record out
// of date, so each BindOutput needs a KeepOutput, on failure too.
OutStream BindOutput() {
  OutStream o;
  o.data = g_xpegBuffers.out;
  o.capacity = g_xpegBuffers.outCapacity;
  return o;
}

void KeepOutput(const OutStream& o) {
  g_xpegBuffers.out = o.data;
  g_xpegBuffers.outCapacity = o.capacity;
}

// The layout depends on the block count alone, so ReadHollowSection can make the same choice from
// the picture size. Above 12288 blocks it is a plain bit map, first block in the high bit.
void encode_hollowTable(Codec& c, OutStream& o) {
  const size_t blocks = size_t(c.cols) * size_t(c.rows);
  if (!c.hasHollow) return;
  if (blocks > 12288) {
    const size_t bytes = (blocks + 7) / 8;
    for (size_t i = 0; i < bytes; ++i) {
      uint8_t b = 0;
      for (size_t j = 0; j < 8 && i * 8 + j < blocks; ++j)
        if (c.hollow[i * 8 + j]) b |= uint8_t(0x80 >> j);
      o.Put(b);
    }
    return;
  }
  XpeghtWork work;
  int length = 0;
  const uint8_t* form = xpeght_encode(work, c.hollow, c.width, c.height, &length);
  o.Put(form[0]);
  // A form with bit 0x10 set is read back as a single byte, so it gets no length field.
  if (!(form[0] & 0x10)) {
    // At 2040 blocks a bit map form takes 1 + 255 = 256 bytes, and length - 1 still fits one byte.
    // Larger tables store the full length in two.
    if (blocks > 2040)
      Put16(o, length);
    else
      o.Put(uint8_t(length - 1));
  }
  for (int i = 1; i < length; ++i) o.Put(form[i]);
}

}  // namespace

const uint8_t* DLCXpegCompress(const tagXpegSetting* s, const uint8_t* pixels, uint32_t* outLength) {
  if (!s || !pixels || !ValidSize(s->width, s->height)) return nullptr;
  Codec c;
  c.stride = s->stride;
  c.simd = (g_cpu & kCpuSse2) && HaveSse2Paths();
  const bool s444 = s->subsampleByQuality && s->quality >= 75;
  if (!SetUp(c, s->width, s->height, s->quality, s444)) return nullptr;
  const size_t blocks = size_t(c.cols) * size_t(c.rows);
  // Declared out here because c.hollow may point into it until EncodeImage returns.
  std::vector<uint8_t> zeros;
  // DLCXpegDecompress tests the same limit, so both sides know from the dimensions whether a table
  // section follows.
  if (blocks < 65536) {
    c.hasHollow = true;
    c.hollow = s->hollowTable;
    if (!c.hollow) {
      // The stream announces a table whenever it can hold one; without the
      // caller's, every block is coded.
      zeros.assign(blocks, 0);
      c.hollow = zeros.data();
    }
  }
  OutStream o = BindOutput();
  o.Put(2);
  Put16(o, c.width);
  Put16(o, c.height);
  encode_hollowTable(c, o);
  o.Put(uint8_t(s->quality));
  const bool ok = !o.failed && EncodeImage(c, pixels, o);
  // Comes before the failure return because Grow may have replaced the buffer, and the shared
  // record would otherwise keep a freed pointer.
  KeepOutput(o);
  if (!ok) return nullptr;
  if (outLength) *outLength = uint32_t(o.length);
  return o.data;
}

const uint8_t* DLCJpegCompress(tagXpegSetting* s, const uint8_t* pixels, uint32_t* outLength) {
  if (!s || !pixels) return nullptr;
  s->reserved2 = 0;
  if (!ValidSize(s->width, s->height)) return nullptr;
  Codec c;
  c.stride = s->stride;
  // This mode fixes quality 75 and 4:2:0 whatever the setting holds. c.simd and c.hasHollow stay
  // false, so the plain transforms run and all blocks are coded.
  if (!SetUp(c, s->width, s->height, 75, false)) return nullptr;
  OutStream o = BindOutput();
  // Start marker and a 16-byte APP0 segment: version 1.1, 96 x 96 dots per inch, no thumbnail.
  // DLCJpegDecompress checks the version.
  const uint8_t app0[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 96, 0, 96, 0, 0};
  for (uint8_t b : app0) o.Put(b);
  for (int t = 0; t < 2; ++t) {
    const uint8_t head[] = {0xFF, 0xDB, 0, 67, uint8_t(t)};
    for (uint8_t b : head) o.Put(b);
    const uint8_t* q = t == 0 ? Y_QUANT_TBLJPEG : CB_QUANT_TBLJPEG;
    for (int i = 0; i < 64; ++i) o.Put(q[i]);
  }
  const uint8_t sof[] = {0xFF, 0xC0, 0, 17, 8, uint8_t(c.height >> 8), uint8_t(c.height),
                         uint8_t(c.width >> 8), uint8_t(c.width), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  for (uint8_t b : sof) o.Put(b);
  const uint8_t* bits[4] = {BITS_DC_LUMINANCE, BITS_AC_LUMINANCE, BITS_DC_CHROMINANCE,
                            BITS_AC_CHROMINANCE};
  const uint8_t* vals[4] = {VAL_DC_LUMINANCE, VAL_AC_LUMINANCE, VAL_DC_CHROMINANCE,
                            VAL_AC_CHROMINANCE};
  const int nvals[4] = {12, 162, 12, 162};
  for (int t = 0; t < 4; ++t) {
    o.Put(0xFF);
    o.Put(0xC4);
    // Two length bytes, 17 from bits[t] (class and id, then 16 code counts) and the values: 31 for
    // a DC table, 181 for an AC table.
    Put16(o, 2 + 17 + nvals[t]);
    for (int i = 0; i < 17; ++i) o.Put(bits[t][i]);
    for (int i = 0; i < nvals[t]; ++i) o.Put(vals[t][i]);
  }
  const uint8_t sos[] = {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  for (uint8_t b : sos) o.Put(b);
  const bool ok = !o.failed && EncodeImage(c, pixels, o);
  KeepOutput(o);
  if (!ok) return nullptr;
  if (outLength) *outLength = uint32_t(o.length);
  return o.data;
}

namespace {

// Sizes are reported in 32 bits: 32767 x 32768 pixels fit, while 32768 x 32768 need exactly 2^32
// bytes and are refused.
bool OutputFits(int width, int height) {
  return 4 * uint64_t(width) * uint64_t(height) <= UINT32_MAX;
}

// On success the block passes to the caller; on failure it is freed here. OutputFits must have
// passed, or the reported size would be cut to 32 bits.
uint8_t* DecodeToBuffer(Codec& c, const uint8_t* data, size_t size, uint32_t* outSize) {
  const uint64_t bytes = 4 * uint64_t(c.width) * uint64_t(c.height);
  auto* out = static_cast<uint8_t*>(xpeg_malloc(bytes));
  if (!out) return nullptr;
  if (!DecodeImage(c, data, size, out)) {
    xpeg_free(out);
    return nullptr;
  }
  if (outSize) *outSize = uint32_t(bytes);
  return out;
}

// Reads the hollow table section at `pos`; false when it does not fit or
// does not decode.
bool ReadHollowSection(const uint8_t* d, size_t len, size_t& pos, int version, int width,
                       int height, uint8_t* table) {
  const size_t blocks = ((size_t(width) + 7) / 8) * ((size_t(height) + 7) / 8);
  // The caller passes pos <= len, so len - pos cannot wrap. Version 1 uses the plain bit map at
  // any size.
  if (blocks > 12288 || version == 1) {
    const size_t bytes = (blocks + 7) / 8;
    if (len - pos < bytes) return false;
    // Block 10 is in byte 1 at shift 7 - 2 = 5, the bit the writer sets with 0x80 >> 2.
    for (size_t i = 0; i < blocks; ++i) table[i] = (d[pos + i / 8] >> (7 - i % 8)) & 1;
    pos += bytes;
    return true;
  }
  if (pos >= len) return false;
  uint8_t form[kXpeghtBufSize];
  form[0] = d[pos++];
  size_t formLen = 1;
  if (!(form[0] & 0x10)) {
    if (blocks > 2040) {
      if (len - pos < 2) return false;
      formLen = size_t(d[pos]) << 8 | d[pos + 1];
      pos += 2;
    } else {
      if (len - pos < 1) return false;
      formLen = size_t(d[pos]) + 1;
      pos += 1;
    }
    // A two-byte length can be 0, which would make formLen - 1 wrap; the upper bound keeps the
    // copy inside form.
    if (formLen < 1 || formLen > size_t(kXpeghtBufSize)) return false;
    if (len - pos < formLen - 1) return false;
    std::memcpy(form + 1, d + pos, formLen - 1);
    pos += formLen - 1;
  }
  XpeghtWork work;
  return xpeght_decode(work, form, formLen, width, height, table) == 1;
}

}  // namespace

uint8_t* DLCXpegDecompress(const uint8_t* d, uint32_t length, uint32_t* outSize) {
  if (!d || length < 5) return nullptr;
  const int version = d[0];
  // Version 0 has neither table nor quality byte, 1 has a plain bit map, and 2 is what
  // DLCXpegCompress writes.
  if (version > 2) return nullptr;
  const int width = d[1] << 8 | d[2], height = d[3] << 8 | d[4];
  if (width == 0 || height == 0) return nullptr;
  size_t pos = 5;
  const size_t blocks = ((size_t(width) + 7) / 8) * ((size_t(height) + 7) / 8);
  std::vector<uint8_t> table;
  if (version != 0 && blocks < 65536) {
    table.resize(blocks);
    if (!ReadHollowSection(d, length, pos, version, width, height, table.data())) return nullptr;
  }
  int quality = 75;  // version 0 carries no quality byte
  if (version != 0) {
    if (pos >= length) return nullptr;
    quality = d[pos++];
  }
  if (!OutputFits(width, height)) return nullptr;
  Codec c;
  c.simd = (g_cpu & kCpuSse2) && HaveSse2Paths();
  if (!SetUp(c, width, height, quality, false)) return nullptr;
  c.hasHollow = !table.empty();
  c.hollow = table.data();
  return DecodeToBuffer(c, d + pos, length - pos, outSize);
}

uint8_t* DLCJpegDecompress(const uint8_t* d, uint32_t length, uint32_t* outSize, int32_t* outWidth,
                           int32_t* outHeight) {
  if (!d || length < 2 || d[0] != 0xFF || d[1] != 0xD8) return nullptr;
  size_t pos = 2;
  int width = 0, height = 0;
  bool sawSof = false;
  for (;;) {
    if (length - pos < 2) return nullptr;
    const int word = d[pos] << 8 | d[pos + 1];
    pos += 2;
    if (word < 0xFF01) break;
    if (length - pos < 2) return nullptr;
    const size_t seg = size_t(d[pos]) << 8 | d[pos + 1];
    // The segment length includes its own two bytes, so less than 2 is invalid. Checking it
    // against the rest of the file keeps pos from passing length.
    const bool fits = seg >= 2 && seg <= length - pos;
    if (word == 0xFFC0) {
      if (!fits || seg < 7 || d[pos + 2] != 8) return nullptr;
      height = d[pos + 3] << 8 | d[pos + 4];
      width = d[pos + 5] << 8 | d[pos + 6];
      sawSof = true;
      pos += seg;
    } else if (word == 0xFFE0) {
      if (!fits || seg < 9 || (d[pos + 7] << 8 | d[pos + 8]) != 0x0101) return nullptr;
      pos += seg;
    } else if (word == 0xFFC4 || word == 0xFFDB || word == 0xFFDA) {
      // Huffman and quantisation segments are stepped over unread: decoding uses the built-in
      // Huffman tables and the entries for quality 75. After 0xFFDA, pos is at the first
      // entropy-coded byte.
      if (!fits) return nullptr;
      pos += seg;
      if (word == 0xFFDA) break;
    } else {
      pos += fits ? seg : 2;
    }
  }
  if (!sawSof || !ValidSize(width, height) || !OutputFits(width, height)) return nullptr;
  Codec c;
  if (!SetUp(c, width, height, 75, false)) return nullptr;
  uint8_t* out = DecodeToBuffer(c, d + pos, length - pos, outSize);
  // The dimensions are reported only with a picture; on failure the caller's variables keep their
  // values.
  if (out) {
    if (outWidth) *outWidth = width;
    if (outHeight) *outHeight = height;
  }
  return out;
}
