/*
 * Turns the decoder's off-screen image into what the user sees. New content or a new size only
 * sets a mark; OnTick turns it into SetNeedsDisplay, and the draw event comes back through
 * AsViewEventHandler and HandleEvents to DrawSelf. DrawSelf and ScrollWheel both derive the layout
 * with Place and ClampScroll from whole-pixel view sizes, so scrolling and drawing agree. The
 * picture is composed in a bitmap of the view's size and reaches the context as one image, with
 * the scroller drawn over it.
 */
#include "mediachannels/appshare/as_attende_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "appshare/playback/as_qd_helpers.h"
#include "mediachannels/appshare/share_playback_loader.h"
#include "outside/qvxpfw/view_content.h"
#include "platform/gfx/raster/area_scale.h"
#include "platform/gfx/raster/bitmap32.h"

namespace {

// The view constructed last is the current one; the event handler and DrawSelf do nothing without
// one.
CAsAttendeView* g_currentView = nullptr;

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr uint32_t kClassScrollable = PPx::FourCC("scrl");

PPx::OSStatus AsViewEventHandler(PPx::EventHandlerCallRef, PPx::EventRef event, void*) {
  if (g_currentView == nullptr) return PPx::eventNotHandledErr;
  g_currentView->HandleEvents(event);
  return PPx::noErr;
}

// QuickDraw coordinates have 16 bits, and casting a double outside that range is undefined. So
// 40000 becomes 32767, while values in range lose their fraction.
int16_t Clamp16(double v) {
  if (v < -32768) return -32768;
  if (v > 32767) return 32767;
  return int16_t(v);
}

}  // namespace

CAsAttendeView* CAsAttendeView::Current() { return g_currentView; }

CAsAttendeView::CAsAttendeView() { g_currentView = this; }

CAsAttendeView::~CAsAttendeView() {
  // Only its own entry is cleared: a view constructed later stays current.
  if (g_currentView == this) g_currentView = nullptr;
  Remove();
  // Zero means Initialize never installed a handler.
  if (m_eventHandler != 0) SysEventTarget().Remove(m_eventHandler);
}

int CAsAttendeView::Initialize(platform::ui::View* parent, const PPx::CGRect& frame, bool visible, bool enabled) {
  SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  PPx::BaseView::Initialize(parent, frame, visible, enabled, 0);
  m_pWindow = window();
  // Until the decoder reports a size, the frame's stands in for the image's.
  m_fImageWidth = float(frame.width());
  m_fImageHeight = float(frame.height());
  static const PPx::EventTypeSpec kEvents[] = {
      {PPx::ev::kClassControl, PPx::ev::kControlDraw}, {kClassScrollable, 1}, {kClassScrollable, 10}};
  m_eventHandler = SysEventTarget().Install(AsViewEventHandler, kEvents, this);
  // A redraw a little early does no harm: the tick shares a wake of the loop.
  return Install(platform::RunLoop::Main(), kRedrawInterval, kRedrawInterval, kRedrawInterval / 2);
}

void CAsAttendeView::OnTick() {
  // The window gives the share a place of the desktop's shape.
  int width = 0, height = 0;
  // Each new size is posted once. Without a superview nothing is remembered, so a later tick tries
  // again.
  if (SharePlaybackGetOffScreenData(&width, &height) != nullptr && width > 0 && height > 0 &&
      (width != m_postedWidth || height != m_postedHeight) && superview() != nullptr) {
    m_postedWidth = width;
    m_postedHeight = height;
    qvxpfw::PostViewContentSize(superview(), width, height);
  }
  if (!m_bNeedRedraw) return;
  SetNeedsDisplay();
  m_bNeedRedraw = 0;
}

PPx::OSStatus CAsAttendeView::HandleEvents(PPx::EventRef event) {
  if (event->GetClass() != PPx::ev::kClassControl || event->GetKind() != PPx::ev::kControlDraw) {
    return PPx::eventNotHandledErr;
  }
  platform::gfx::Context* context = nullptr;
  if (event->GetParameter(PPx::param::kContext, PPx::type::kContextRef, context) != PPx::noErr || !context) {
    return PPx::eventNotHandledErr;
  }
  DrawSelf(*context);
  return PPx::noErr;
}

void CAsAttendeView::SetImageSize(float width, float height) {
  // DrawSelf calls this on each draw. A changed size marks the view for one more redraw at the
  // next tick; without this early return every draw would ask for another.
  if (width == m_fImageWidth && height == m_fImageHeight) return;
  m_fImageWidth = width;
  m_fImageHeight = height;
  m_bNeedRedraw = 1;
}

