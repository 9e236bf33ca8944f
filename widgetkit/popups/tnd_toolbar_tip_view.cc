/*
 * Measures, places and draws a tip balloon, and runs the panel that carries it. The manager
 * creates the panel, hands the attributes to the view, has it size and place the window, and then
 * shows it. Placing measures the text for the current style and puts the arrow's point on the
 * anchor; with auto style it may change m_direction and start again. Measuring and drawing share
 * m_direction, m_drawRect and the same margins, so these must stay in step. Closing goes from the
 * view through its delegate to the manager, which destroys the panel in a later run loop task.
 */
#include "widgetkit/popups/tnd_toolbar_tip_view.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/ui/current_context.h"
#include "platform/ui/screen.h"
#include "widgetkit/c_gradient.h"
#include "widgetkit/popups/text_block.h"
#include "widgetkit/tnd_bleb_fading_animation.h"
#include "widgetkit/tnd_host_strings.h"

extern "C" {
// Clients may use the literal text as the key, so a changed spelling here would make their value
// read as absent.
const char* const kToolTipMessageKey = "ToolTipMessageKey";
const char* const kToolTipTitleKey = "ToolTipTitleKey";
const char* const kToolTipImageKey = "ToolTipImageKey";
const char* const kToolTipHasCloseButtonKey = "ToolTipHasCloseButtonKey";
const char* const kToolTipStyleKey = "ToolTipStyleKey";
const char* const kToolTipAutoStyleKey = "ToolTipAutoStyleKey";
const char* const kToolTipWidthKey = "ToolTipWidthKey";
const char* const kToolTipVerticalAngleWidthKey = "ToolTipVerticalAngleWidthKey";
const char* const kToolTipVerticalAngleHeightKey = "ToolTipVerticalAngleHeightKey";
const char* const kToolTipVerticalAngleOffsetKey = "ToolTipVerticalAngleOffsetKey";
const char* const kToolTipHorizontalAngleWidthKey = "ToolTipHorizontalAngleWidthKey";
const char* const kToolTipHorizontalAngleHeightKey = "ToolTipHorizontalAngleHeightKey";
const char* const kToolTipHorizontalAngleOffsetKey = "ToolTipHorizontalAngleOffsetKey";
const char* const kToolTipCorneRadiusKey = "ToolTipCorneRadiusKey";
const char* const kToolTipStartColorKey = "ToolTipStartColorKey";
const char* const kToolTipEndColorKey = "ToolTipEndColorKey";
const char* const kToolTipHasNotGradientKey = "ToolTipHasNotGradientKey";
const char* const kToolTipBackgroundColorKey = "ToolTipBackgroundColorKey";
const char* const kToolTipHasOutlinerKey = "ToolTipHasOutlinerKey";
const char* const kToolTipOutlineColorKey = "ToolTipOutlineColorKey";
const char* const kToolTipMessageColorKey = "ToolTipMessageColorKey";
const char* const kToolTipFadeOutEffectKey = "ToolTipFadeOutEffectKey";
const char* const kToolTipAutoHideSecondsKey = "ToolTipAutoHideSecondsKey";
const char* const kToolTipPointKey = "ToolTipPointKey";
const char* const kToolTipParentWindowKey = "ToolTipParentWindowKey";
}

using platform::gfx::Color;
using platform::gfx::Path;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;

namespace {

// Answers null when the library has no such image.
platform::ui::ViewImage::Ptr CloseImage(const char* name) {
  auto image = widgetkit::LibraryImageNamed(std::string(name) + ".png");
  return image ? platform::ui::ViewImage::FromImage(*image) : nullptr;
}

platform::ui::TextAttributes TitleAttributes() {
  platform::ui::TextAttributes a;
  a.size = 14;
  a.bold = true;
  return a;
}

platform::ui::TextAttributes MessageAttributes(const Color& color) {
  platform::ui::TextAttributes a;
  a.size = 12;
  a.color = color;
  return a;
}

// A rounded corner: one cubic from where the edge stops to r past the
// corner, its first control point the corner itself.
void Corner(Path& p, Point corner, Point end) { p.CurveTo(corner, end, end); }

}  // namespace

// The view tree owns the button and m_closeButton only borrows it. The action may capture this
// because the button is a subview and goes with the view. It stays hidden until the attributes ask
// for it.
TndToolbarTipView::TndToolbarTipView(const Rect& frame) : View(frame) {
  auto button = std::make_unique<CUFlatButton>(Rect(8, 8, 12, 12));
  button->SetAutoresizingMask(kMinXMargin);
  button->setButtonImage_MouseDownImage_DisabledImage(CloseImage("btn_close_normal"), CloseImage("btn_close_press"),
                                                      nullptr);
  button->setMouseEnteredImage(CloseImage("btn_close_hover"));
  button->action = [this](platform::ui::Control&) { onClose(); };
  button->SetHidden(true);
  m_closeButton = static_cast<CUFlatButton*>(AddSubview(std::move(button)));
}

