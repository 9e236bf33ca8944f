// One compressed PDU block of 2,000 OpaqueRectangle orders played through
// AsHandleData into a registration that only counts, against inflating the
// same block alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "appshare/playback/as_playback_exports.h"
#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/tshapi/ts_session_records.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Measures what playing a block of orders costs beyond inflating it. Setup serialises the orders
// into one packet run, compresses it and puts an eight-byte header in front. One benchmark hands
// the whole record to AsHandleData, with a counting callback in the rectangle slot; the other
// skips the header and inflates the rest into a ready buffer. The counter is global because the
// callback has no other link to the benchmark.
int g_fills = 0;
int CountFill(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t, int16_t, int16_t, int16_t, TSColor, int16_t,
              const TSRect16*) {
  ++g_fills;
  return 0;
}

template <class R>
void Append(Bytes& run, const R& record) {
  Bytes packet(TSDataPacket::kSize + R::kSize);
  TSDataPacket header;
  header.type = R::kType;
  // The length covers the header as well as the record. Both are written through one archive, so
  // the record lands right behind its header.
  header.length = uint32_t(packet.size());
  TSMemArchive archive(packet.data(), uint32_t(packet.size()));
  header.SerializeTo(archive);
  record.SerializeTo(archive);
  run.insert(run.end(), packet.begin(), packet.end());
}

struct Block {
  Bytes run;     // the packets
  Bytes record;  // the share record holding them compressed
};

Block MakeBlock() {
  Block b;
  for (int i = 0; i < 2000; ++i) {
    TSOpaqueRectangleOrder fill;
    fill.asceId = 4;
    // The fields vary so the packets are not plain repeats, yet fit their types: order 1950 gets x
    // = 50, y = 975, width 8 and colour 14.
    fill.x = int16_t(i % 1900);
    fill.y = int16_t(i / 2);
    fill.width = int16_t(8 + i % 50);
    fill.height = 12;
    fill.fillColorIndex = uint8_t(i % 16);
    fill.regionIndex = 0;
    Append(b.run, fill);
  }
  InitZipEngine();
  uint32_t packedLength = 0;
  auto* packed = static_cast<uint8_t*>(ZipCompress(b.run.data(), uint32_t(b.run.size()), &packedLength));
  const uint32_t size = uint32_t(b.run.size());
  // The last four bytes hold the uncompressed size, lowest byte first: 70000 would be stored as
  // 0x70, 0x11, 0x01, 0x00.
  b.record = {0, 0, 0, 1, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
  b.record.insert(b.record.end(), packed, packed + packedLength);
  TShFreeMem(packed);
  return b;
}

void BM_HandleCompressedOrders(benchmark::State& state) {
  const Block block = MakeBlock();
  KQNewInstance(nullptr);
  g_sharePlayBackCtrl->context.registration.slot[kTShOpaqueRectangleSlot] = TShAsCallback(CountFill);
  g_sharePlayBackCtrl->context.remoteASCEInfo.asceId = 4;  // the sender is known
  for (auto _ : state) {
    // Reset for each pass so that the check after the loop sees the last pass alone, not 2000
    // times the number of passes.
    g_fills = 0;
    uint8_t changed = 0;
    AsHandleData(block.record.data(), uint32_t(block.record.size()), nullptr, 0, &changed);
    benchmark::DoNotOptimize(changed);
  }
  if (g_fills != 2000) state.SkipWithError("the orders did not all reach their slot");
  KQDeleteInstance();
}
BENCHMARK(BM_HandleCompressedOrders);

void BM_InflateSameBlock(benchmark::State& state) {
  const Block block = MakeBlock();
  Bytes out(500512);
  for (auto _ : state) {
    // Passed by pointer, so it is set back to the full capacity before each call.
    uint32_t size = uint32_t(out.size());
    benchmark::DoNotOptimize(ZipDecompressInto(block.record.data() + 8, uint32_t(block.record.size() - 8), out.data(),
                                               &size));
  }
}
BENCHMARK(BM_InflateSameBlock);

}  // namespace
