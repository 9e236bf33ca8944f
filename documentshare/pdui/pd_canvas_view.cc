/*
 * Connects the page canvas to the CPDBundle singleton, which does the painting and receives the
 * input. Mouse, key and scroll handlers reduce events to whole-number positions or key codes and
 * pass them on, while Draw fills the background and lets the bundle paint inside the clip from
 * PaintClip. That clip depends on the rectangle adjustScroll last stored, and showTip on the
 * position of the last press or move. In playback mode secondary clicks and keys go to the
 * document's menu and shortcuts instead.
 */
#include "documentshare/pdui/pd_canvas_view.h"

#include <algorithm>
#include <cmath>

#include "documentshare/pdui/pd_annotation_tools.h"
#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_ui_types.h"
#include "platform/ui/key_event.h"
#include "platform/ui/mouse_event.h"
#include "documentshare/pdui/pd_ui_images.h"
#include "platform/ui/image_cursor.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"

using GPoint = platform::gfx::Point;
using GRect = platform::gfx::Rect;
using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

// Zero also serves as "not a page key", which KeyDown tests. The up arrow, for example, comes in
// as 0xF700 and leaves as 38.
unsigned short GetPDKeyfromUniChar(unsigned short ch) {
  switch (ch) {
    case 0x0020: return 32;
    case 0xF700: return 38;
    case 0xF701: return 40;
    case 0xF702: return 37;
    case 0xF703: return 39;
    case 0xF729: return 36;
    case 0xF72B: return 35;
    case 0xF72C: return 33;
    case 0xF72D: return 34;
    default: return 0;
  }
}

