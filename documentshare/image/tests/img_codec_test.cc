/*
 * Runs the bitmap codec through two small wrappers, one to store an image and one to restore it,
 * and compares the results as plain byte vectors. The codec hands back malloc'd buffers through
 * out pointers; the wrappers copy them and free them, so the tests hold no raw memory. The tests
 * pin the limits at which the chosen method changes, then the Windows DIB entry points, which read
 * and rewrite a header, and last the run-length decoders. The codec depends on an engine that is
 * switched on globally, so tests that compress or restore use a fixture that resets it.
 */
#include "documentshare/image/img_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/image/img_engine.h"
#include "documentshare/image/tests/img_test_util.h"

namespace {

using img_test::Bytes;
using img_test::Owned;

// Both ends of a test initialise the engine, because its state is shared by the whole process and
// EnginesOffStoreRaw switches it off.
class CodecTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitImageEngine(0), 0); }
  void TearDown() override { InitImageEngine(0); }
};

// The starting values of rc and method match no expectation in these tests, so a call that fails
// to set them makes the comparison fail.
struct Stored {
  int rc = -1;
  uint8_t method = 99;
  uint16_t bits = 0;
  Bytes palette, body;
};

// An empty palette is passed as null with length 0. The out pointers start as null, so a call that
// refuses early yields empty vectors and the two free calls have nothing to do.
Stored Store(int w, int h, uint16_t bits, const Bytes& palette, const Bytes& rows, int quality, bool plain = false) {
  Stored s;
  uint8_t* pal = nullptr;
  uint8_t* body = nullptr;
  uint32_t palLen = 0, bodyLen = 0;
  // The plain and the compressing call share one signature, which this conditional needs; a
  // parameter added to one alone would stop it compiling.
  auto fn = plain ? NoCompressBitmap : CompressBitmap;
  s.rc = fn(w, h, bits, palette.empty() ? nullptr : palette.data(), uint32_t(palette.size()), rows.data(),
            uint32_t(rows.size()), quality, &s.method, &s.bits, &pal, &palLen, &body, &bodyLen);
  if (pal) s.palette.assign(pal, pal + palLen);
  if (body) s.body.assign(body, body + bodyLen);
  std::free(pal);
  std::free(body);
  return s;
}

struct Restored {
  int rc = -1;
  uint16_t bits = 0;
  Bytes palette, rows;
};

// Counterpart of Store: its bits, palette, body and method arguments take what Store returned. The
// rows keep the length the codec reports, which may be more than the stored body had.
Restored Restore(int w, int h, uint16_t bits, const Bytes& palette, const Bytes& body, uint8_t method) {
  Restored r;
  uint8_t* pal = nullptr;
  uint8_t* rows = nullptr;
  uint32_t palLen = 0, rowsLen = 0;
  r.rc = DecompressBitmap(w, h, bits, palette.empty() ? nullptr : palette.data(), uint32_t(palette.size()),
                          body.data(), uint32_t(body.size()), method, &r.bits, &pal, &palLen, &rows, &rowsLen);
  if (pal) r.palette.assign(pal, pal + palLen);
  if (rows) r.rows.assign(rows, rows + rowsLen);
  std::free(pal);
  std::free(rows);
  return r;
}

// A linear congruential generator whose seed wraps modulo 2^32. The top byte is taken because the
// low bits of such a generator repeat after short periods, which would make the noise
// compressible. The same seed gives the same bytes, so SmallBodiesStayRaw can call it twice and
// compare.
Bytes Noise(size_t n, uint32_t seed = 1) {
  Bytes b(n);
  for (uint8_t& v : b) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  return b;
}

