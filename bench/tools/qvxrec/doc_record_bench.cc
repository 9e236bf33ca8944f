// The recorder writing a presenter's annotation events through the
// recording engine (each record serialised, handed over, read back and
// written as a timed index record), against serialising the same payload
// records into one memory archive, and against those same steps done
// plainly into one archive.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/dvsrc/pd_qvx_record.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "tools/qvxrec/doc_presenter.h"

namespace {

constexpr int kEvents = 100000;

// A rectangle annotation's PDU as the view records it: the annotation PDU
// header and the object's stored form (48 bytes all told).
std::vector<unsigned char> AnnotationPdu() {
  std::vector<unsigned char> pdu(48);
  for (size_t i = 0; i < pdu.size(); ++i) pdu[i] = static_cast<unsigned char>(i * 7 + 3);
  return pdu;
}

void Fill(CQVXPayLoad& p, std::vector<unsigned char>& pdu, int i) {
  p.m_nEventType = 6;
  p.m_nType = 4;
  p.m_nDocID = 0x20001;
  p.m_nPageID = static_cast<uint32_t>(i & 3);
  p.m_oData.Attach(pdu.data(), static_cast<unsigned long>(pdu.size()), 0);
}

void BM_RecordAnnotationEvents(benchmark::State& state) {
  std::vector<unsigned char> pdu = AnnotationPdu();
  for (auto _ : state) {
    state.PauseTiming();
    auto presenter = std::make_unique<qvxrec::DocPresenter>();
    CPDQvxRecord& recorder = presenter->recorder();
    // Recording starts with the viewer's own state (its information document).
    const size_t before = presenter->engine().IndexRecords().size();
    state.ResumeTiming();
    for (int i = 0; i < kEvents; ++i) {
      presenter->engine().SetTime(static_cast<uint32_t>(i * 10));
      CQVXPayLoad p;
      Fill(p, pdu, i);
      if (!recorder.SendPdu(p, 2, 0)) {
        state.SkipWithError("a record was dropped");
        return;
      }
    }
    benchmark::DoNotOptimize(presenter->engine().IndexRecords().data());
    state.PauseTiming();
    if (presenter->engine().IndexRecords().size() - before != kEvents) {
      state.SkipWithError("records missing");
      return;
    }
    presenter.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_RecordAnnotationEvents)->Unit(benchmark::kMillisecond);

void BM_SerialiseIntoOneArchive(benchmark::State& state) {
  std::vector<unsigned char> pdu = AnnotationPdu();
  // The archive holds all of it from the start: its own 4 KiB growth steps
  // would copy the whole buffer again every few records and measure that.
  const unsigned long total = kEvents * (35 + static_cast<unsigned long>(pdu.size()));
  for (auto _ : state) {
    CPDMemArchive ar;
    if (!ar.Reserve(total)) state.SkipWithError("no room");
    for (int i = 0; i < kEvents; ++i) {
      CQVXPayLoad p;
      Fill(p, pdu, i);
      p.SerializeTo(ar);
    }
    benchmark::DoNotOptimize(ar.GetBuffer());
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SerialiseIntoOneArchive)->Unit(benchmark::kMillisecond);

// What recording a record takes at the least, plainly: the payload
// serialised, read back in place, and written again in its timed index
// record, all index records into one archive.
void BM_SerialiseReadBackAndIndex(benchmark::State& state) {
  std::vector<unsigned char> pdu = AnnotationPdu();
  const unsigned long total = kEvents * (49 + static_cast<unsigned long>(pdu.size()));
  for (auto _ : state) {
    CPDMemArchive out;
    CPDMemArchive one;
    CPDMemArchive in;
    if (!out.Reserve(total)) state.SkipWithError("no room");
    for (int i = 0; i < kEvents; ++i) {
      CQVXPayLoad p;
      Fill(p, pdu, i);
      one.Seek(CPDArchive::PDSeekBegin, 0);
      p.SerializeTo(one);
      const auto length = static_cast<unsigned long>(one.Tell());
      in.Attach(one.GetBuffer(), length, 0);
      CQVXIndexRecord record;
      record.m_nTime = static_cast<uint32_t>(i * 10);
      record.m_oPayLoad.SetBorrowData(true);
      if (!record.m_oPayLoad.SerializeFrom(in, length)) {
        state.SkipWithError("a record did not read back");
        return;
      }
      in.Attach(nullptr, 0, 0);
      record.SerializeTo(out);
    }
    benchmark::DoNotOptimize(out.GetBuffer());
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SerialiseReadBackAndIndex)->Unit(benchmark::kMillisecond);

}  // namespace
