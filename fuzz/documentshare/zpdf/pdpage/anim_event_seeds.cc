// Writes the seed corpus of the animation-event fuzz target: a presenter
// clicks through the loaded time line and every event it sends, with its
// context as the context writer stores it, becomes a received operation,
// with ticks in between.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "fuzz/documentshare/zpdf/pdpage/anim_event_fuzz_support.h"

namespace {

class Recorder : public CDvWbView {
 public:
  int OnDocNotify(unsigned long code, unsigned long param) override {
    if (code != 10046 || out == nullptr) return 0;
    const auto* pdu = reinterpret_cast<const CPDAnimEventPDU*>(param);
    const tagPDAnimEventPDU* rec = pdu->GetPDAnimEventPDUStru();
    *out << rec->eventType << static_cast<unsigned int>(rec->length);
    CPDAnimContext* context = pdu->GetAnimContext();
    *out << static_cast<unsigned char>(context != nullptr ? 1 : 0);
    if (context != nullptr) context->SerializeToArchive(*out);
    return 0;
  }
  CPDMemArchive* out = nullptr;
};

void Save(const std::string& path, CPDMemArchive& ar) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CDvSessionCtrlContext().SetPresenter(1);
  // Local steps 1 next, 2 previous, 3 trigger, 4 complete; 0x20 is a tick
  // 200 ms later.
  const std::vector<std::vector<unsigned char>> plays{
      {1, 0x20, 0x20, 1, 0x20, 1, 0x20, 0x20, 2, 1},
      {3, 0x20, 1, 0x20, 4, 0x20},
      {1, 0x20, 0x20, 5, 1, 2, 2, 0x20, 1, 0x20, 0x20, 0x20},
  };
  int n = 0;
  for (const std::vector<unsigned char>& play : plays) {
    animeventfuzz::Stage presenter;
    Recorder recorder;
    CPDMemArchive seed;
    recorder.out = &seed;
    presenter.doc.RemoveView(&presenter.view);
    presenter.doc.AddView(&recorder);
    for (unsigned char op : play) {
      switch (op & 7) {
        case 0: presenter.Advance(50l * (op >> 3)); presenter.tl->OnTimer(presenter.Rect()); break;
        case 1: presenter.tl->OnForwardOne(presenter.Rect()); break;
        case 2: presenter.tl->OnBackwardOne(presenter.Rect()); break;
        case 3: presenter.tl->OnShapeTrigger(presenter.Rect(), presenter.tl->GetInteractiveSequenceAt(0)); break;
        case 4: presenter.tl->OnFlushAll(presenter.Rect()); break;
        case 5: presenter.tl->SaveAnimContext(); break;
        default: break;
      }
      if ((op & 7) == 0) seed << op;  // the attendee ticks too
    }
    presenter.doc.RemoveView(&recorder);
    presenter.doc.AddView(&presenter.view);
    Save(dir + "/events" + std::to_string(n++), seed);
  }
  return 0;
}
