// The JPEG memory managers and the row coder over them: streams cut short
// give the rows they hold and a failure, the output grows in its steps,
// and what libjpeg itself decodes (through its own memory source) is what
// our rows say.
#include "platform/gfx/jpeg_memory.h"

#include <jerror.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::gfx {
namespace {

using Bytes = std::vector<uint8_t>;

void* Grow(void* block, uint64_t size) { return std::realloc(block, size_t(size)); }
constexpr JpegAllocator kMalloc = {Grow, std::free};

// Noise of a fixed seed, so the entropy-coded bytes spread evenly over the
// rows.
struct Noise {
  int width, height;
  Bytes rgb;
  Noise(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3) {
    uint32_t s = 7;
    for (uint8_t& v : rgb) v = uint8_t((s = s * 1103515245u + 12345u) >> 24);
  }
  static void Row(void* context, int row, uint8_t* out) {
    auto* n = static_cast<Noise*>(context);
    std::memcpy(out, n->rgb.data() + size_t(row) * size_t(n->width) * 3, size_t(n->width) * 3);
  }
};

Bytes Encode(Noise& n, int quality, JpegAllocator allocator = kMalloc) {
  JpegEncodeJob job;
  job.width = n.width;
  job.height = n.height;
  job.quality = quality;
  job.row = Noise::Row;
  job.context = &n;
  job.allocator = allocator;
  if (!JpegEncodeRgb(job)) return {};
  Bytes out(job.data, job.data + job.size);
  allocator.release(job.data);
  return out;
}

// libjpeg's own decoding of a whole stream through its own memory source.
std::vector<Bytes> LibjpegRows(const Bytes& stream) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<Bytes> rows;
  while (cinfo.output_scanline < cinfo.output_height) {
    Bytes row(size_t(cinfo.output_width) * 3);
    JSAMPROW p = row.data();
    jpeg_read_scanlines(&cinfo, &p, 1);
    rows.push_back(std::move(row));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rows;
}

struct Decoded {
  bool ok = false;
  int starts = 0, abandons = 0;
  int width = 0, height = 0;
  std::vector<Bytes> rows;
  std::vector<int> lines;
};

Decoded Decode(const Bytes& stream) {
  Decoded d;
  JpegDecodeJob job;
  job.data = stream.data();
  job.length = stream.size();
  job.context = &d;
  job.start = [](void* c, int w, int h) {
    auto* d = static_cast<Decoded*>(c);
    ++d->starts;
    d->width = w, d->height = h;
    return true;
  };
  job.row = [](void* c, int line, const uint8_t* rgb) {
    auto* d = static_cast<Decoded*>(c);
    d->lines.push_back(line);
    d->rows.emplace_back(rgb, rgb + size_t(d->width) * 3);
  };
  job.abandon = [](void* c) { ++static_cast<Decoded*>(c)->abandons; };
  d.ok = JpegDecodeRgb(job);
  return d;
}

TEST(JpegMemoryTest, ACutStreamGivesTheRowsItHoldsThenFails) {
  Noise noise(16, 512);
  const Bytes whole = Encode(noise, 90);
  ASSERT_GT(whole.size(), 4000u);
  const std::vector<Bytes> reference = LibjpegRows(whole);
  ASSERT_EQ(reference.size(), 512u);
  const Decoded all = Decode(whole);
  ASSERT_TRUE(all.ok);
  EXPECT_EQ(all.rows, reference);

  size_t previous = 0;
  for (size_t num : {1, 2, 3}) {
    const size_t cut = whole.size() * num / 4;
    const Decoded d = Decode(Bytes(whole.begin(), whole.begin() + cut));
    EXPECT_FALSE(d.ok) << cut;
    EXPECT_EQ(d.starts, 1) << cut;
    EXPECT_EQ(d.abandons, 1) << cut;
    // As far as the bytes go: most of the rows they cover, none made up.
    EXPECT_GT(d.rows.size(), 512 * num / 4 - 64) << cut;
    EXPECT_LT(d.rows.size(), 512 * num / 4 + 16) << cut;
    EXPECT_GT(d.rows.size(), previous) << cut;
    previous = d.rows.size();
    for (size_t i = 0; i < d.rows.size(); ++i) {
      ASSERT_EQ(d.lines[i], int(i) + 1) << cut;
      ASSERT_EQ(d.rows[i], reference[i]) << cut << " row " << i;
    }
  }
  // Only the end marker missing: every row, still a failure.
  const Decoded unended = Decode(Bytes(whole.begin(), whole.end() - 2));
  EXPECT_FALSE(unended.ok);
  EXPECT_EQ(unended.abandons, 1);
  EXPECT_LE(unended.rows.size(), 512u);
}

TEST(JpegMemoryTest, AHeaderCutShortFailsBeforeStarting) {
  Noise noise(8, 8);
  const Bytes whole = Encode(noise, 75);
  ASSERT_FALSE(whole.empty());
  for (size_t cut : {size_t(1), size_t(2), size_t(20), size_t(100)}) {
    const Decoded d = Decode(Bytes(whole.begin(), whole.begin() + cut));
    EXPECT_FALSE(d.ok) << cut;
    EXPECT_EQ(d.starts, 0) << cut;
    EXPECT_EQ(d.abandons, 0) << cut;
    EXPECT_TRUE(d.rows.empty()) << cut;
  }
}

TEST(JpegMemoryTest, SkipsEndAtTheEndOfTheInput) {
  const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    long skip;
    size_t left;  // bytes in the buffer after the skip
  };
  const Case cases[] = {{0, 10}, {-3, 10}, {3, 7}, {10, 0}, {11, 0}, {1000, 0}};
  for (const Case& c : cases) {
    jpeg_decompress_struct cinfo;
    JpegErrors err;
    cinfo.err = JpegUseErrors(&err);
    jpeg_create_decompress(&cinfo);
    JpegMemorySource src;
    JpegUseMemorySource(&cinfo, &src, data.data(), data.size());
    cinfo.src->init_source(&cinfo);
    ASSERT_TRUE(cinfo.src->fill_input_buffer(&cinfo));
    ASSERT_EQ(cinfo.src->bytes_in_buffer, 10u);
    cinfo.src->skip_input_data(&cinfo, c.skip);
    EXPECT_EQ(cinfo.src->bytes_in_buffer, c.left) << c.skip;
    if (c.left > 0) {
      EXPECT_EQ(*cinfo.src->next_input_byte, data[10 - c.left]) << c.skip;
    }
    // Nothing is left to fill from once the buffer is used up.
    cinfo.src->bytes_in_buffer = 0;
    EXPECT_FALSE(cinfo.src->fill_input_buffer(&cinfo)) << c.skip;
    jpeg_destroy_decompress(&cinfo);
  }
}

