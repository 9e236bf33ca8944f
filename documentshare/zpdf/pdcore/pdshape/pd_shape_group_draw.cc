// Animated drawing of a shape group: the plain drawing from the animatable
// state and the skew, opacity and mask paths the engine chooses by the
// target's status bits.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "documentshare/image/img_geometry.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/mask1.h"

namespace {

using platform::gfx::BitmapContext;

// Shapes and text boxes take the handle to the context (a text box hands
// its paragraphs and runs the context itself).
GraphicContext* Held(void* context) { return context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr; }

bool IsEmpty(const tagPDRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Off-screens of the page's pixel size, one per nesting level (opacity
// over mask), kept from call to call: a frame of many fading groups makes
// no page-sized allocation per group.
struct OffscreenPool {
  struct Level {
    std::unique_ptr<BitmapContext> bitmap;
    bool yUp = false;
  };
  std::vector<Level> levels;
  int depth = 0;
  unsigned long made = 0;
};

OffscreenPool& Pool() {
  static OffscreenPool pool;
  return pool;
}

// Whether the caller draws with y up on its device (a bitmap with its
// origin at the bottom left) rather than down.
bool DrawsYUp(GraphicContext* caller) {
  const platform::gfx::Context* cg = caller != nullptr ? caller->GetCurrentGC() : nullptr;
  return cg != nullptr && cg->CurrentTransform().d < 0;
}

// The level's buffer for drawing the page's part `area` (w x h: the page's
// pixels), cleared over that part, in the caller's device space: what is
// drawn into it with the caller's device rectangles, composited upright,
// lands on the pixels it would have covered on the caller. For a caller
// drawing y down the buffer holds the part alone, its top left at the
// part's and moved there by a whole-pixel translation (which rasterises
// alike), so that drawing, masking and compositing stay in a block the
// cache holds; a y-up caller's buffer is page-sized.
class OffscreenScope {
 public:
  OffscreenScope(long w, long h, const tagPDRect& area, bool yUp) {
    OffscreenPool& pool = Pool();
    ++pool.depth;
    if (w < 1 || h < 1 || w > platform::gfx::Image::kMaxSide || h > platform::gfx::Image::kMaxSide) return;
    if (pool.levels.size() < static_cast<size_t>(pool.depth)) pool.levels.resize(pool.depth);
    OffscreenPool::Level& slot = pool.levels[pool.depth - 1];
    const bool part = !yUp && !IsEmpty(area);
    const long bw = part ? area.right - area.left : w, bh = part ? area.bottom - area.top : h;
    const bool fits = slot.bitmap && slot.yUp == yUp &&
                      (part ? slot.bitmap->width() >= bw && slot.bitmap->height() >= bh
                            : slot.bitmap->width() == w && slot.bitmap->height() == h);
    if (!fits) {
      const auto origin = yUp ? BitmapContext::Origin::kBottomLeft : BitmapContext::Origin::kTopLeft;
      slot.bitmap = std::make_unique<BitmapContext>(static_cast<int>(bw), static_cast<int>(bh), origin);
      slot.yUp = yUp;
      ++pool.made;
    }
    m_pBitmap = slot.bitmap.get();
    m_bYUp = yUp;
    if (part) {
      m_nLeft = area.left;
      m_nTop = area.top;
      platform::gfx::ClearArea(*m_pBitmap, 0, 0, static_cast<int>(bw), static_cast<int>(bh));
      m_pBitmap->Save();
      m_pBitmap->Translate(-static_cast<double>(m_nLeft), -static_cast<double>(m_nTop));
      m_bMoved = true;
      return;
    }
    platform::gfx::ClearArea(*m_pBitmap, area.left, ImageRow(area.top, area.bottom - area.top),
                             area.right - area.left, area.bottom - area.top);
  }
  ~OffscreenScope() {
    if (m_bMoved) m_pBitmap->Restore();
    --Pool().depth;
  }
  OffscreenScope(const OffscreenScope&) = delete;
  OffscreenScope& operator=(const OffscreenScope&) = delete;
  BitmapContext* get() const { return m_pBitmap; }
  bool yUp() const { return m_bYUp; }
  // The caller's device pixel the buffer's top-left pixel stands for.
  int32_t left() const { return m_nLeft; }
  int32_t top() const { return m_nTop; }
  // The image column of device x, and the image row from the top of the
  // first of `rows` rows at device y `top`, which for a y-up buffer is the
  // row of the band's far edge.
  int32_t ImageColumn(int32_t x) const { return x - m_nLeft; }
  int32_t ImageRow(int32_t top, int32_t rows) const {
    return m_bYUp ? static_cast<int32_t>(m_pBitmap->height() - (int64_t{top} + rows)) : top - m_nTop;
  }

 private:
  BitmapContext* m_pBitmap = nullptr;
  bool m_bYUp = false;
  bool m_bMoved = false;
  int32_t m_nLeft = 0;
  int32_t m_nTop = 0;
};

// The page's size in device pixels at the view's zoom, on the caller's
// context.
bool PagePixels(GraphicContext* caller, CPDWbPage* page, long& w, long& h) {
  if (caller == nullptr || page == nullptr) return false;
  caller->SetCurrentGC();
  w = ConvertTwipToPixel(page->GetPageWidth());
  h = ConvertTwipToPixel(page->GetPageHeight());
  return w > 0 && h > 0;
}

// The rectangle within the buffer's bounds.
tagPDRect ClipTo(const tagPDRect& r, long w, long h) {
  return {std::max<int32_t>(r.left, 0), std::max<int32_t>(r.top, 0),
          static_cast<int32_t>(std::min<long>(r.right, w)), static_cast<int32_t>(std::min<long>(r.bottom, h))};
}

platform::gfx::Rect ToRect(const tagPDRect& r) {
  return {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right - r.left),
          static_cast<double>(r.bottom - r.top)};
}

// Draws the buffer at its place on the caller, clipped to its part `r`:
// the rest of the buffer is not cleared and holds nothing of this group.
// Drawn whole and unscaled, the image takes the layer's fast path.
void Composite(GraphicContext* caller, const OffscreenScope& scope, const tagPDRect& r) {
  platform::gfx::Context* cg = caller != nullptr ? caller->GetCurrentGC() : nullptr;
  if (cg == nullptr || IsEmpty(r)) return;
  const BitmapContext& buffer = *scope.get();
  platform::gfx::ImageDraw how;
  how.smooth = false;
  cg->Save();
  cg->ClipToRect(ToRect(r));
  cg->DrawImage(platform::gfx::Rect{static_cast<double>(scope.left()), static_cast<double>(scope.top()),
                                    static_cast<double>(buffer.width()), static_cast<double>(buffer.height())},
                platform::gfx::RetainedImage::ViewOf(buffer), how);
  cg->Restore();
}

}  // namespace

