// Raster operations on a 1920 x 1200 screen against the memory routines
// that bound them, and the JPEG memory coder against libjpeg decoding the
// same stream on its own, side by side in one run.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "bench/platform/gfx/raster_noise.h"
#include "platform/gfx/jpeg_memory.h"
#include "platform/gfx/raster/area_scale.h"
#include "platform/gfx/raster/bitmap32.h"
#include "platform/gfx/raster/scaled_copy.h"

namespace platform::gfx {
namespace {

// Three comparisons share this code. Blit runs one raster operation code over the whole screen,
// next to memset and memcpy on as many 32-bit pixels. Scale shrinks one bitmap by either of two
// methods. The JPEG pair decodes the stream that ScreenJpeg encodes once, and both sides copy each
// row into a full RGB picture, so they do the same copying besides the decoding.
constexpr int kW = 1920, kH = 1200;

void Blit(benchmark::State& state, uint8_t code) {
  raster::Bitmap32 dst = Noise(kW, kH, 1), src = Noise(kW, kH, 2), pattern = Noise(8, 8, 3);
  // The pattern gets the offsets 3 and 5, so the 8 x 8 tile does not start at the bitmap's corner.
  const raster::Rop3Operands ops{&src, 0, 0, &pattern, 3, 5};
  for (auto _ : state) {
    raster::Blit3(dst, {0, 0, kW, kH}, code, ops);
    benchmark::DoNotOptimize(dst.Row(0));
  }
}
void BM_PatCopyFill(benchmark::State& state) { Blit(state, 0xF0); }
void BM_SrcCopy(benchmark::State& state) { Blit(state, 0xCC); }
// Each bit of the code is the result for one mix of pattern, source and destination bits. 0xE2
// takes the pattern where the source bit is 1 and keeps the destination where it is 0, so all
// three operands matter.
void BM_GeneralRop3(benchmark::State& state) { Blit(state, 0xE2); }
BENCHMARK(BM_PatCopyFill);
BENCHMARK(BM_SrcCopy);
BENCHMARK(BM_GeneralRop3);

void BM_Memset(benchmark::State& state) {
  // Filling the vector first touches its 9,216,000 bytes before timing starts, so the loop does
  // not pay for their first use.
  std::vector<uint32_t> dst(size_t(kW) * kH, 1);
  for (auto _ : state) {
    std::memset(dst.data(), 0x5A, dst.size() * 4);
    benchmark::DoNotOptimize(dst.data());
  }
}
void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> dst(size_t(kW) * kH, 1), src(size_t(kW) * kH, 2);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), dst.size() * 4);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_Memset);
BENCHMARK(BM_Memcpy);

// A shared 1280 x 800 desktop drawn at 0.69, averaged and point-sampled.
void Scale(benchmark::State& state, bool average) {
  const raster::Bitmap32 src = Noise(1280, 800, 4);
  // 1280 x 0.69 is 883.2, cut to 883, and 800 x 0.69 is 552.
  raster::Bitmap32 dst(883, 552);
  for (auto _ : state) {
    if (average)
      raster::AreaScaledCopy(dst, dst.bounds(), src, src.bounds());
    else
      raster::ScaledCopy(dst, dst.bounds(), src, src.bounds(), 0xCC);
    benchmark::DoNotOptimize(dst.Row(0));
  }
}
void BM_AreaScaledShare(benchmark::State& state) { Scale(state, true); }
void BM_NearestScaledShare(benchmark::State& state) { Scale(state, false); }
BENCHMARK(BM_AreaScaledShare);
BENCHMARK(BM_NearestScaledShare);

// A screen-like picture: bands of flat colour with some noise.
const std::vector<uint8_t>& ScreenJpeg() {
  static const std::vector<uint8_t> stream = [] {
    JpegEncodeJob job;
    job.width = kW;
    job.height = kH;
    job.quality = 80;
    job.row = [](void*, int row, uint8_t* rgb) {
      // The seed comes from the row number alone, so a row's noise does not depend on the rows
      // before it.
      uint32_t seed = uint32_t(row) * 2654435761u;
      for (int x = 0; x < kW; ++x, rgb += 3) {
        seed = seed * 1664525u + 1013904223u;
        // Blocks are 64 x 48 pixels: at x = 640, row = 96 the sum is 12, and 12 x 37 = 444 wraps
        // to 188. Green then adds 0 to 15 of noise, and blue is 67.
        const uint8_t base = uint8_t((x / 64 + row / 48) * 37);
        rgb[0] = base, rgb[1] = uint8_t(base + (seed >> 28)), rgb[2] = uint8_t(255 - base);
      }
    };
    job.allocator = {[](void* b, uint64_t n) { return std::realloc(b, size_t(n)); }, [](void* b) { std::free(b); }};
    std::vector<uint8_t> out;
    // A failed encode leaves the stream empty. The buffer came from realloc through the job's
    // allocator, so free is its match.
    if (JpegEncodeRgb(job)) out.assign(job.data, job.data + job.size);
    std::free(job.data);
    return out;
  }();
  return stream;
}

void BM_JpegDecodeMemoryCoder(benchmark::State& state) {
  const std::vector<uint8_t>& stream = ScreenJpeg();
  std::vector<uint8_t> rows(size_t(kW) * kH * 3);
  for (auto _ : state) {
    JpegDecodeJob job;
    job.data = stream.data();
    job.length = stream.size();
    job.start = [](void*, int, int) { return true; };
    job.row = [](void* context, int line, const uint8_t* rgb) {
      std::memcpy(static_cast<uint8_t*>(context) + size_t(line - 1) * kW * 3, rgb, size_t(kW) * 3);
    };
    job.context = rows.data();
    if (!JpegDecodeRgb(job)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_JpegDecodeMemoryCoder);

// mgr must stay the first member: the error handler gets a pointer to it and casts that back to
// the whole struct to reach env.
struct PlainError {
  jpeg_error_mgr mgr;
  jmp_buf env;
};

bool PlainDecode(const std::vector<uint8_t>& stream, uint8_t* out, jpeg_decompress_struct* cinfo, PlainError* err) {
  cinfo->err = jpeg_std_error(&err->mgr);
  // libjpeg does not expect error_exit to return, and its default ends the process, so this one
  // jumps back to the setjmp below.
  err->mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<PlainError*>(c->err)->env, 1); };
  // Must come before the first libjpeg call that can fail. The jump runs no destructors, so no
  // local with one may live past this point; the row buffer is static.
  if (setjmp(err->env)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
  jpeg_read_header(cinfo, TRUE);
  // Reading the header sets a default colour space, so the choice has to follow it and precede the
  // start of decompression.
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  // Row by row into one buffer and on to the picture, as the memory
  // coder hands its rows to its caller.
  static std::vector<uint8_t> row_buffer(size_t(kW) * 3);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = row_buffer.data();
    jpeg_read_scanlines(cinfo, &row, 1);
    // jpeg_read_scanlines has already advanced output_scanline, so the first row finds it at 1 and
    // goes to offset 0.
    std::memcpy(out + size_t(cinfo->output_scanline - 1) * kW * 3, row, size_t(kW) * 3);
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

void BM_JpegDecodeLibjpegAlone(benchmark::State& state) {
  const std::vector<uint8_t>& stream = ScreenJpeg();
  std::vector<uint8_t> rows(size_t(kW) * kH * 3);
  jpeg_decompress_struct cinfo;
  PlainError err;
  for (auto _ : state) {
    if (!PlainDecode(stream, rows.data(), &cinfo, &err)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_JpegDecodeLibjpegAlone);

}  // namespace
}  // namespace platform::gfx
