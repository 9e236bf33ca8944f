/*
 * Draws a warning or error strip with an icon at the top left and a read-only text beside it.
 * initSelf lays out both subviews for the first frame; their resizing masks then carry them along
 * when setWarningText changes the strip's height to suit the text. The error flag selects the icon
 * and the background colour together.
 */
#include "widgetkit/popups/rovaanta_warning_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/styled_text.h"
#include "platform/ui/text_layout.h"
#include "widgetkit/tnd_drawing.h"
#include "widgetkit/tnd_host_strings.h"

using platform::gfx::Color;
using platform::gfx::Rect;

namespace {

// Takes 0xRRGGBB: 0xFBF3DC gives red 251, green 243 and blue 220.
Color Rgb(uint32_t v) { return Color::FromRgba8(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }

constexpr uint32_t kWarningBackground = 0xFBF3DC;
constexpr uint32_t kErrorBackground = 0xFCE2E0;
constexpr uint32_t kTextColor = 0x333333;

platform::ui::TextAttributes LabelAttributes() {
  platform::ui::TextAttributes a;
  a.size = 13;
  a.color = Rgb(kTextColor);
  return a;
}

}  // namespace

RovaantaWarningView::RovaantaWarningView() { initSelf(); }

RovaantaWarningView::RovaantaWarningView(const Rect& frame) : View(frame) { initSelf(); }

RovaantaWarningView::~RovaantaWarningView() = default;

void RovaantaWarningView::initSelf() {
  const double w = bounds().width(), h = bounds().height();
  // With y up, h - 26 puts the 16 point icon 10 points below the top edge, and the flexible lower
  // margin keeps it there as the height changes.
  auto icon = std::make_unique<platform::ui::ImageView>(Rect(10, h - 26, 16, 16));
  icon->SetAutoresizingMask(kMinYMargin);
  imageView = icon.get();
  AddSubview(std::move(icon));
  SetIconNamed("rovanta_warningview_warning.png");
  auto text = std::make_unique<platform::ui::TextField>(Rect(34, 10, w - 44, h - 20));
  text->SetAutoresizingMask(kHeightSizable);
  text->SetEditable(false);
  text->SetEnabled(true);
  text->SetBordered(false);
  text->SetTextColor(Rgb(kTextColor));
  text->SetFont(LabelAttributes().font());
  textField = text.get();
  AddSubview(std::move(text));
}

void RovaantaWarningView::SetIconNamed(const std::string& name) {
  icon_name_ = name;
  imageView->SetImage(widgetkit::LibraryImageNamed(name));
}

void RovaantaWarningView::setIsError(bool error) {
  if (error == _isError) return;
  _isError = error;
  SetIconNamed(error ? "rovanta_warningview_error.png" : "rovanta_warningview_warning.png");
  SetNeedsDisplay();
}

Color RovaantaWarningView::BackgroundColor() const {
  return Rgb(_isError ? kErrorBackground : kWarningBackground);
}

void RovaantaWarningView::Draw(platform::gfx::Context&, const Rect&) {
  const Color c = BackgroundColor();
  TndStrokeRoundRectWithBezierFill(bounds(), 1, 0, c, c);
}

void RovaantaWarningView::setWarningText(const std::string& text) {
  textField->SetStringValue(text);
  double measured = 0;
  if (!text.empty()) {
    platform::ui::StyledText styled;
    // Measured with the attributes that gave the field its font, so the height matches what is
    // shown.
    styled.AppendUtf8(text, LabelAttributes());
    platform::ui::TextLayout layout(styled);
    layout.SetWidth(textField->frame().width() - 4);
    measured = std::min(layout.Height(), 600.0);
  }
  // The 20 is the 10 point margin above and below the text: a layout 31.5 high gives 51. No text
  // gives 36, and the cap of 600 limits the strip to 620.
  const double height = measured == 0 ? 36 : std::trunc(20 + measured);
  const Rect f = frame();
  // Normally the top edge stays put: y 100 and height 36 growing to 51 gives y = 85, and the top
  // remains at 136. With _mFilppe set, y itself is kept.
  const double y = _mFilppe ? f.y() : f.y() + (f.height() - height);
  SetFrame(Rect(f.x(), y, f.width(), height));
}
