/*
 * Turns bitmap rows into zip or JPEG bodies and back, behind two process-wide switches that the
 * Init and Free functions set. Zip work goes through the function pointers in g_ZipModule, so
 * InitZipEngine must run first. JPEG work has two layers: an exported function checks its
 * arguments and allocates a zeroed call record, and an inner function sets a recovery point and
 * drives libjpeg from that record. A libjpeg error jumps back to the inner function, which
 * releases what the record holds and reports failure. Bitmaps run bottom-up and JPEG rows
 * top-down, so the row converters also turn the row order.
 */
#include "documentshare/image/img_engine.h"

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "documentshare/image/img_dib.h"
#include "documentshare/image/img_internal.h"
#include "documentshare/include/hmf/kq/pd_compress.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "platform/gfx/image.h"
#include "platform/gfx/jpeg_memory.h"

#include <jerror.h>

tagZipModule g_ZipModule = {};
tagJpegModule g_JpegModule = {};

namespace {

namespace gfx = platform::gfx;
using platform::gfx::Image;

// The size test matters where size_t is narrower than 64 bits. A realloc that fails leaves the old
// block allocated; CompressJpeg frees dest.buffer at its recovery point.
void* JpegGrow(void* block, uint64_t size) { return size > SIZE_MAX ? nullptr : std::realloc(block, size_t(size)); }
// The finished stream is handed to callers who release it with free, so the block has to come from
// the malloc family.
constexpr gfx::JpegAllocator kJpegMalloc = {JpegGrow, std::free};

void jCreateComp(j_compress_ptr cinfo) { jpeg_CreateCompress(cinfo, JPEG_LIB_VERSION, sizeof(*cinfo)); }
void jCreateDecomp(j_decompress_ptr cinfo) { jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(*cinfo)); }

// The library's message goes through the output operation, which the
// drawing layer's manager keeps quiet; the call's recovery point then
// releases what the call holds.
[[noreturn]] void PDJpegErrorExit(j_common_ptr cinfo) {
  PDDebugInfo(L"\r\nJpeg encounters an error\r\n");
  (*cinfo->err->output_message)(cinfo);
  gfx::JpegErrorExit(cinfo);
}

// The override goes in after JpegUseErrors has prepared the manager, so that fatal errors pass
// through PDJpegErrorExit first.
jpeg_error_mgr* PDJpegSetErrorMgr(gfx::JpegErrors* errors) {
  jpeg_error_mgr* mgr = gfx::JpegUseErrors(errors);
  mgr->error_exit = PDJpegErrorExit;
  return mgr;
}

// Everything a call must release when libjpeg gives up, in one plain
// record on the heap: no object with a destructor lives in the frame that
// the recovery point returns to.
struct JpegCompressCall {
  // The record must start zeroed. The recovery code frees row and dest.buffer however early the
  // failure came, and a null pointer makes that free do nothing.
  jpeg_compress_struct cinfo;
  gfx::JpegErrors err;
  gfx::JpegMemoryDestination dest;
  uint8_t* row;
};

struct JpegDecompressCall {
  jpeg_decompress_struct cinfo;
  gfx::JpegErrors err;
  gfx::JpegMemorySource src;
  uint8_t* out;
  uint8_t* row;
};

void PutRgb(uint8_t*& o, uint8_t r, uint8_t g, uint8_t b) {
  o[0] = r, o[1] = g, o[2] = b;
  o += 3;
}

