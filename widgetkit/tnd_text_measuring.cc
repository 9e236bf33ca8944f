/*
 * Measures text by laying it out and taking the widest line and the lowest line bottom. The other
 * forms lead to sizeForWidth_height: a font becomes attributes, a plain string becomes styled
 * text, and the one-sided forms pass FLT_MAX for the open side and keep one half of the result. A
 * null font stops before that, with a log line and a zero size.
 */
#include "widgetkit/tnd_text_measuring.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "platform/ui/text_layout.h"

int gNSStringGeometricsTypesetterBehavior = -1;

namespace TndMeetingAdditions {

using platform::gfx::Size;

namespace {

// Created at first use and never destroyed, so it can still be called while the program's static
// objects are being torn down.
std::function<void(const std::string&)>& Log() {
  static auto* log = new std::function<void(const std::string&)>();
  return *log;
}

void SystemLog(const std::string& line) {
  if (Log())
    Log()(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Layout is done in doubles; a box as large as a float can be is no limit.
constexpr double kUnbounded = 1e9;

}  // namespace

Size sizeForWidth_height(const platform::ui::StyledText& text, float width, float height) {
  gNSStringGeometricsTypesetterBehavior = -1;
  // Returning here keeps the 3 extra points off an empty text.
  if (text.length() == 0) return Size{0, 0};
  platform::ui::TextLayout layout(text);
  // An open width of FLT_MAX, about 3.4e38, becomes 1e9 here. The height is not capped, as it is
  // only compared with line tops.
  layout.SetWidth(std::min<double>(width, kUnbounded));
  // Empty lines are as high as the text's last font.
  if (!text.runs().empty()) layout.SetDefaultAttributes(text.runs().back().attributes);
  const auto& paragraphs = layout.Paragraphs();
  // The layout makes no line after a final break, so that empty line is
  // never part of the used area.
  const size_t count = paragraphs.size();
  double used_w = 0, used_h = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto& p = paragraphs[i];
    if (p.lines.empty()) {  // an empty line
      // The test for a top above 0 lets a first empty line count even in a box of height 0.
      if (p.top > 0 && p.top >= height) break;
      used_h = std::max(used_h, p.top + p.height);
      continue;
    }
    for (const auto& line : p.lines) {
      const double top = p.top + line.top;
      // A line is set only when it starts inside the box (the first always).
      if (top > 0 && top >= height) break;
      used_w = std::max(used_w, line.width);
      used_h = std::max(used_h, top + line.height);
    }
  }
  // Added once for the whole text, not for each line.
  return Size{used_w, used_h + 3.0};
}

float heightForWidth(const platform::ui::StyledText& text, float width) {
  return float(sizeForWidth_height(text, width, FLT_MAX).height);
}

// With the width open, lines end at the text's own breaks, and a line starting below the height
// does not widen the result.
float widthForHeight(const platform::ui::StyledText& text, float height) {
  return float(sizeForWidth_height(text, FLT_MAX, height).width);
}

Size sizeForWidth_height_attributes(const std::string& text, float width, float height,
                                    const platform::ui::TextAttributes& attributes) {
  platform::ui::StyledText styled;
  styled.AppendUtf8(text, attributes);
  return sizeForWidth_height(styled, width, height);
}

float heightForWidth_attributes(const std::string& text, float width, const platform::ui::TextAttributes& a) {
  return float(sizeForWidth_height_attributes(text, width, FLT_MAX, a).height);
}

float widthForHeight_attributes(const std::string& text, float height, const platform::ui::TextAttributes& a) {
  return float(sizeForWidth_height_attributes(text, FLT_MAX, height, a).width);
}

// The one-sided font forms pass their pointer on unchecked and rely on this test, so for a null
// font they log too and return 0.
Size sizeForWidth_height_font(const std::string& text, float width, float height, const platform::gfx::Font* font) {
  if (!font) {
    SystemLog("[string sizeForWidth:height:font:]: Internal Error 561-3810: Nil font");
    return Size{0, 0};
  }
  // Family, size, bold and italic are taken from the font; the other attributes keep their
  // defaults.
  platform::ui::TextAttributes a;
  a.family = font->family;
  a.size = font->size;
  a.bold = font->bold;
  a.italic = font->italic;
  return sizeForWidth_height_attributes(text, width, height, a);
}

float heightForWidth_font(const std::string& text, float width, const platform::gfx::Font* font) {
  return float(sizeForWidth_height_font(text, width, FLT_MAX, font).height);
}

float widthForHeight_font(const std::string& text, float height, const platform::gfx::Font* font) {
  return float(sizeForWidth_height_font(text, FLT_MAX, height, font).width);
}

void SetSystemLogForTesting(std::function<void(const std::string&)> log) { Log() = std::move(log); }

}  // namespace TndMeetingAdditions
