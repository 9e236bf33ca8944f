// A recorded meeting's 10,000 PDUs (page switches, marks added and taken
// away again, pointers, viewports) replayed through the received-PDU
// dispatcher, against only reading the same PDUs with the PDU readers, in
// the same run; and against the PDU readers with the least a page switch
// must do besides: open the page file, ask its size, read the page's record
// and close it again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_pdu_factory.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

typedef std::vector<unsigned char> B;
constexpr unsigned long kDoc = 7;
// Page numbers run from 0 to 19. The PDU loop takes them in turn, so round 20 is back on page 0
// and 2,000 rounds visit each page 100 times.
constexpr unsigned long kPages = 20;
constexpr int kPdus = 10000;

// The PDU is written first and the object, if there is one, straight after it in the same archive,
// so a mark or pointer travels in one buffer with its PDU. The bytes are copied out because the
// archive goes when the function returns.
B Write(CPDNetworkPDU& pdu, CPDIDObject* object = nullptr) {
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  if (object != nullptr) object->SerializeToArchive(ar, 1);
  return B(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// The viewer as a real one would be for these PDUs: it takes the page and
// command notices without keeping a log of them.
class QuietApp : public CDvApp {
 public:
  void NotifyChangeDocPage(int, const void*) override {}
  void StartAutoAnimation(CPDDocument*, int, int) override {}
  int OnCommand(int, unsigned long) override { return 0; }
  int HandleCommand(int, unsigned long) override { return 0; }
  int SetCurrentDocumentByDocID(unsigned long) override { return 0; }
};

// Members are destroyed in reverse order: the view before the document, the document before the
// app, and the temporary folder last of all. Keep that order when adding members, since the view
// is built on the app and holds the document as its master.
struct Meeting {
  Meeting() : view(app) {
    PDAnnotRegisterKinds();
    doc.SetDocID(kDoc);
    // The pages are in the page file, as in a meeting being replayed.
    for (unsigned long p = 0; p < kPages; ++p) {
      CPDWbPage* page = doc.NewPage();
      page->SetModifiedFlag(1);
      doc.SaveImportingPage();
    }
    app.AddDocument(&doc);
    view.SetMasterDoc(&doc);
    // The active document is set through a static call, so it outlives this object unless the
    // destructor resets it.
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    CPDAnnotLine line;
    line.SetPDDocument(&doc);
    CPDPointer pointer;
    pointer.SetPDDocument(&doc);
    // Each round adds five PDUs, so i runs from 0 to 1999 to reach 10,000.
    for (int i = 0; pdus.size() < kPdus; ++i) {
      const auto page = static_cast<unsigned long>(i % kPages);
      // The id changes with every round, from 0x80040000 up to 0x800407CF. The mark, its removal
      // and the pointer of one round share it.
      const unsigned long id = 0x80040000u + static_cast<unsigned long>(i);
      CPDPagePDU turn;
      turn.SetAction(8);
      turn.SetPageID(page).SetDocumentID(kDoc).SetParam(1);
      pdus.push_back(Write(turn));
      line.SetObjectID(id);
      CPDAnnotationPDU add;
      add.SetAction(1);
      add.SetPageID(page).SetDocumentID(kDoc).SetAnnotationID(id).SetNodeID(9);
      pdus.push_back(Write(add, &line));
      // The removal names the same page, document and annotation id as the add just before it.
      // With another id it would not refer to that mark.
      CPDAnnotationPDU remove;
      remove.SetAction(2);
      remove.SetPageID(page).SetDocumentID(kDoc).SetAnnotationID(id).SetNodeID(9);
      pdus.push_back(Write(remove));
      pointer.SetObjectID(id);
      CPDPointerPDU place;
      place.SetAction(1);
      // A pointer PDU gets its page through SetParam here, where the other PDUs use SetPageID.
      place.SetPointerID(id).SetDocumentID(kDoc).SetNodeID(9).SetParam(page);
      pdus.push_back(Write(place, &pointer));
      CPDViewingPDU viewport;
      viewport.SetAction(7);
      viewport.SetPageID(page);
      viewport.SetDocumentID(kDoc);
      B bytes = Write(viewport);
      // The viewport's values are not part of what Write produces, so they are streamed separately
      // and appended to the PDU's bytes. The casts choose which width of integer is streamed.
      CPDMemArchive values;
      values << static_cast<int32_t>(16) << static_cast<int32_t>(32) << 1.5f
             << static_cast<uint16_t>(0);
      bytes.insert(bytes.end(), values.GetBuffer(), values.GetBuffer() + values.GetArchiveSize());
      pdus.push_back(bytes);
    }
    // This changes nothing while kPdus is a multiple of five. With 10,002 the loop would stop at
    // 10,005 and the last three would be cut, keeping the item counts below right.
    pdus.resize(kPdus);
  }
  // This body runs before any member is destroyed, so the active document and the app's entry for
  // it are cleared while the document still exists.
  ~Meeting() {
    CDvApp::Reset();
    app.RemoveDocument(&doc);
  }
  PDTempFolderScope tmp;
  QuietApp app;
  CPDDocument doc;
  CDvRemoteView view;
  std::vector<B> pdus;
};

void BM_ReplayThroughDataIndication(benchmark::State& state) {
  Meeting m;
  // The meeting is built once, outside the timing. From the second pass on, the same ids are
  // replayed into a document that has already been through them.
  for (auto _ : state) {
    for (B& pdu : m.pdus) {
      benchmark::DoNotOptimize(
          m.view.DataIndication(0, pdu.data(), static_cast<unsigned long>(pdu.size()), 0xFFFFFFFF));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPdus);
}
BENCHMARK(BM_ReplayThroughDataIndication)->Unit(benchmark::kMillisecond);

void BM_ReadWithThePduReaders(benchmark::State& state) {
  Meeting m;
  for (auto _ : state) {
    for (B& pdu : m.pdus) {
      CPDMemArchive ar(pdu.data(), static_cast<long>(pdu.size()), 0);
      // The byte at index 3 selects which reader is created, so each buffer must hold at least
      // four bytes. The null test below keeps an unknown kind from being read through.
      std::unique_ptr<CPDNetworkPDU> read = PDCreatePDU(pdu[3]);
      benchmark::DoNotOptimize(read != nullptr && read->SerializeFromArchive(ar));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPdus);
}
BENCHMARK(BM_ReadWithThePduReaders)->Unit(benchmark::kMillisecond);

void BM_ReadWithThePduReadersAndLoadPages(benchmark::State& state) {
  Meeting m;
  const std::wstring wide = m.doc.GetTempZdfFileName();
  const std::string path(wide.begin(), wide.end());
  struct stat st {};
  // The file's size is needed as the end of the last page's record. Stopping here also keeps the
  // loop below from timing failed opens.
  if (stat(path.c_str(), &st) != 0) {
    state.SkipWithError("no page file");
    return;
  }
  // Each page's record: from its offset to the next page's, the last to the end.
  std::vector<std::pair<off_t, size_t>> records;
  for (unsigned long p = 0; p < kPages; ++p) {
    const off_t at = m.doc.GetPageOffset(static_cast<long>(p));
    const off_t end = p + 1 < kPages ? m.doc.GetPageOffset(static_cast<long>(p + 1)) : st.st_size;
    // If the end does not lie past the start, the length becomes 0. A negative difference cast to
    // size_t would turn into a huge length.
    records.emplace_back(at, static_cast<size_t>(end > at ? end - at : 0));
  }
  // One 64 KiB buffer serves every read, so its allocation is not timed. A longer record is read
  // only up to 65,536 bytes.
  std::vector<unsigned char> page(1 << 16);
  for (auto _ : state) {
    for (B& pdu : m.pdus) {
      CPDMemArchive ar(pdu.data(), static_cast<long>(pdu.size()), 0);
      std::unique_ptr<CPDNetworkPDU> read = PDCreatePDU(pdu[3]);
      benchmark::DoNotOptimize(read != nullptr && read->SerializeFromArchive(ar));
      auto* turn = dynamic_cast<CPDPagePDU*>(read.get());
      // Only page switches go on to the file, one PDU in five, or 2,000 opens a pass. The page
      // number is checked because it indexes records next.
      if (turn == nullptr || turn->GetAction() != 8 || turn->GetPageID() >= kPages) continue;
      const auto& record = records[turn->GetPageID()];
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat now {};
      benchmark::DoNotOptimize(fstat(fd, &now));
      // pread takes the offset itself, so no separate seek is added to the cost.
      benchmark::DoNotOptimize(pread(fd, page.data(), std::min(record.second, page.size()), record.first));
      close(fd);
    }
  }
  // All 10,000 PDUs count as items, including those that never touch the file, so the rate
  // compares directly with the other two benchmarks.
  state.SetItemsProcessed(state.iterations() * kPdus);
}
BENCHMARK(BM_ReadWithThePduReadersAndLoadPages)->Unit(benchmark::kMillisecond);

}  // namespace
