/*
 * Draws a message box with a coloured icon strip and shows it in a bubble whose own border and
 * background are clear. The view measures its message and icon against the paddings of its config
 * and sets its own height, so changes to message or config take effect in the layout after
 * updateUI. The manager wraps the borrowed view in a holder that the bubble owns, and picks the
 * screen point. A press on the close button travels as a posted notification, which the manager
 * matches by sender before closing the bubble.
 */
#include "widgetkit/popups/velloran_notification.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/screen.h"
#include "platform/ui/text_layout.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/tnd_meeting_additions.h"

extern "C" const char* const kVelloranNotificationCloseNotification = "kVelloranNotificationCloseNotification";

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;

namespace widgetkit {
namespace {
// Built on first use and not destroyed, so references to it stay valid even during program exit.
std::string& HouseFont() {
  static auto* family = new std::string("Open Sans");
  return *family;
}
}  // namespace
void SetHouseFontFamily(std::string family) { HouseFont() = std::move(family); }
// Returns a reference to the shared string, so a later SetHouseFontFamily changes what a kept
// reference reads.
const std::string& HouseFontFamily() { return HouseFont(); }
}  // namespace widgetkit

namespace {

Color Rgb(unsigned rgb) { return TndMeetingAdditions::colorWithRGB_alpha(rgb, 1.0f); }

struct Kind {
  const char* icon;
  unsigned strip;
};
// Indexed by style & 3, so the order is part of the style values. Style 6 is 4 + 2: entry 2, the
// error icon and strip, plus the close button that bit 4 asks for.
constexpr Kind kKinds[4] = {{"notification_info", 0x049FD9},
                            {"notification_warning", 0xF5A623},
                            {"notification_error", 0xF96452},
                            {"notification_success", 0x43A942}};

// The message laid out at width (unbounded for 0): its widest line and
// the height of its lines, each at most the paragraph's maximum height.
Size Bounding(const widgetkit::TndAttributedTitle& m, double width) {
  // Has to come before AttributesAt(0), which needs a first character to read.
  if (m.text.length() == 0) return {0, 0};
  platform::ui::TextLayout layout(m.text);
  // A width of 1e9 leaves only the breaks in the text itself, which gives the natural width of the
  // message.
  layout.SetWidth(width > 0 ? width : 1e9);
  layout.SetDefaultAttributes(m.text.AttributesAt(0));
  // Zero or less means no cap. With a cap of 18, three lines laid out 20 high count as 54, not 60.
  const double cap = m.paragraphStyle.maximumLineHeight;
  double w = 0, h = 0;
  for (const auto& p : layout.Paragraphs())
    for (const auto& line : p.lines) {
      w = std::max(w, line.width);
      h += cap > 0 ? std::min(line.height, cap) : line.height;
    }
  return {w, h};
}

// A rounded rectangle with both radii r, clockwise from the bottom edge.
platform::gfx::Path RoundedRect(const Rect& r, double radius) {
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  // Keeps opposite corners from overlapping: a radius of 8 on a 40 by 10 box becomes 5, and a
  // negative one becomes 0.
  radius = std::max(0.0, std::min(radius, std::min(w, h) / 2));
  platform::gfx::Path p;
  p.MoveTo({x + radius, y});
  p.LineTo({x + w - radius, y});
  p.ArcToPoint({x + w, y}, {x + w, y + radius}, radius);
  p.LineTo({x + w, y + h - radius});
  p.ArcToPoint({x + w, y + h}, {x + w - radius, y + h}, radius);
  p.LineTo({x + radius, y + h});
  p.ArcToPoint({x, y + h}, {x, y + h - radius}, radius);
  p.LineTo({x, y + radius});
  p.ArcToPoint({x, y}, {x + radius, y}, radius);
  p.Close();
  return p;
}

platform::ui::ViewImage::Ptr Library(const std::string& name) {
  auto image = widgetkit::LibraryImageNamed(name + ".png");
  return image ? platform::ui::ViewImage::FromImage(*image) : nullptr;
}

}  // namespace

// --- Look ---

vnv_config::vnv_config(int style) : _imageBgColor(kKinds[style & 3].strip) {}

// Changes only the config, so a view already laid out needs updateUI afterwards. In a view 300
// wide with the 48 strip, the text width grows from 220 to 236.
void vnv_config::makeCompactMessageArea() {
  _messageLeftPadding = _messageRightPadding = _messageTopPadding = _messageBottomPadding = 8;
}

// --- View ---

VelloranNotificationView::Message
VelloranNotificationView::makeBrantelFontAttributtedStringFromString_fontName_size_color_lineHeight(
    const std::string* string, const std::string& fontName, float size, unsigned rgb, float lineHeight) {
  if (!string) return nullptr;
  // The line height becomes the paragraph's maximum, which Bounding later reads as its cap.
  const auto style = MaxLineHeight::getLeftAlignmentWordWrapingParagraphStyleWithMaxLineHeight(lineHeight);
  return ControlTitle::attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(string, fontName, size,
                                                                                            Rgb(rgb), &style);
}