struct Recorder {
  static inline std::vector<uint64_t> sizes;
  static inline int refuse_at = -1;  // the grow call refused, from 0
  static inline int live = 0;
  static void* Grow(void* block, uint64_t size) {
    if (int(sizes.size()) == refuse_at) return nullptr;
    sizes.push_back(size);
    if (!block) ++live;
    return std::realloc(block, size_t(size));
  }
  static void Release(void* block) {
    if (block) --live;
    std::free(block);
  }
};

// Drives the destination as libjpeg does: 16 full staging buffers (64 KiB),
// then `rest` bytes left in the staging buffer at the end.
struct DestinationRun {
  jpeg_compress_struct cinfo;
  JpegErrors err;
  JpegMemoryDestination dest;
  bool failed;
};

void RunDestination(DestinationRun* r, size_t rest, JpegAllocator allocator) {
  r->failed = false;
  r->cinfo.err = JpegUseErrors(&r->err);
  if (setjmp(r->err.recovery)) {
    r->failed = true;
    return;
  }
  jpeg_create_compress(&r->cinfo);
  if (!JpegUseMemoryDestination(&r->cinfo, &r->dest, allocator)) ERREXIT(&r->cinfo, JERR_OUT_OF_MEMORY);
  r->cinfo.dest->init_destination(&r->cinfo);
  for (int piece = 0; piece < 17; ++piece) {
    const size_t n = piece < 16 ? kJpegStaging : rest;
    ASSERT_EQ(r->cinfo.dest->free_in_buffer, kJpegStaging);
    std::memset(r->cinfo.dest->next_output_byte, piece, n);
    r->cinfo.dest->next_output_byte += n;
    r->cinfo.dest->free_in_buffer -= n;
    if (piece < 16) {
      ASSERT_TRUE(r->cinfo.dest->empty_output_buffer(&r->cinfo));
    }
  }
  r->cinfo.dest->term_destination(&r->cinfo);
}

