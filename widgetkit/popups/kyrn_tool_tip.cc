/*
 * Sizes, places, shows and fades one tooltip window. The static shows make the shared instance on
 * demand and hand over to an instance show, which sets the field's text, sizes the window, then
 * calls Place and Front. The size has to be set before Place, which reads it back from the window.
 * check_timer_ decides when hiding starts; hide_timer_ then calls close step by step until the
 * window is gone.
 */
#include "widgetkit/popups/kyrn_tool_tip.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_layout.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::Screen;

namespace {

// Null until the first show and again after release, so users of the pointer test it first.
KYRNToolTip*& Shared() {
  static KYRNToolTip* tip = nullptr;
  return tip;
}

const Color kPaleYellow{1.0, 0.96, 0.76, 1};
constexpr double kWrapWidth = 400;

}  // namespace

// The colour is replaced along with the text: a call without one turns an earlier coloured text
// back to black.
void KYRNToolTipTextField::setStringValue(const std::string& text, std::optional<Color> colour) {
  text_ = text;
  colour_ = colour;
  SetNeedsDisplay();
}

void KYRNToolTipTextField::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  if (!text_.empty()) {
    platform::ui::TextAttributes a;
    a.family = font_.family;
    a.size = font_.size;
    a.color = colour_.value_or(Color::Black());
    platform::ui::StyledText styled;
    styled.AppendUtf8(text_, a);
    platform::ui::TextLayout layout(styled);
    layout.SetWidth(bounds().width());
    layout.Draw(ctx, 0, bounds().height(), 0, 0, Color::Black());
  }
  ctx.SetStrokeColor(border_.value_or(Color{0.925, 0.925, 0.925, 1}));
  ctx.SetLineWidth(1);
  ctx.StrokeRect(dirty.Inset(0.5, 0.5));
}

KYRNToolTip::KYRNToolTip() { Build(std::nullopt, std::nullopt); }

KYRNToolTip::KYRNToolTip(std::optional<Color> background, std::optional<Color>, std::optional<Color> border) {
  Build(background, border);
}

// Both timers' callbacks hold a bare this, so neither may fire once the object is gone.
KYRNToolTip::~KYRNToolTip() {
  hide_timer_.Cancel();
  check_timer_.Cancel();
}

void KYRNToolTip::Build(std::optional<Color> background, std::optional<Color> border) {
  window_ = platform::ui::Window::Create({100, 20});
  window_->SetBorderless(true);
  window_->SetOpaque(false);
  window_->SetAlphaValue(0.95);
  window_->SetBackgroundColor(background.value_or(kPaleYellow));
  window_->SetHasShadow(true);
  window_->SetLevel(platform::ui::Window::kStatusLevel);
  window_->SetHidesOnDeactivate(true);
  window_->SetCanBecomeKey(false);
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(100, 100, 100, 20)));
  // It takes no mouse: every event goes by.
  window_->mouse_monitor = [](const platform::ui::MouseEvent&) { return true; };
  auto field = std::make_unique<KYRNToolTipTextField>(Rect(0, 0, 100, 20));
  // The field follows the window's content, so the shows only have to resize the window.
  field->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  field->setBorderColor(border);
  field_ = static_cast<KYRNToolTipTextField*>(window_->content_view().AddSubview(std::move(field)));
}

Rect KYRNToolTip::frame() const { return Screen::RectToYUp(window_->screen_frame()); }

Size KYRNToolTip::OneLine(const std::string& text) const {
  auto& m = platform::gfx::TextMeasurer::Current();
  const auto metrics = m.Metrics(field_->font());
  return {m.Width(text, field_->font()), metrics.ascent + metrics.descent + metrics.leading};
}

// The width is that of the widest line: if wrapping at 400 leaves no line longer than 372, the
// result is 372.
Size KYRNToolTip::Wrapped(const std::string& text) const {
  platform::ui::TextAttributes a;
  a.family = field_->font().family;
  a.size = field_->font().size;
  platform::ui::StyledText styled;
  styled.AppendUtf8(text, a);
  platform::ui::TextLayout layout(styled);
  layout.SetWidth(kWrapWidth);
  double used = 0;
  for (const auto& p : layout.Paragraphs())
    for (const auto& line : p.lines) used = std::max(used, line.width);
  return {used, layout.Height()};
}

