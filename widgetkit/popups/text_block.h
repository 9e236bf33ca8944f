// One text laid out in a box of a given width and (at most) height, the
// way the tips and help boxes measure and draw theirs: no padding, lines
// wrapped at the width, the used height cut at the box's height.
#pragma once

#include <limits>
#include <string>

#include "platform/gfx/context.h"
#include "platform/gfx/point.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/text_layout.h"

namespace widgetkit {

class TextBlock {
 public:
  TextBlock(const std::string& utf8, const platform::ui::TextAttributes& attributes, double width,
            double max_height = std::numeric_limits<double>::max())
      : text_(MakeText(utf8, attributes)), layout_(text_), max_height_(max_height) {
    layout_.SetDefaultAttributes(attributes);
    layout_.SetWidth(width);
  }
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  // 0 for empty text.
  double Height() {
    if (text_.length() == 0) return 0;
    const double h = layout_.Height();
    return h < max_height_ ? h : max_height_;
  }
  // The lines with the box's top-left corner at p (y down).
  void DrawAt(platform::gfx::Context& ctx, platform::gfx::Point p) {
    if (text_.length() == 0) return;
    ctx.Save();
    ctx.Translate(p.x, p.y);
    layout_.Draw(ctx, 0, Height(), 0, 0, platform::gfx::Color::Clear());
    ctx.Restore();
  }

 private:
  static platform::ui::StyledText MakeText(const std::string& utf8, const platform::ui::TextAttributes& a) {
    platform::ui::StyledText t;
    t.AppendUtf8(utf8, a);
    return t;
  }
  platform::ui::StyledText text_;
  platform::ui::TextLayout layout_;
  double max_height_;
};

}  // namespace widgetkit