VelloranNotificationView::Message VelloranNotificationView::defaultAttributtedStringFromString(
    const std::string* string) {
  return makeBrantelFontAttributtedStringFromString_fontName_size_color_lineHeight(
      string, widgetkit::HouseFontFamily(), 12, 0x858688, 18);
}

platform::ui::ViewImage::Ptr VelloranNotificationView::imageWithStyle(int style) {
  return Library(kKinds[style & 3].icon);
}

VelloranNotificationView::VelloranNotificationView(const Rect& frame, int style, Message message) : View(frame) {
  SetFlipped(false);
  setMessage(std::move(message));
  // Config and image must be set before updateUI runs at the end, since it measures with both.
  _config = std::make_shared<vnv_config>(style);
  _image = imageWithStyle(style);
  if (style & 4) {
    auto normal = Library("bubble_close_default");
    const Size size = normal ? normal->size() : Size{0, 0};
    auto button = CUDivsButton::simpleButtonWithFrame_defaultImage_hoverImage_pressedImage(
        Rect(0, 0, size.width, size.height), normal, Library("bubble_close_hover"), Library("bubble_close_pressed"));
    // Capturing this relies on the button being a subview that does not outlive the view.
    button->action = [this](platform::ui::Control&) { onClose(); };
    _closeButton = static_cast<CUDivsButton*>(AddSubview(std::move(button)));
  }
  updateUI();
}

VelloranNotificationView::VelloranNotificationView(const Rect& frame, int style, const std::string* message)
    : VelloranNotificationView(frame, style, defaultAttributtedStringFromString(message)) {}

VelloranNotificationView::VelloranNotificationView(const Rect& frame)
    : VelloranNotificationView(frame, 0, static_cast<const std::string*>(nullptr)) {}

VelloranNotificationView::~VelloranNotificationView() = default;

// The wrapped size of the message in the space right of the strip. With the default config, a view
// 300 wide leaves 300 - 48 - 16 - 16 = 220.
Size VelloranNotificationView::textSize() const {
  if (!_message) return {0, 0};
  const double width = bounds().width() - _config->imageBgWidth() - _config->messageLeftPadding() -
                       _config->messageRightPadding();
  // The floor of 1 matters because Bounding takes 0 as unbounded: a view too narrow for its
  // paddings would otherwise be measured as unwrapped text.
  return Bounding(*_message, std::max(width, 1.0));
}

Size VelloranNotificationView::imageSize() const { return _image ? _image->size() : Size{0, 0}; }

// Keeps the width and derives the height from the taller of text and icon. Text 36 high beside an
// icon 24 high gives 36 + 16 + 16 = 68.
void VelloranNotificationView::updateUI() {
  const Size t = textSize(), i = imageSize();
  const double W = bounds().width();
  const double H = std::max(t.height, i.height) + _config->messageTopPadding() + _config->messageBottomPadding();
  SetFrameSize({W, H});
  // With y up, this puts the button's lower-left corner 16 in from the right and top edges: (284,
  // 52) in a 300 by 68 view.
  if (_closeButton) _closeButton->SetFrameOrigin({W - 16, H - 16});
  SetNeedsDisplay();
}

// Narrows the view to its unwrapped text and leaves a narrower view alone. Text 100 wide gives 100
// + 48 + 16 + 16 + 5 = 185. A view that passes the width test already shows the text unwrapped, so
// the line count, and with it the height, can stay.
void VelloranNotificationView::shrinkWidthWhenPossible() {
  const double text = _message ? Bounding(*_message, 0).width : 0;
  const double natural =
      text + _config->imageBgWidth() + _config->messageLeftPadding() + _config->messageRightPadding() + 5;
  if (bounds().width() <= natural) return;
  SetFrameSize({natural, bounds().height()});
  SetNeedsDisplay();
}

// Hides nothing itself. The sender in object is what lets a manager tell its own view from others
// posting the same name.
void VelloranNotificationView::onClose() {
  platform::Notification n;
  n.name = kVelloranNotificationCloseNotification;
  n.object = this;
  platform::NotificationCenter::Default().Post(n);
}