// The frames below set the recovery point: every failure, the library's
// or ours (the stream ended, no memory), goes through the error exit to
// it, and only the call's record is touched after the jump.
uint8_t* CompressJpeg(JpegCompressCall* c, const uint8_t* rows, int32_t width, int32_t height,
                      uint16_t bitCount, const uint8_t* palette, int quality, uint32_t* outSize) {
  // The error manager has to be in place before the compressor is created, because
  // jpeg_CreateCompress reports its own failures through it.
  c->cinfo.err = PDJpegSetErrorMgr(&c->err);
  // setjmp returns 0 on the way in; a nonzero value means that the error exit has jumped back
  // here. Destroying a compressor that was never fully created is harmless, since its memory
  // manager pointer is still null.
  if (setjmp(c->err.recovery)) {
    std::free(c->row);
    std::free(c->dest.buffer);
    jpeg_destroy_compress(&c->cinfo);
    return nullptr;
  }
  jCreateComp(&c->cinfo);
  if (!gfx::JpegUseMemoryDestination(&c->cinfo, &c->dest, kJpegMalloc)) ERREXIT(&c->cinfo, JERR_OUT_OF_MEMORY);
  c->cinfo.image_width = JDIMENSION(width);
  c->cinfo.image_height = JDIMENSION(height);
  c->cinfo.input_components = 3;
  c->cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so the input description comes before this call. The
  // quality follows it, as the defaults would overwrite the tables.
  jpeg_set_defaults(&c->cinfo);
  if (quality >= 0) jpeg_set_quality(&c->cinfo, quality, TRUE);
  jpeg_start_compress(&c->cinfo, TRUE);
  // The converter fills the whole padded row: a 24-bit row and 96 bytes.
  c->row = static_cast<uint8_t*>(img::Alloc((uint64_t(width) * 24 + 799) / 32 * 4));
  if (c->row == nullptr) ERREXIT(&c->cinfo, JERR_OUT_OF_MEMORY);
  // jpeg_write_scanlines advances next_scanline, which both ends the loop and tells the converter
  // which row from the top is due.
  while (c->cinfo.next_scanline < c->cinfo.image_height) {
    ConvertWindowsDIBtoTrueColorJpegDIB(rows, c->row, int32_t(c->cinfo.next_scanline), width, height, bitCount,
                                        palette);
    JSAMPROW line[1] = {c->row};
    jpeg_write_scanlines(&c->cinfo, line, 1);
  }
  jpeg_finish_compress(&c->cinfo);
  std::free(c->row);
  // The size test below can still jump to the recovery point, which frees row again; null keeps
  // that from being a double free.
  c->row = nullptr;
  // Finishing flushes the last bytes to the destination, so the size is final only now.
  const uint64_t size = gfx::JpegWrittenSize(c->dest);
  if (size > UINT32_MAX) ERREXIT(&c->cinfo, JERR_OUT_OF_MEMORY);
  jpeg_destroy_compress(&c->cinfo);
  *outSize = uint32_t(size);
  // Destroying the compressor releases the library's own pools, not this buffer, which now belongs
  // to the caller.
  return c->dest.buffer;
}

// CMYK (Adobe's inverted form when marked so) over black, in place: each
// four-byte pixel becomes a red, green, blue triple.
void CmykToRgb(uint8_t* row, JDIMENSION width, bool inverted) {
  // Pixel x is written at 3x and read at 4x, so writing never reaches a pixel still to be read.
  // Worked example, not inverted: 0, 255, 0 with black 55 gives k = 200, and the triple becomes
  // 200, 0, 200.
  for (JDIMENSION x = 0; x < width; ++x) {
    const uint8_t* p = row + 4 * size_t(x);
    const unsigned k = inverted ? p[3] : 255u - p[3];
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = uint8_t((inverted ? p[i] : 255u - p[i]) * k / 255);
    std::memcpy(row + 3 * size_t(x), rgb, 3);
  }
}