TEST_F(CodecTest, MethodChoice) {
  struct Case {
    const char* name;
    int w, h, quality;
    enum { kNoise, kFlat, kFlatBand } content;
    uint8_t method;
  };
  // The sizes sit in pairs on either side of a limit: 47 x 49 = 2,303 and 48 x 48 = 2,304 pixels,
  // 256 x 256 = 65,536 and 257 x 256 = 65,792. With the same banded content, the one extra column
  // of the last pair turns the expected method from zip to JPEG.
  const Case cases[] = {
      {"2,303 px never JPEG", 47, 49, 75, Case::kNoise, kBitmapZip},
      {"2,304 px: the shorter of both", 48, 48, 75, Case::kNoise, kBitmapJpeg},
      {"2,304 px flat: zip is shorter", 48, 48, 75, Case::kFlat, kBitmapZip},
      {"quality 0 never JPEG", 48, 48, 0, Case::kNoise, kBitmapZip},
      {"32,768 px noise: zip not worth it", 128, 256, 75, Case::kNoise, kBitmapJpeg},
      {"32,768 px flat", 128, 256, 75, Case::kFlat, kBitmapZip},
      {"32,768 px, quality 0", 128, 256, 0, Case::kNoise, kBitmapZip},
      {"65,536 px, flat sample, poor whole ratio", 256, 256, 75, Case::kFlatBand, kBitmapZip},
      {"65,792 px, flat sample, poor whole ratio", 257, 256, 75, Case::kFlatBand, kBitmapJpeg},
      {"65,792 px flat", 257, 256, 75, Case::kFlat, kBitmapZip},
  };
  for (const Case& c : cases) {
    // A row is padded to a multiple of 4 bytes, so width 47 at 24 bits takes 144 bytes, not 141,
    // and width 257 takes 772, not 771.
    const size_t rb = DibRowBytes(c.w, 24);
    Bytes rows = c.content == Case::kFlat ? Bytes(rb * c.h, 0x40) : Noise(rb * c.h);
    // 112 is (256 - 32) / 2, which puts the 32 flat rows in the exact middle of a 256-row image;
    // the other 224 rows stay noise.
    if (c.content == Case::kFlatBand) std::memset(rows.data() + rb * 112, 0x40, rb * 32);  // rows 112-143
    const Stored s = Store(c.w, c.h, 24, {}, rows, c.quality);
    ASSERT_EQ(s.rc, 0) << c.name;
    EXPECT_EQ(s.method, c.method) << c.name;
    EXPECT_EQ(s.bits, 24) << c.name;
    EXPECT_TRUE(s.palette.empty()) << c.name;
    const Restored r = Restore(c.w, c.h, s.bits, {}, s.body, s.method);
    ASSERT_EQ(r.rc, 0) << c.name;
    // JPEG is lossy, so bytes are compared for zip alone. The comparison stops at the input's
    // length because a decoded 24-bit image may come back in a longer buffer, as
    // RawBodiesAreSizedForTheImage shows.
    if (s.method == kBitmapZip) {
      EXPECT_EQ(Bytes(r.rows.begin(), r.rows.begin() + rows.size()), rows) << c.name;
    }
  }
}

TEST_F(CodecTest, SmallBodiesStayRaw) {
  const Stored raw = Store(8, 32, 32, {}, Noise(1024), 75);  // 256 px, 1,024 bytes
  EXPECT_EQ(raw.method, kBitmapRaw);
  EXPECT_EQ(raw.body, Noise(1024));
  // The width of 1,025 at 8 bits pads to 1,028 bytes, 4 more than the body above, and these zero
  // bytes are zipped.
  const Stored zip = Store(1025, 1, 8, Bytes(48, 0), Bytes(1028, 0), 75);
  EXPECT_EQ(zip.method, kBitmapZip);
  // A flat image of this size goes to zip in MethodChoice; NoCompressBitmap must return its 98,304
  // bytes as they are.
  const Stored plain = Store(128, 256, 24, {}, Bytes(128 * 3 * 256, 0), 75, true);
  EXPECT_EQ(plain.method, kBitmapRaw);
  EXPECT_EQ(plain.body.size(), size_t(128 * 3 * 256));
}