// Works in y-up coordinates, and a null point counts as (0, 0). w and h only decide the position;
// the frame keeps the window's own size. On a screen 1440 wide, a point at x 1400 with w 120 gives
// x = 1440 - 120 = 1320.
void KYRNToolTip::Place(const Point* p, double w, double h, bool centre_at_zero, bool centre_vertically) {
  const Point at = p ? *p : Point{};
  const Rect screen = Screen::MainFrame();
  const Size content = window_->size();
  const double iw = std::trunc(w), ih = std::trunc(h);
  // A zero or null point means the middle of the screen only for callers that ask for it; for the
  // others it is the bottom left corner.
  if (centre_at_zero && at.x == 0 && at.y == 0) {
    window_->SetScreenFrame(Rect((screen.width() - content.width) / 2, (screen.height() - content.height) / 2,
                                 content.width, content.height));
    return;
  }
  double x = at.x + iw > screen.width() ? screen.width() - iw : std::max(0.0, at.x);
  double y;
  if (centre_vertically) {
    y = at.y - std::trunc(h * 0.5);
  } else {
    // The tooltip goes under the point unless that falls off the bottom: at.y 10 with ih 17 gives
    // -7, so y becomes 10 and it sits above.
    y = at.y - ih;
    if (y < 0) y = at.y;
  }
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(x, y, content.width, content.height)));
}

// An earlier text may still be fading, so that timer stops and the alpha goes back to 0.95. User
// data is cleared too, so it has to be set after the show it belongs to.
void KYRNToolTip::Front() {
  hide_timer_.Cancel();
  hide_timer_ = {};
  window_->SetAlphaValue(0.95);
  window_->Show();
  user_data_ = 0;
}

void KYRNToolTip::ShowAutoHiding(const std::string& text, const Point* p, std::optional<Color> colour) {
  field_->setStringValue(text, colour);
  const Size s = OneLine(text);
  // The 20 points are room beside the text: a text 80 wide gets a window 100 wide.
  double w = s.width + 20, h = s.height + 1;
  if (s.width <= kWrapWidth) {
    window_->SetSize({w, h});
  } else {
    const Size r = Wrapped(text);
    window_->SetSize({kWrapWidth, r.height});
    w = r.width + 20;
    h = r.height + 1;
  }
  Place(p, w, h, colour.has_value(), false);
  window_->Show();
  if (!check_timer_.IsActive())
    check_timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(200),
                                         std::chrono::milliseconds(200), [this] { checkMouseLocation(); });
  // checkMouseLocation compares with this position, so it is taken anew for each text.
  mouse_location_ = Screen::PointerLocation();
  Front();
}

void KYRNToolTip::setString_ptScreen_timeoutMilliseconds_instance(const std::string& text, const Point* p, int ms) {
  field_->setStringValue(text);
  const Size s = OneLine(text);
  double w = s.width + 20, h = s.height + 1;
  if (s.width <= kWrapWidth) {
    window_->SetSize({w, h});
  } else {
    const Size r = Wrapped(text);
    window_->SetSize({kWrapWidth, r.height + 1});
    w = r.width + 20;
    h = r.height + 1;
  }
  Place(p, w, h, true, true);
  // Whole seconds from a second on; a shorter timeout waits what it asks
  // (at least 50 ms) instead of a zero interval that would spin.
  const int wait_ms = ms >= 1000 ? ms / 1000 * 1000 : std::max(ms, 50);
  // A timeout of 2700 waits 2700 / 1000 * 1000 = 2000 ms, and one of 20 waits 50. The new timer
  // takes the place of a pointer watch left by an earlier show.
  check_timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(wait_ms),
                                       std::chrono::milliseconds(wait_ms), [this] { checkTimeout(); });
  Front();
}