CAsAttendeView::Placement CAsAttendeView::Place(double viewW, double viewH, double imageW, double imageH) {
  Placement p;
  if (viewW <= 0 || viewH <= 0 || imageW <= 0 || imageH <= 0) return p;
  // The smaller ratio keeps the whole image inside. A 1600x900 image in an 800x600 view gives
  // min(0.5, 0.667) = 0.5, so it is drawn at 800x450.
  const double fit = std::min(viewW / imageW, viewH / imageH);
  // Int sides as the port draws them; the fitted side exactly the view's.
  p.width = std::min(viewW, std::floor(imageW * fit + 1e-6));
  p.height = std::min(viewH, std::floor(imageH * fit + 1e-6));
  // Fitted below a readable scale, with an empty band of more than a part
  // of the view along one side: the share fills that side instead, less a
  // scroller along the other. (Readable, it is shown whole.)
  const double most = qvxpfw::kMostEmptyFitted;
  if (fit >= qvxpfw::kLeastReadableScale) return p;
  if (viewH - p.height > viewH * most) {
    // Example, with 0.25 below the readable scale: a 1600x1200 image in a 400x615 view fits at
    // 400x300 and leaves 315 empty. Here the scale becomes (615 - 15) / 1200 = 0.5, so the image
    // is drawn at 800x600 with a scroller along the bottom.
    const double scale = (viewH - kScrollerWidth) / imageH;
    // Filling must enlarge the image and make it run past the view; otherwise the fitted size
    // stays and no scroller is needed.
    if (scale > fit && std::floor(imageW * scale) > viewW) {
      p.width = std::floor(imageW * scale);
      p.height = viewH - kScrollerWidth;
      p.horizontal = true;
    }
  } else if (viewW - p.width > viewW * most) {
    const double scale = (viewW - kScrollerWidth) / imageW;
    if (scale > fit && std::floor(imageH * scale) > viewH) {
      p.width = viewW - kScrollerWidth;
      p.height = std::floor(imageH * scale);
      p.vertical = true;
    }
  }
  return p;
}

// An axis without a scroller returns to 0, so an old offset does not survive a resize. Otherwise
// the range ends where the image's far edge meets the view's: 800 drawn in 400 scrolls from 0 to
// 400. The inner max keeps the upper bound from falling below the lower, which std::clamp
// requires.
void CAsAttendeView::ClampScroll(const Placement& p, double viewW, double viewH) {
  m_scrollX = p.horizontal ? std::clamp(m_scrollX, 0.0, std::max(0.0, p.width - viewW)) : 0;
  m_scrollY = p.vertical ? std::clamp(m_scrollY, 0.0, std::max(0.0, p.height - viewH)) : 0;
}

bool CAsAttendeView::ScrollWheel(const platform::ui::ScrollEvent& e) {
  int width = 0, height = 0;
  if (SharePlaybackGetOffScreenData(&width, &height) == nullptr || width <= 0 || height <= 0) return false;
  const platform::gfx::Rect b = bounds();
  const Placement p = Place(std::floor(b.width()), std::floor(b.height()), width, height);
  // False tells the caller that the wheel was not used here, as the share is shown whole.
  if (!p.horizontal && !p.vertical) return false;
  // One way to scroll: either wheel moves it.
  const double delta = std::fabs(e.delta_x) > std::fabs(e.delta_y) ? e.delta_x : e.delta_y;
  if (p.horizontal) m_scrollX -= delta;
  if (p.vertical) m_scrollY -= delta;
  ClampScroll(p, std::floor(b.width()), std::floor(b.height()));
  SetNeedsDisplay();
  return true;
}

