// The pieces of the xpeg coder below the container: quantisation tables,
// colour conversion, resampling, the transforms and the Huffman block coder.
// Scalar samples are 0..255; SIMD samples are offset by -128.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xpeg {

// Zigzag position -> natural (row-major) index; 16 extra entries of 63 so a
// run past the end lands on the last coefficient.
extern const uint8_t kNaturalOrder[64 + 16];
extern const uint8_t Y_QUANT_TBL[64];
extern const uint8_t CB_QUANT_TBL[64];
extern const uint8_t Y_QUANT_TBLJPEG[64];   // zigzag order, quality 75
extern const uint8_t CB_QUANT_TBLJPEG[64];  // zigzag order, quality 75
extern const uint8_t BITS_DC_LUMINANCE[17];  // DHT class/id byte, then 16 counts
extern const uint8_t VAL_DC_LUMINANCE[12];
extern const uint8_t BITS_DC_CHROMINANCE[17];
extern const uint8_t VAL_DC_CHROMINANCE[12];
extern const uint8_t BITS_AC_LUMINANCE[17];
extern const uint8_t VAL_AC_LUMINANCE[162];
extern const uint8_t BITS_AC_CHROMINANCE[17];
extern const uint8_t VAL_AC_CHROMINANCE[162];

// Quantisation entries for a quality: table 0 luma, 1 and 2 chroma.
void QuantEntries(int quality, uint8_t entries[3][64]);

struct ColorTables {
  int32_t rgbY[3][256];   // R, G, B terms of Y (rounding in B)
  int32_t rgbCb[3][256];  // rounding in B
  int32_t rgbCr[3][256];  // rounding in R
  int32_t crR[256], cbB[256], crG[256], cbG[256];
  uint8_t limit[1408];    // limit 0 is at index 256
};
void BuildRgbTables(ColorTables& t);
void BuildYccTables(ColorTables& t);

void rgb_to_ycc(const ColorTables& t, const uint8_t* px, int n, uint8_t* y, uint8_t* cb, uint8_t* cr);
// Writes bytes 0..2 of each pixel; byte 3 is left alone.
void ycc_to_rgb(const ColorTables& t, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int n,
                uint8_t* px);
// 2x2 average of two rows into outWidth samples, biases 1, 2, 1, 2 ...
void down_sampling(const uint8_t* r0, const uint8_t* r1, int outWidth, uint8_t* out);
// Triangle filter of one chroma row: `near` is the row itself, `far` the row
// above (upper output) or below (lower output); writes 2 x w samples.
void do_fancy_upsampling(const uint8_t* near, const uint8_t* far, int w, uint8_t* out);

// The triangle filter of both chroma rows fused with ycc_to_rgb: one
// output row of `width` pixels from chroma planes w samples wide.
void UpsampleToRgb(const ColorTables& t, const uint8_t* y, const uint8_t* nearCb,
                   const uint8_t* farCb, const uint8_t* nearCr, const uint8_t* farCr, int w,
                   int width, uint8_t* px);

// Forward DCT of an 8x8 block of 0..255 samples and quantisation by
// divisors (8 x entry); coefficients in natural order.
void do_forward_dct(const uint8_t* samples, size_t stride, const uint16_t* divisors, int16_t* coef);
// Dequantisation by the entries and inverse DCT into 0..255 samples.
void do_inverse_dct(const int16_t* coef, const uint8_t* entries, const uint8_t* limit, uint8_t* out,
                    size_t stride);

// SIMD paths (amd64 with SSE2 only), on the same 0..255 samples. The
// colour routines convert the largest multiple of 16 pixels of the n given
// and return how many they did; the caller converts the rest.
bool HaveSse2Paths();
int rgbtoyuvonelinesse2(const uint8_t* px, int n, uint8_t* y, uint8_t* cb, uint8_t* cr);
int yuvtorgbonelinesse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int n, uint8_t* px);
void ff_fdct_sse2(const uint8_t* samples, size_t stride, const uint16_t* divisors, int16_t* coef);
void do_fancy_upsampling_sse2(const uint8_t* near, const uint8_t* far, int w, uint8_t* out);
// One chroma row with the rows it blends into output rows 0 (above) and 1
// (below).
struct ChromaRows {
  const uint8_t* near;
  const uint8_t* far[2];
};
// do_fancy_upsampling_sse2 and yuvtorgbonelinesse2 in one pass for the first
// `count` (1 or 2) output rows of a chroma row, the pixels past the last
// multiple of 16 by ycc_to_rgb: `width` pixels per row, as the separate
// calls would write them. The column sums of both rows are shared;
// `scratch` holds 4 x (w + 16) values.
void UpsampleToRgbSse2(const ColorTables& t, const ChromaRows& cb, const ChromaRows& cr, int w,
                       int width, int count, const uint8_t* const y[2], uint8_t* const px[2],
                       int16_t* scratch);
// Saturates where the scalar path wraps through its range-limit table. The
// entries are the quantisation entries widened to 16 bits, 16-byte aligned.
void ff_idct_sse2(const int16_t* coef, const int16_t* entries, uint8_t* out, size_t stride);

// A growing output stream.
struct OutStream {
  uint8_t* data = nullptr;
  size_t capacity = 0;
  size_t length = 0;
  bool failed = false;
  bool Grow(size_t needed);
  void Put(uint8_t b) {
    if (length >= capacity && !Grow(length + 1)) return;
    data[length++] = b;
  }
};

struct HuffEncTable {
  uint16_t code[256];
  uint8_t size[256];
};
void xpeg_make_c_derived_tbl(const uint8_t* bits, const uint8_t* vals, HuffEncTable& t);

struct HuffEncoder {
  OutStream* out = nullptr;
  uint32_t putBuffer = 0;
  int putBits = 0;
  void emit_bits(uint32_t code, int size);
  void flush_bits();
};
void encode_one_block(HuffEncoder& e, const int16_t* coef, int lastDc, const HuffEncTable& dc,
                      const HuffEncTable& ac);

// Symbols whose code and value bits fit in this many bits decode in one
// lookup.
constexpr int kFastBits = 10;
constexpr int32_t kFastEnd = 1 << 12;

struct HuffDecTable {
  int32_t maxcode[18];
  int32_t valoffset[17];
  uint8_t lookNbits[256];
  uint8_t lookSym[256];
  uint8_t huffval[256];
  // By the next kFastBits bits, (value << 16) | (run << 8) | bits used (a DC
  // table's value is the difference), kFastEnd | bits used for the end of
  // an AC block, or 0 where the symbol takes the lookup above.
  int32_t fast[1 << kFastBits];
};
// False for a table the decoder refuses.
bool xpeg_make_d_derived_tbl(const uint8_t* bits, const uint8_t* vals, bool isDc, int number,
                             HuffDecTable& t);

struct BitReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  uint64_t buffer = 0;
  int bits = 0;
  int marker = 0;
  void xpeg_fill_bit_buffer(int needed);
  uint32_t GetBits(int n) {
    if (bits < n) xpeg_fill_bit_buffer(n);
    bits -= n;
    return uint32_t(buffer >> bits) & ((1u << n) - 1);
  }
};
int xpeg_huff_decode(BitReader& r, const HuffDecTable& t);
// Decodes one block into coef (cleared by the caller); returns the new DC.
int decode_one_block(BitReader& r, int lastDc, const HuffDecTable& dc, const HuffDecTable& ac,
                     int16_t* coef);

}  // namespace xpeg
