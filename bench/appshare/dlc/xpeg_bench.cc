// Decoding a 1920 x 1200 photo-like picture: xpeg on the SSE2 and scalar
// paths, and libjpeg-turbo on a JPEG of the same picture and quality. And
// a shared desktop's key frame: 1280 x 800 at quality 90, on the SSE2 path
// the playback takes, against libjpeg-turbo at the same quality.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "appshare/dlc/xpeg.h"

namespace {

// Times picture decoding with two codecs on the same synthetic photo. A shape selects size and
// quality; its padded pixels are built once and shared by both encoders, and each benchmark
// encodes its own stream before its timed loop. The global g_cpu picks the xpeg path, so it is set
// around the work and put back to 0 afterwards. Shapes are ordered by width, height and quality
// because they serve as map keys.
struct Shape {
  int w, h, quality;
  bool operator<(const Shape& o) const { return std::tie(w, h, quality) < std::tie(o.w, o.h, o.quality); }
};
constexpr Shape kPhoto{1920, 1200, 75}, kKeyFrame{1280, 800, 90};

std::vector<uint8_t> Photo(const Shape& shape) {
  const int kW = shape.w, kH = shape.h;
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  uint32_t seed = 1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Noise runs from -4 to 4. The first pixel's seed becomes 1103527590, whose upper half is
      // 16838; 16838 % 9 is 8, so its noise is 4.
      const int noise = int((seed >> 16) % 9) - 4;
      uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
      const double fx = double(x) / kW, fy = double(y) / kH;
      const int tex = int(20 * std::sin(x * 0.05 + std::sin(y * 0.03) * 3) * std::cos(y * 0.04));
      // With tex within 20 either way and noise within 4, the three sums stay between 16 and 233,
      // so the clamps matter only if the constants change. The bytes are in the blue, green, red,
      // unused order that JCS_EXT_BGRX names.
      p[0] = uint8_t(std::clamp(int(60 + 150 * fy) + tex + noise, 0, 255));
      p[1] = uint8_t(std::clamp(int(40 + 170 * fx * fy) + tex + noise, 0, 255));
      p[2] = uint8_t(std::clamp(int(200 - 150 * fx) - tex + noise, 0, 255));
      p[3] = 0;
    }
  return px;
}

// Rows of the picture padded to 16 pixels and 64-byte aligned, as the DLC
// codec hands them over.
struct Input {
  uint8_t* px;
  int stride;
};

const Input& TheInput(const Shape& shape) {
  // The pixel buffers stay allocated for the whole run, since later benchmarks of the same shape
  // read them again. Map entries do not move on insertion, so returned references stay valid.
  static std::map<Shape, Input> inputs;
  auto it = inputs.find(shape);
  if (it != inputs.end()) return it->second;
  const int kW = shape.w, kH = shape.h;
  const std::vector<uint8_t> photo = Photo(shape);
  // Both shapes used here are already multiples of 16 wide, so 1920 gives 7680 bytes with no
  // padding; a width of 1281 would round up to 1296 pixels, or 5184 bytes.
  const int stride = ((kW + 15) / 16) * 16 * 4;
  auto* buf = static_cast<uint8_t*>(xpeg_malloc(uint64_t(stride) * kH));
  for (int y = 0; y < kH; ++y)
    std::copy_n(&photo[size_t(y) * kW * 4], size_t(kW) * 4, buf + size_t(y) * size_t(stride));
  return inputs.emplace(shape, Input{buf, stride}).first->second;
}

std::vector<uint8_t> XpegStream(const Shape& shape) {
  const Input& in = TheInput(shape);
  const int kW = shape.w, kH = shape.h, kQuality = shape.quality;
  // One byte for each 8 x 8 block, partial blocks counted whole: 240 * 150 = 36000 for the photo.
  std::vector<uint8_t> table(size_t((kW + 7) / 8) * ((kH + 7) / 8), 0);
  tagXpegSetting s{};
  s.width = kW;
  s.height = kH;
  s.bitCount = 24;
  s.quality = kQuality;
  s.stride = in.stride;
  s.reserved1 = 1;
  s.hollowTable = table.data();
  uint32_t len = 0;
  // Encoding runs with the same setting whichever path is timed, so the scalar and SSE2 runs
  // decode streams made the same way.
  g_cpu = 0;
  const uint8_t* out = DLCXpegCompress(&s, in.px, &len);
  return std::vector<uint8_t>(out, out + len);
}

void DecodeXpeg(benchmark::State& state, int cpu, const Shape& shape = kPhoto) {
  const int kW = shape.w, kH = shape.h;
  const std::vector<uint8_t> stream = XpegStream(shape);
  // Must follow XpegStream, which leaves g_cpu at 0; set any earlier, the SSE2 runs would measure
  // the scalar path.
  g_cpu = cpu;
  for (auto _ : state) {
    uint32_t size = 0;
    uint8_t* px = DLCXpegDecompress(stream.data(), uint32_t(stream.size()), &size);
    benchmark::DoNotOptimize(px);
    DLCXpegMemFree(px);
  }
  g_cpu = 0;
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_XpegDecodeScalar(benchmark::State& state) { DecodeXpeg(state, 0); }
void BM_XpegDecodeSse2(benchmark::State& state) { DecodeXpeg(state, kCpuSse2); }

std::vector<uint8_t> LibjpegFile(const Shape& shape) {
  const Input& in = TheInput(shape);
  const int kW = shape.w, kH = shape.h, kQuality = shape.quality;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // With a null buffer and zero size, libjpeg allocates the output itself and may replace it as it
  // grows. The caller owns the final buffer, hence the free after the copy.
  jpeg_mem_dest(&cinfo, &buf, &size);
  cinfo.image_width = kW;
  cinfo.image_height = kH;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < kH; ++y) {
    // Rows go in bottom first: y = 0 sends row 1199 of the photo. LibjpegDecode mirrors the index
    // again, so its pixels end up in the source order.
    JSAMPROW r = in.px + size_t(kH - 1 - y) * size_t(in.stride);
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buf, buf + size);
  free(buf);
  return out;
}

void LibjpegDecode(benchmark::State& state, const Shape& shape) {
  const int kW = shape.w, kH = shape.h;
  const std::vector<uint8_t> file = LibjpegFile(shape);
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  for (auto _ : state) {
    // Set up and torn down inside the timed loop, so the figure covers a whole decode from file
    // bytes to pixels. The output buffer, however, is reused between passes.
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Has to sit between these two calls: reading the header fills in a default output colour
    // space, and starting the decoder fixes the choice.
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = &px[size_t(kH - 1 - cinfo.output_scanline) * kW * 4];
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(px.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_LibjpegDecode(benchmark::State& state) { LibjpegDecode(state, kPhoto); }
void BM_XpegKeyFrame(benchmark::State& state) { DecodeXpeg(state, kCpuSse2, kKeyFrame); }
void BM_LibjpegKeyFrame(benchmark::State& state) { LibjpegDecode(state, kKeyFrame); }

BENCHMARK(BM_XpegDecodeSse2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XpegDecodeScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XpegKeyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegKeyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