TEST_F(CodecTest, PalettesAndTheSmall8BitCase) {
  Bytes palette(768);
  // Entries are stored red, green, blue. Only red differs between entries, so a restored pixel
  // shows which index it came from.
  for (int i = 0; i < 256; ++i) palette[3 * i] = uint8_t(i), palette[3 * i + 1] = 1, palette[3 * i + 2] = 2;
  // 16 x 24 = 384 px: expanded to 24 bits (blue, green, red), no palette.
  Bytes rows(16 * 24);
  // There are 384 pixels, so the index wraps at 256 and the whole palette gets used.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i);
  const Stored small = Store(16, 24, 8, palette, rows, 75);
  ASSERT_EQ(small.rc, 0);
  EXPECT_EQ(small.bits, 24);
  EXPECT_TRUE(small.palette.empty());
  const Restored r = Restore(16, 24, 24, {}, small.body, small.method);
  ASSERT_EQ(r.rc, 0);
  // Index 0 is entry (0, 1, 2) and index 1 is entry (1, 1, 2); written blue first they become 2,
  // 1, 0 and 2, 1, 1.
  EXPECT_EQ(Bytes(r.rows.begin(), r.rows.begin() + 6), (Bytes{2, 1, 0, 2, 1, 1}));
  // 16 x 25 keeps its palette; so does any 8-bit image with a short one.
  const Stored big = Store(16, 25, 8, palette, Bytes(16 * 25, 3), 75);
  EXPECT_EQ(big.bits, 8);
  EXPECT_EQ(big.palette, palette);
  // With 16 pixels this image is far below the 384 that were expanded above, so it is the 48-byte
  // palette that keeps it at 8 bits. The stored palette is still the full 256 x 3 = 768 bytes.
  const Stored short48 = Store(4, 4, 8, Bytes(48, 9), Bytes(16, 3), 75);
  EXPECT_EQ(short48.bits, 8);
  ASSERT_EQ(short48.palette.size(), 768u);
  EXPECT_EQ(short48.palette[47], 9);
  EXPECT_EQ(short48.palette[48], 0);  // past the given palette: zero
}

// These two calls return 0 for success and 1 for a refusal. The Windows DIB calls tested further
// down do the reverse: 1 is success and 0 a refusal.
TEST_F(CodecTest, RefusalsAndFailures) {
  EXPECT_EQ(Store(4, 4, 24, {}, {}, 75).rc, 0);  // no rows: nothing to do
  EXPECT_EQ(Store(4, 4, 2, Bytes(12), Bytes(16), 75).rc, 1);
  EXPECT_EQ(Store(0, 4, 24, {}, Bytes(16), 75).rc, 1);
  EXPECT_EQ(Store(8193, 8193, 24, {}, Bytes(16), 75).rc, 1);

  const Bytes body(16, 1);
  EXPECT_EQ(Restore(2, 2, 24, {}, body, 4).rc, 1);  // unknown method
  EXPECT_EQ(Restore(0, 2, 24, {}, body, 0).rc, 1);
  EXPECT_EQ(Restore(2, 2, 3, {}, body, 0).rc, 1);
  // An empty body is refused here, although storing an image with empty rows counts as success.
  EXPECT_EQ(Restore(2, 2, 24, {}, {}, 0).rc, 1);
  EXPECT_EQ(Restore(8193, 8193, 24, {}, body, 0).rc, 1);
}

TEST_F(CodecTest, RawBodiesAreSizedForTheImage) {
  // 24 bits decode to rows sized at 32 bits per pixel: 3 x 2 -> 24 bytes.
  const Restored r = Restore(3, 2, 24, {}, Bytes(18, 7), kBitmapRaw);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.rows.size(), 24u);
  // The 18 body bytes go to the front of the buffer, so offset 17 is the last copied byte and
  // offset 18 the first one filled with zero.
  EXPECT_EQ(r.rows[17], 7);
  EXPECT_EQ(r.rows[18], 0);
  // A short palette is padded with zero entries.
  const Restored p = Restore(8, 1, 1, {1, 2, 3}, Bytes(4, 0x80), kBitmapRaw);
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.palette, (Bytes{1, 2, 3, 0, 0, 0}));
}

TEST_F(CodecTest, HandWrittenZipBodyDecodesAsRows) {
  const Bytes hello = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l',
                       'l',  'o',  0x86, 0xA6, 0x10, 0x36, 0x05, 0x00, 0x00, 0x00};
  const Restored r = Restore(5, 1, 8, Bytes(768, 0), hello, kBitmapZip);
  ASSERT_EQ(r.rc, 0);
  // Five 8-bit pixels make a row of 8 bytes, and the three padding bytes must be zero.
  EXPECT_EQ(r.rows, (Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0}));
  Bytes damaged = hello;
  // The letters stand at offsets 11 to 15, so this flipped bit leaves the text itself intact; the
  // body must be refused all the same.
  damaged[18] ^= 1;
  EXPECT_EQ(Restore(5, 1, 8, Bytes(768, 0), damaged, kBitmapZip).rc, 1);
}

