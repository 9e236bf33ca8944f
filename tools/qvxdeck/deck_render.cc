/*
 * Draws a document page through the engine into a given context or a fresh white bitmap.
 * RenderPage prepares the bitmap and leaves the drawing to DrawPage, and both divide the page
 * frame by 15, so 14400 by 10800 twips become 960 by 720 pixels.
 */
#include "tools/qvxdeck/deck_render.h"

#include <memory>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace qvxdeck {

bool DrawPage(CPDDocument& doc, CPDWbPage* page, platform::gfx::Context& context) {
  if (page == nullptr) return false;
  const tagUPDRect16 frame = page->GetPageFrame();
  const float width = float(frame.right - frame.left) / 15, height = float(frame.bottom - frame.top) / 15;
  GraphicContext gc(&context, PDFloatRect{0, 0, width, height}, 0);
  GraphicContext* handle = &gc;
  const CDvApp::ActiveDoc before = CDvApp::GetActiveDoc();
  CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, &doc});
  page->Draw(&handle);
  CDvApp::SetActiveDoc(before);
  return true;
}

std::optional<platform::gfx::Image> RenderPage(CPDDocument& doc, CPDWbPage* page) {
  if (page == nullptr) return std::nullopt;
  const tagUPDRect16 frame = page->GetPageFrame();
  const int width = (frame.right - frame.left) / 15, height = (frame.bottom - frame.top) / 15;
  // Whole-number division drops the remainder, so a frame under 15 twips in either direction gives
  // 0 and is refused before a bitmap is made.
  if (width <= 0 || height <= 0) return std::nullopt;
  platform::gfx::BitmapContext bitmap(width, height, platform::gfx::BitmapContext::Origin::kTopLeft);
  bitmap.SetFillColor(platform::gfx::Color::White());
  bitmap.FillRect(platform::gfx::Rect(0, 0, width, height));
  DrawPage(doc, page, bitmap);
  return bitmap.ToImage();
}

}  // namespace qvxdeck