TndToolbarTipView::~TndToolbarTipView() {
  *alive_ = false;
  if (m_viewAnimation) m_viewAnimation->Stop();
}

// Members whose key is absent keep the value of the previous call, as the view is reused while its
// panel lives. The map itself is replaced whole, so texts, colours and image never carry over.
void TndToolbarTipView::setToolTipAttributes(const widgetkit::TipAttributes& a) {
  m_attributes = a;
  // A new show starts its own hide: the earlier one must not close it.
  hide_timer_.Cancel();
  if (m_viewAnimation) m_viewAnimation->Stop();

  if (auto v = a.Bool(kToolTipHasCloseButtonKey)) {
    m_needClose = *v;
    m_closeButton->SetHidden(!m_needClose);
  }
  if (auto v = a.Number(kToolTipStyleKey)) {
    const int style = int(*v);
    // Styles 0 to 7 have an arrow. 8 and negative numbers pass through and give a plain balloon,
    // while 9 and above become 0.
    m_direction = style < 9 ? style : 0;
  }
  if (auto v = a.Bool(kToolTipAutoStyleKey)) m_autoStyle = *v;
  if (auto v = a.Number(kToolTipWidthKey)) m_windowWidth = int(*v);
  if (auto v = a.Number(kToolTipVerticalAngleWidthKey)) m_verticalAngleWidth = float(*v);
  if (auto v = a.Number(kToolTipVerticalAngleHeightKey)) m_verticalAngleHeight = float(*v);
  if (auto v = a.Number(kToolTipVerticalAngleOffsetKey)) m_verticalAngleOffset = float(*v);
  if (auto v = a.Number(kToolTipHorizontalAngleWidthKey)) m_horizontalAngleWidth = float(*v);
  if (auto v = a.Number(kToolTipHorizontalAngleHeightKey)) m_horizontalAngleHeight = float(*v);
  if (auto v = a.Number(kToolTipHorizontalAngleOffsetKey)) m_horizontalAngleOffset = float(*v);
  if (auto v = a.Number(kToolTipCorneRadiusKey)) m_corneRadius = float(*v);
  // Unlike the settings above, the fade goes back to off when its key is absent.
  m_bFadeoutEffect = a.Bool(kToolTipFadeOutEffectKey).value_or(false);

  if (auto v = a.Number(kToolTipAutoHideSecondsKey)) {
    m_secs2Hide = int(*v);
    // Zero means the tip stays until something else closes it. The test is on the unrounded
    // number: 0.5 passes it and gives a timer of 0 seconds, 3.7 gives 3 seconds, and a negative
    // number is raised to 0.
    if (*v == 0) return;
    const int secs = std::max(m_secs2Hide, 0);
    // The weak pointer expires with the view, so a timer call that comes late does not touch a
    // dead object.
    std::weak_ptr<bool> alive = alive_;
    hide_timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::seconds(secs), {},
                                        [this, alive] {
                                          if (alive.lock()) autoHide();
                                        });
  }
}

// Does nothing once cancelPendingCloses has cleared the delegate. With the manager as delegate,
// this hands the panel over for destruction, but the view lives until a later run loop task.
void TndToolbarTipView::onClose() {
  if (m_delegate && m_delegate->respondsToCloseToolTip()) m_delegate->closeToolTip();
}

// Without the fade, or without a window to fade, the tip closes at once. Otherwise a 0.4 second
// fade runs first and its end leads to onClose through animationDidEnd.
void TndToolbarTipView::autoHide() {
  platform::ui::Window* w = tipWindow();
  if (!m_bFadeoutEffect || !w) {
    onClose();
    return;
  }
  if (m_viewAnimation) m_viewAnimation->Stop();
  m_viewAnimation =
      std::make_unique<platform::ui::WindowFadeAnimation>(w, platform::ui::WindowFadeAnimation::Effect::kFadeOut);
  m_viewAnimation->SetCurve(platform::ui::Animation::Curve::kEaseInOut);
  m_viewAnimation->SetDuration(0.4);
  m_viewAnimation->on_end = [this](platform::ui::Animation&) { animationDidEnd(); };
  m_viewAnimation->Start();
}

void TndToolbarTipView::animationDidEnd() {
  // Closing ends the panel and this view, whose animation is calling:
  // close from the run loop instead.
  std::weak_ptr<bool> alive = alive_;
  platform::RunLoop::Current().PostTask([this, alive] {
    if (alive.lock()) onClose();
  });
}

// Used when the panel is about to go. Clearing the delegate matters as much as stopping the timer:
// a close already posted by animationDidEnd still runs while the view lives, and would otherwise
// end a newer panel of the same manager.
void TndToolbarTipView::cancelPendingCloses() {
  hide_timer_.Cancel();
  if (m_viewAnimation) m_viewAnimation->Stop();
  m_delegate = nullptr;
}

// A hidden tip ignores the change of key window, so one put away with hideToolTip is not closed by
// it.
void TndToolbarTipView::windowDidChangeKeyNotification() {
  platform::ui::Window* w = tipWindow();
  if (m_delegate && w && w->IsVisible() && m_delegate->respondsToCloseToolTip()) m_delegate->closeToolTip();
}