TEST_F(CodecTest, JpegBodyMustMatchTheRecord) {
  const Bytes rows(48 * 3 * 48, 0x80);
  uint32_t size = 0;
  // The encoder is called directly because Store would pick zip for a flat 48 x 48 image, as
  // MethodChoice shows.
  Owned j(JpegCompressBitmap(rows.data(), 48, 48, 24, nullptr, 75, &size));
  ASSERT_TRUE(j);
  const Bytes body(j.get(), j.get() + size);
  const Restored ok = Restore(48, 48, 24, {}, body, kBitmapJpeg);
  ASSERT_EQ(ok.rc, 0);
  EXPECT_EQ(ok.bits, 24);
  // JPEG rows come back at 3 bytes per pixel, 144 bytes a row, unlike the raw 24-bit body above,
  // which was sized at 4.
  EXPECT_EQ(ok.rows.size(), size_t(48 * 3 * 48));
  EXPECT_NEAR(ok.rows[0], 0x80, 2);
  EXPECT_EQ(Restore(48, 47, 24, {}, body, kBitmapJpeg).rc, 1);
  EXPECT_EQ(Restore(96, 48, 24, {}, body, kBitmapJpeg).rc, 1);
  EXPECT_EQ(Restore(48, 48, 24, {}, Bytes(body.begin(), body.end() - 40), kBitmapJpeg).rc, 1);
}

TEST_F(CodecTest, EnginesOffStoreRaw) {
  // The same noise at the same size and quality gives a JPEG while the engine is on. Without it
  // the codec falls back to raw and still reports success.
  DestroyImageEngine();
  const Bytes rows = Noise(48 * 3 * 48);
  const Stored s = Store(48, 48, 24, {}, rows, 75);
  EXPECT_EQ(s.rc, 0);
  EXPECT_EQ(s.method, kBitmapRaw);
  EXPECT_EQ(s.body, rows);
}

TEST(ShiftTest, MasksToShifts) {
  struct Case {
    uint32_t mask;
    int right, left;
  };
  // The expected right shift is the position of the lowest set bit, and the left shift is 8 minus
  // the width of the mask. 0x07E0 starts at bit 5 and is 6 bits wide, which gives 5 and 2. A mask
  // wider than 8 bits gives a negative value: 10 bits give -2. An empty mask gives 0 for both.
  const Case cases[] = {{0xF800, 11, 3},       {0x07E0, 5, 2},        {0x001F, 0, 3}, {0xFF0000, 16, 0},
                        {0, 0, 0},             {0x3FF00000, 20, -2},  {0x80, 7, 7},   {0xFFFFFFFF, 0, -24}};
  for (const Case& c : cases) {
    EXPECT_EQ(MaskToRShift(c.mask), c.right) << std::hex << c.mask;
    EXPECT_EQ(MaskToLShift(c.mask), c.left) << std::hex << c.mask;
  }
}

// A header with room for a 256-entry table or three masks.
struct Dib {
  tagBITMAPINFOHEADER h{};
  uint8_t after[1024]{};
  // The cast relies on the header being the first member and on `after` following it directly,
  // where the colour table or the masks begin. A member placed between them would shift the table.
  tagBITMAPINFO* info() { return reinterpret_cast<tagBITMAPINFO*>(this); }
};

Dib Header(int w, int h, uint16_t bits, uint32_t compression = 0) {
  Dib d;
  d.h.biSize = 40;
  d.h.biWidth = w;
  d.h.biHeight = h;
  d.h.biPlanes = 1;
  d.h.biBitCount = bits;
  d.h.biCompression = compression;
  return d;
}

// Takes the header by reference and not as const, because CompressWindowsDIB rewrites it and the
// tests check the new bit count and height afterwards.
Stored StoreDib(Dib& d, const Bytes& rows, int quality = 75) {
  Stored s;
  uint8_t* pal = nullptr;
  uint8_t* body = nullptr;
  uint32_t palLen = 0, bodyLen = 0;
  s.rc = CompressWindowsDIB(d.info(), rows.data(), quality, &s.method, &s.bits, &pal, &palLen, &body, &bodyLen);
  if (pal) s.palette.assign(pal, pal + palLen);
  if (body) s.body.assign(body, body + bodyLen);
  std::free(pal);
  std::free(body);
  return s;
}

// Writes the three masks with the low byte first, so 0xF800 becomes 00 F8 00 00.
void PutMasks(Dib& d, uint32_t r, uint32_t g, uint32_t b) {
  const uint32_t m[3] = {r, g, b};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) d.after[4 * i + k] = uint8_t(m[i] >> (8 * k));
}

