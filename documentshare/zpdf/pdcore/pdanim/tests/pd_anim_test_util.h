// Helpers of the animation tests: a document with a page view that keeps
// the animation-event PDUs the document hands it, a page of a document of
// five, its time line with sequences of scripted effects, and the main
// loop's manual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"

namespace pdanimtest {

// What a scripted effect is: trigger type (1 click, 2 with previous, 3
// after previous), delay, one duration, repeat count, after-effect action
// and preset.
struct E {
  uint8_t trigger = 1;
  uint32_t delay = 0;
  uint32_t duration = 1000;
  int16_t repeat = 1;
  uint8_t after = 0;
  uint16_t preset = 0;
};
constexpr uint32_t kIndefinite = tagPDTiming::kIndefinite;

// The viewer the time line draws through: memory contexts are bitmaps of
// 100 x 50 pixels, the screen one bitmap that outlives its contexts.
class MemoryViewer : public PDViewer {
 public:
  static constexpr int kWidth = 100, kHeight = 50;
  GraphicContext* CreateGC(void* view) override {
    if (view == nullptr) return nullptr;
    return new GraphicContext(&screen, PDFloatRect{0, 0, float(kWidth), float(kHeight)}, 0);
  }
  GraphicContext* CreateMemoryGC(void* view) override {
    if (view == nullptr) return nullptr;
    auto* gc = new GraphicContext(CreateGCBitmap(nullptr, kWidth, kHeight),
                                  PDFloatRect{0, 0, float(kWidth), float(kHeight)}, 1);
    gc->SetMapMode(GraphicContext::kMapPixels);
    return gc;
  }
  bool WbViewLockFocus() override { return true; }
  platform::gfx::Context* GetScreenPtr(void*) override { return &screen; }

  platform::gfx::BitmapContext screen{kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft};
};

struct SentEvent {
  unsigned type;
  unsigned long page;
  unsigned long value;
  std::unique_ptr<CPDAnimContext> context;  // none when the PDU carries none
};

// Keeps every animation-event PDU the document hands it, written and read
// back through the PDU's own writer and reader.
class EventView : public WbViewLog {
 public:
  int OnDocNotify(unsigned long code, unsigned long param) override {
    if (code != 10046) return 0;
    auto* pdu = reinterpret_cast<CPDAnimEventPDU*>(param);
    CPDMemArchive out;
    EXPECT_TRUE(pdu->SerializeToArchive(out, nullptr, 3));
    std::vector<unsigned char> bytes(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize());
    CPDMemArchive in(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
    CPDAnimEventPDU back;
    EXPECT_TRUE(back.SerializeFromArchive(in));
    const tagPDAnimEventPDU* rec = back.GetPDAnimEventPDUStru();
    events.push_back({rec->eventType, rec->page, rec->length,
                      back.GetAnimContext() != nullptr ? back.GetAnimContext()->Clone() : nullptr});
    return 0;
  }
  std::vector<unsigned> Types() const {
    std::vector<unsigned> t;
    for (const SentEvent& e : events) t.push_back(e.type);
    return t;
  }
  std::vector<SentEvent> events;
};

// One participant: a document of five pages, its page view and session
// view, one page with a time line.
class Stage {
 public:
  explicit Stage(unsigned short pageNo = 2) {
    doc.SetPageCount(5);
    doc.AddView(&view);
    doc.AddView(&remote);
    page.GetPDPageHeader()->SetPageNo(pageNo);
    page.GetPDPageHeader()->SetPageFrame(tagUPDRect16{0, 0, 100, 50});
    tl = std::make_unique<CPDTimeLine>(&page);
    tl->SetPDDocument(&doc);
  }
  ~Stage() {
    tl.reset();
    doc.RemoveView(&view);
    doc.RemoveView(&remote);
  }

  CPDSequence* Sequence(const std::vector<E>& effects) {
    auto* s = new CPDSequence(tl.get());
    s->SetPDDocument(&doc);
    for (const E& e : effects) {
      PDAddScriptedEffect(s, tagPDEffectTiming{e.trigger, e.delay, e.duration, e.repeat}, e.after, e.preset, &log);
    }
    return s;
  }
  CPDSequence* Main(const std::vector<E>& effects) {
    CPDSequence* s = Sequence(effects);
    tl->SetMainSequence(s);
    return s;
  }
  CPDSequence* Interactive(const std::vector<E>& effects) {
    CPDSequence* s = Sequence(effects);
    tl->AddInteractiveSequence(s);
    return s;
  }
  // Prepared as the page does when it shows its animation.
  void Start() {
    tl->InitializeAnimation();
    tl->CreateTimer();
    tl->PrepareAnimation();
    tl->InitializeTrigger();
    log.clear();
  }
  tagPDRect* Rect() {
    rect = page.GetPageRect();
    return &rect;
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  EventView view;
  RemoteViewLog remote;
  CPDDocument doc;
  CPDWbPage page{&doc};
  std::unique_ptr<CPDTimeLine> tl;
  std::vector<std::string> log;
  tagPDRect rect{};
};

// Registers the page's classes, makes the local user the presenter and
// puts the main loop on a manual clock at 10000 ms.
class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPDObjectFactory::ResetForTesting();
    PDPageRegisterKinds();
    CDvSessionCtrlContext::ResetForTesting();
    CDvSessionCtrlContext().SetPresenter(1);
    clock.Set(std::chrono::milliseconds(10000));
    platform::RunLoop::Main().SetClock(&clock);
    PDSetViewer(&viewer);
  }
  void TearDown() override {
    PDSetViewer(nullptr);
    platform::RunLoop::Main().SetClock(nullptr);
    CDvSessionCtrlContext::ResetForTesting();
    CPDObjectFactory::ResetForTesting();
  }
  void At(long ms) { clock.Set(std::chrono::milliseconds(ms)); }

  platform::ManualClock clock;
  MemoryViewer viewer;
};

}  // namespace pdanimtest
