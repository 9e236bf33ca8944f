// The shape and shape-group record readers over arbitrary bytes, in the
// form and for the records the first byte picks. Every record that reads
// is written, read again into a new object and written again: both writes
// must agree. Groups adopt the page's shapes by id.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"
#include "documentshare//zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "fuzz/documentshare/zpdf/pdshape/pdshape_fuzz_page.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Contents(CPDMemArchive& ar) { return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

template <class T>
void Records(CPDDocument& doc, CPDWbPage& page, CPDArchive& in, unsigned char mode) {
  for (int n = 0; n < 64 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    auto obj = std::make_unique<T>();
    obj->SetPDDocument(&doc);
    const bool ok = obj->SerializeFromArchive(in, mode, &page);
    if (in.Tell() <= start) break;
    if (!ok) continue;
    CPDMemArchive first;
    if (!obj->SerializeToArchive(first, mode)) continue;
    Bytes once = Contents(first);
    // A shape has one group at a time: the copy adopts what the first held.
    if constexpr (std::is_same_v<T, CPDShapeGroup>) obj->DeleteAllShapeItems();
    CPDMemArchive again(once.data(), once.size(), 0);
    auto copy = std::make_unique<T>();
    copy->SetPDDocument(&doc);
    if (!copy->SerializeFromArchive(again, mode, &page)) std::abort();
    CPDMemArchive second;
    if (!copy->SerializeToArchive(second, mode) || Contents(second) != once) std::abort();
  }
}

// Through the factory, as a page reads its shapes: the class by kind,
// auto-shape type and version.
void Kinds(CPDDocument& doc, CPDArchive& in, unsigned char mode) {
  for (int n = 0; n < 64 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in, doc, mode, nullptr);
    if (!obj) break;
    const bool ok = obj->SerializeFromArchive(in, mode, nullptr);
    if (in.Tell() <= start) break;
    if (!ok) continue;
    CPDMemArchive first;
    if (!obj->SerializeToArchive(first, mode)) continue;
    Bytes once = Contents(first);
    // A group among them gives its shapes up for the copy to adopt.
    if (auto* group = dynamic_cast<CPDShapeGroup*>(obj.get())) group->DeleteAllShapeItems();
    CPDMemArchive again(once.data(), once.size(), 0);
    std::unique_ptr<CPDIDObject> copy = CPDIDObject::CreateObject(again, doc, mode, nullptr);
    if (!copy || !copy->SerializeFromArchive(again, mode, nullptr)) std::abort();
    CPDMemArchive second;
    if (!copy->SerializeToArchive(second, mode) || Contents(second) != once) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  const unsigned char mode = (data[0] & pdshapefuzz::kEarly) ? PDSER_EARLY : PDSER_CURRENT;
  CPDDocument doc;
  CPDWbPage page(&doc);
  pdshapefuzz::AddShapes(doc, page);
  doc.SetWorkingPage(&page);
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  if (data[0] & pdshapefuzz::kKinds) {
    static const bool registered = [] {
      RegisterShapeObjects();
      RegisterShapeKinds();
      PDInstallShapeRenderer();
      return true;
    }();
    (void)registered;
    doc.SetOriginalDocVersion((data[0] & 8) != 0 ? 100 : 13);
    Kinds(doc, in, mode);
  } else if (data[0] & pdshapefuzz::kGroups) {
    Records<CPDShapeGroup>(doc, page, in, mode);
  } else {
    Records<CPDShape>(doc, page, in, mode);
  }
  doc.DetachPage(&page);
  return 0;
}