// --- Outlines (flipped: y down) ---

Path TndToolbarTipView::createDownRightArrowBezierPath(const Rect& rect) const {
  // Here vw is half the arrow's base, vh its height and vo the gap between the rounded corner and
  // the base. The bottom edge is walked from right to left: with w 280, r 4, vo 10 and vw 8 the
  // arrow's points lie at x 266, 258 and 250.
  const double w = rect.width(), h = rect.height(), r = m_corneRadius;
  const double vh = m_verticalAngleHeight, vw = m_verticalAngleWidth, vo = m_verticalAngleOffset;
  Path p;
  p.MoveTo({r, 0});
  p.LineTo({w - r, 0});
  Corner(p, {w, 0}, {w, r});
  p.LineTo({w, h - vh - r});
  Corner(p, {w, h - vh}, {w - r, h - vh});
  p.LineTo({w - r - vo, h - vh});
  p.LineTo({w - r - vo - vw, h});
  p.LineTo({w - r - vo - 2 * vw, h - vh});
  p.LineTo({r, h - vh});
  Corner(p, {0, h - vh}, {0, h - vh - r});
  p.LineTo({0, r});
  Corner(p, {0, 0}, {r, 0});
  return p;
}

Path TndToolbarTipView::createDownLeftArrowBezierPath(const Rect& rect) const {
  const double w = rect.width(), h = rect.height(), r = m_corneRadius;
  const double vh = m_verticalAngleHeight, vw = m_verticalAngleWidth, vo = m_verticalAngleOffset;
  Path p;
  p.MoveTo({r, 0});
  p.LineTo({w - r, 0});
  Corner(p, {w, 0}, {w, r});
  p.LineTo({w, h - vh - r});
  Corner(p, {w, h - vh}, {w - r, h - vh});
  // Mirrors the right-hand arrow, still walked from right to left: with r 4, vo 10 and vw 8 the
  // points lie at x 30, 22 and 14. proposedOrigin relies on the middle one, r + vo + vw.
  p.LineTo({r + vo + 2 * vw, h - vh});
  p.LineTo({r + vo + vw, h});
  p.LineTo({r + vo, h - vh});
  p.LineTo({r, h - vh});
  Corner(p, {0, h - vh}, {0, h - vh - r});
  p.LineTo({0, r});
  Corner(p, {0, 0}, {r, 0});
  return p;
}

namespace {
// The body (0, vh, w, h - vh) from (0, vh + r) down the left side, along
// the bottom, up the right side; the top with the arrow's three points.
Path UpArrow(double w, double h, double r, double vh, const Point (&arrow)[3]) {
  // The top edge is walked from right to left, so the caller must give the arrow's points in that
  // order or the outline crosses itself.
  Path p;
  p.MoveTo({0, vh + r});
  p.LineTo({0, h - r});
  Corner(p, {0, h}, {r, h});
  p.LineTo({w - r, h});
  Corner(p, {w, h}, {w, h - r});
  p.LineTo({w, vh + r});
  Corner(p, {w, vh}, {w - r, vh});
  for (const Point& a : arrow) p.LineTo(a);
  p.LineTo({r, vh});
  Corner(p, {0, vh}, {0, vh + r});
  return p;
}

// The body (0, 0, w - hw, h) from (r, 0) along the top and down the right
// side, where the arrow's three points go; on along the bottom and up.
Path RightArrow(double w, double h, double r, double hw, const Point (&arrow)[3]) {
  // x is the body's right edge; the strip of width hw beyond it belongs to the arrow alone,
  // matching applyDrawRect.
  const double x = w - hw;
  Path p;
  p.MoveTo({r, 0});
  p.LineTo({x - r, 0});
  Corner(p, {x, 0}, {x, r});
  for (const Point& a : arrow) p.LineTo(a);
  p.LineTo({x, h - r});
  Corner(p, {x, h}, {x - r, h});
  p.LineTo({r, h});
  Corner(p, {0, h}, {0, h - r});
  p.LineTo({0, r});
  Corner(p, {0, 0}, {r, 0});
  return p;
}

// The body (hw, 0, w - hw, h) from (r + hw, 0) along the top, down the
// right side, along the bottom and up the left side with the arrow.
Path LeftArrow(double w, double h, double r, double hw, const Point (&arrow)[3]) {
  Path p;
  p.MoveTo({r + hw, 0});
  p.LineTo({w - r, 0});
  Corner(p, {w, 0}, {w, r});
  p.LineTo({w, h - r});
  Corner(p, {w, h}, {w - r, h});
  p.LineTo({hw + r, h});
  Corner(p, {hw, h}, {hw, h - r});
  for (const Point& a : arrow) p.LineTo(a);
  p.LineTo({hw, r});
  Corner(p, {hw, 0}, {hw + r, 0});
  return p;
}
}  // namespace

