// Decoding stored bitmap bodies against zlib and libjpeg-turbo called
// directly on the same bytes, and the triangle-filter half-size rescale
// against pixman's bilinear scale of the same 1920 x 1080 image.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <zlib.h>

#include <cstdio>  // before jpeglib.h
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/image/img_codec.h"
#include "documentshare/image/img_engine.h"
#include "documentshare/image/img_rescale.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// A picture-like 24-bit bitmap: smooth gradients with a little noise.
std::vector<uint8_t> Picture() {
  // A row is 1920 x 3 = 5,760 bytes, already a multiple of four, so rows need no padding and lie
  // back to back.
  std::vector<uint8_t> rows(size_t(kW) * 3 * kH);
  uint32_t s = 7;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &rows[(size_t(y) * kW + x) * 3];
      // The top three bits of a generator with a fixed seed give noise from 0 to 7, the same on
      // every run, so the compressed sizes stay comparable.
      const uint8_t n = uint8_t((s = s * 1103515245u + 12345u) >> 29);
      // Sums past 255 wrap. At x = 1919 the gradient is 254, and with noise 7 the byte becomes 5,
      // so the bright edges hold a few dark specks.
      p[0] = uint8_t(x * 255 / kW + n), p[1] = uint8_t(y * 255 / kH + n), p[2] = uint8_t((x + y) / 12 + n);
    }
  }
  return rows;
}

struct Body {
  std::vector<uint8_t> bytes;
  uint8_t method = 0;
};

// Any method other than kBitmapZip is stored as JPEG. The compressor hands back a malloc'd buffer
// that the caller frees, so it is copied into the vector first.
Body Store(uint8_t method) {
  InitImageEngine(0);
  const std::vector<uint8_t> rows = Picture();
  Body b;
  b.method = method;
  uint32_t size = 0;
  uint8_t* body = method == kBitmapZip ? ZipCompress(rows.data(), uint32_t(rows.size()), &size)
                                       : JpegCompressBitmap(rows.data(), kW, kH, 24, nullptr, 75, &size);
  b.bytes.assign(body, body + size);
  std::free(body);
  return b;
}

// The body is built on first use and kept. Callers fetch it before their timed loop, so
// compressing is never measured.
const Body& Zip() {
  static const Body b = Store(kBitmapZip);
  return b;
}
const Body& Jpeg() {
  static const Body b = Store(kBitmapJpeg);
  return b;
}

void Decompress(benchmark::State& state, const Body& body) {
  for (auto _ : state) {
    uint16_t bits = 0;
    uint8_t* palette = nullptr;
    uint8_t* rows = nullptr;
    uint32_t paletteLength = 0, rowsLength = 0;
    if (DecompressBitmap(kW, kH, 24, nullptr, 0, body.bytes.data(), uint32_t(body.bytes.size()), body.method, &bits,
                         &palette, &paletteLength, &rows, &rowsLength) != 0)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rows);
    std::free(rows);
  }
  // The count is of decoded bytes, 6,220,800 a pass, whatever the compressed size, so the codec
  // and the plain library can be compared by rate.
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * 3 * kH);
}

void BM_DecompressBitmapZip(benchmark::State& state) { Decompress(state, Zip()); }
void BM_DecompressBitmapJpeg(benchmark::State& state) { Decompress(state, Jpeg()); }

// zlib alone: raw inflate of the same deflate data into a buffer of the
// same size as the codec's.
void BM_ZlibInflate(benchmark::State& state) {
  const Body& body = Zip();
  for (auto _ : state) {
    uint8_t* out = static_cast<uint8_t*>(std::calloc(size_t(kW) * 4 * kH, 1));
    z_stream zs{};
    // Negative window bits tell zlib to expect raw deflate data with no header or trailer of its
    // own.
    inflateInit2(&zs, -MAX_WBITS);
    // The deflate data starts 6 bytes into the body and ends 8 before its end, 14 in all. A body
    // of 1,014 bytes would hold 1,000 to inflate.
    zs.next_in = const_cast<Bytef*>(body.bytes.data() + 6);
    zs.avail_in = uInt(body.bytes.size() - 14);
    zs.next_out = out;
    zs.avail_out = uInt(size_t(kW) * 4 * kH);
    // With Z_FINISH a single call must do everything. Z_STREAM_END comes back only if the data is
    // complete and the output fits.
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    const uLong crc = crc32(0, out, uInt(zs.total_out));
    benchmark::DoNotOptimize(crc);
    inflateEnd(&zs);
    std::free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * 3 * kH);
}

// libjpeg-turbo alone: the same stream decoded to BGR rows, bottom row first.
void BM_LibjpegDecode(benchmark::State& state) {
  const Body& body = Jpeg();
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error handler ends the process on a fatal error, so the calls below have no
    // failure branch.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, body.bytes.data(), static_cast<unsigned long>(body.bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // This has to stand between reading the header, which sets the default colour space, and
    // starting the decompression, which uses it.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(kW) * 3;
    uint8_t* out = static_cast<uint8_t*>(std::malloc(size_t(kW) * 4 * kH));
    while (cinfo.output_scanline < cinfo.output_height) {
      // Scanline 0 goes to row 1079 and scanline 1079 to row 0, so the picture is flipped as it is
      // decoded, with no second pass.
      JSAMPROW row = out + stride * (kH - 1 - cinfo.output_scanline);
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * 3 * kH);
}

std::vector<uint8_t> Pixels32() {
  const std::vector<uint8_t> rgb = Picture();
  std::vector<uint8_t> px(size_t(kW) * 4 * kH);
  for (size_t i = 0; i < size_t(kW) * kH; ++i) {
    // Each pixel becomes four bytes, 0xFF first and then the three colour bytes in their order in
    // the picture.
    px[4 * i] = 0xFF;
    std::memcpy(&px[4 * i + 1], &rgb[3 * i], 3);
  }
  return px;
}

void BM_ZoomImageCoreTriangleHalf(benchmark::State& state) {
  std::vector<uint8_t> px = Pixels32();
  tagImage src{kW, kH, px.data(), kW * 4, kW * 4 * kH};
  for (auto _ : state) {
    // A new image is made and destroyed on every pass, so allocation is timed here as it is in the
    // pixman loop.
    tagImage* z = ZoomImageCore(&src, kW / 2, kH / 2, 1);
    if (z == nullptr) state.SkipWithError("zoom failed");
    benchmark::DoNotOptimize(z->data);
    DestroyImage(&z);
  }
}

void BM_PixmanBilinearHalf(benchmark::State& state) {
  std::vector<uint8_t> px = Pixels32();
  // pixman uses these pixels in place without copying them, so px must live until src is released.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(px.data()), kW * 4);
  pixman_transform_t t;
  // The transform maps destination to source, so a factor of 2.0 halves the picture: destination
  // column 100 is sampled around source column 200.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    // With null bits pixman allocates the pixels itself and frees them with the last unref.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW / 2, kH / 2, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW / 2, kH / 2);
    benchmark::DoNotOptimize(pixman_image_get_data(dst));
    pixman_image_unref(dst);
  }
  pixman_image_unref(src);
}

}  // namespace

// Each measured function is registered next to its library counterpart, so the pairs run and print
// together.
BENCHMARK(BM_DecompressBitmapZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressBitmapJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomImageCoreTriangleHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBilinearHalf)->Unit(benchmark::kMillisecond);
