// A PDU the live code sends during playback, over arbitrary bytes: looped
// back through the adapter's engine into the player's queue and taken on
// the next tick, with a small tree filed so that node paths can resolve.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_play.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_doc_view.h"

namespace {

class MemFile : public IPDCacheFile {
 public:
  bool WriteAt(uint64_t, const unsigned char*, size_t) override { return true; }
  size_t ReadAt(uint64_t, unsigned char*, size_t) override { return 0; }
};

CPDPduIntp* Rec(uint32_t time, unsigned char type, unsigned char event, uint32_t doc, uint32_t page) {
  auto* r = new CPDApplicationPduIntp;
  r->SetTime(time);
  r->SetType(type);
  r->SetEventType(event);
  r->SetDocID(doc);
  r->SetPageID(page);
  r->SetObjectID(7);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemFile file;
  docsharetest::FakeDocView view;
  CPDQvxApp app(nullptr, &file);
  app.AttachDocView(view);
  auto& player = static_cast<CPDQvxPlayer&>(app.GetPlayer());
  for (CPDPduIntp* r : {Rec(0, 2, 18, 0x10000, 0xFFFFFFFF), Rec(0, 3, 21, 0x10000, 1), Rec(5, 34, 44, 0x10000, 1),
                        Rec(6, 80, 42, 0x10000, 1)})
    player.AddPduIntp(std::unique_ptr<CPDPduIntp>(r));
  std::vector<unsigned char> copy(data, data + size);
  app.ApeSendData(0, 6, 0, copy.empty() ? nullptr : copy.data(), static_cast<unsigned long>(copy.size()), 0, 1);
  copy.assign(copy.size(), 0xEE);  // the queue holds its own copy
  app.HandlePlayCmd(1, 0);
  player.Play(10);
  player.OnTimer();
  if (player.GetQueuedCount() != 0) std::abort();
  return 0;
}