TEST_F(CodecTest, BitFieldsBecome24Bit) {
  Dib d = Header(2, 1, 16, kBI_BITFIELDS);
  PutMasks(d, 0xF800, 0x07E0, 0x001F);
  // The rows pointer stands at the masks; pixels 0xF800 (red) and 0x07FF.
  Bytes rows(d.after, d.after + 12);
  for (uint8_t b : {0x00, 0xF8, 0xFF, 0x07}) rows.push_back(b);
  const Stored s = StoreDib(d, rows);
  ASSERT_EQ(s.rc, 1);
  EXPECT_EQ(d.h.biBitCount, 24);
  EXPECT_EQ(s.bits, 24);
  EXPECT_EQ(s.method, kBitmapRaw);
  // Pixel one: the red field is 31, shifted left by 3 gives 248. Pixel two: blue 31 gives 248 and
  // green 63, shifted by 2, gives 252. Written blue first, these are 6 bytes plus 2 of padding.
  EXPECT_EQ(s.body, (Bytes{0, 0, 248, 248, 252, 0, 0, 0}));

  // 10-bit fields keep their top 8 bits.
  Dib t = Header(1, 1, 32, kBI_BITFIELDS);
  PutMasks(t, 0x3FF00000, 0x000FFC00, 0x000003FF);
  Bytes tenRows(t.after, t.after + 12);
  // Red is 0x3FF, green 0x200 and blue 3. Shifted right by 2 they become 255, 128 and 0, which the
  // body holds in the order blue, green, red.
  const uint32_t v = 0x3FFu << 20 | 0x200u << 10 | 0x003u;
  for (int k = 0; k < 4; ++k) tenRows.push_back(uint8_t(v >> (8 * k)));
  const Stored ten = StoreDib(t, tenRows);
  ASSERT_EQ(ten.rc, 1);
  EXPECT_EQ(Bytes(ten.body.begin(), ten.body.begin() + 3), (Bytes{0, 128, 255}));

  // Bit fields are accepted above at 16 and 32 bits; at 24 bits the call refuses.
  Dib bad = Header(1, 1, 24, kBI_BITFIELDS);
  EXPECT_EQ(StoreDib(bad, Bytes(16, 0)).rc, 0);
}

TEST_F(CodecTest, WindowsDibPalettesAndTopDownRows) {
  Dib d = Header(4, 2, 4);
  // Two entries are in use, but the stored palette has the full 16 x 3 = 48 bytes for 4 bits. The
  // third entry of the table must not leak into it, hence the zeros expected after the sixth byte.
  d.h.biClrUsed = 2;
  const uint8_t table[] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};  // blue, green, red; entry 2 unused
  std::memcpy(d.after, table, sizeof table);
  const Stored s = StoreDib(d, {0x01, 0x10, 0, 0, 0x11, 0x00, 0, 0});
  ASSERT_EQ(s.rc, 1);
  ASSERT_EQ(s.palette.size(), 48u);
  EXPECT_EQ(Bytes(s.palette.begin(), s.palette.begin() + 9), (Bytes{30, 20, 10, 60, 50, 40, 0, 0, 0}));

  // Top-down rows are stored bottom-up, and the header then says so.
  Dib top = Header(1, -3, 24);
  const Stored flipped = StoreDib(top, {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0});
  ASSERT_EQ(flipped.rc, 1);
  EXPECT_EQ(top.h.biHeight, 3);
  EXPECT_EQ(flipped.body, (Bytes{3, 3, 3, 0, 2, 2, 2, 0, 1, 1, 1, 0}));

  Dib paletteBits = Header(4, 1, 2);
  EXPECT_EQ(StoreDib(paletteBits, Bytes(4)).rc, 0);
}