unsigned long PDAnimOffscreenCount() { return Pool().made; }

void PDAnimOffscreenResetForTesting() {
  OffscreenPool& pool = Pool();
  pool.levels.clear();
  pool.depth = 0;
  pool.made = 0;
}

// ---- plain drawing ------------------------------------------------------------------------

bool CPDShapeGroup::ClearsItsFrame() {
  CPDDocument* doc = GetPDDocument();
  return HasTransparencyFill() && m_rec.kind == 4 && doc != nullptr && doc->IsPresentation() &&
         doc->GetOriginalDocVersion() < 100;
}

void CPDShapeGroup::DrawXP(void* context, unsigned char original, tagPDAnimObject* target, CPDWbPage* page) {
  if (!PDIsAnimText(target) && (m_rec.size.cx == 0 || m_rec.size.cy == 0)) return;
  SaveProperties();
  if (ClearsItsFrame()) {
    // Old documents drew transparent backgrounds by clearing the frame.
    if (GraphicContext* gc = Held(context); gc != nullptr && gc->GetCurrentGC() != nullptr) {
      gc->SetCurrentGC();
      platform::gfx::Context* cg = gc->GetCurrentGC();
      const PDFloatRect f = gc->GetRect();
      cg->Save();
      cg->SetBlendMode(platform::gfx::BlendMode::kClear);
      cg->FillRect(platform::gfx::Rect{f.x, f.y, f.width, f.height});
      cg->Restore();
    }
  }
  const bool shapes = PDIsAnimShape(target), text = PDIsAnimText(target);
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    if (shapes) shape->DrawXP(context, tagPDPoint{m_items[i]->x, m_items[i]->y}, original, target, page);
    if (text && shape->HasTextBox()) {
      if (CPDTextBox* box = shape->GetCPDTextBox(page)) {
        PDOutString(L"SeparatedPrintpCPDShape->HasTextBox() begin pCPDTextBox = %x", box);
        PDTextBoxAnimOps().DrawXP(*box, context, original, target, page);
        PDOutString(L"SeparatedPrint pCPDShape->HasTextBox() end i = %d", static_cast<int>(i));
      }
    }
  }
}