Path TndToolbarTipView::createUpRightArrowBezierPath(const Rect& rect) const {
  const double w = rect.width(), r = m_corneRadius, vh = m_verticalAngleHeight, vw = m_verticalAngleWidth,
               vo = m_verticalAngleOffset;
  // With w 280, r 4, vo 10 and vw 8 the point is at x 258, on the view's top edge, and the base
  // runs from 266 to 250 on the body's top.
  const Point arrow[3] = {{w - r - vo, vh}, {w - r - vo - vw, 0}, {w - r - vo - 2 * vw, vh}};
  return UpArrow(w, rect.height(), r, vh, arrow);
}

Path TndToolbarTipView::createUpLeftArrowBezierPath(const Rect& rect) const {
  const double r = m_corneRadius, vh = m_verticalAngleHeight, vw = m_verticalAngleWidth, vo = m_verticalAngleOffset;
  const Point arrow[3] = {{r + vo + 2 * vw, vh}, {r + vo + vw, 0}, {r + vo, vh}};
  return UpArrow(rect.width(), rect.height(), r, vh, arrow);
}

Path TndToolbarTipView::createRightUpArrowBezierPath(const Rect& rect) const {
  const double w = rect.width(), r = m_corneRadius, hw = m_horizontalAngleWidth, hh = m_horizontalAngleHeight,
               ho = m_horizontalAngleOffset;
  const Point arrow[3] = {{w - hw, r + ho + 2 * hh}, {w, r + ho + hh}, {w - hw, r + ho}};
  return RightArrow(w, rect.height(), r, hw, arrow);
}

Path TndToolbarTipView::createRightDownArrowBezierPath(const Rect& rect) const {
  const double w = rect.width(), h = rect.height(), r = m_corneRadius, hw = m_horizontalAngleWidth,
               hh = m_horizontalAngleHeight, ho = m_horizontalAngleOffset;
  // Measured up from the bottom: with h 100, r 4, ho 10 and hh 6 the points lie at y 74, 80 and
  // 86. The middle one is 20 above the bottom, the distance proposedOrigin subtracts for style 3.
  const Point arrow[3] = {{w - hw, h - r - ho - 2 * hh}, {w, h - r - ho - hh}, {w - hw, h - r - ho}};
  return RightArrow(w, h, r, hw, arrow);
}

Path TndToolbarTipView::createLeftUpArrowBezierPath(const Rect& rect) const {
  const double r = m_corneRadius, hw = m_horizontalAngleWidth, hh = m_horizontalAngleHeight,
               ho = m_horizontalAngleOffset;
  const Point arrow[3] = {{hw, r + ho}, {0, r + ho + hh}, {hw, r + ho + 2 * hh}};
  return LeftArrow(rect.width(), rect.height(), r, hw, arrow);
}

Path TndToolbarTipView::createLeftDownArrowBezierPath(const Rect& rect) const {
  const double h = rect.height(), r = m_corneRadius, hw = m_horizontalAngleWidth, hh = m_horizontalAngleHeight,
               ho = m_horizontalAngleOffset;
  // Runs from the bottom up, as LeftArrow climbs the left side: with h 100, r 4, ho 10 and hh 6,
  // at y 86, 80 and 74.
  const Point arrow[3] = {{hw, h - r - ho}, {0, h - r - ho - hh}, {hw, h - r - ho - 2 * hh}};
  return LeftArrow(rect.width(), h, r, hw, arrow);
}

Path TndToolbarTipView::createNoneArrowBezierPath(const Rect& rect) const {
  const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  // The radius is held to half the shorter side, so opposite corners cannot overlap: a 280 by 20
  // tip with radius 12 gets 10.
  const double r = std::min<double>(m_corneRadius, std::min(w, h) / 2);
  Path p;
  p.MoveTo({x + r, y});
  p.LineTo({x + w - r, y});
  p.ArcToPoint({x + w, y}, {x + w, y + r}, r);
  p.LineTo({x + w, y + h - r});
  p.ArcToPoint({x + w, y + h}, {x + w - r, y + h}, r);
  p.LineTo({x + r, y + h});
  p.ArcToPoint({x, y + h}, {x, y + h - r}, r);
  p.LineTo({x, y + r});
  p.ArcToPoint({x, y}, {x + r, y}, r);
  p.Close();
  return p;
}

// The style numbers are shared with applyDrawRect, proposedOrigin and the tables in
// autoResetStyle, so a change of numbering must be made in all of them.
Path TndToolbarTipView::outlineForStyle(int style, const Rect& r) const {
  switch (style) {
    case 0: return createLeftUpArrowBezierPath(r);
    case 1: return createLeftDownArrowBezierPath(r);
    case 2: return createRightUpArrowBezierPath(r);
    case 3: return createRightDownArrowBezierPath(r);
    case 4: return createUpLeftArrowBezierPath(r);
    case 5: return createUpRightArrowBezierPath(r);
    case 6: return createDownLeftArrowBezierPath(r);
    case 7: return createDownRightArrowBezierPath(r);
    default: return createNoneArrowBezierPath(r);
  }
}

// --- Measuring and drawing ---