uint8_t* DecompressJpeg(JpegDecompressCall* c, const uint8_t* bytes, uint32_t length, uint16_t targetBitCount) {
  c->cinfo.err = PDJpegSetErrorMgr(&c->err);
  if (setjmp(c->err.recovery)) {
    std::free(c->row);
    std::free(c->out);
    jpeg_destroy_decompress(&c->cinfo);
    return nullptr;
  }
  // Creation clears the struct except for a few fields such as err, so the error manager is set
  // before it and the data source after it.
  jCreateDecomp(&c->cinfo);
  gfx::JpegUseMemorySource(&c->cinfo, &c->src, bytes, length);
  // The source suspends where the stream ends: a stream cut short fails
  // here or once the rows it holds are read.
  if (jpeg_read_header(&c->cinfo, TRUE) != JPEG_HEADER_OK) ERREXIT(&c->cinfo, JERR_INPUT_EOF);
  const uint64_t w = c->cinfo.image_width, h = c->cinfo.image_height;
  // The limit is tested before any pixel memory is requested, since a tiny stream can declare huge
  // sides.
  if (w * h > Image::kMaxPixels) ERREXIT(&c->cinfo, JERR_OUT_OF_MEMORY);
  // The library turns YCCK into CMYK but not into RGB, so both take the CMYK path and CmykToRgb
  // finishes the work.
  const bool cmyk = c->cinfo.jpeg_color_space == JCS_CMYK || c->cinfo.jpeg_color_space == JCS_YCCK;
  const bool grey = c->cinfo.jpeg_color_space == JCS_GRAYSCALE;
  // Three-byte rows the library writes itself, in the bitmap's blue, green,
  // red order, straight into the bitmap: no row of its own, no pass over
  // the pixels after it.
  const bool direct = targetBitCount == 24 && !cmyk;
  // A grey stream going to 24 bits also takes the direct path, where the library repeats the grey
  // value in all three bytes. For 16 and 32 bits it stays at one byte per pixel and
  // ConvertJpegDIBtoWindowsDIB spreads it.
  c->cinfo.out_color_space = direct ? JCS_EXT_BGR : cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  // The size at 32 bits, enough for every target.
  const uint64_t room = DibRowBytes(int64_t(w), 32) * h;
  // The converter writes just the pixels of a row, so on the indirect path the zeroed block is
  // what leaves the padding at 0.
  c->out = static_cast<uint8_t*>(direct ? img::Alloc(room) : img::Alloc0(room));
  if (c->out == nullptr) ERREXIT(&c->cinfo, JERR_OUT_OF_MEMORY);
  // For a progressive stream this call reads all the scans, so a truncated one already fails here.
  if (!jpeg_start_decompress(&c->cinfo)) ERREXIT(&c->cinfo, JERR_INPUT_EOF);
  // Row offsets and buffer sizes below rest on the header's sides and on this component count; a
  // mismatch would put pixels outside their rows.
  if (c->cinfo.output_width != w || c->cinfo.output_height != h ||
      c->cinfo.output_components != (direct ? 3 : cmyk ? 4 : grey ? 1 : 3))
    ERREXIT(&c->cinfo, JERR_CONVERSION_NOTIMPL);
  if (direct) {
    // A fresh block is cleared only where the rows leave it: each row's
    // padding and what lies past the last row.
    const uint64_t rowBytes = DibRowBytes(int64_t(w), 24), pixels = 3 * w;
    // For width 5 a row is 16 bytes with 15 of pixels, so one byte is cleared per row. The block
    // was sized at 20 bytes per row, which leaves 4 x h bytes for the second memset.
    for (uint64_t y = 0; y < h; ++y) std::memset(c->out + rowBytes * y + pixels, 0, rowBytes - pixels);
    std::memset(c->out + rowBytes * h, 0, room - rowBytes * h);
    // The bitmap's rows go from the bottom up.
    while (c->cinfo.output_scanline < c->cinfo.output_height) {
      JSAMPROW line[1] = {c->out + rowBytes * (h - 1 - c->cinfo.output_scanline)};
      // A suspended source yields 0 rows and does not advance output_scanline; without this test
      // the loop would never end.
      if (jpeg_read_scanlines(&c->cinfo, line, 1) != 1) ERREXIT(&c->cinfo, JERR_INPUT_EOF);
    }
    jpeg_finish_decompress(&c->cinfo);
    jpeg_destroy_decompress(&c->cinfo);
    return c->out;
  }
  // This gives about 6 bytes per pixel plus a margin, for width 1 it is 631 / 32 * 8 = 152, which
  // covers the 4 bytes per pixel of a CMYK row.
  c->row = static_cast<uint8_t*>(img::Alloc(((uint64_t(c->cinfo.output_width) + 24) * 24 + 31) / 32 * 8));
  if (c->row == nullptr) ERREXIT(&c->cinfo, JERR_OUT_OF_MEMORY);
  // CMYK rows are RGB triples by the time the converter sees them, so the library's own output
  // space would be the wrong label.
  const int space = cmyk ? JCS_RGB : int(c->cinfo.out_color_space);
  while (c->cinfo.output_scanline < c->cinfo.output_height) {
    JSAMPROW line[1] = {c->row};
    if (jpeg_read_scanlines(&c->cinfo, line, 1) != 1) ERREXIT(&c->cinfo, JERR_INPUT_EOF);
    if (cmyk) CmykToRgb(c->row, c->cinfo.output_width, c->cinfo.saw_Adobe_marker);
    ConvertJpegDIBtoWindowsDIB(space, c->row, c->out, int32_t(c->cinfo.output_scanline),
                               int32_t(c->cinfo.output_width), int32_t(h), targetBitCount);
  }
  // Every row is in: a trailer cut short (suspension here) loses nothing.
  jpeg_finish_decompress(&c->cinfo);
  std::free(c->row);
  c->row = nullptr;
  jpeg_destroy_decompress(&c->cinfo);
  return c->out;
}