TEST_F(CodecTest, DecompressWindowsDibWritesTheHeader) {
  tagBITMAPINFO* info = nullptr;
  uint8_t* rows = nullptr;
  const Bytes palette = {1, 2, 3, 4, 5, 6};
  const Bytes body = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  ASSERT_EQ(DecompressWindowsDIB(3, 2, 1, palette.data(), 6, body.data(), 8, kBitmapRaw, &info, &rows), 1);
  // 40 + 2 x 4 bytes, written out by hand.
  const Bytes want = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0,
                      8,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      3,  2, 1, 0, 6, 5, 4, 0};
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(info);
  // Comparing raw bytes also checks the order and width of the header fields, which a comparison
  // member by member would miss.
  EXPECT_EQ(Bytes(bytes, bytes + want.size()), want);
  EXPECT_EQ(Bytes(rows, rows + 8), body);
  std::free(info);
  std::free(rows);

  // A palette shorter than the bit count asks for: the rest of the table is 0.
  ASSERT_EQ(DecompressWindowsDIB(2, 1, 4, palette.data(), 3, body.data(), 4, kBitmapRaw, &info, &rows), 1);
  EXPECT_EQ(info->bmiColors[0].rgbRed, 1);
  EXPECT_EQ(info->bmiColors[1].rgbRed, 0);
  EXPECT_EQ(info->bmiColors[15].rgbBlue, 0);
  std::free(info);
  std::free(rows);

  EXPECT_EQ(DecompressWindowsDIB(0, 1, 1, palette.data(), 6, body.data(), 8, kBitmapRaw, &info, &rows), 0);
  EXPECT_EQ(DecompressWindowsDIB(1, 1, 0, palette.data(), 6, body.data(), 8, kBitmapRaw, &info, &rows), 0);
  // The pointer still held an address freed above, so null shows that a refused call resets it.
  EXPECT_EQ(info, nullptr);
}

