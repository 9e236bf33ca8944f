/*
 * Paints gradients and plain colours and shortens text to a width. The gradient fills share one
 * pattern: they take the current context, leave at once if there is none or nothing to paint, clip
 * to the rectangle and draw a copy of the gradient extended past its ends. Gradients are shared by
 * pointer, and adding a stop builds a new one. The truncation helper works by itself, measuring
 * one candidate after another.
 */
#include "widgetkit/c_gradient.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/current_context.h"
#include "platform/ui/styled_text.h"

using platform::gfx::Gradient;
using platform::gfx::GradientStop;
using platform::gfx::Point;
using platform::gfx::Rect;

std::shared_ptr<CGradient> CGradient::gradientWithBeginningColor_endingColor(const Color& begin, const Color& end) {
  return std::make_shared<CGradient>(begin, end);
}

CGradient::CGradient(const Color& begin, const Color& end) { gradient_.stops = {{0, begin}, {1, end}}; }

CGradient::CGradient(const std::vector<Color>& colors, const std::vector<float>& locations) {
  // Surplus entries of the longer list are dropped.
  const size_t n = std::min(colors.size(), locations.size());
  for (size_t i = 0; i < n; ++i) gradient_.stops.push_back({locations[i], colors[i]});
}

std::shared_ptr<CGradient> CGradient::addColorStop_atPosition(const Color& color, float position) const {
  std::vector<Color> colors;
  std::vector<float> locations;
  colors.reserve(gradient_.stops.size() + 1);
  locations.reserve(gradient_.stops.size() + 1);
  bool placed = false;
  for (const GradientStop& s : gradient_.stops) {
    // With stops at 0, 0.5 and 1, a new one at 0.5 goes in before 1, after its equal.
    if (!placed && s.offset > position) {
      colors.push_back(color);
      locations.push_back(position);
      placed = true;
    }
    colors.push_back(s.color);
    locations.push_back(float(s.offset));
  }
  // No stop lies beyond position, or there are no stops: the new one goes last.
  if (!placed) {
    colors.push_back(color);
    locations.push_back(position);
  }
  return std::make_shared<CGradient>(colors, locations);
}

namespace {

// Fills the clip with the ends' colours past them, as a filled shape shows.
Gradient Extended(const Gradient& g) {
  Gradient out = g;
  out.extend_start = out.extend_end = true;
  return out;
}

}  // namespace

void CGradient::fillRect_angle(const Rect& rect, float angle) const {
  platform::gfx::Context* ctx = platform::ui::CurrentContext();
  if (!ctx || rect.IsEmpty() || gradient_.stops.empty()) return;
  const double a = double(angle) * 3.141592653589793 / 180.0;
  const double dx = std::cos(a), dy = std::sin(a);
  // Half the rectangle's extent along the direction: the corners lie on
  // the end lines.
  const double half = (std::fabs(rect.width() * dx) + std::fabs(rect.height() * dy)) / 2;
  const Point c{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
  ctx->Save();
  // The extended gradient has no end of its own, so the clip is what confines it to rect; Save and
  // Restore keep that clip from later drawing.
  ctx->ClipToRect(rect);
  // For a rectangle 100 by 50, angle 0 gives half = 50 and angle 90 gives 25, so the line spans
  // just the extent in its direction.
  ctx->DrawLinearGradient(Extended(gradient_), {c.x - dx * half, c.y - dy * half}, {c.x + dx * half, c.y + dy * half});
  ctx->Restore();
}

void CGradient::radialFillRect(const Rect& rect) const {
  platform::gfx::Context* ctx = platform::ui::CurrentContext();
  if (!ctx || rect.IsEmpty() || gradient_.stops.empty()) return;
  const Point c{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
  ctx->Save();
  ctx->ClipToRect(rect);
  // The radius is half the diagonal: 25 for a rectangle 30 by 40.
  ctx->DrawRadialGradient(Extended(gradient_), c, 0, c, std::hypot(rect.width(), rect.height()) / 2);
  ctx->Restore();
}

void CUColorView::setColor(const std::optional<platform::gfx::Color>& color) {
  color_ = color;
  SetNeedsDisplay();
}

void CUColorView::Draw(platform::gfx::Context& ctx, const Rect&) {
  // Without a colour nothing is painted, and what lies beneath stays visible.
  if (!color_) return;
  ctx.SetFillColor(*color_);
  ctx.FillRect(bounds());
}

std::string CUTruncateHelper::TruncateCharByChar(const std::string* string,
                                                 const platform::ui::TextAttributes* attributes,
                                                 const Rect& rect, float margin) {
  if (!string || !attributes) return "";
  // Characters as the system's strings count them: UTF-16 units.
  const std::u16string text = platform::ui::StyledText::FromUtf8(*string);
  if (text.size() < 3) return *string;
  size_t n = text.size() - 2;
  std::u16string work = text.substr(0, n);
  const double limit = rect.width() - margin;
  const platform::gfx::Font font = attributes->font();
  bool may_shorten = true;
  for (;;) {
    // One unit goes per round: "abcdef" starts as "abcd" and is tried as "abc...", "ab..." and
    // "a...". Once a single unit is left, n stays put and the candidate is returned whether it
    // fits or not, which ends the loop.
    if (work.size() < 2) may_shorten = false;
    else --n;
    work = work.substr(0, n);
    platform::ui::StyledText candidate;
    candidate.Append(work, *attributes);
    candidate.AppendUtf8("...", *attributes);
    const std::string utf8 = candidate.Utf8();
    if (limit >= platform::gfx::TextMeasurer::Current().Width(utf8, font) || !may_shorten) return utf8;
  }
}
