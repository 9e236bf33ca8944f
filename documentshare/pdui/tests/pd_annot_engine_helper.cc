// The engine's side of the end-to-end tool test: a rectangle annotation
// made from the tool's record (in twips) and drawn as the page draws it.
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/context.h"

void PDTestDrawRectAnnotation(const tagPDAnnotShape& twips, platform::gfx::Context& context) {
  GraphicContext gc{&context, PDFloatRect{0, 0, 4000, 4000}, 0};
  gc.SetCurrentGC();
  CPDAnnotRect rect;
  rect.SetPDAnnotRectStru(twips);
  GraphicContext* target = &gc;
  rect.Draw(&target, nullptr);
}