TEST(JpegMemoryTest, TheDestinationTakesALastStepOfExactlyWhatIsLeft) {
  struct Case {
    size_t rest;
    std::vector<uint64_t> sizes;
  };
  const Case cases[] = {{100, {65536, 65636}}, {0, {65536}}, {4096, {65536, 69632}}};
  for (const Case& c : cases) {
    Recorder::sizes.clear();
    Recorder::refuse_at = -1;
    Recorder::live = 0;
    auto* r = static_cast<DestinationRun*>(std::calloc(1, sizeof(DestinationRun)));
    RunDestination(r, c.rest, {Recorder::Grow, Recorder::Release});
    EXPECT_FALSE(r->failed) << c.rest;
    EXPECT_EQ(Recorder::sizes, c.sizes) << c.rest;
    ASSERT_EQ(JpegWrittenSize(r->dest), 65536 + c.rest) << c.rest;
    for (size_t i = 0; i < 65536 + c.rest; i += 4096) ASSERT_EQ(r->dest.buffer[i], uint8_t(i / 4096)) << i;
    Recorder::Release(r->dest.buffer);
    jpeg_destroy_compress(&r->cinfo);
    std::free(r);
  }
  // The last step refused: an error, the output still the caller's to drop.
  Recorder::sizes.clear();
  Recorder::refuse_at = 1;
  auto* r = static_cast<DestinationRun*>(std::calloc(1, sizeof(DestinationRun)));
  RunDestination(r, 100, {Recorder::Grow, Recorder::Release});
  EXPECT_TRUE(r->failed);
  EXPECT_EQ(JpegWrittenSize(r->dest), 65536u);
  Recorder::Release(r->dest.buffer);
  jpeg_destroy_compress(&r->cinfo);
  std::free(r);
}

TEST(JpegMemoryTest, TheOutputGrowsIn64KiBStepsAndTheLastExactly) {
  Noise noise(512, 384);
  Recorder::sizes.clear();
  Recorder::refuse_at = -1;
  Recorder::live = 0;
  JpegEncodeJob job;
  job.width = 512;
  job.height = 384;
  job.quality = 95;
  job.row = Noise::Row;
  job.context = &noise;
  job.allocator = {Recorder::Grow, Recorder::Release};
  ASSERT_TRUE(JpegEncodeRgb(job));
  ASSERT_GT(job.size, 2 * 65536u);
  // Whole 4 KiB pieces fill the 64 KiB steps exactly; the rest of the
  // stream takes a step of its own size only when the steps are full.
  const uint64_t pieces = job.size - job.size % 4096;
  const uint64_t steps = std::max<uint64_t>(1, (pieces + 65535) / 65536);
  std::vector<uint64_t> expected;
  for (uint64_t i = 1; i <= steps; ++i) expected.push_back(65536 * i);
  if (job.size % 4096 != 0 && pieces == 65536 * steps) expected.push_back(job.size);
  EXPECT_EQ(Recorder::sizes, expected);
  const Bytes stream(job.data, job.data + job.size);
  Recorder::Release(job.data);
  EXPECT_EQ(Recorder::live, 0);
  const std::vector<Bytes> rows = LibjpegRows(stream);
  ASSERT_EQ(rows.size(), 384u);
  EXPECT_EQ(rows[0].size(), 512u * 3);

  // Refused growth fails the call and leaves nothing allocated.
  Recorder::sizes.clear();
  Recorder::refuse_at = 1;
  Recorder::live = 0;
  EXPECT_FALSE(JpegEncodeRgb(job));
  EXPECT_EQ(job.data, nullptr);
  EXPECT_EQ(Recorder::live, 0);
  Recorder::sizes.clear();
  Recorder::refuse_at = 0;
  EXPECT_FALSE(JpegEncodeRgb(job));
  EXPECT_EQ(Recorder::live, 0);
}

}  // namespace
}  // namespace platform::gfx
