// Graphics records (resources and drawing records) read through the
// factory from arbitrary bytes, and path data in both forms. Whatever reads
// is written; the write must read back to exactly its end and, unless a
// run-length path held points outside the form's 16 bits, write again to
// the same bytes. The records read then make up a page (under the ids they
// were stored with) and are drawn into a recording context, on that page
// and through the document's current page, with every resolver asked.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_generator.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "fuzz/documentshare/zpdf/pdcore/graphics/graphics_fuzz_input.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies from the start of the buffer up to the archive size, whatever the current position, so
// the result outlives the archive.
Bytes Contents(CPDMemArchive& ar) { return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

// Aborts instead of using assert, so the checks also hold in builds that define NDEBUG.
void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsGraphicsRecord(unsigned short type) {
  return (type >= 8 && type <= 12) || (type >= 39 && type <= 43) || type == 50;
}

// What a drawing layer would ask of the resources it is handed.
void AskResolvers(CPDIDObject& obj, CPDWbPage* page) {
  // The results are dropped; the calls matter for the lookups they make. The page is null on the
  // second round of DrawAll.
  if (auto* pen = dynamic_cast<CPDPen2*>(&obj)) {
    pen->GetBrush(page);
    pen->GetTransform(page);
  } else if (auto* brush = dynamic_cast<CPDBrush2*>(&obj)) {
    // A brush is asked for each of its forms in turn, and a null answer skips that form's
    // resolvers.
    if (CPDTextureBrush* t = brush->GetTextureBrush()) {
      t->GetBitmap(page);
      t->GetTransform(page);
    }
    if (CPDPathGradientBrush* g = brush->GetPathGradientBrush()) g->GetTransform(page);
    if (CPDLinearGradientBrush* g = brush->GetLinearGradientBrush()) g->GetTransform(page);
  } else if (auto* bitmap = dynamic_cast<CPDBitmapDraw*>(&obj)) {
    bitmap->GetRawBitmap(page);
  }
}

// Empties the caller's vector: release() leaves null pointers behind, so the entries must not be
// used after this call.
void DrawAll(CPDDocument& doc, std::vector<std::unique_ptr<CPDIDObject>>& objects) {
  CPDWbPage page(&doc);
  auto* table = new CPDObjectTable(&doc);
  table->SetObjectTableID(0);
  for (auto& obj : objects) table->AddObject(obj.release());
  page.AddObjectTable(table);
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  CPDRendering rendering;
  rendering.SetGC(&gc);
  doc.SetCurrentPage(&page);
  // The null round leaves the records only the document's current page to look in, which is why
  // SetCurrentPage comes before the loop.
  for (CPDWbPage* on : {&page, static_cast<CPDWbPage*>(nullptr)}) {
    for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
      CPDIDObject* obj = table->GetItemAt(i)->pObject;
      obj->Draw(rendering, on);
      AskResolvers(*obj, on);
    }
  }
  // The page is a local and the document outlives it, so the document must let go of it before
  // this function returns.
  doc.DetachPage(&page);
}

Bytes WriteRecord(CPDIDObject& obj) {
  CPDMemArchive ar;
  Check(obj.SerializeToArchive(ar, PDSER_CURRENT));
  return Contents(ar);
}