void TndToolbarTipView::applyDrawRect(const Rect& b) {
  // Leaves the body without the arrow's strip. A 280 by 99 view with vh 10 and style 4 gives (0,
  // 10, 280, 89). The icon and text positions are taken from this rectangle, so it must be set
  // again whenever the style or the bounds change.
  const double hw = m_horizontalAngleWidth, vh = m_verticalAngleHeight;
  switch (m_direction) {
    case 0: case 1: m_drawRect = Rect(hw, 0, b.width() - hw, b.height()); break;
    case 2: case 3: m_drawRect = Rect(0, 0, b.width() - hw, b.height()); break;
    case 4: case 5: m_drawRect = Rect(0, vh, b.width(), b.height() - vh); break;
    case 6: case 7: m_drawRect = Rect(0, 0, b.width(), b.height() - vh); break;
    default: m_drawRect = b; break;
  }
}

Point TndToolbarTipView::iconOrigin(double image_height) const {
  // The extra 12 is the close button's width. The icon is centred on the body, not on the view, so
  // an arrow above or below does not shift it.
  return {m_drawRect.x() + 10 + (m_needClose ? 12 : 0), m_drawRect.y() + (m_drawRect.height() - image_height) * 0.5};
}

double TndToolbarTipView::columnX() const {
  auto image = m_attributes.Image(kToolTipImageKey);
  const double iw = image ? image->size().width : 0;
  // Text starts 8 past the icon. In a body at x 0 with a close button and an image 32 wide, the
  // icon covers 22 to 54 and the text starts at 62; with neither, at 18.
  return m_drawRect.x() + (m_needClose ? 22 : 10) + iw + 8;
}

double TndToolbarTipView::columnWidth() const {
  auto image = m_attributes.Image(kToolTipImageKey);
  const double iw = image ? image->size().width : 0;
  // What remains of the body for text, and the width at which lines wrap. For a body 280 wide with
  // a close button and a 32 wide image it is 204, so text starting at 62 ends at 266.
  return m_drawRect.width() - 10 - (m_needClose ? 20 : 0) - iw - 14;
}

void TndToolbarTipView::calcViewHeigh() {
  const Rect b = bounds();
  applyDrawRect(b);
  const double width = columnWidth();
  const auto title = m_attributes.String(kToolTipTitleKey);
  const auto message = m_attributes.String(kToolTipMessageKey);
  const bool has_title = title && !title->empty();
  // The margins drawDetail uses: 16 above and 16 below, plus 10 between title and message when
  // there is a title. A title 17 tall and a message 30 tall give 89.
  double s = has_title ? 42 : 32;
  if (has_title) s += widgetkit::TextBlock(*title, TitleAttributes(), width).Height();
  if (message && !message->empty())
    s += widgetkit::TextBlock(*message, MessageAttributes(Color::Black()), width).Height();
  if (s > 20) {
    m_heightAfterDraw = int(s);
    // The body is lower than the view just when the arrow is above or below; the arrow's height is
    // then added, so 89 with vh 10 becomes 99. Side arrows take width instead.
    if (b.height() > m_drawRect.height()) m_heightAfterDraw = int(m_heightAfterDraw + m_verticalAngleHeight);
  }
}

void TndToolbarTipView::Draw(platform::gfx::Context& ctx, const Rect&) { drawDetail(ctx); }

