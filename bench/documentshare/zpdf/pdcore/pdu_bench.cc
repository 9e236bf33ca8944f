// Reading a recorded stream of 100,000 small PDUs (viewing, pointer, laser
// pointer, page) as the receiving dispatch reads them: the type through a
// plain CPDNetworkPDU, then the PDU with its class (one object per class,
// reused). Compared, in the same run, with reading the same fields straight
// through CPDMemArchive. Counts heap allocations per PDU.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/pdu/pd_pdu_factory.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "bench/documentshare/zpdf/pdcore/alloc_count.h"

namespace {

// Both benchmarks walk the same recorded bytes, which Stream builds once on first use, and each
// pass opens its own reading archive over them. One goes through the PDU classes, the other
// through bare stream operators, so the gap between them is the cost of the classes. Each adds up
// a field per PDU to keep the reads alive, samples g_allocs around the inner loop, and hands the
// total to Finish.
constexpr int kPdus = 100000;

CPDMemArchive& Stream() {
  // The static is initialized on the first call, which both benchmarks make before their timed
  // loops, so writing the PDUs is not measured. The archive stays allocated until the process
  // ends.
  static CPDMemArchive* stream = [] {
    auto* ar = new CPDMemArchive;
    for (int i = 0; i < kPdus; ++i) {
      const unsigned long v = static_cast<unsigned long>(i);
      // The remainder gives an even mix, 25,000 PDUs of each class, interleaved so that the type
      // changes at every step.
      switch (i % 4) {
        case 0: {
          CPDViewingPDU p;
          p.SetAction(8);
          p.SetPageID(v % 40);
          p.SetDocumentID(0x10002);
          p.SerializeToArchive(*ar, nullptr, 3);
          break;
        }
        case 1: {
          CPDPointerPDU p;
          p.SetAction(2);
          p.SetPointerID(3).SetDocumentID(0x10002).SetNodeID(9).SetNewPosition(
              {static_cast<int32_t>(i), static_cast<int32_t>(i / 2)});
          p.SerializeToArchive(*ar, nullptr, 3);
          break;
        }
        case 2: {
          CPDLaserPointerPDU p;
          p.SetAction(1);
          p.SetDocumentID(0x10002);
          p.SetPageID(v % 40);
          p.SetPosition({static_cast<int32_t>(i), 7});
          p.SerializeToArchive(*ar, nullptr, 3);
          break;
        }
        default: {
          CPDPagePDU p;
          p.SetAction(8);
          p.SetPageID(v % 40).SetDocumentID(0x10002).SetPageWidth(9600).SetPageHeight(7200).SetQVXFlag(0x0202);
          p.SerializeToArchive(*ar, nullptr, 3);
          break;
        }
      }
    }
    return ar;
  }();
  return *stream;
}

void Finish(benchmark::State& state, uint64_t allocs) {
  // Each iteration reads the whole stream, so ten iterations count as 1,000,000 PDUs. The
  // allocation figure is a plain ratio, while kIsRate makes the library divide by the elapsed
  // time.
  const double pdus = static_cast<double>(state.iterations()) * kPdus;
  state.SetItemsProcessed(static_cast<int64_t>(pdus));
  state.counters["allocs_per_pdu"] = static_cast<double>(allocs) / pdus;
  state.counters["pdus_per_s"] = benchmark::Counter(pdus, benchmark::Counter::kIsRate);
}

void BM_ReadPduStream(benchmark::State& state) {
  CPDMemArchive& stream = Stream();
  // These live outside the loop, so constructing them adds neither time nor allocations to the
  // figures.
  CPDViewingPDU viewing;
  CPDPointerPDU pointer;
  CPDLaserPointerPDU laser;
  CPDPagePDU page;
  uint64_t allocs = 0, sum = 0;
  for (auto _ : state) {
    CPDMemArchive ar(stream.GetBuffer(), static_cast<unsigned long>(stream.GetArchiveSize()), 0);
    // Sampled after the archive is constructed, so only allocations made while reading PDUs are
    // counted.
    const uint64_t before = g_allocs;
    for (int i = 0; i < kPdus; ++i) {
      unsigned char type = 0;
      // The peek has to leave the archive at the start of the PDU, because the class chosen below
      // reads the header again.
      if (!PDPeekPDUType(ar, type)) state.SkipWithError("peek failed");
      // Starting from false makes a type outside the four cases end in the read error below.
      bool ok = false;
      switch (type) {
        case PD_PDU_TYPE_VIEW:
          ok = viewing.SerializeFromArchive(ar);
          sum += viewing.GetPageID();
          break;
        case PD_PDU_TYPE_POINTER:
          ok = pointer.SerializeFromArchive(ar);
          sum += static_cast<uint32_t>(pointer.GetNewPosition().x);
          break;
        case PD_PDU_TYPE_LASERPOINTER:
          ok = laser.SerializeFromArchive(ar);
          sum += static_cast<uint32_t>(laser.GetPosition().x);
          break;
        case PD_PDU_TYPE_PAGE:
          ok = page.SerializeFromArchive(ar);
          sum += page.GetPageID();
          break;
        default:
          break;
      }
      if (!ok) state.SkipWithError("read failed");
    }
    allocs += g_allocs - before;
  }
  benchmark::DoNotOptimize(sum);
  Finish(state, allocs);
}
BENCHMARK(BM_ReadPduStream);

// The same fields, read straight: header, then the payload by type.
void BM_ReadFieldsDirect(benchmark::State& state) {
  CPDMemArchive& stream = Stream();
  uint64_t allocs = 0, sum = 0;
  for (auto _ : state) {
    CPDMemArchive ar(stream.GetBuffer(), static_cast<unsigned long>(stream.GetArchiveSize()), 0);
    const uint64_t before = g_allocs;
    for (int i = 0; i < kPdus; ++i) {
      unsigned char version = 0, headerSize = 0, app = 0, type = 0, action = 0;
      uint32_t size = 0, time = 0, flags = 0, a = 0, b = 0, c = 0, d = 0;
      int32_t x = 0, y = 0;
      uint16_t word = 0;
      // The header is four single bytes and three 32-bit values. The operators take their width
      // from the variable's type, so changing a declaration above would shift every read after it.
      ar >> version >> headerSize >> app >> type >> size >> time >> flags;
      // The size field is not used to skip ahead, so each case must consume exactly the payload
      // its PDU wrote; one byte too few and the next header is read from the wrong place.
      switch (type) {
        case PD_PDU_TYPE_VIEW:
          ar >> action >> a >> b >> c;
          sum += a;
          break;
        case PD_PDU_TYPE_POINTER:
          ar >> action >> a >> b >> c >> d >> x >> y;
          sum += static_cast<uint32_t>(x);
          break;
        case PD_PDU_TYPE_LASERPOINTER:
          ar >> action >> a >> b >> x >> y >> c;
          sum += static_cast<uint32_t>(x);
          break;
        // Stream writes four types, so what arrives here is the page PDU. Reading d twice only
        // steps over two 32-bit fields whose values are not needed.
        default:
          ar >> action >> a >> b >> x >> y >> c >> word >> d >> d;
          sum += a;
          break;
      }
    }
    // Checked once per pass, which keeps a test per PDU out of this baseline.
    if (ar.HasReadError()) state.SkipWithError("read failed");
    allocs += g_allocs - before;
  }
  benchmark::DoNotOptimize(sum);
  Finish(state, allocs);
}
BENCHMARK(BM_ReadFieldsDirect);

}  // namespace