void CPDShapeGroup::DrawXP(void* context, unsigned char original, unsigned char plain, tagPDAnimObject* target,
                           CPDWbPage* page) {
  if (!PDIsAnimText(target) && (m_rec.size.cx == 0 || m_rec.size.cy == 0)) return;
  SaveProperties();
  if (original != 0) {
    DrawXP(context, 1, nullptr, page);
    return;
  }
  if (plain == 0) {
    const unsigned char status = GetAnimStatus(target);
    if ((status & PDANIM_STATUS_SKEW) != 0) return Skew(context, target, page);
    if ((status & PDANIM_STATUS_OPACITY) != 0) return Opacity(context, target, page);
    if ((status & PDANIM_STATUS_MASK) != 0) return Mask(context, target, page);
  }
  DrawXP(context, plain, target, page);
}

void CPDShapeGroup::DrawXP(void* context, unsigned char original, tagPDAnimObject* target,
                           const PDAnimObjectList& running, CPDWbPage* page) {
  SaveProperties();
  PDAnimObjectList mine;
  if (target != nullptr) mine.push_back(target);
  for (tagPDAnimObject* t : running) {
    if (t != nullptr && t != target && t->group == this) mine.push_back(t);
  }
  const bool shapes = PDIsAnimShape(mine), text = PDIsAnimText(mine);
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    if (shapes) shape->DrawXP(context, tagPDPoint{m_items[i]->x, m_items[i]->y}, original, nullptr, page);
    if (text && shape->HasTextBox()) {
      if (CPDTextBox* box = shape->GetCPDTextBox(page)) {
        PDTextBoxAnimOps().DrawXP(*box, context, original, mine, page);
      }
    }
  }
}

// ---- effect paths -------------------------------------------------------------------------------

void CPDShapeGroup::Skew(void* context, tagPDAnimObject* target, CPDWbPage* page) {
  tagPDRect r = GetCurDrawingRectXP(target, 1);
  tagPDRect device = r;
  PDRectLPtoDP(context, &device);
  if (IsEmpty(device)) return;
  tagPDColor key = GetTransparencyColor(context, target);
  SolidFill(context, &key, &r);
  const unsigned char status = GetAnimStatus(target);
  if ((status & PDANIM_STATUS_OPACITY) != 0) {
    Opacity(context, target, page);
  } else if ((status & PDANIM_STATUS_MASK) != 0) {
    Mask(context, target, page);
  } else {
    DrawXP(context, 0, target, nullptr);
  }
}

void CPDShapeGroup::Opacity(void* context, tagPDAnimObject* target, CPDWbPage* page) {
  const float alpha = GetOpacity(target);
  tagPDRect r = GetCurDrawingRectXP(target, 0);
  PDRectLPtoDP(context, &r);
  if (IsEmpty(r)) return;
  if (4 * (static_cast<int64_t>(r.right) - r.left) > kOpacityMaxRowBytes) return;
  CopyGC(nullptr, nullptr, context, &r);
  GraphicContext* caller = Held(context);
  long w = 0, h = 0;
  if (!PagePixels(caller, page, w, h)) return;
  const tagPDRect area = ClipTo(r, w, h);
  const bool masked = (GetAnimStatus(target) & PDANIM_STATUS_MASK) != 0;
  if (!masked && !ClearsItsFrame() && caller->GetCurrentGC() != nullptr) {
    // Every drawing of the group lays paint over what is below, so drawing
    // each with the alpha straight onto the page, within the page, gives
    // what compositing a page-sized off-screen drawn so would give.
    platform::gfx::Context* cg = caller->GetCurrentGC();
    cg->Save();
    cg->ClipToRect(platform::gfx::Rect{0, 0, static_cast<double>(w), static_cast<double>(h)});
    cg->SetAlpha(alpha);
    DrawXP(context, 0, target, nullptr);
    cg->Restore();
    return;
  }
  OffscreenScope buffer(w, h, area, DrawsYUp(caller));
  if (buffer.get() == nullptr) return;
  {
    GraphicContext offscreen(buffer.get(), PDFloatRect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0);
    GraphicContext* handle = &offscreen;
    offscreen.SetCurrentGC();
    buffer.get()->Save();
    buffer.get()->SetAlpha(alpha);
    if (masked) {
      Mask(&handle, target, page);
    } else {
      DrawXP(&handle, 0, target, nullptr);
    }
    buffer.get()->Restore();
  }
  caller->SetCurrentGC();
  Composite(caller, buffer, area);
}