void TndToolbarTipView::drawDetail(platform::gfx::Context& ctx) {
  // CGradient is given no context below, so ctx is made the current one for it.
  platform::ui::ScopedCurrentContext current(&ctx);
  const Rect b = bounds();
  Color start{0.97647, 0.97255, 0.60784, 1}, end = Color::White();
  const auto sc = m_attributes.Colour(kToolTipStartColorKey), ec = m_attributes.Colour(kToolTipEndColorKey);
  // Both colours are needed; one alone is ignored and the default gradient stays.
  if (sc && ec) start = *sc, end = *ec;

  const Path outline = outlineForStyle(m_direction, b);
  // Must come before iconOrigin, columnX and columnWidth, which read m_drawRect.
  applyDrawRect(b);

  ctx.Save();
  ctx.BeginPath();
  outline.AddTo(ctx);
  // The clip stays until the Restore after the texts, so fill, image and text are all cut to the
  // outline. The stroke is centred on the same outline, so just its inner half shows.
  ctx.ClipToPath();

  const auto flat = m_attributes.Colour(kToolTipBackgroundColorKey);
  // The presence of the key decides, not its value, and the background colour must be there as
  // well.
  if (m_attributes.Has(kToolTipHasNotGradientKey) && flat) {
    ctx.SetFillColor(*flat);
    ctx.FillRect(b);
  } else {
    CGradient(start, end).fillRect_angle(b, 270);
  }

  const auto stroke = m_attributes.Colour(kToolTipOutlineColorKey);
  if (m_attributes.Has(kToolTipHasOutlinerKey) && stroke) {
    ctx.BeginPath();
    outline.AddTo(ctx);
    ctx.SetStrokeColor(*stroke);
    ctx.StrokePath();
  }

  double iw = 0;
  if (auto image = m_attributes.Image(kToolTipImageKey)) {
    const auto size = image->size();
    iw = size.width;
    const Point o = iconOrigin(size.height);
    // Upright in the flipped view.
    ctx.Save();
    // The origin goes to the image's bottom edge before y is turned over: with o.y 20 and height
    // 32 drawing starts at 52 and runs up to 20.
    ctx.Translate(o.x, o.y + size.height);
    ctx.Scale(1, -1);
    image->Draw(ctx, Rect(0, 0, size.width, size.height), Rect(), platform::ui::ViewImage::Operation::kSourceOver, 1.0);
    ctx.Restore();
  }
  (void)iw;

  const double x = columnX(), width = columnWidth();
  double title_height = 0;
  const auto title = m_attributes.String(kToolTipTitleKey);
  const bool has_title = title && !title->empty();
  if (has_title) {
    widgetkit::TextBlock t(*title, TitleAttributes(), width);
    title_height = t.Height();
    t.DrawAt(ctx, {x, m_drawRect.y() + 16});
  }
  double message_height = 0;
  const auto message = m_attributes.String(kToolTipMessageKey);
  if (message && !message->empty()) {
    widgetkit::TextBlock m(*message, MessageAttributes(m_attributes.Colour(kToolTipMessageColorKey).value_or(Color::Black())),
                           width);
    message_height = m.Height();
    // With a title 17 tall the message starts 43 below the body's top; without one it starts at
    // 16, where the title would be.
    m.DrawAt(ctx, {x, m_drawRect.y() + 16 + (has_title ? title_height + 10 : 0)});
  }
  ctx.Restore();

  // The same sum as in calcViewHeigh, so a changed margin has to be changed in both.
  const double s = title_height + message_height + (has_title ? 42 : 32);
  if (s > 20) {
    m_heightAfterDraw = int(s);
    if (b.height() > m_drawRect.height()) m_heightAfterDraw = int(m_heightAfterDraw + m_verticalAngleHeight);
  }
}

// --- Placement ---

Point TndToolbarTipView::anchor() const {
  if (auto p = m_attributes.PointValue(kToolTipPointKey)) return *p;
  return Screen::PointToYUp(Screen::PointerLocation());
}

// Gives the window's bottom-left corner that puts the arrow's point on a. Style 0 has its point r
// + ho + hh below the top: with H 100, r 4, ho 10 and hh 6 the window starts 80 below the anchor;
// style 1 starts 20 below it. Without an arrow the corner itself is on the anchor.
Point TndToolbarTipView::proposedOrigin(Point a, double W, double H) const {
  const double r = m_corneRadius, hh = m_horizontalAngleHeight, ho = m_horizontalAngleOffset;
  const double vw = m_verticalAngleWidth, vo = m_verticalAngleOffset;
  switch (m_direction) {
    case 0: return {a.x, a.y - (H - hh - ho - r)};
    case 1: return {a.x, a.y - (hh + ho + r)};
    case 2: return {a.x - W, a.y - (H - hh - ho - r)};
    case 3: return {a.x - W, a.y - (hh + ho + r)};
    case 4: return {a.x - (vw + r + vo), a.y - H};
    case 5: return {a.x - (W - vw - r - vo), a.y - H};
    case 6: return {a.x - (vo + r + vw), a.y};
    case 7: return {a.x - (W - vo - r - vw), a.y};
    default: return a;
  }
}

void TndToolbarTipView::replaceTrackingRect(const Rect& r) {
  // Removing the old area first keeps one at a time, however often the tip is placed.
  if (m_trackingRectTag) RemoveTrackingArea(m_trackingRectTag);
  m_trackingRectTag = AddTrackingArea(r, platform::ui::TrackingArea::kEnteredAndExited);
}

void TndToolbarTipView::sizeToFit() { place(true); }
void TndToolbarTipView::updateOrigin() { place(false); }

void TndToolbarTipView::place(bool resize) {
  platform::ui::Window* w = tipWindow();
  if (!w) return;
  // autoResetStyle calls back into this method. The outermost call alone resets the list of tried
  // styles, which is what makes the search end.
  const bool outer = !placing_;
  if (outer) {
    placing_ = true;
    resize_ = resize;
    tried_styles_.clear();
    placements_ = 0;
  }
  ++placements_;
  const Rect start = Screen::RectToYUp(w->screen_frame());
  // The width goes first: calcViewHeigh wraps the text to the view's bounds, so measuring before
  // this would give the height for the old width.
  if (resize && start.width() != m_windowWidth)
    w->SetScreenFrame(Screen::RectFromYUp(Rect(start.x(), start.y(), m_windowWidth, start.height())));
  const Point a = anchor();
  calcViewHeigh();
  const double H = m_heightAfterDraw, W = w->size().width;
  // The change of width may have moved the button through its resizing mask.
  if (resize) m_closeButton->SetFrameOrigin({8, 8});
  Point origin = proposedOrigin(a, W, H);
  bool placed = false;
  if (m_autoStyle) {
    // The current style is marked before the search, so a table that leads back to it ends the
    // search instead of looping.
    tried_styles_.insert(m_direction);
    placed = autoResetStyle(&origin);
  }
  // When placed is true, a nested call has already set the frame for another style, and the origin
  // here belongs to the old one.
  if (!placed) {
    if (resize) {
      w->SetScreenFrame(Screen::RectFromYUp(Rect(origin.x, origin.y, W, H)));
      replaceTrackingRect(Rect(0, 0, W, H));
    } else {
      const Rect now = Screen::RectToYUp(w->screen_frame());
      w->SetScreenFrame(Screen::RectFromYUp(Rect(origin.x, origin.y, now.width(), now.height())));
      replaceTrackingRect(Rect(0, 0, start.width(), start.height()));
    }
    SetNeedsDisplay();
  }
  if (outer) placing_ = false;
}

