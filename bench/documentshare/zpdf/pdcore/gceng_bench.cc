// CopyBitmap of a full-screen bitmap against the same copy made directly
// with the platform layer (snapshot, then an unscaled image draw); and a
// tenth-by-tenth rectangle of a full-screen bitmap (a build or transition
// frame) against the whole copy of a bitmap of that rectangle's size: the
// cost of a frame follows its own pixels, not the page's.
#include <benchmark/benchmark.h>

#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "platform/gfx/color.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

GraphicContext* NewGC() {
  auto* gc = new GraphicContext(CreateGCBitmap(nullptr, kWidth, kHeight),
                                PDFloatRect{0, 0, float(kWidth), float(kHeight)}, 1);
  gc->SetMapMode(GraphicContext::kMapPixels);
  return gc;
}

void Paint(platform::gfx::Context* c) {
  c->SetFillColor(platform::gfx::Color{0.2, 0.4, 0.6, 1});
  c->FillRect(platform::gfx::Rect(0, 0, kWidth, kHeight));
}

void BM_CopyBitmap(benchmark::State& state) {
  GraphicContext* source = NewGC();
  GraphicContext* destination = NewGC();
  Paint(source->GetCurrentGC());
  tagPDRect rect{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    CopyBitmap(&destination, 1, &source, 1, &rect, 0);
    benchmark::ClobberMemory();
  }
  DeleteGC(&source);
  DeleteGC(&destination);
}
BENCHMARK(BM_CopyBitmap)->Unit(benchmark::kMicrosecond);

void BM_PlainPlatformCopy(benchmark::State& state) {
  platform::gfx::BitmapContext source(kWidth, kHeight), destination(kWidth, kHeight);
  Paint(&source);
  platform::gfx::ImageDraw how;
  how.smooth = false;
  for (auto _ : state) {
    destination.DrawImage(platform::gfx::Rect(0, 0, kWidth, kHeight), source.Snapshot(), how);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainPlatformCopy)->Unit(benchmark::kMicrosecond);

constexpr int kPartWidth = kWidth / 10, kPartHeight = kHeight / 10;

void BM_CopyBitmapPart(benchmark::State& state) {
  GraphicContext* source = NewGC();
  GraphicContext* destination = NewGC();
  Paint(source->GetCurrentGC());
  tagPDRect rect{700, 400, 700 + kPartWidth, 400 + kPartHeight};
  for (auto _ : state) {
    CopyBitmap(&destination, 1, &source, 1, &rect, 0);
    benchmark::ClobberMemory();
  }
  DeleteGC(&source);
  DeleteGC(&destination);
}
BENCHMARK(BM_CopyBitmapPart)->Unit(benchmark::kMicrosecond);

void BM_PlainPlatformCopyOfThePartSize(benchmark::State& state) {
  platform::gfx::BitmapContext source(kPartWidth, kPartHeight), destination(kPartWidth, kPartHeight);
  Paint(&source);
  platform::gfx::ImageDraw how;
  how.smooth = false;
  for (auto _ : state) {
    destination.DrawImage(platform::gfx::Rect(0, 0, kPartWidth, kPartHeight), source.Snapshot(), how);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainPlatformCopyOfThePartSize)->Unit(benchmark::kMicrosecond);

}  // namespace