void CPDShapeGroup::Mask(void* context, tagPDAnimObject* target, CPDWbPage* page) {
  const tagPDDrawingMask m = GetDrawingMask(target);
  if (m.bits == nullptr) return;
  tagPDRect r = GetCurDrawingRectWithOrgRotation(target);
  PDRectLPtoDP(context, &r);
  uint16_t w = static_cast<uint16_t>(r.right - r.left), h = static_cast<uint16_t>(r.bottom - r.top);
  // The bits used: the mask's own at its own size (read, never changed, so
  // the stored mask stays as the effect wrote it), or a rescaled copy.
  const uint8_t* bits = nullptr;
  size_t row = 0;
  std::unique_ptr<uint8_t, decltype(&std::free)> zoomed(nullptr, &std::free);
  if (std::abs(int(w) - int(m.width)) <= 2 && std::abs(int(h) - int(m.height)) <= 2) {
    w = m.width;
    h = m.height;
    r.right = r.left + w;
    r.bottom = r.top + h;
    row = PDMaskRowBytes(w);
    bits = m.bits;
  } else {
    if (m.width == 0 || m.height == 0) return;
    // The geometry library's masks have 16 more bytes a row.
    const size_t inRow = PDMaskRowBytes(m.width), zoomRow = MaskRowBytes(m.width);
    std::vector<uint8_t> source(zoomRow * m.height, 0);
    for (size_t y = 0; y < m.height; ++y) std::copy_n(m.bits + y * inRow, inRow, source.data() + y * zoomRow);
    uint8_t* out = nullptr;
    const int8_t result = ZoomMonoBitmap(m.width, m.height, source.data(), w, h, &out);
    zoomed.reset(out);
    if (result != 1 || out == nullptr) return;
    row = MaskRowBytes(w);
    bits = out;
  }
  const tagPDRect R{r.left, r.top, r.left + std::abs(r.right - r.left), r.top + std::abs(r.bottom - r.top)};
  const bool invert = (m.flags & PDMASK_INVERT) != 0;
  GraphicContext* caller = Held(context);
  long pw = 0, ph = 0;
  if (!PagePixels(caller, page, pw, ph)) return;
  // A mask used at its own size can stand past the page: only the part on
  // the buffer is cut.
  const tagPDRect area = ClipTo(R, pw, ph);
  if (IsEmpty(area)) return;
  OffscreenScope buffer(pw, ph, area, DrawsYUp(caller));
  if (buffer.get() == nullptr) return;
  {
    GraphicContext offscreen(buffer.get(), PDFloatRect{0, 0, static_cast<float>(pw), static_cast<float>(ph)}, 0);
    GraphicContext* handle = &offscreen;
    offscreen.SetCurrentGC();
    DrawXP(&handle, 0, target, nullptr);
  }
  const std::span<const uint8_t> shown(bits, row * h);
  if (!buffer.yUp()) {
    // Onto a bitmap that takes it, in one pass where the mask shows.
    caller->SetCurrentGC();
    if (auto* onto = dynamic_cast<BitmapContext*>(caller->GetCurrentGC());
        onto != nullptr && platform::gfx::CompositeWhereMaskShows(*onto, *buffer.get(), buffer.left(), buffer.top(),
                                                                  area.left, area.top, area.right, area.bottom,
                                                                  shown, w, h, row, R.left, R.top, invert))
      return;
  }
  platform::gfx::ClearUnderMask(*buffer.get(), shown, w, h, row, buffer.ImageColumn(R.left),
                                buffer.ImageRow(R.top, h), invert, buffer.yUp());
  caller->SetCurrentGC();
  Composite(caller, buffer, area);
}
