// The player's tick and jump against the size of the recording: a tick at
// the play frontier with 10k, 100k and 1M records filed (two records due
// each time), and a jump to the end of one document of 1,000-record pages.
#include <benchmark/benchmark.h>

#include <memory>

#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_play.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_doc_view.h"

namespace {

constexpr uint32_t kDoc = 0x20001;

class NullFile : public IPDCacheFile {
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
  const unsigned char tag = 1;
  r->CopyPduData(&tag, 1);
  return r;
}

struct Rig {
  NullFile file;
  docsharetest::FakeDocView view;
  CPDQvxApp app{nullptr, &file};
  CPDQvxPlayer& player() { return static_cast<CPDQvxPlayer&>(app.GetPlayer()); }
  void Add(CPDPduIntp* r) { player().AddPduIntp(std::unique_ptr<CPDPduIntp>(r)); }
  Rig() { app.AttachDocView(view); }
};

// Annotations of no page, one every 10 ms.
void BM_Tick(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  Rig rig;
  for (uint32_t i = 0; i < n; ++i) rig.Add(Rec(i * 10, 4, 0, 0xFFFFFFFF, 0xFFFFFFFF));
  rig.app.HandlePlayCmd(1, 0);
  // To the last stretch: the first tick from there walks up to it once.
  uint32_t t = (n - 9000) * 10;
  rig.player().Jump(t);
  rig.player().Play(t);
  rig.player().OnTimer();
  for (auto _ : state) {
    t += 20;
    rig.player().Play(t);
    rig.player().OnTimer();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Tick)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(4000)->Unit(benchmark::kMicrosecond);

// One document of n / 1000 pages, switched in turn, 1,000 annotations each.
void BM_Jump(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  Rig rig;
  rig.Add(Rec(0, 2, 18, kDoc, 0xFFFFFFFF));
  rig.Add(Rec(0, 2, 20, kDoc, 0xFFFFFFFF));
  uint32_t t = 0;
  for (uint32_t page = 0; page < n / 1000; ++page) {
    rig.Add(Rec(t, 3, 21, kDoc, page));
    rig.Add(Rec(t, 3, 23, kDoc, page));
    for (int i = 0; i < 998; ++i) rig.Add(Rec(t += 10, 4, 0, kDoc, page));
  }
  bool back = false;
  for (auto _ : state) {
    rig.player().Jump(back ? t / 2 : t);
    back = !back;
  }
}
BENCHMARK(BM_Jump)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
