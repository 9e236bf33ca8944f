// Animation events as a page receives them: byte 0 the kind, bytes 1-4 the
// event's value (little-endian), byte 5 whether the presenter's node sent
// it, the rest the context record. The page is an attendee's time-line page
// with a main sequence and an interactive sequence of scripted effects, its
// animation prepared.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/run_loop.h"

namespace {

// Replays one animation event on a freshly built page and then lets the page's timer run once. Two
// scripted sequences hang on a time line that is initialized and prepared before the event
// arrives, and two views are attached to the document, one of which knows the presenter's ID. The
// event's sender is either that ID or another one. The clock is set by hand, so the outcome does
// not depend on real time.
constexpr unsigned long kPresenter = 9;

CPDSequence* Scripted(CPDTimeLine* tl, CPDDocument* doc, int effects) {
  auto* s = new CPDSequence(tl);
  s->SetPDDocument(doc);
  for (int i = 0; i < effects; ++i) {
    // The first timing field cycles through 1, 2 and 3, so four effects get 1, 2, 3, 1.
    PDAddScriptedEffect(s, tagPDEffectTiming{static_cast<uint8_t>(1 + i % 3), 0, 60, 1});
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Six header bytes are needed; an input of exactly six has an empty context record.
  if (size < 6) return 0;
  static platform::ManualClock clock;
  // The clock is static and was moved on by the last input, so it is put back to the same start
  // before it is used.
  clock.Set(std::chrono::milliseconds(50000));
  platform::RunLoop::Main().SetClock(&clock);
  // Session state outlives a single input and is reset so that one run does not influence the
  // next.
  CDvSessionCtrlContext::ResetForTesting();

  CDvWbView view;
  CDvApp app;
  CDvRemoteView remote(app);
  remote.SetPresenterID(kPresenter);
  CPDDocument doc;
  auto* header = new CPDDocumentHeader;
  header->SetPageCount(4);
  doc.SetPDDocumentHeader(header);
  doc.SetPageCount(4);
  doc.AddView(&view);
  doc.AddView(&remote);
  {
    CPDWbPage page(&doc);
    page.GetPDPageHeader()->SetPageNo(1);
    page.GetPDPageHeader()->SetPageFrame(tagUPDRect16{0, 0, 90, 60});
    auto tl = std::make_unique<CPDTimeLine>(&page);
    tl->SetPDDocument(&doc);
    tl->SetMainSequence(Scripted(tl.get(), &doc, 4));
    tl->AddInteractiveSequence(Scripted(tl.get(), &doc, 2));
    page.SetPageTimeLine(tl.get());
    tl->InitializeAnimation();
    tl->PrepareAnimation();
    page.StartTimer();

    // Each byte is widened before the shift, which keeps a high last byte out of the sign bit of
    // an int.
    const uint32_t value = uint32_t{data[1]} | uint32_t{data[2]} << 8 | uint32_t{data[3]} << 16 | uint32_t{data[4]} << 24;
    // An odd byte 5 gives sender 9, the presenter; an even one gives 10.
    const unsigned long sender = (data[5] & 1) != 0 ? kPresenter : kPresenter + 1;
    page.OnAnimEventReceiveRecord(data[0], data + 6, static_cast<unsigned long>(size - 6), value, sender);
    // The timer is called directly after a 100 ms step, so no run loop has to turn.
    clock.Advance(std::chrono::milliseconds(100));
    page.OnTimerXP(&view, 200001, 0);
    page.SaveAnimContext();
    // The time line was declared after the page and is destroyed first, so the page must let go of
    // it here.
    page.SetPageTimeLine(nullptr);
  }
  doc.RemoveView(&view);
  doc.RemoveView(&remote);
  platform::RunLoop::Main().SetClock(nullptr);
  return 0;
}
