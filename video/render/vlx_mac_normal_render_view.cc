/*
 * Keeps a pointer to the latest picture plus maps of overlay pictures and texts, and paints them
 * all in one pass of Draw. The setters change this state under m_lock and, where the change should
 * show at once, call refresh(), which posts a redraw to the main loop. Draw holds the same lock
 * from start to end, so a setter waits for a running pass. Pixels are converted at drawing time,
 * so the caller's buffer must stay valid until another picture replaces it or clearFrame returns.
 */
#include "video/render/vlx_mac_normal_render_view.h"

#include "platform/base/run_loop.h"
#include "platform/gfx/text_measurer.h"
#include "video/render/vlx_mac_render_overlays.h"

using platform::gfx::Rect;
using platform::gfx::Size;

// The left and bottom edges are found first and the far edges are taken relative to them, so width
// or height can come out negative. Example in points, view 200 x 100, only the left and top bits
// set, left and right 20, top and bottom 10: x = 20, y = 10, w = 180 - 20 = 160, h = 90 - 10 = 80,
// giving 0.1, 0.1, 0.8, 0.8.
Rect VlxNormalTranslateRenderRect(VlxRenderRect r, Size bounds) {
  const bool l = r.flags & kVlxRenderRectFromLeft;
  const bool rt = r.flags & kVlxRenderRectFromRight;
  const bool t = r.flags & kVlxRenderRectFromTop;
  const bool b = r.flags & kVlxRenderRectFromBottom;
  if (r.flags & kVlxRenderRectFractions) {
    const double x = l ? r.left : 1.0 - r.left;
    const double y = b ? 1.0 - r.bottom : r.bottom;
    const double w = (rt ? r.right : 1.0 - r.right) - x;
    const double h = (t ? 1.0 - r.top : r.top) - y;
    return Rect(x, y, w, h);
  }
  const double W = bounds.width, H = bounds.height;
  if (!(W > 0) || !(H > 0)) return Rect();  // nothing to be a fraction of
  const double x = l ? r.left : W - r.left;
  const double y = b ? H - r.bottom : r.bottom;
  const double w = (rt ? r.right : W - r.right) - x;
  const double h = (t ? H - r.top : r.top) - y;
  return Rect(x / W, y / H, w / W, h / H);
}

VlxMacNormalRenderView::VlxMacNormalRenderView(const Rect& frame)
    : View(frame), m_alive(std::make_shared<VlxMacNormalRenderView*>(this)) {}

// Redraw tasks still queued look into this cell before touching the view, so they do nothing once
// it is gone.
VlxMacNormalRenderView::~VlxMacNormalRenderView() { *m_alive = nullptr; }

int VlxMacNormalRenderView::renderFrame_Length_Width_Height_ColorSpace(char* pixels, size_t length,
                                                                       int width, int height,
                                                                       int colorSpace) {
  if (pixels == nullptr || colorSpace != VlxRenderColorSpaceRGB24) return -1;
  const size_t needed =
      platform::video::PictureConverter::NeededLength(platform::video::PictureFormat::kRgb24,
                                                      width, height);
  if (needed == 0 || length < needed) return -1;  // drawn from these bytes later
  {
    // All four fields change together; Draw must not pair a new pointer with the old length or
    // size.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    frameData = pixels;
    frameLen = length;
    frameWidth = width;
    frameHeight = height;
  }
  refresh();
  return 0;
}

int VlxMacNormalRenderView::clearFrame() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    frameData = nullptr;
    frameLen = 0;
    frameWidth = 0;
    frameHeight = 0;
  }
  refresh();
  return 0;
}

Rect VlxMacNormalRenderView::translateRenderRect(VlxRenderRect rect) {
  return VlxNormalTranslateRenderRect(rect, bounds().size);
}

int VlxMacNormalRenderView::addPicture_withID_withRect(const platform::gfx::Image* picture,
                                                       unsigned id, VlxRenderRect rect) {
  if (picture == nullptr) return -1;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // An id already in use has its picture and rectangle replaced. Draw walks the map in ascending
    // id, so where pictures overlap the higher id lies on top.
    pictureMap[id] = {*picture, rect};
  }
  refresh();
  return 0;
}