// Answers true when it changed the style and the window has been placed by a nested call. On false
// the caller still has to place the window, at the origin as it may have been corrected here.
// Edges are compared with the main screen's size, from 0 up.
bool TndToolbarTipView::autoResetStyle(Point* origin) {
  platform::ui::Window* w = tipWindow();
  if (!w || !origin) return false;
  const platform::gfx::Size screen = Screen::MainFrame().size;
  const double SW = screen.width, SH = screen.height;
  const double W = w->size().width, H = m_heightAfterDraw;
  double& x = origin->x;
  double& y = origin->y;
  const bool left = x < 0, low = y < 0, right = x + W > SW, high = y + H > SH;

  // New style by old style (-1: unchanged) for the first condition that
  // holds; some styles are corrected in place instead.
  struct Row { int next[9]; };
  static constexpr Row kLeftLow{{1, -1, 1, 6, 0, 6, -1, 6, -1}};
  static constexpr Row kLeftHigh{{-1, 0, 4, 4, -1, 4, 0, 0, -1}};
  static constexpr Row kRightLow{{3, 7, 3, -1, 7, 3, 7, -1, -1}};
  static constexpr Row kRightHigh{{5, 5, -1, 2, 5, -1, 5, 2, -1}};
  static constexpr Row kRight{{2, 3, -1, -1, 5, 2, 7, 2, -1}};
  static constexpr Row kHigh{{4, 0, 4, 2, -1, -1, 4, 5, -1}};
  static constexpr Row kLeft{{-1, -1, 0, 1, 0, 4, 0, 6, -1}};
  static constexpr Row kLow{{1, 6, 3, 6, 6, 7, -1, -1, -1}};

  const int style = m_direction;
  // Guards the table index, since a negative style can come from the attributes.
  if (style < 0 || style > 8) return false;
  const Row* row = nullptr;
  // Corners are tested before single edges and the first match wins. On a screen 1440 wide, a tip
  // of style 0 and width 280 at x 1300 would end at 1580, so kRight gives style 2, which puts it
  // left of the anchor at 1020.
  if (left && low) row = &kLeftLow;
  else if (left && high) row = &kLeftHigh;
  else if (right && low) row = &kRightLow;
  else if (right && high) row = &kRightHigh;
  else if (right) {
    row = &kRight;
    // The body is already left of the anchor, so no other side helps. The tip is pushed back to
    // the screen's edge and its arrow no longer meets the anchor.
    if (style == 2 || style == 3) x = SW - W;
  } else if (high) {
    row = &kHigh;
    if (style == 4 || style == 5) y = SH - H;
  } else if (left) {
    row = &kLeft;
    if (style == 0 || style == 1) x = 0;
  } else if (low) {
    row = &kLow;
    if (style == 6 || style == 7) y = 0;
  }
  if (!row) return false;
  const int next = row->next[style];
  if (next < 0) return false;
  if (tried_styles_.count(next)) {
    // No style fits (the tip is larger than the screen): this one stays,
    // kept on the screen as far as it can be.
    x = std::max(0.0, std::min(x, SW - W));
    // The outer max wins when the tip is too tall: with SH 900 and H 1000 the min is at most -100
    // and y becomes 0, which keeps the bottom edge on the screen.
    y = std::max(0.0, std::min(y, SH - H));
    return false;
  }
  // The new style stays after placing, so a later updateOrigin starts from it and not from the
  // style the client asked for.
  m_direction = next;
  if (placing_) {
    // A full new pass is needed, as a side arrow narrows the text column and an arrow above or
    // below adds height.
    place(resize_);
  } else {
    tried_styles_.clear();
    sizeToFit();
  }
  return true;
}

void TndToolbarTipView::setTipOrigin(Point screen_point) {
  // Stored in the attributes so that later placements use this point too.
  if (!m_attributes.empty()) m_attributes.Set(kToolTipPointKey, screen_point);
  updateOrigin();
}

// --- The manager ---

namespace {
std::mutex g_shared_lock;
std::unique_ptr<TndToolTipManager>& Shared() {
  // The holder is never deleted, so no panel is torn down by static destruction at exit. Callers
  // hold g_shared_lock while they use it.
  static auto* shared = new std::unique_ptr<TndToolTipManager>();
  return *shared;
}
}  // namespace

