// The received-PDU dispatcher over any bytes: the first byte picks the
// sender (the server, the presenter, a replay or someone else), the rest is
// the PDU. Whatever the bytes, the output lock is released again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/pd_doc.h"

namespace {

struct Fixture {
  Fixture() : view(app), doc(nullptr) {
    doc.AddView(&view);
    view.SetMasterDoc(&doc);
    view.SetPresenterID(0x200);
  }
  CDvApp app;
  CDvRemoteView view;
  CPDDoc doc;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* f = new Fixture();
  if (size == 0 || size > (1u << 16)) return 0;
  static const unsigned long kSenders[] = {CDvRemoteView::kNoServer, 0x200, 0xFFFFFFFFul, 7};
  const unsigned long sender = kSenders[data[0] & 3];
  std::vector<unsigned char> bytes(data + 1, data + size);
  f->view.DataIndication(2, bytes.empty() ? nullptr : bytes.data(),
                         static_cast<unsigned long>(bytes.size()), sender);
  if (f->view.GetOutputLockCount() != 0) std::abort();
  return 0;
}