// Reads just the header and allocates no pixels. The kMaxPixels limit is not applied, so a picture
// can report its sides here and still be refused by DecompressJpeg. The outputs are written on
// success only.
int ReadJpegHeader(JpegDecompressCall* c, const uint8_t* bytes, uint32_t length, int32_t* width,
                   int32_t* height) {
  c->cinfo.err = PDJpegSetErrorMgr(&c->err);
  if (setjmp(c->err.recovery)) {
    jpeg_destroy_decompress(&c->cinfo);
    return 0;
  }
  jCreateDecomp(&c->cinfo);
  gfx::JpegUseMemorySource(&c->cinfo, &c->src, bytes, length);
  if (jpeg_read_header(&c->cinfo, TRUE) != JPEG_HEADER_OK) ERREXIT(&c->cinfo, JERR_INPUT_EOF);
  const JDIMENSION w = c->cinfo.image_width, h = c->cinfo.image_height;
  jpeg_destroy_decompress(&c->cinfo);
  if (w == 0 || h == 0) return 0;
  *width = int32_t(w);
  *height = int32_t(h);
  return 1;
}

}  // namespace

extern "C" {

int InitZipEngine(int) {
  g_ZipModule = {};
  // Stored bitmaps are large: they are deflated at the fastest level.
  g_ZipModule.compress = &CompressFast;
  g_ZipModule.decompress = &GZIP_Decompress;
  g_ZipModule.initialised = 1;
  return 1;
}

// The function pointers stay set; the flag alone closes the engine, and InitZipEngine opens it
// again.
void FreeZipEngine() { g_ZipModule.initialised = 0; }

// Compresses into a block of the worst-case size, then copies the body into one of its exact
// length. The size is zeroed first, so a failure never leaves a stale length behind.
uint8_t* ZipCompress(const uint8_t* bytes, uint32_t length, uint32_t* outSize) {
  if (outSize) *outSize = 0;
  if (!g_ZipModule.initialised || g_ZipModule.compress == nullptr || bytes == nullptr ||
      outSize == nullptr || length == 0)
    return nullptr;
  // deflate's own worst case for this length, plus the frame.
  unsigned long room = deflateBound(nullptr, length) + kPDFrameOverhead;
  uint8_t* work = static_cast<uint8_t*>(img::Alloc(room));
  if (work == nullptr) return nullptr;
  // room goes in as the size of the work block and comes back as the length of the body.
  if (g_ZipModule.compress(bytes, work, length, &room) != 0 || room > UINT32_MAX) {
    std::free(work);
    return nullptr;
  }
  // The work block is slightly larger than the input, even if the body is small, so it is not what
  // the caller gets to keep.
  uint8_t* body = static_cast<uint8_t*>(img::Alloc(room));
  if (body) std::memcpy(body, work, room);
  std::free(work);
  if (body) *outSize = static_cast<uint32_t>(room);
  return body;
}

uint8_t* ZipDecompress(const uint8_t* body, uint32_t bodyLength, uint32_t expectedSize) {
  if (!g_ZipModule.initialised || g_ZipModule.decompress == nullptr || body == nullptr ||
      bodyLength < kPDFrameOverhead)
    return nullptr;
  uint8_t* out = static_cast<uint8_t*>(img::Alloc(expectedSize));
  if (out == nullptr) return nullptr;
  unsigned long size = expectedSize;
  // size goes in as the room available and comes back as the inflated length. With 1000 bytes
  // expected and 900 inflated, the last 100 are cleared below.
  if (g_ZipModule.decompress(body, out, bodyLength, &size) != 0 || size > expectedSize) {
    std::free(out);
    return nullptr;
  }
  std::memset(out + size, 0, expectedSize - size);
  return out;
}

// Zips a band of rows from the middle of the picture and judges the whole by it. A height of 1000
// samples 100 rows from row 450, 400 samples 50 from row 175, 100 samples the minimum of 32 from
// row 34, and 20 samples all its rows.
uint32_t TestZipIsAcceptable(const uint8_t* rows, int32_t width, int32_t height, uint16_t bitCount) {
  if (rows == nullptr || width <= 0 || height <= 0) return 0;
  const uint64_t h = uint64_t(height);
  uint64_t sample = h >= 800 ? 100 : std::max<uint64_t>(h / 8, 32);
  sample = std::min(sample, h);
  const uint64_t rowBytes = DibRowBytes(width, bitCount);
  const uint64_t size = rowBytes * sample;
  // Up to 1024 bytes the answer is 1 without zipping, even while the engine is off.
  if (size <= 1024) return 1;
  if (size > UINT32_MAX) return 0;
  uint32_t zipped = 0;
  uint8_t* z = ZipCompress(rows + rowBytes * ((h - sample) / 2), uint32_t(size), &zipped);
  if (z == nullptr) return 0;
  std::free(z);
  const uint64_t ratio = size / (uint64_t(zipped) + 1);
  // Bands from pictures under 32 rows need a ratio of 8, others at least 11. For 40000 bytes, a
  // zipped size of 3999 gives 40000 / 4000 = 10 and is refused, while 3600 gives 11 and is
  // accepted.
  if (h < 32 ? ratio < 8 : ratio <= 10) return 0;
  return uint32_t(std::min<uint64_t>(ratio, UINT32_MAX));
}

// Nothing is loaded or shared: every JPEG call creates and destroys its own libjpeg object, so the
// flag is the only state.
int InitJpegEngine(int) {
  g_JpegModule = {};
  g_JpegModule.initialised = 1;
  return 1;
}

void FreeJpegEngine() { g_JpegModule.initialised = 0; }

// Error-manager operations of the older interface, kept as entry points;
// the error manager installs the drawing layer's quiet ones instead.
void PDJpegEmitErrorMessage(j_common_ptr, int) {}
void PDJpegOutputErrorMessage(j_common_ptr) {}
void PDJpegFormatErrorMessage(j_common_ptr, char*) {}
void PDJpegResetErrorMgr(j_common_ptr) {}

int ConvertWindowsDIBtoTrueColorJpegDIB(const uint8_t* rows, uint8_t* out, int32_t line, int32_t width,
                                        int32_t height, uint16_t bitCount, const uint8_t* palette) {
  if (rows == nullptr || out == nullptr || line < 0 || line >= height) return 0;
  const uint64_t rowBytes = DibRowBytes(width, bitCount);
  const uint8_t* src = rows + rowBytes * uint64_t(height - line - 1);
  uint8_t* o = out;
  switch (bitCount) {
    case 32:
      for (uint64_t i = 0; i + 4 <= rowBytes; i += 4) PutRgb(o, src[i + 2], src[i + 1], src[i]);
      return int(rowBytes / 4);
    case 24:
      // Padding is converted as well. Width 3 has 9 pixel bytes in a 12-byte row, so 4 triples are
      // written and 4 is returned.
      for (uint64_t i = 0; i + 3 <= rowBytes; i += 3) PutRgb(o, src[i + 2], src[i + 1], src[i]);
      return int(rowBytes / 3);
    case 16:
      for (uint64_t i = 0; i + 2 <= rowBytes; i += 2) {
        // Five bits per colour, the top bit ignored. Multiplying by 8 makes the brightest value 31
        // * 8 = 248, not 255.
        const unsigned v = img::Le16(src + i);
        PutRgb(o, uint8_t(((v >> 10) & 31) * 8), uint8_t(((v >> 5) & 31) * 8), uint8_t((v & 31) * 8));
      }
      return int(rowBytes / 2);
    case 8:
      // Entries are red, green, blue triples. Any byte can be an index, padding included, so 256
      // entries must be readable, or 16 for 4-bit rows.
      if (palette == nullptr) return 0;
      for (uint64_t i = 0; i < rowBytes; ++i) {
        const uint8_t* p = palette + 3 * src[i];
        PutRgb(o, p[0], p[1], p[2]);
      }
      return int(rowBytes);
    case 4:
      if (palette == nullptr) return 0;
      for (uint64_t i = 0; i < rowBytes; ++i) {
        // The high half of the byte is the left pixel. One 4-bit pixel still fills a 4-byte row,
        // which expands to 8 triples or 24 bytes; the output row needs its margin for this.
        const uint8_t* hi = palette + 3 * (src[i] >> 4);
        const uint8_t* lo = palette + 3 * (src[i] & 0x0F);
        PutRgb(o, hi[0], hi[1], hi[2]);
        PutRgb(o, lo[0], lo[1], lo[2]);
      }
      return int(rowBytes);
    default:
      return bitCount - 16;
  }
}

int ConvertJpegDIBtoWindowsDIB(int colorSpace, const uint8_t* row, uint8_t* rows, int32_t line,
                               int32_t width, int32_t height, uint16_t targetBitCount) {
  if (row == nullptr || rows == nullptr || line < 1 || line > height || width <= 0) return 0;
  // Other depths write nothing and return the difference, such as -24 for 8 bits, instead of a
  // pixel count.
  if (targetBitCount != 16 && targetBitCount != 24 && targetBitCount != 32) return targetBitCount - 32;
  const uint64_t rowBytes = DibRowBytes(width, targetBitCount);
  uint8_t* dst = rows + rowBytes * uint64_t(height - line);
  const bool grey = colorSpace == 1;
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* p = grey ? row + x : row + 3 * size_t(x);
    const uint8_t r = p[0], g = grey ? p[0] : p[1], b = grey ? p[0] : p[2];
    if (targetBitCount == 24) {
      dst[0] = b, dst[1] = g, dst[2] = r;
      dst += 3;
    } else if (targetBitCount == 32) {
      dst[0] = b, dst[1] = g, dst[2] = r, dst[3] = 0;
      dst += 4;
    } else {
      // Each colour loses its low three bits. Red 255, green 128, blue 0 gives 31 << 10 | 16 << 5
      // = 0x7E00, stored low byte first as 00 7E on any host.
      const unsigned v = (b / 8u) | (g / 8u) << 5 | (r / 8u) << 10;
      dst[0] = uint8_t(v), dst[1] = uint8_t(v >> 8);
      dst += 2;
    }
  }
  return width;
}