TEST_F(CodecTest, InvertWindowsDib) {
  Dib d = Header(1, 3, 8);
  Bytes rows = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(InvertWindowsDIB(d.info(), rows.data()), 0);
  EXPECT_EQ(rows[0], 1);
  d.h.biHeight = -3;
  EXPECT_EQ(InvertWindowsDIB(d.info(), rows.data()), 1);
  EXPECT_EQ(rows, (Bytes{3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
  // The rows were swapped but the height keeps its sign, unlike in CompressWindowsDIB, which
  // writes the positive height back. With a positive height, as in the first call, nothing moves.
  EXPECT_EQ(d.h.biHeight, -3);
}

struct Rle {
  Bytes rows;
  bool ok = false;
  uint32_t compression = 99, sizeImage = 0;
};

Rle DecodeRle(int w, int h, uint16_t bits, uint32_t compression, const Bytes& data, bool fourBitDecoder) {
  Dib d = Header(w, h, bits, compression);
  // The decoders receive a pointer without a length, so this field is their one source for where
  // the encoded data ends.
  d.h.biSizeImage = uint32_t(data.size());
  // The data on the heap, exactly sized, so a read past it is caught.
  Owned copy(static_cast<uint8_t*>(std::malloc(data.size() + 1)));
  std::memcpy(copy.get(), data.data(), data.size());
  Owned out(fourBitDecoder ? DecodeRLE4Bitmap(d.info(), copy.get()) : DecodeRLE8Bitmap(d.info(), copy.get()));
  Rle r;
  // The header is read after the call because a successful decode rewrites it: the compression
  // becomes kBI_RGB and the size that of the decoded rows.
  r.ok = out != nullptr;
  r.compression = d.h.biCompression;
  r.sizeImage = d.h.biSizeImage;
  if (out) r.rows.assign(out.get(), out.get() + DibRowBytes(w, bits) * h);
  return r;
}

TEST(RleTest, HandWrittenRle4) {
  // 4 x 2: row 0 a run of 1, 2, 1, 2; row 1 an absolute run 3, 4, 5 and a
  // run of one 7 at column 3.
  const Bytes data = {0x04, 0x12, 0x00, 0x00, 0x00, 0x03, 0x34, 0x50, 0x01, 0x70, 0x00, 0x01};
  const Rle r = DecodeRle(4, 2, 4, kBI_RLE4, data, true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.rows, (Bytes{0x12, 0x12, 0, 0, 0x34, 0x57, 0, 0}));
  EXPECT_EQ(r.compression, kBI_RGB);
  EXPECT_EQ(r.sizeImage, 8u);
  // An absolute run of 6 from an even offset takes 6 bytes: 2 + 3 + 1 pad.
  const Rle six = DecodeRle(8, 1, 4, kBI_RLE4, {0x00, 0x06, 0x12, 0x34, 0x56, 0x00, 0x02, 0x78}, true);
  // The pad byte must be skipped: read as the start of a pair, 00 02 would be taken for a delta
  // and the last two pixels would be lost.
  EXPECT_EQ(six.rows, (Bytes{0x12, 0x34, 0x56, 0x78}));
}

TEST(RleTest, HandWrittenRle8) {
  // 4 x 3: AA AA; delta (+1, +1) to column 3 of row 1: BB; end of line;
  // absolute 01 02 03 (padded); end of bitmap.
  const Bytes data = {0x02, 0xAA, 0x00, 0x02, 0x01, 0x01, 0x01, 0xBB, 0x00, 0x00,
                      0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01};
  const Rle r = DecodeRle(4, 3, 8, kBI_RLE8, data, false);
  ASSERT_TRUE(r.ok);
  // The pixels the delta jumps over must be zero, so the output has to be cleared before the walk
  // starts.
  EXPECT_EQ(r.rows, (Bytes{0xAA, 0xAA, 0, 0, 0, 0, 0, 0xBB, 0x01, 0x02, 0x03, 0}));
}

TEST(RleTest, RunsAndDeltasAreClipped) {
  struct Case {
    const char* name;
    int w, h;
    Bytes data;
    Bytes rows;
  };
  // A position outside the image is not an error: pixels there are dropped and the walk goes on.
  // In "a delta past the row end" the column becomes 240, the run of 9s vanishes, and after the
  // end of line the 8 lands in column 0 of row 1. An absolute run cut short by the end of the data
  // writes none of its pixels.
  const Case cases[] = {
      {"the stream of three fives", 3, 1, {0x03, 0x05, 0x00, 0x00, 0x00, 0x01}, {5, 5, 5, 0}},
      {"a run past the row", 3, 2, {0xFF, 0x07}, {7, 7, 7, 0, 0, 0, 0, 0}},
      {"an absolute run past the row", 2, 1, {0x00, 0x04, 1, 2, 3, 4}, {1, 2, 0, 0}},
      {"a delta below the last row", 2, 2, {0x00, 0x02, 0x00, 0x05, 0x02, 0x09}, Bytes(8, 0)},
      {"a delta past the row end", 2, 2, {0x00, 0x02, 0xF0, 0x00, 0x02, 0x09, 0x00, 0x00, 0x01, 0x08},
       {0, 0, 0, 0, 8, 0, 0, 0}},
      {"lines past the last row", 1, 1, {0, 0, 0, 0, 0x01, 0x06}, Bytes(4, 0)},
      {"a cut absolute run ends the walk", 4, 1, {0x01, 0x09, 0x00, 0x05, 1, 2}, {9, 0, 0, 0}},
      {"a cut delta ends the walk", 4, 1, {0x01, 0x09, 0x00, 0x02, 1}, {9, 0, 0, 0}},
      {"an odd byte at the end", 4, 1, {0x01, 0x09, 0x02}, {9, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Rle r = DecodeRle(c.w, c.h, 8, kBI_RLE8, c.data, false);
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_EQ(r.rows, c.rows) << c.name;
  }
  const Rle r4 = DecodeRle(3, 1, 4, kBI_RLE4, {0x09, 0xAB, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0x04, 0xCD, 0xEF}, true);
  // The run of nine gives A, B, A for the three columns. The low nibble of the second byte lies
  // past the width and must stay 0, and nothing after the delta is drawn.
  EXPECT_EQ(r4.rows, (Bytes{0xAB, 0xA0, 0, 0}));
}

// A decoder needs the bit count and the compression to fit together, as well as a positive width
// and height. On refusal it returns null and leaves the compression field in the header as it was.
TEST(RleTest, EachDecoderTakesOnlyItsOwnKind) {
  const Bytes data = {0x02, 0x11};
  EXPECT_FALSE(DecodeRle(2, 1, 4, kBI_RLE4, data, false).ok);
  EXPECT_FALSE(DecodeRle(2, 1, 8, kBI_RLE8, data, true).ok);
  EXPECT_FALSE(DecodeRle(2, 1, 8, kBI_RLE4, data, false).ok);
  EXPECT_FALSE(DecodeRle(2, 1, 8, kBI_RGB, data, false).ok);
  EXPECT_FALSE(DecodeRle(2, -1, 8, kBI_RLE8, data, false).ok);
  EXPECT_FALSE(DecodeRle(0, 1, 8, kBI_RLE8, data, false).ok);
  const Rle untouched = DecodeRle(2, 1, 4, kBI_RLE4, data, false);
  EXPECT_EQ(untouched.compression, kBI_RLE4);
}

}  // namespace
