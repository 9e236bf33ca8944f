// The share renderer at work: a recorded block of drawing orders played
// through AsHandleData into the off-screen image (orders per second), and a
// 1024 x 768 memory surface swapped out and back in against zlib's own
// deflate (default level, with the member's CRC) and inflate of the same
// pixels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <zlib.h>

#include "appshare/playback/as_playback_exports.h"
#include "appshare/playback/as_shadow_render.h"
#include "appshare/playback/as_shadow_surface.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/tshapi/ts_share_framing.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Measures order playback and surface swapping through the renderer's global state. For playback,
// a setup record is handled once to fill the caches, and then one record of mixed orders is
// replayed over the same image. For swapping, a painted surface is pushed out and fetched back by
// its ids, while a plain zlib round trip over identically painted pixels gives the yardstick. Each
// benchmark opens the playback state and closes it again, so none depends on what another left
// behind.
constexpr int kOrders = 400;

Bytes Record(const TSPacketRunWriter& run) {
  const std::vector<Bytes> blocks{*TSWritePduBlock(run.Bytes(), false)};
  return *TSWriteShareRecord(blocks);
}

// Desktop, colours, a region, a hatch brush and a pen; then the orders.
Bytes SetupRecord() {
  TSPacketRunWriter run;
  TSUpdateLocalInfoPDU local;
  local.asceId = 4;
  local.localInfo.desktopWidth = 1280;
  local.localInfo.desktopHeight = 800;
  run.Add(local);
  // Fills colour slots 0 to 7, the range the orders index with i % 8. Slot 7 gets red 210, green
  // 45 and blue 119.
  for (uint8_t i = 0; i < 8; ++i) {
    TSCacheColorOrder colour;
    colour.asceId = 4;
    colour.colorIndex = i;
    colour.color.red = uint8_t(i * 30);
    colour.color.green = uint8_t(255 - i * 30);
    colour.color.blue = uint8_t(i * 17);
    run.Add(colour);
  }
  TSUpdateRegionOrder region;
  region.asceId = 4;
  region.rectCount = 1;
  const Bytes whole = {0, 0, 0, 0, 0x00, 0x05, 0x20, 0x03};
  run.Add(region, whole);
  TSCacheBrushOrder brush;
  brush.asceId = 4;
  // Slot 1 is the one the pattern orders name; the pen below likewise goes into the slot the line
  // orders name. Both have to be played before the orders that use them.
  brush.brushIndex = 1;
  brush.brush.style = 2;
  brush.brush.hatch = 2;
  run.Add(brush);
  TSCachePenOrder pen;
  pen.asceId = 4;
  pen.penIndex = 1;
  pen.pen.width = 1;
  run.Add(pen);
  return Record(run);
}

Bytes OrdersRecord() {
  TSPacketRunWriter run;
  for (int i = 0; i < kOrders; ++i) {
    // Positions scatter but stay on the 1280 x 800 desktop: x is at most 1099 and the widest order
    // adds 150, y is at most 699 and the tallest adds 60. Clipping at the desktop edge is
    // therefore not part of the measurement.
    const int16_t x = int16_t((i * 37) % 1100), y = int16_t((i * 23) % 700);
    switch (i % 4) {
      case 0: {
        TSOpaqueRectangleOrder fill;
        fill.asceId = 4;
        fill.x = x, fill.y = y, fill.width = 120, fill.height = 40;
        // Fills occur just where i is a multiple of 4, so this alternates between colours 0 and 4.
        fill.fillColorIndex = uint8_t(i % 8);
        run.Add(fill);
        break;
      }
      case 1: {
        TSPatternBltOrder pattern;
        pattern.asceId = 4;
        pattern.x = x, pattern.y = y, pattern.width = 80, pattern.height = 30;
        pattern.rop3 = 0xF0;
        pattern.brushIndex = 1;
        pattern.backColorIndex = 1;
        run.Add(pattern);
        break;
      }
      case 2: {
        TSScreenBltOrder copy;
        copy.asceId = 4;
        copy.x = x, copy.y = y, copy.width = 100, copy.height = 60;
        // Copying from half the position makes some early copies overlap themselves: order 2
        // copies 100 x 60 pixels from (37, 23) to (74, 46). Later ones, such as order 398 from
        // (213, 27) to (426, 54), do not.
        copy.sourceX = int16_t(x / 2), copy.sourceY = int16_t(y / 2);
        copy.rop3 = 0xCC;
        run.Add(copy);
        break;
      }
      default: {
        TSLineOrder line;
        line.asceId = 4;
        line.startX = x, line.startY = y, line.endX = int16_t(x + 150), line.endY = int16_t(y + 20);
        line.rop2 = 13;
        line.penIndex = 1;
        run.Add(line);
        break;
      }
    }
  }
  return Record(run);
}

