// Document objects read through the factory from arbitrary bytes: every
// drawing record, resource, sound and video. A record that reads is
// written, read again and written again, and both writes must agree; every
// object is then drawn into a recording context with the others as its
// page's resources. The first byte picks the form.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace {

std::map<unsigned long, CPDIDObject*>* g_objects = nullptr;

CPDIDObject* Lookup(CPDDocument*, CPDWbPage*, unsigned long id, long type) {
  auto it = g_objects->find(id);
  if (it == g_objects->end()) return nullptr;
  return type < 0 || it->second->GetObjectType() == type ? it->second : nullptr;
}

std::vector<unsigned char> Bytes(CPDMemArchive& ar) {
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  static const bool registered = [] {
    RegisterDrawingObjects();
    CPDDrawLookup::Set(&Lookup);
    return true;
  }();
  (void)registered;
  const unsigned char mode = (data[0] & 1) ? PDSER_EARLY : PDSER_CURRENT;
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  std::vector<std::unique_ptr<CPDIDObject>> objects;
  std::map<unsigned long, CPDIDObject*> byId;
  for (int n = 0; n < 1024 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in, doc, mode, nullptr);
    if (!obj) break;
    const bool ok = obj->SerializeFromArchive(in, mode, nullptr);
    if (in.Tell() <= start) break;  // nothing more can be read here
    if (!ok || obj->IsUnknownObject()) continue;
    CPDMemArchive first;
    if (!obj->SerializeToArchive(first, mode)) continue;
    std::vector<unsigned char> once = Bytes(first);
    CPDMemArchive again(once.data(), once.size(), 0);
    std::unique_ptr<CPDIDObject> copy = CPDIDObject::CreateObject(again, doc, mode, nullptr);
    if (!copy || !copy->SerializeFromArchive(again, mode, nullptr)) std::abort();
    CPDMemArchive second;
    if (!copy->SerializeToArchive(second, mode) || Bytes(second) != once) std::abort();
    byId[obj->GetObjectID()] = obj.get();
    objects.push_back(std::move(obj));
  }
  g_objects = &byId;
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  CPDRendering rendering;
  rendering.SetGC(&gc);
  for (auto& obj : objects) {
    obj->Draw(rendering, nullptr);
    tagPDRect bound{};
    obj->GetBound(bound);
  }
  g_objects = nullptr;
  return 0;
}
