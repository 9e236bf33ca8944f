// Graphics records read through the factory from arbitrary bytes and drawn
// by the graphics-record renderer on a small bitmap: the drawing records
// on the page they make up, and every vector, region and brush directly
// (vectors with a pen and a brush, regions filled with each brush, each
// brush filling a rectangle), so the path, region and brush readings of
// the renderer see whatever the readers accept.
#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"
#include "platform/gfx/bitmap_context.h"

namespace {

void Render(CPDDocument& doc, std::vector<std::unique_ptr<CPDIDObject>>& objects) {
  CPDWbPage page(&doc);
  auto* table = new CPDObjectTable(&doc);
  table->SetObjectTableID(0);
  for (auto& obj : objects) table->AddObject(obj.release());
  page.AddObjectTable(table);
  doc.SetCurrentPage(&page);

  platform::gfx::BitmapContext bitmap(32, 32, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc{&bitmap, PDFloatRect{}, 0};
  GraphicContext* handle = &gc;
  CPDRendering rendering(&handle, &page);

  CPDPen2 pen;
  pen.SetColor({0, 0, 0, 255});
  pen.SetWidth(15);
  CPDBrush2 solid;
  solid.SetColor({255, 0, 0, 255});
  CPDRect frame;
  frame.SetRect({0, 0, 480, 480});
  CPDVector rect;
  rect.SetRect(new CPDRect(frame));

  std::vector<CPDBrush2*> brushes{&solid};
  for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
    if (auto* b = dynamic_cast<CPDBrush2*>(table->GetItemAt(i)->pObject)) brushes.push_back(b);
  }
  for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
    CPDIDObject* obj = table->GetItemAt(i)->pObject;
    obj->Draw(rendering, &page);
    if (auto* v = dynamic_cast<CPDVector*>(obj)) {
      rendering.DrawVector(v, &pen, &solid, nullptr, &page);
      if (brushes.size() > 1) rendering.DrawVector(v, nullptr, brushes[1], nullptr, &page);
      if (CPDGraphicsPath* path = v->GetPath()) {
        PDOutline outline;
        CreateGdipGraphicsPath(outline, nullptr, path);
      }
    } else if (auto* r = dynamic_cast<CPDRegion2*>(obj)) {
      for (CPDBrush2* b : brushes) rendering.DrawRegion(0, r, b, nullptr);
    } else if (auto* b = dynamic_cast<CPDBrush2*>(obj)) {
      rendering.DrawVector(&rect, nullptr, b, nullptr, &page);
    } else if (auto* p = dynamic_cast<CPDPen2*>(obj)) {
      rendering.DrawVector(&rect, p, nullptr, nullptr, &page);
    }
  }
  doc.DetachPage(&page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const bool registered = [] {
    RegisterGraphicsRecords();
    PDInstallGraphicsRenderer();
    return true;
  }();
  (void)registered;
  CPDDocument doc;
  std::vector<std::unique_ptr<CPDIDObject>> kept;
  CPDMemArchive in(const_cast<unsigned char*>(data), size, 0);
  for (int n = 0; n < 64 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in, doc, PDSER_CURRENT, nullptr);
    if (!obj) break;
    const bool ok = obj->SerializeFromArchive(in, PDSER_CURRENT, nullptr);
    if (in.Tell() <= start) break;
    if (ok && !obj->IsUnknownObject()) kept.push_back(std::move(obj));
  }
  Render(doc, kept);
  return 0;
}