int VlxMacNormalRenderView::removePictureWithID(unsigned id) {
  bool removed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    removed = pictureMap.erase(id) > 0;
  }
  // An unknown id costs no redraw and still counts as success.
  if (removed) refresh();
  return 0;
}

int VlxMacNormalRenderView::addText_withAttributes_withID_withRect(
    const std::string* text, const platform::ui::TextAttributes* attributes, unsigned id,
    VlxRenderRect rect) {
  if (text == nullptr || text->empty()) return -1;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    VlxMacRenderTextInfo info;
    info.text = *text;
    if (attributes) {
      info.attributes = *attributes;
      info.has_attributes = true;
    }
    info.rect = rect;
    textMap[id] = std::move(info);
  }
  refresh();
  return 0;
}

int VlxMacNormalRenderView::removeTextWithID(unsigned id) {
  bool removed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    removed = textMap.erase(id) > 0;
  }
  if (removed) refresh();
  return 0;
}

// Asks for no redraw: the colour shows at the next pass, whatever causes it.
int VlxMacNormalRenderView::setRenderBackgroundColor(const platform::gfx::Color* color) {
  if (color == nullptr) return -1;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  backColor = *color;
  return 0;
}

int VlxMacNormalRenderView::setAspectRadioMode(int mode) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  arMode = mode;
  return 0;
}

int VlxMacNormalRenderView::reRender() {
  refresh();
  return 0;
}

void VlxMacNormalRenderView::refresh() {
  // The task holds a weak reference, so a queued redraw does not keep the cell alive after the
  // view.
  std::weak_ptr<VlxMacNormalRenderView*> weak = m_alive;
  platform::RunLoop::Main().PostTask([weak] {
    if (auto alive = weak.lock(); alive && *alive) (*alive)->SetNeedsDisplay();
  });
}

void VlxMacNormalRenderView::Draw(platform::gfx::Context& context, const Rect&) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // In the view's own space: the frame's size, from its top left.
  const Size size = bounds().size;
  const Rect whole(bounds().origin, size);
  if (backColor) {
    context.SetFillColor(*backColor);
    context.FillRect(whole);
  }
  if (frameData != nullptr &&
      m_picture.Convert(platform::video::PictureFormat::kRgb24,
                        {reinterpret_cast<const uint8_t*>(frameData), frameLen}, frameWidth,
                        frameHeight)) {
    platform::gfx::ImageDraw how;
    how.smooth = true;
    context.DrawImage(whole, m_picture.image().image(), how);  // stretched
  }
  // Fractions with a bottom-left origin onto the flipped view.
  // Edges given the other way round make a rectangle of negative size:
  // the area between them is meant.
  auto on_view = [&](VlxRenderRect requested) {
    Rect r = VlxNormalTranslateRenderRect(requested, size);
    // A rectangle with x 0.8 and width -0.6 becomes x 0.2 and width 0.6.
    if (r.size.width < 0) r = Rect(r.x() + r.width(), r.y(), -r.width(), r.height());
    if (r.size.height < 0) r = Rect(r.x(), r.y() + r.height(), r.width(), -r.height());
    // The top edge is what remains above the rectangle: with y 0 and height 0.25 in a view 100
    // high, it lands at 75.
    return Rect(whole.x() + r.x() * size.width,
                whole.y() + (1 - r.y() - r.height()) * size.height, r.width() * size.width,
                r.height() * size.height);
  };
  for (const auto& [id, info] : pictureMap) context.DrawImage(on_view(info.rect), info.picture);
  platform::gfx::TextMeasurer& measurer = platform::gfx::TextMeasurer::Current();
  for (const auto& [id, info] : textMap) {
    const Rect r = on_view(info.rect);
    const VlxDrawString fitted =
        GetDrawString(info.text, info.has_attributes ? &info.attributes : nullptr,
                      float(r.width()), float(r.height()));
    // Text is positioned by its baseline, so the ascent is added to bring the top of the line to
    // the top of the rectangle.
    const double ascent = measurer.Metrics(fitted.font).ascent;
    // Saved and restored for each text, or one text's clip would also cut off the next.
    context.Save();
    context.ClipToRect(r);
    context.DrawText(fitted.text, {r.x(), r.y() + ascent}, fitted.font,
                     fitted.has_attributes ? fitted.color : platform::gfx::Color::Black());
    context.Restore();
  }
}
