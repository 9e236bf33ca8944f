// The received-PDU dispatcher over any bytes: the first byte picks the
// sender (the server, the presenter, a replay or someone else), the rest is
// the PDU. Document 7, with five pages and an annotation layer on page 1,
// is open and shown in a page view. Whatever the bytes, the output lock is
// released again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

class FuzzApp : public CDvApp {
 public:
  CDvWbView* pageView = nullptr;
  CDvWbView* GetWbView() const override { return pageView; }
};

// A fresh one per input: documents the input opens or closes do not pile
// up from one input to the next.
struct Fixture {
  Fixture() : view(app), pageView(&app) {
    doc.SetDocID(7);
    doc.SetPageCount(5);
    for (unsigned short p = 0; p < 5; ++p) doc.AddPageOffsetItem(p);
    doc.AddAnnotationPage(new CPDAnnotationPage(&doc, 1));
    doc.AddView(&view);
    doc.AddView(&pageView);
    app.AddDocument(&doc);
    view.SetMasterDoc(&doc);
    pageView.SetMasterDoc(&doc);
    app.pageView = &pageView;
    view.SetPresenterID(0x200);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
  }
  ~Fixture() {
    CDvApp::Reset();
    doc.RemoveView(&pageView);
    doc.RemoveView(&view);
    app.RemoveDocument(&doc);
  }
  FuzzApp app;
  CPDDocument doc;
  CDvRemoteView view;
  CDvWbView pageView;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  Fixture f;
  static const unsigned long kSenders[] = {CDvRemoteView::kNoServer, 0x200, 0xFFFFFFFFul, 7};
  const unsigned long sender = kSenders[data[0] & 3];
  std::vector<unsigned char> bytes(data + 1, data + size);
  f.view.DataIndication(2, bytes.empty() ? nullptr : bytes.data(),
                        static_cast<unsigned long>(bytes.size()), sender);
  if (f.view.GetOutputLockCount() != 0) std::abort();
  return 0;
}
