// Parsing a recording's document index into interpreters, against a walk
// over the same block that only reads each record's size word and skips.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

// Compares full parsing of a million index records with the least work that can still find each
// record. Block serializes the records once, and both benchmarks read those same bytes. Parse
// hands each interpreter to Owner::Take, which keeps it until the pass has been counted. Both
// report kRecords items per pass, so their rates compare directly.
constexpr int kRecords = 1000000;

std::vector<unsigned char> Bytes(CPDMemArchive& ar) {
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

template <class Pdu>
std::vector<unsigned char> PduWithAction(unsigned char action) {
  Pdu pdu;
  pdu.SetAction(action);
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  return Bytes(ar);
}

// A block of a recording's mix: page switches, annotation and pointer
// deletions, object tables and node commands, in turn.
const std::vector<unsigned char>& Block() {
  static const std::vector<unsigned char> block = [] {
    CPDNodePath path;
    path.Push(0x10000);
    path.Push(1);
    path.Push(7);
    const unsigned char data[24] = {};
    CPDUSender node(path, PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, data, sizeof data));
    struct Kind {
      unsigned char type, event;
      std::vector<unsigned char> pdu;
    };
    const Kind kinds[] = {
        {3, 23, PduWithAction<CPDPagePDU>(8)},
        {4, 8, PduWithAction<CPDAnnotationPDU>(2)},
        {7, 13, PduWithAction<CPDPointerPDU>(3)},
        {9, 3, std::vector<unsigned char>(40, 0x11)},
        {34, 44, std::vector<unsigned char>(node.GetFirst(), node.GetFirst() + node.GetSize())},
    };
    CPDMemArchive ar;
    ar.Reserve(120ul * kRecords);  // the archive grows in small steps
    for (int i = 0; i < kRecords; ++i) {
      // The five kinds take turns, so each makes up 200,000 of the million records.
      const Kind& k = kinds[i % 5];
      CQVXIndexRecord r;
      r.m_nTime = static_cast<uint32_t>(i * 20);
      r.m_oPayLoad.m_nType = k.type;
      r.m_oPayLoad.m_nEventType = k.event;
      r.m_oPayLoad.m_nDocID = 0x10000;
      r.m_oPayLoad.m_nPageID = 1;
      std::vector<unsigned char> pdu = k.pdu;
      r.m_oPayLoad.m_oData.Attach(pdu.data(), static_cast<unsigned long>(pdu.size()), 0);
      r.SerializeTo(ar);
    }
    return Bytes(ar);
  }();
  return block;
}

// Receives the parser's results. Take puts the raw pointer into a unique_ptr and so becomes its
// owner; clearing the vector deletes the interpreters.
struct Owner {
  std::vector<std::unique_ptr<CPDPduIntp>> intps;
  unsigned long Take(CPDPduIntp* intp, long) {
    intps.emplace_back(intp);
    return 0;
  }
};

void BM_ParseIndexBlock(benchmark::State& state) {
  // A copy, because the archive is given a writable pointer; the shared block stays as it was for
  // the other benchmark.
  std::vector<unsigned char> block = Block();
  Owner owner;
  // Room for all the pointers up front keeps vector growth out of the timing, and clear retains
  // that room for later passes.
  owner.intps.reserve(kRecords);
  for (auto _ : state) {
    CPDMemArchive ar(block.data(), static_cast<unsigned long>(block.size()), 0);
    Parse(ar, &owner, &Owner::Take, 0);
    // Checking the count and deleting a million interpreters are not parsing, so the clock stops
    // for them. Without the clear, the second pass would count 2,000,000.
    state.PauseTiming();
    if (owner.intps.size() != static_cast<size_t>(kRecords)) state.SkipWithError("records lost");
    owner.intps.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ParseIndexBlock)->Unit(benchmark::kMillisecond);

void BM_WalkSizeWords(benchmark::State& state) {
  const std::vector<unsigned char>& block = Block();
  for (auto _ : state) {
    size_t records = 0;
    for (size_t pos = 0; pos + 4 <= block.size(); ++records) {
      uint32_t size = 0;
      // Records can start at any offset, so the word is copied out instead of being read through a
      // possibly misaligned pointer.
      std::memcpy(&size, block.data() + pos, 4);
      // The size counts from the record's start, its own word included. Anything below 14 advances
      // by 14, so a size of 0 cannot stall the loop, while a size of 54 moves on by 54.
      pos += size < 14 ? 14 : size;
    }
    // Uses the count, so the compiler cannot drop the walk as having no effect.
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkSizeWords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
