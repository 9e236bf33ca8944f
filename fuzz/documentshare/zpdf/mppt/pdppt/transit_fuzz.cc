// Any code, speed and page size up to 4096 pixels makes exactly one
// finishing call, with both contexts back in twips.
#include <cstdlib>

#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "fuzz/documentshare/zpdf/mppt/pdppt/transit_fuzz_input.h"

namespace {

// Each read moves a whole second on, so every run is a few steps.
class FastClock final : public pdtransit::TransitionClock {
 public:
  uint64_t Now() override { return m_now += 1000000; }

 private:
  uint64_t m_now = 0;
};

// A page that only counts its calls.
class CountingPage final : public CPDTransitionPage {
 public:
  tagPDTransition transition{};
  unsigned short width = 0, height = 0;
  int finishes = 0;
  const tagPDTransition* GetPageTransition() override { return &transition; }
  unsigned short GetPageWidth() override { return width; }
  unsigned short GetPageHeight() override { return height; }
  using CPDTransitionPage::OnAfterTransitingOneStepCallback;
  unsigned long OnAfterTransitingOneStepCallback(tagPDRect*, void*, unsigned long flags) override {
    if ((flags & 6) == 6) ++finishes;
    return 1;
  }
  unsigned long OnAfterTransitingOneStepCallback(const tagPDTransitionShape& shape, void*,
                                                 unsigned long flags) override {
    if ((flags & 6) == 6) ++finishes;
    if (shape.points.size() > 400) std::abort();  // a wheel has at most 377
    return 1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const transitfuzz::Input in = transitfuzz::Decode(data, size);
  FastClock clock;
  uint32_t seed = in.seed;
  pdtransit::SetTransitionClock(&clock);
  pdtransit::SetTransitionRandom([&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  });
  CountingPage page;
  page.transition.wTransitionCode = in.code;
  page.transition.bySpeed = in.speed;
  page.width = static_cast<unsigned short>(in.width * 15);
  page.height = static_cast<unsigned short>(in.height * 15);
  GraphicContext work, next;
  GraphicContext* workTarget = &work;
  GraphicContext* nextTarget = &next;
  if (TransitSlide(&workTarget, &nextTarget, 1, &page, nullptr) != 1) std::abort();
  if (page.finishes != 1) std::abort();
  if (work.GetMapMode() != GraphicContext::kMapTwips || next.GetMapMode() != GraphicContext::kMapTwips)
    std::abort();
  pdtransit::ResetTransitionHooks();
  return 0;
}