TndToolTipManager& TndToolTipManager::sharedManager() {
  std::lock_guard<std::mutex> lock(g_shared_lock);
  if (!Shared()) Shared() = std::make_unique<TndToolTipManager>();
  return *Shared();
}

void TndToolTipManager::ResetSharedManagerForTesting() {
  std::lock_guard<std::mutex> lock(g_shared_lock);
  // The manager's destructor runs under the lock, which is not recursive, so nothing it calls may
  // ask for sharedManager.
  Shared().reset();
}

TndToolTipManager::~TndToolTipManager() {
  if (m_tipPanel) {
    // Pending closes are cut off first because the view's delegate is this dying manager. The
    // panel is then destroyed at once, not in a later task as in endPanel.
    if (view_) view_->cancelPendingCloses();
    if (platform::ui::Window* parent = m_tipPanel->parent_window()) parent->RemoveChildWindow(m_tipPanel.get());
    m_tipPanel.reset();
  }
}

void TndToolTipManager::createPanel() {
  // One panel serves repeated shows until endPanel gives it up.
  if (m_tipPanel) return;
  m_tipPanel = platform::ui::Window::Create({280, 20});
  m_tipPanel->SetStyleMask(platform::ui::kNonactivatingPanelMask);
  m_tipPanel->SetScreenFrame(Screen::RectFromYUp(Rect(110, 110, 280, 20)));
  m_tipPanel->SetCanBecomeKey(false);
  m_tipPanel->SetHidesOnDeactivate(false);
  // A clear, non-opaque window without a shadow leaves just the balloon's outline to be seen; the
  // view paints nothing outside it.
  m_tipPanel->SetBackgroundColor(Color::Clear());
  m_tipPanel->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kModalPanelWindowLevelKey));
  m_tipPanel->SetAlphaValue(1.0);
  m_tipPanel->SetOpaque(false);
  m_tipPanel->SetHasShadow(false);
  auto view = std::make_unique<TndToolbarTipView>(Rect(0, 0, 280, 20));
  view->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  view->setDelegate(this);
  // The panel owns the view and view_ is borrowed, so it must be cleared whenever the panel is
  // given up.
  view_ = static_cast<TndToolbarTipView*>(m_tipPanel->content_view().AddSubview(std::move(view)));
}

void TndToolTipManager::showToolTipWithAttributes(const widgetkit::TipAttributes& attributes) {
  createPanel();
  if (platform::ui::Window* parent = attributes.WindowValue(kToolTipParentWindowKey))
    parent->AddChildWindow(m_tipPanel.get());
  if (m_tipPanel->IsVisible()) {
    // A fade that was under way may have left the panel partly transparent. It is hidden while the
    // content changes, so the old frame is not seen with the new text.
    m_tipPanel->SetAlphaValue(1.0);
    m_tipPanel->Hide();
  }
  // The order matters: sizeToFit measures with the attributes just set, and the panel is shown
  // after it has its final frame.
  view_->setToolTipAttributes(attributes);
  view_->sizeToFit();
  m_tipPanel->Show();
}

// Moving the panel out leaves m_tipPanel null at once, so a show that follows makes a new panel
// and a second close does nothing.
void TndToolTipManager::endPanel(bool order_out) {
  if (!m_tipPanel) return;
  if (view_) view_->cancelPendingCloses();
  if (platform::ui::Window* parent = m_tipPanel->parent_window()) parent->RemoveChildWindow(m_tipPanel.get());
  if (order_out) m_tipPanel->Hide();
  // The close may come from the panel's own button or timer: the panel
  // and its view go once that has returned.
  auto doomed = std::make_shared<std::unique_ptr<platform::ui::Window>>(std::move(m_tipPanel));
  // The shared pointer wraps the move-only owner so that the task can be copied.
  platform::RunLoop::Current().PostTask([doomed] { doomed->reset(); });
  view_ = nullptr;
}

void TndToolTipManager::closeToolTip() { endPanel(true); }

// Keeps the panel, its content and a running hide timer, so the tip may still be closed while it
// is hidden.
void TndToolTipManager::hideToolTip() {
  if (m_tipPanel) m_tipPanel->Hide();
}

// Brings back a hidden panel as it was, without measuring or placing it again.
void TndToolTipManager::viriableToolTip() {
  if (m_tipPanel && !m_tipPanel->IsVisible()) m_tipPanel->Show();
}

void TndToolTipManager::setTipOrigin(Point screen_point) {
  if (m_tipPanel && view_) view_->setTipOrigin(screen_point);
}

// Does not hide the panel itself; it goes when the posted task destroys it.
void TndToolTipManager::releaseToolTip() { endPanel(false); }

// A close may have come before the animation's end, hence the test for the panel.
void TndToolTipManager::animationDidEnd(TndBlebFadingAnimation*) {
  if (!m_tipPanel) return;
  m_tipPanel->SetAlphaValue(1.0);
  endPanel(true);
}