uint8_t* JpegCompressBitmap(const uint8_t* rows, int32_t width, int32_t height, uint16_t bitCount,
                            const uint8_t* palette, int quality, uint32_t* outSize) {
  if (outSize) *outSize = 0;
  if (!g_JpegModule.initialised || rows == nullptr || outSize == nullptr || width <= 0 || height <= 0 ||
      width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    return nullptr;
  if (bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  if (bitCount <= 8 && palette == nullptr) return nullptr;
  // calloc supplies the zeroed record that the recovery code relies on, and the heap keeps its
  // contents defined after the jump.
  auto* call = static_cast<JpegCompressCall*>(std::calloc(1, sizeof(JpegCompressCall)));
  if (call == nullptr) return nullptr;
  uint8_t* out = CompressJpeg(call, rows, width, height, bitCount, palette, quality, outSize);
  std::free(call);
  return out;
}

uint8_t* JpegDecompressBitmap(const uint8_t* bytes, uint32_t length, uint16_t targetBitCount) {
  if (!g_JpegModule.initialised || bytes == nullptr || length == 0) return nullptr;
  // Checked before decoding, because the row converter would skip every row of another depth and
  // leave a blank bitmap.
  if (targetBitCount != 16 && targetBitCount != 24 && targetBitCount != 32) return nullptr;
  auto* call = static_cast<JpegDecompressCall*>(std::calloc(1, sizeof(JpegDecompressCall)));
  if (call == nullptr) return nullptr;
  uint8_t* out = DecompressJpeg(call, bytes, length, targetBitCount);
  std::free(call);
  return out;
}

int ReadHeaderInfoFromJpg(const uint8_t* bytes, uint32_t length, int32_t* width, int32_t* height) {
  if (!g_JpegModule.initialised || bytes == nullptr || length == 0 || width == nullptr || height == nullptr)
    return 0;
  auto* call = static_cast<JpegDecompressCall*>(std::calloc(1, sizeof(JpegDecompressCall)));
  if (call == nullptr) return 0;
  const int found = ReadJpegHeader(call, bytes, length, width, height);
  std::free(call);
  return found;
}

}  // extern "C"