void KYRNToolTip::setNotAutoHideString_ptScreen_instance(const std::string& text, const Point* p) {
  field_->setStringValue(text);
  double w, h;
  if (text.empty()) {
    window_->SetSize({1, 1});
    w = 5;
    h = 1;
  } else {
    const Size s = OneLine(text);
    if (s.width <= kWrapWidth) {
      window_->SetSize({s.width + 5, s.height + 1});
      w = s.width + 5;
      h = s.height + 1;
    } else {
      const Size r = Wrapped(text);
      window_->SetSize({r.width + 1, r.height + 1});
      w = r.width + 5;
      h = r.height + 1;
    }
  }
  Place(p, w, h, false, false);
  // A watch or timeout left by an earlier show would otherwise hide this text.
  check_timer_.Cancel();
  check_timer_ = {};
  Front();
}

void KYRNToolTip::StartFade() {
  // Once the pointer has moved, the watch calls this every 200 ms; a fade already running is left
  // alone.
  if (hide_timer_.IsActive()) return;
  hide_timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(50),
                                      std::chrono::milliseconds(50), [this] { close(); });
}

// One step of the fade, not the whole of it. From 0.95, eleven steps of 0.08 lead to 0.07 and the
// twelfth call hides the window, about 0.6 s after StartFade.
void KYRNToolTip::close() {
  if (!window_->IsVisible()) return;
  if (window_->alpha_value() > 0.1) {
    window_->SetAlphaValue(window_->alpha_value() - 0.08);
  } else {
    window_->Hide();
    // Gone: its fade is over.
    hide_timer_.Cancel();
    hide_timer_ = {};
  }
  user_data_ = 0;
}

void KYRNToolTip::checkTimeout() {
  ++checks_;
  if (!window_->IsVisible()) return;
  check_timer_.Cancel();
  check_timer_ = {};
  StartFade();
}

void KYRNToolTip::checkMouseLocation() {
  ++checks_;
  if (!window_->IsVisible()) return;
  if (Screen::PointerLocation() != mouse_location_) StartFade();
}

KYRNToolTip* KYRNToolTip::shared() { return Shared(); }

void KYRNToolTip::setString_ptScreen(const std::string& text, const Point* p) {
  if (!Shared()) Shared() = new KYRNToolTip();
  Shared()->ShowAutoHiding(text, p, std::nullopt);
}

void KYRNToolTip::setString_ptScreen_withBackgroundColor_withTextColor_withBorderColor(
    const std::string& text, const Point* p, std::optional<Color> background, std::optional<Color> text_colour,
    std::optional<Color> border) {
  if (!Shared()) Shared() = new KYRNToolTip(background, text_colour, border);
  // Black stands in for a missing colour, so a colour is always passed and a zero point is
  // centred.
  Shared()->ShowAutoHiding(text, p, text_colour.value_or(Color::Black()));
}

void KYRNToolTip::setString_ptScreen_timeoutMilliseconds(const std::string& text, const Point* p, int ms) {
  if (!Shared()) Shared() = new KYRNToolTip();
  Shared()->setString_ptScreen_timeoutMilliseconds_instance(text, p, ms);
}

void KYRNToolTip::setNotAutoHideString_ptScreen(const std::string& text, const Point* p) {
  if (!Shared()) Shared() = new KYRNToolTip();
  Shared()->setNotAutoHideString_ptScreen_instance(text, p);
}

bool KYRNToolTip::isVisible() { return Shared() && Shared()->window_->IsVisible(); }

void KYRNToolTip::hide() {
  if (Shared()) Shared()->window_->Hide();
}

// Deleting null does nothing, so a release without a tooltip is harmless; the next show makes a
// new one.
void KYRNToolTip::release() {
  delete Shared();
  Shared() = nullptr;
}

void KYRNToolTip::setUserData(long data) {
  if (Shared()) Shared()->user_data_ = data;
}

long KYRNToolTip::userData() { return Shared() ? Shared()->user_data_ : 0; }
