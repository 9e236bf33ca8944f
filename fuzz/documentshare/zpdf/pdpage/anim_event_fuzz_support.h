// Shared by the animation-event fuzz target and its seed tool: a page of
// a document of five with a loaded time line (a main sequence of click,
// with-previous, after-previous, end-of-slide and indefinite effects, and
// two interactive sequences), on the main loop's manual clock.
//
// Input: a list of operations. A byte of 129 or above is a received event
// of that type: u32 value, u8 context present, then the context in its
// stored form. A byte below 129 is a local step: low 3 bits 0 tick (the
// rest of the byte times 50 ms later), 1 next click, 2 previous click, 3
// trigger click, 4 complete everything, 5 save the context, 6 replay mode
// on or off, 7 restore the document's context for the page.
#pragma once

#include <chrono>
#include <memory>

#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"
#include "platform/base/run_loop.h"

namespace animeventfuzz {

struct Script {
  uint8_t trigger;
  uint32_t delay, duration;
  int16_t repeat;
  uint8_t after;
  uint16_t preset;
};

// Memory contexts of the page's 64 x 48 pixels; the screen draws nowhere.
class Viewer : public PDViewer {
 public:
  GraphicContext* CreateGC(void* view) override {
    return view != nullptr ? new GraphicContext(nullptr, PDFloatRect{0, 0, 64, 48}, 0) : nullptr;
  }
  GraphicContext* CreateMemoryGC(void* view) override {
    return view != nullptr ? new GraphicContext(CreateGCBitmap(nullptr, 64, 48), PDFloatRect{0, 0, 64, 48}, 1)
                           : nullptr;
  }
  bool WbViewLockFocus() override { return true; }
};

class Stage {
 public:
  Stage() {
    pdpagefuzz::Setup();
    PDSetViewer(&viewer);
    clock.Set(std::chrono::milliseconds(10000));
    platform::RunLoop::Main().SetClock(&clock);
    doc.SetPageCount(5);
    doc.AddView(&view);
    doc.AddView(&remote);
    page.GetPDPageHeader()->SetPageNo(2);
    page.GetPDPageHeader()->SetPageFrame(tagUPDRect16{0, 0, 64, 48});
    tl = std::make_unique<CPDTimeLine>(&page);
    tl->SetPDDocument(&doc);
    tl->SetMainSequence(Sequence({{1, 0, 300, 1, 1, 0},
                                  {2, 100, 300, 1, 0, 0},
                                  {3, 0, 200, -2, 0, 0},
                                  {1, 0, tagPDTiming::kIndefinite, 1, 3, 48},
                                  {3, 50, 300, 2, 2, 0},
                                  {1, 0, 100, -1, 0, 0}}));
    tl->AddInteractiveSequence(Sequence({{3, 0, 200, 1, 0, 30001}, {1, 0, 200, 1, 1, 0}}));
    tl->AddInteractiveSequence(Sequence({{1, 0, 100, 3, 3, 0}}));
    tl->InitializeAnimation();
    tl->CreateTimer();
    tl->PrepareAnimation();
    tl->InitializeTrigger();
  }
  ~Stage() {
    tl.reset();
    doc.RemoveView(&view);
    doc.RemoveView(&remote);
    platform::RunLoop::Main().SetClock(nullptr);
    PDSetViewer(nullptr);
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  tagPDRect* Rect() {
    rect = page.GetPageRect();
    return &rect;
  }
  void Advance(long ms) { clock.Advance(std::chrono::milliseconds(ms)); }

  Viewer viewer;
  platform::ManualClock clock;
  CDvWbView view;
  RemoteViewLog remote;
  CPDDocument doc;
  CPDWbPage page{&doc};
  std::unique_ptr<CPDTimeLine> tl;
  tagPDRect rect{};

 private:
  CPDSequence* Sequence(std::initializer_list<Script> scripts) {
    auto* s = new CPDSequence(tl.get());
    s->SetPDDocument(&doc);
    for (const Script& script : scripts) {
      CPDEffect* e = PDAddScriptedEffect(
          s, tagPDEffectTiming{script.trigger, script.delay, script.duration, script.repeat}, script.after,
          script.preset);
      e->GetPDEffectStru().targetID = 5;
    }
    return s;
  }
};

}  // namespace animeventfuzz