// Reads back what WriteRecord produced and insists on the exact end: for 40 bytes written the
// position must be 40, so a reader that stops at 38 aborts just as one that fails does.
std::unique_ptr<CPDIDObject> ReadWhole(CPDDocument& doc, Bytes& bytes) {
  CPDMemArchive ar(bytes.data(), bytes.size(), 0);
  std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(ar, doc, PDSER_CURRENT, nullptr);
  Check(obj != nullptr);
  Check(obj->SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
  Check(ar.Tell() == static_cast<long>(bytes.size()));
  return obj;
}

void Records(const uint8_t* data, size_t size) {
  CPDDocument doc;
  std::vector<std::unique_ptr<CPDIDObject>> kept;
  CPDMemArchive in(const_cast<unsigned char*>(data), size, 0);
  // At most 512 records are taken, which bounds the work on one input.
  for (int n = 0; n < 512 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in, doc, PDSER_CURRENT, nullptr);
    if (!obj) break;
    const bool ok = obj->SerializeFromArchive(in, PDSER_CURRENT, nullptr);
    // A read that did not move forward would be repeated from the same place, so it ends the run.
    // The test comes before the skip below, so it covers refused records as well.
    if (in.Tell() <= start) break;
    // A skipped record does not end the run; the next one is read from wherever this one left the
    // position.
    if (!ok || !IsGraphicsRecord(obj->GetObjectType()) || obj->IsUnknownObject()) continue;
    Bytes once = WriteRecord(*obj);
    // The size is an upper bound here, not an exact figure, and it is tested only when both the
    // record and its header give -1 as their unrecognised-data index.
    if (obj->GetUnrecogDataIndex() == -1 && obj->GetObjectHeader().GetUnrecogDataIndex() == -1) {
      Check(once.size() <= obj->GetSerializeSize());
    }
    std::unique_ptr<CPDIDObject> copy = ReadWhole(doc, once);
    const Bytes twice = WriteRecord(*copy);
    if (pdgraphicsgen::RunLengthPathsExact(*obj)) Check(twice == once);
    kept.push_back(std::move(obj));
  }
  // Reached after a break too, so the records kept up to then are still drawn.
  DrawAll(doc, kept);
}

void PathData(const uint8_t* data, size_t size, bool rle) {
  CPDMemArchive in(const_cast<unsigned char*>(data), size, 0);
  CPDPathData path;
  if (path.Read(in, rle) != CPDPathData::ReadResult::Ok) return;
  // The encoding has to be set before writing, because the bytes are read back below with the same
  // rle value.
  path.SetEncodingMethod(rle ? 1 : 0);
  CPDDoc doc(nullptr);
  CPDMemArchive out;
  Check(path.SerializeToArchive(out, doc));
  Bytes once = Contents(out);
  // For path data the announced size must match exactly, unlike the bound used for whole records.
  Check(once.size() == path.GetSerializeSize());
  CPDMemArchive again(once.data(), once.size(), 0);
  CPDPathData copy;
  Check(copy.Read(again, rle) == CPDPathData::ReadResult::Ok);
  Check(again.Tell() == static_cast<long>(once.size()));
  copy.SetEncodingMethod(rle ? 1 : 0);
  CPDMemArchive out2;
  Check(copy.SerializeToArchive(out2, doc));
  CPDGraphicsPath holder;
  // The holder exists only to put the points before RunLengthPathExact. Its code for the
  // run-length form is 2, where the path data itself uses 1.
  holder.SetEncodingMethod(rle ? 2 : 0);
  holder.SetPathData(new CPDPathData());
  holder.GetPathData()->SetPoints(path.GetPointsCount(), path.GetPoints(), path.GetTypes());
  if (pdgraphicsgen::RunLengthPathExact(holder)) Check(Contents(out2) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The shift binds tighter than the comparison, so the limit is 262144 bytes. At least one byte
  // is needed for the selector.
  if (size < 1 || size > 1 << 18) return 0;
  // A function-local static is initialised once, so the kinds are registered on the first accepted
  // input and not again.
  static const bool registered = [] {
    RegisterGraphicsRecords();
    return true;
  }();
  (void)registered;
  // The remainder lets every byte value pick a reader: 7 gives 1, the plain path, and 8 gives 2,
  // which falls to the default, the run-length path.
  switch (data[0] % 3) {
    case pdgraphicsfuzz::kRecords: Records(data + 1, size - 1); break;
    case pdgraphicsfuzz::kPlainPath: PathData(data + 1, size - 1, false); break;
    default: PathData(data + 1, size - 1, true); break;
  }
  return 0;
}