void VelloranNotificationView::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  const vnv_config& c = *_config;
  // A stroke is centred on its path, so moving the path in by half the border width keeps the
  // whole border inside the bounds.
  const double inset = c.borderWidth() / 2;
  const auto outer = RoundedRect(b, c.borderRadius());
  const auto inner =
      RoundedRect(Rect(b.x() + inset, b.y() + inset, b.width() - 2 * inset, b.height() - 2 * inset), c.borderRadius());
  ctx.BeginPath();
  inner.AddTo(ctx);
  ctx.SetFillColor(Rgb(c.textBgColor()));
  ctx.FillPath();
  ctx.BeginPath();
  inner.AddTo(ctx);
  ctx.SetStrokeColor(Rgb(c.borderColor()));
  ctx.SetLineWidth(c.borderWidth());
  ctx.StrokePath();

  // The clip gives the square strip the box's rounded left corners. It must be undone before the
  // icon and text are drawn.
  ctx.Save();
  ctx.BeginPath();
  outer.AddTo(ctx);
  ctx.ClipToPath();
  ctx.SetFillColor(Rgb(c.imageBgColor()));
  ctx.FillRect(Rect(0, 0, c.imageBgWidth(), b.height()));
  ctx.Restore();

  if (_image) {
    const Size s = _image->size();
    _image->Draw(ctx, Rect((c.imageBgWidth() - s.width) / 2, (b.height() - s.height) / 2, s.width, s.height), Rect(),
                 platform::ui::ViewImage::Operation::kSourceOver, 1.0);
  }
  if (_message && _message->text.length()) {
    // Centred vertically in the box: text 36 high in a height of 68 starts at y = 16.
    const Size t = textSize();
    const double x = c.imageBgWidth() + c.messageLeftPadding(), y = (b.height() - t.height) / 2;
    // Lines run down from the top of the text rectangle (y up here).
    ctx.Save();
    // Moves the origin to the top of the text, then flips y so that the layout can run downwards.
    // In the same example the origin lands at 16 + 36 = 52.
    ctx.Translate(x, y + t.height);
    ctx.Scale(1, -1);
    platform::ui::TextLayout lines(_message->text);
    lines.SetWidth(std::max(t.width, 1.0));
    lines.Draw(ctx, 0, t.height, 0, 0, Color::Clear());
    ctx.Restore();
  }
}

// --- Manager ---

VelloranNotificationMgr::VelloranNotificationMgr(VelloranNotificationView& view) : _view(&view) {
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setBFade(true);
  d->setBorderColor(Color::Clear());
  d->setBgColor(Color::Clear());
  _container = std::make_unique<CVelloranBubble>(d);
  _container->window().SetLevel(platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
  // The bubble owns the holder; the view stays its owner's.
  auto holder = std::make_unique<platform::ui::View>(Rect({0, 0}, view.frame().size));
  holder->SetFlipped(false);
  holder->AddSubview(&view);
  // The view may arrive with an origin from elsewhere, which would shift it inside a holder made
  // to its exact size.
  view.SetFrameOrigin({0, 0});
  // Taken before the move below, which hands ownership to the bubble.
  holder_ = holder.get();
  _container->setExternalClientView(std::move(holder));
  close_observer_ = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                             kVelloranNotificationCloseNotification,
                                             [this](const platform::Notification& n) {
                                               if (n.object == _view) onCloseNotification();
                                             });
}

VelloranNotificationMgr::~VelloranNotificationMgr() {
  // Dropped first, so that no close notification reaches a manager being torn down.
  close_observer_ = platform::ScopedObserver();
  // The view goes back to its owner.
  if (_view->superview() == holder_) _view->RemoveFromSuperview();
}

void VelloranNotificationMgr::showNotification() { showNotificationAtPosition(_caculatePosition()); }

void VelloranNotificationMgr::showNotificationAtPosition(Point p) {
  // The description outlives a single showing, so the timing set by an earlier auto-hiding one has
  // to be replaced here.
  _container->bubbleDescription()->setFadeDescription(nullptr);
  _container->showAt_inView(p, nullptr);
}

void VelloranNotificationMgr::showNotificationAndAutoHideAfterDelay(double seconds) {
  _container->bubbleDescription()->setFadeDescription(
      CVelloranBubbleDescription::packFadeDescription({0, seconds, 0}));
  _container->showAt_inView(_caculatePosition(), nullptr);
}

void VelloranNotificationMgr::closeNotification() { _container->close(); }

// The order matters: updateUI measures the new message, the holder takes over the resulting size,
// and then the bubble is fitted to the holder.
void VelloranNotificationMgr::updateMessage(const std::string* message) {
  // Re-fitting the bubble puts it at the screen's corner: keep its place.
  const Point origin = _container->frame().origin;
  _view->setMessage(VelloranNotificationView::defaultAttributtedStringFromString(message));
  _view->updateUI();
  holder_->SetFrameSize(_view->frame().size);
  _container->updateExternalClientView();
  platform::ui::Window& w = _container->window();
  // The kept origin is the lower-left corner in y up terms, so a taller message grows upwards.
  w.SetScreenFrame(platform::ui::Screen::RectFromYUp(Rect(origin, w.size())));
}

// Leaves 10 to the right of the bubble and 28 above it. A 300 by 68 bubble on a 1440 by 900 screen
// goes to (1130, 804). The result depends on the bubble's current size, so it is computed anew for
// each showing.
Point VelloranNotificationMgr::_caculatePosition() const {
  const Size screen = platform::ui::Screen::MainFrame().size;
  const Size bubble = _container->frame().size;
  return {screen.width - 10 - bubble.width, screen.height - 28 - bubble.height};
}

void VelloranNotificationMgr::onCloseNotification() { _container->close(); }