void CAsAttendeView::DrawSelf(platform::gfx::Context& context) {
  if (g_currentView == nullptr) return;
  int width = 0, height = 0;
  ASOffScreen* image = SharePlaybackGetOffScreenData(&width, &height);
  if (width != 0 && height != 0) SetImageSize(float(width), float(height));

  // The view's own port: its pixels go onto the context in one image.
  const platform::gfx::Rect b = bounds();
  const int portW = int(b.width()), portH = int(b.height());
  if (portW <= 0 || portH <= 0) return;
  platform::gfx::raster::Bitmap32 bits(portW, portH);
  if (bits.empty()) return;
  GrafPort port;
  InitPortOver(port, bits);
  // The port set below is a local variable, so the previous one must be restored before returning.
  // The early returns above all come before the switch.
  const GrafPtr previous = GetPort();
  UTL_SetPort(&port);
  // Rect runs top, left, bottom, right, so height comes before width.
  const Rect r{0, 0, Clamp16(portH), Clamp16(portW)};
  ClipRect(r);

  RGBForeColor(kBlack);
  RGBBackColor(kBackground);
  EraseRect(r);

  Placement placed;
  if (image != nullptr && width > 0 && height > 0) {
    placed = Place(portW, portH, width, height);
    ClampScroll(placed, portW, portH);
    const int dx = -int(m_scrollX), dy = -int(m_scrollY);
    const int dw = int(placed.width), dh = int(placed.height);
    // QuickDraw tints a copy with the port's colours; black on white leaves the source pixels as
    // they are.
    RGBForeColor(kBlack);
    RGBBackColor(kWhite);
    if (dw == width && dh == height && dx == 0 && dy == 0) {
      const Rect s{0, 0, Clamp16(height), Clamp16(width)};
      const Rect d{0, 0, Clamp16(height), Clamp16(width)};
      const PixMap source = PortPixMap(&image->port);
      StdBits(source, s, d, srcCopy, nullptr);
    } else {
      // Scaled, text keeps its strokes only when each pixel averages what
      // it covers: a point-sampled line comes and goes with its phase.
      platform::gfx::raster::AreaScaledCopy(bits, {dx, dy, dw, dh}, image->bits, {0, 0, width, height});
    }

    const PixMap* first = nullptr;
    const PixMap* second = nullptr;
    const int32_t cursor = SharePlaybackGetCursorData(&first, &second);
    // The position is packed with x in the high half and y in the low half, and 0xFFFF in either
    // half means no pointer is drawn. 0x00640032 is x 100, y 50.
    const uint32_t hi = uint32_t(cursor) >> 16, lo = uint32_t(cursor) & 0xFFFF;
    if (hi != 0xFFFF && lo != 0xFFFF && first != nullptr && second != nullptr) {
      double x = int16_t(hi) - b.x(), y = int16_t(lo) - b.y();
      // Moves the pointer with the image: x 100 on a 1600-wide image drawn 800 wide and scrolled
      // by 40 lands at 100 * 800 / 1600 - 40 = 10. Only the position is scaled; the pointer keeps
      // its own size.
      x = x * dw / width + dx;
      y = y * dh / height + dy;
      ClipRect(r);
      const Rect src{0, 0, int16_t(first->bounds.bottom - first->bounds.top),
                     int16_t(first->bounds.right - first->bounds.left)};
      const int16_t px = Clamp16(r.left + x), py = Clamp16(r.top + y);
      const Rect dst{py, px, Clamp16(py + src.bottom), Clamp16(px + src.right)};
      // OR and XOR do not commute, so the two passes must keep this order.
      StdBits(*first, src, dst, srcOr, nullptr);
      StdBits(*second, src, dst, notSrcXor, nullptr);
    }
  }
  SetPort(previous);
  context.DrawImage(platform::gfx::Rect(b.x(), b.y(), b.width(), b.height()), bits.Snapshot());
  // The scroller: a track along the edge the share runs past, its knob the
  // part shown.
  if (placed.horizontal || placed.vertical) {
    const platform::gfx::Color kTrack{0.85, 0.85, 0.85, 1}, kKnob{0.55, 0.55, 0.55, 1};
    context.SetFillColor(kTrack);
    if (placed.horizontal) {
      const double y = b.y() + portH - kScrollerWidth;
      context.FillRect(platform::gfx::Rect(b.x(), y, portW, kScrollerWidth));
      context.SetFillColor(kKnob);
      // The knob's start and length are the view's share of the drawn width: a port of 400 over
      // 800, scrolled by 200, gives a start of 100 and a length of 200.
      context.FillRect(platform::gfx::Rect(b.x() + m_scrollX * portW / placed.width, y + 3,
                                           portW * double(portW) / placed.width, kScrollerWidth - 6));
    } else {
      const double x = b.x() + portW - kScrollerWidth;
      context.FillRect(platform::gfx::Rect(x, b.y(), kScrollerWidth, portH));
      context.SetFillColor(kKnob);
      context.FillRect(platform::gfx::Rect(x + 3, b.y() + m_scrollY * portH / placed.height, kScrollerWidth - 6,
                                           portH * double(portH) / placed.height));
    }
  }
}