unsigned short PDUniCharFromKeyEvent(const KeyEvent& e) {
  switch (e.key) {
    case KeyEvent::Key::kUp: return 0xF700;
    case KeyEvent::Key::kDown: return 0xF701;
    case KeyEvent::Key::kLeft: return 0xF702;
    case KeyEvent::Key::kRight: return 0xF703;
    case KeyEvent::Key::kHome: return 0xF729;
    case KeyEvent::Key::kEnd: return 0xF72B;
    case KeyEvent::Key::kPageUp: return 0xF72C;
    case KeyEvent::Key::kPageDown: return 0xF72D;
    default: break;
  }
  // The first UTF-8 character as one UTF-16 unit (characters beyond the
  // basic plane map to no key code anyway).
  const std::string& t = e.text;
  if (t.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(t[0]);
  if (b0 < 0x80) return b0;
  // Two bytes carry 5 + 6 bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9. A sequence cut short fails the
  // size test and ends as 0.
  if ((b0 & 0xE0) == 0xC0 && t.size() >= 2) return static_cast<unsigned short>(((b0 & 0x1F) << 6) | (t[1] & 0x3F));
  if ((b0 & 0xF0) == 0xE0 && t.size() >= 3)
    return static_cast<unsigned short>(((b0 & 0x0F) << 12) | ((t[1] & 0x3F) << 6) | (t[2] & 0x3F));
  return 0;
}

// Each hole is cut from the pieces the earlier holes left, so holes may overlap. One hole turns a
// piece into at most four: a 100 by 100 page less a 40 by 10 hole at (20, 30) leaves (0, 0, 100,
// 30), (0, 40, 100, 60), (0, 30, 20, 10) and (60, 30, 40, 10). A page fully covered gives an empty
// list.
std::vector<GRect> PDSubtractRects(const GRect& page, const std::vector<GRect>& holes) {
  std::vector<GRect> pieces{page};
  for (const GRect& hole : holes) {
    std::vector<GRect> next;
    for (const GRect& r : pieces) {
      const GRect cut = r.Intersection(hole);
      if (cut.IsEmpty()) {
        next.push_back(r);
        continue;
      }
      // Bands above and below the cut, then the parts left and right of it.
      if (cut.min_y() > r.min_y()) next.emplace_back(r.x(), r.y(), r.width(), cut.min_y() - r.min_y());
      if (cut.max_y() < r.max_y()) next.emplace_back(r.x(), cut.max_y(), r.width(), r.max_y() - cut.max_y());
      if (cut.min_x() > r.min_x()) next.emplace_back(r.x(), cut.y(), cut.min_x() - r.min_x(), cut.height());
      if (cut.max_x() < r.max_x()) next.emplace_back(cut.max_x(), cut.y(), r.max_x() - cut.max_x(), cut.height());
    }
    pieces = std::move(next);
  }
  return pieces;
}

CPdCanvasView::CPdCanvasView(const GRect& frame) : View(frame) {
  if (!CPDBundle::GetInstance()->isQVXMode())
    mpTimer = platform::ScopedTimer(platform::RunLoop::Current(), kRefreshPeriod, kRefreshPeriod,
                                    [this] { OnTimer(); }, platform::RunLoopMode::kCommon);
  // Far larger than a page, because nothing here registers the area again when the frame changes.
  AddTrackingArea(GRect(0, 0, 1e7, 1e7), platform::ui::TrackingArea::kMouseMoved);
}

// The tip and the cursor are registered under this view, and the timer's callback holds this, so
// all three must end before the view does.
CPdCanvasView::~CPdCanvasView() {
  hideTip();
  clearCursor();
  mpTimer.Cancel();
}

void CPdCanvasView::OnTimer() { CPDBundle::GetInstance()->PDWbViewRefresh(); }

GRect CPdCanvasView::adjustScroll(const GRect& proposed) {
  // Stored before the bundle is told, so that a paint started from that call would already use the
  // new offset.
  m_proposedVisibleRect = proposed;
  CPDBundle::GetInstance()->OnWbViewScrollAdjust(static_cast<int>(proposed.x()), static_cast<int>(proposed.y()));
  return proposed;
}

// No value means that nothing qualifies and Draw sets no clip; an empty vector is different and
// means that the holes cover the whole page.
std::optional<std::vector<GRect>> CPdCanvasView::PaintClip() const {
  std::vector<GRect> holes;
  const double ox = m_proposedVisibleRect.x(), oy = m_proposedVisibleRect.y();
  for (View* sub : subviews()) {
    // These two kinds of child make no hole: the engine goes on painting beneath them.
    if (dynamic_cast<CPDTextToolView*>(sub) || dynamic_cast<PDLoadingIndicatorBackgroundView*>(sub)) continue;
    const GPoint o = sub->ConvertPointToView(sub->bounds().origin, this);
    const GRect child(o, sub->bounds().size);
    holes.emplace_back(child.x() + ox, child.y() + oy, child.width() - ox, child.height() - oy);
  }
  if (holes.empty()) return std::nullopt;
  return PDSubtractRects(GRect(0, 0, frame().width(), frame().height()), holes);
}

void CPdCanvasView::Draw(platform::gfx::Context& context, const GRect&) {
  CPDBundle* bundle = CPDBundle::GetInstance();
  // Leaves before the background fill, so a skipped draw does not blank the page.
  if (bundle->isSkipDraw()) return;
  const GRect page(0, 0, frame().width(), frame().height());
  context.SetFillColor(bundle->IsRovanta() ? platform::gfx::Color::FromRgba8(0x40, 0x40, 0x40)
                                           : platform::gfx::Color::White());
  context.FillRect(page);
  const auto to16 = [](double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); };
  // Sides in the order top, left, bottom, right, with fractions cut off: a page 612.7 wide and
  // 792.4 high becomes {0, 0, 792, 612}.
  const ::Rect paintRect{0, 0, to16(page.height()), to16(page.width())};
  context.Save();
  if (const auto clip = PaintClip()) context.ClipToRects(*clip);
  bundle->PDWbCanvasPaint(&context, paintRect);
  // Drawn after the engine's page so that it lies on top, but before Restore, so the same clip
  // holds for it. The image is loaded at first use and kept; a failed load is tried again at the
  // next draw. It is centred on the point: 16 by 16 at (100, 50) starts at (92, 42).
  if (m_bLaserNeedDraw) {
    if (!m_pLaserImage) m_pLaserImage = PDImageNamed("laserpointer.png");
    if (m_pLaserImage && !m_pLaserImage->empty()) {
      const double w = m_pLaserImage->width(), h = m_pLaserImage->height();
      context.DrawImage(GRect(m_pLaserPoint.x - w / 2, m_pLaserPoint.y - h / 2, w, h), *m_pLaserImage);
    }
  }
  context.Restore();
}

