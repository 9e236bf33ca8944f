// 10,000 page switches between the two pages of the shown document: as
// replayed PDUs through the viewer's playback entry (UI message, dispatcher,
// page switch), against asking the page view to go to the page directly,
// in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

typedef std::vector<unsigned char> B;
constexpr unsigned long kDoc = 0x70000;
constexpr int kSwitches = 10000;

struct Viewer {
  Viewer() {
    // An answering UI, so that the replay pays for its message.
    app.SetCallback(CDvApp::UiCallback([](unsigned int, long, long, void*, void*, void*, void*) {}));
    CPDDocument* doc = app.CreateDocument(0, false);
    doc->SetDocID(kDoc);
    // The pages are in the page file, as in a meeting being replayed.
    for (int p = 0; p < 2; ++p) {
      CPDWbPage* page = doc->NewPage();
      page->SetModifiedFlag(1);
      doc->SaveImportingPage();
    }
    app.SwitchDocument(kDoc, 0);
    for (int i = 0; i < kSwitches; ++i) {
      CPDPagePDU turn;
      turn.SetAction(8);
      turn.SetPageID(static_cast<unsigned long>((i + 1) % 2)).SetDocumentID(kDoc);
      CPDMemArchive ar;
      turn.SerializeToArchive(ar, nullptr, 3);
      pdus.emplace_back(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
    }
  }
  ~Viewer() { CDvApp::Reset(); }
  PDTempFolderScope tmp;
  CDvApp app;
  std::vector<B> pdus;
};

void BM_PageSwitchesThroughOnDataIndication(benchmark::State& state) {
  Viewer v;
  for (auto _ : state) {
    for (B& pdu : v.pdus) {
      benchmark::DoNotOptimize(
          v.app.QVX_OnDataIndication(0, pdu.data(), static_cast<unsigned long>(pdu.size()), 0xFFFFFFFF));
    }
  }
  state.SetItemsProcessed(state.iterations() * kSwitches);
}
BENCHMARK(BM_PageSwitchesThroughOnDataIndication)->Unit(benchmark::kMillisecond);

void BM_PageSwitchesThroughThePageView(benchmark::State& state) {
  Viewer v;
  for (auto _ : state) {
    for (int i = 0; i < kSwitches; ++i) {
      benchmark::DoNotOptimize(v.app.GetWbView()->OnCommand(10201, static_cast<unsigned long>((i + 1) % 2)));
    }
  }
  state.SetItemsProcessed(state.iterations() * kSwitches);
}
BENCHMARK(BM_PageSwitchesThroughThePageView)->Unit(benchmark::kMillisecond);

}  // namespace