void BM_PlayRecordedOrders(benchmark::State& state) {
  KQNewInstance(nullptr);
  const Bytes setup = SetupRecord(), orders = OrdersRecord();
  uint8_t changed = 0;
  // Played once, outside the timed loop: the orders refer to colours, brush and pen by index, so
  // these must be in place first.
  AsHandleData(setup.data(), uint32_t(setup.size()), nullptr, 0, &changed);
  for (auto _ : state) {
    AsHandleData(orders.data(), uint32_t(orders.size()), nullptr, 0, &changed);
    benchmark::DoNotOptimize(changed);
  }
  state.SetItemsProcessed(state.iterations() * kOrders);
  KQDeleteInstance();
}
BENCHMARK(BM_PlayRecordedOrders)->Unit(benchmark::kMicrosecond);

// A desktop-like picture: flat bands and blocks with a little noise.
void Paint(GWorldPtr world) {
  uint32_t seed = 7;
  for (int y = 0; y < world->bits.height(); ++y) {
    for (int x = 0; x < world->bits.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      // Flat 64 x 48 blocks, with about one pixel in sixteen disturbed so the data does not
      // compress to almost nothing. At (130, 50) the base is 2 * 0x102030 + 0x030201 = 0x234261.
      // The fixed seed gives both surface benchmarks the same pixels.
      const uint32_t base = uint32_t((x / 64) * 0x102030 + (y / 48) * 0x030201);
      world->bits.Set(x, y, ((seed >> 16) % 16 == 0) ? base ^ (seed >> 8) : base);
    }
  }
}

void BM_SwapSurfaceOutAndIn(benchmark::State& state) {
  SharePlayBack_Init();
  ShadowIE5MemoryDC(3, 1, 1, 1024, 768, 32);
  Paint(ShadowGetGWordByBID(3, 1));
  for (auto _ : state) {
    SwapDCToFile(&gMemDC[0]);
    // The lookup is what brings the surface back into memory, so it belongs to the timed work. The
    // check after the loop confirms this for the last pass.
    benchmark::DoNotOptimize(ShadowGetGWordByBID(3, 1));
  }
  if (gMemDC[0].inMemory != 1) state.SkipWithError("the surface did not come back");
  SharePlayBack_Close();
}
BENCHMARK(BM_SwapSurfaceOutAndIn)->Unit(benchmark::kMillisecond);

void BM_DeflateInflateSameBytes(benchmark::State& state) {
  SharePlayBack_Init();
  ShadowIE5MemoryDC(3, 1, 1, 1024, 768, 32);
  GWorldPtr world = ShadowGetGWordByBID(3, 1);
  Paint(world);
  // Treats the surface as one run of 3,145,728 bytes, which relies on the rows following each
  // other from Row(0) without gaps, 4096 bytes apiece.
  auto* pixels = reinterpret_cast<Bytef*>(world->bits.Row(0));
  const uLong size = 1024ul * 768 * 4;
  // Without a stream, deflateBound gives a conservative bound, so a single deflate call with
  // Z_FINISH has room to complete.
  std::vector<Bytef> packed(deflateBound(nullptr, size)), back(size);
  for (auto _ : state) {
    z_stream out{};
    // Negative window bits select raw deflate, with no zlib header or checksum; that is why the
    // CRC is computed separately, once in each direction.
    deflateInit2(&out, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    out.next_in = pixels;
    out.avail_in = uInt(size);
    out.next_out = packed.data();
    out.avail_out = uInt(packed.size());
    deflate(&out, Z_FINISH);
    benchmark::DoNotOptimize(crc32(0, pixels, uInt(size)));
    z_stream in{};
    inflateInit2(&in, -MAX_WBITS);
    in.next_in = packed.data();
    // Offers just the bytes deflate wrote, not the whole bound-sized buffer. The output buffer
    // holds exactly the original size, so one call can reach Z_STREAM_END.
    in.avail_in = uInt(out.total_out);
    in.next_out = back.data();
    in.avail_out = uInt(back.size());
    if (inflate(&in, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(crc32(0, back.data(), uInt(in.total_out)));
    deflateEnd(&out);
    inflateEnd(&in);
  }
  SharePlayBack_Close();
}
BENCHMARK(BM_DeflateInflateSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