bool CPdCanvasView::MouseDown(const MouseEvent& e) {
  m_lastMouse = e.location;
  CPDBundle* bundle = CPDBundle::GetInstance();
  // In playback the view's own menu: print or save the document shown.
  if (bundle->isQVXMode() && e.button == MouseEvent::Button::kSecondary) {
    bundle->ShowDocumentMenu(window(), e.location);
    return true;
  }
  // The event goes on whole, still in window coordinates, unlike the other mouse handlers, which
  // convert first.
  bundle->OnWbViewMouseDown(&e, this);
  return true;
}

bool CPdCanvasView::MouseUp(const MouseEvent& e) {
  const GPoint p = ConvertFromWindow(e.location);
  CPDBundle::GetInstance()->OnWbViewMouseUp(static_cast<int>(p.x), static_cast<int>(p.y), e.modifiers);
  return true;
}

bool CPdCanvasView::MouseDragged(const MouseEvent& e) {
  const GPoint p = ConvertFromWindow(e.location);
  CPDBundle::GetInstance()->OnWbViewMouseDragged(static_cast<int>(p.x), static_cast<int>(p.y));
  return true;
}

void CPdCanvasView::MouseMoved(const MouseEvent& e) {
  m_lastMouse = e.location;
  const GPoint p = ConvertFromWindow(e.location);
  CPDBundle::GetInstance()->OnWbViewMouseMoved(static_cast<int>(p.x), static_cast<int>(p.y));
}

bool CPdCanvasView::KeyDown(const KeyEvent& e) {
  CPDBundle* bundle = CPDBundle::GetInstance();
  // In playback the page keys are the player's (play, pause, seek): only
  // the document's print and save are taken here.
  if (bundle->isQVXMode()) return bundle->HandleDocumentKey(e);
  const unsigned short code = GetPDKeyfromUniChar(PDUniCharFromKeyEvent(e));
  // Answering false marks the key as not handled here: "a" becomes 0x61, which has no code.
  if (code == 0) return false;
  CPDBundle::GetInstance()->OnWbViewKeyDown(code);
  return true;
}

void CPdCanvasView::setCursor(const std::string& imageName, GPoint hotSpot) {
  if (imageName.empty()) return;
  std::optional<platform::gfx::Image> image = PDImageNamed(imageName);
  if (!image) return;  // an unknown picture keeps the cursor shown
  m_cursorImage = imageName;
  m_cursorHotSpot = hotSpot;
  m_cursor = platform::ui::ImageCursor{std::move(*image), hotSpot};
  updateCursor();
}

void CPdCanvasView::updateCursor() {
  if (!m_cursorImage) return;
  // The whole view: the window only asks while the mouse is over its
  // visible part, so this follows every scroll.
  m_cursorRect = bounds();
  platform::ui::ImageCursors::Set(*this, m_cursorRect, m_cursor);
}

// m_cursorImage tells whether this view has set a cursor. Without one the window's cursor is left
// alone, so repeated calls do not force the arrow.
void CPdCanvasView::clearCursor() {
  if (!m_cursorImage) return;
  platform::ui::ImageCursors::Clear(*this);
  m_cursorImage.reset();
  m_cursor = {};
  if (window()) window()->SetCursor(platform::ui::Cursor::kArrow);
}

// Only the pair (-1, -1) hides the pointer; (-1, 5) still shows it. This just records the state,
// which the next Draw picks up.
void CPdCanvasView::DrawLaserPointer(int x, int y) {
  m_bLaserNeedDraw = !(x == -1 && y == -1);
  if (m_bLaserNeedDraw) m_pLaserPoint = GPoint{static_cast<double>(x), static_cast<double>(y)};
}

void CPdCanvasView::showTip(const std::string& text) {
  m_tip = text;
  platform::ui::Tooltip::Show(*this, text, m_lastMouse);
}

// The tip goes away directly; no synthetic click, which would press
// whatever lies under it.
void CPdCanvasView::hideTip() {
  m_tip.reset();
  platform::ui::Tooltip::Hide(*this);
}

// Locks are not counted: a second call keeps the lock already held, and a single unlockFocus ends
// it.
bool CPdCanvasView::lockFocusIfCanDraw() {
  if (!m_pFocusLock) m_pFocusLock = platform::ui::FocusLock::LockFocusIfCanDraw(*this);
  return m_pFocusLock != nullptr;
}

void CPdCanvasView::unlockFocus() { m_pFocusLock.reset(); }
