/*
 * Shows a fixed three-line hint over a background drawn from stretched pictures. The constructor
 * makes the window, then a y-up root view, then the background and the three labels inside that
 * root, and last an observer that hides the window when it loses the key state. Positions count up
 * from the bottom edge, so the title band and the labels subtract from the height while the arrow
 * stands at zero.
 */
#include "widgetkit/popups/cu_tooltip_window.h"

#include <cmath>

#include "platform/ui/screen.h"
#include "platform/ui/view_image.h"
#include "widgetkit/tnd_host_strings.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

namespace {

ViewImage::Ptr Picture(const std::string& name) { return widgetkit::LibraryViewImageNamed(name + ".png"); }

// Left cap at its width, stretched middle, right cap, over a row from y
// of height h; the source is the cap's whole size.
void ThreePieces(platform::gfx::Context& ctx, const std::string& stem, double W, double y, double h_or_zero) {
  // The left cap sets the measure for the whole row: its size is the source rectangle for the
  // other pictures too, and without it nothing is drawn. With a cap 12 wide and W 300, the middle
  // covers 12 to 288 and the right cap starts at 288.
  ViewImage::Ptr left = Picture(stem + "_left"), centre = Picture(stem + "_center"), right = Picture(stem + "_right");
  if (!left) return;
  const platform::gfx::Size s = left->size();
  const double l = std::trunc(s.width), h = h_or_zero > 0 ? h_or_zero : s.height;
  const Rect from(0, 0, s.width, s.height);
  const auto op = ViewImage::Operation::kSourceOver;
  left->Draw(ctx, Rect(0, y, s.width, h), from, op, 1.0);
  if (centre) centre->Draw(ctx, Rect(l, y, W - 2 * l, h), from, op, 1.0);
  if (right) right->Draw(ctx, Rect(std::trunc(W - l), y, s.width, h), from, op, 1.0);
}

// A line drawn underlined, as the hint's last line is.
class UnderlinedLabel : public platform::ui::Label {
 public:
  using Label::Label;

 protected:
  void DrawInterior(platform::gfx::Context& c, const Rect& b) override {
    c.Save();
    c.ClipToRect(b);
    c.DrawText(StringValue(), {b.x() + 3, b.y() + b.height() / 2 + font().size / 3}, font(), colour, true);
    c.Restore();
  }

 public:
  // DrawInterior paints with this field and not with the label's own text colour, so AddField sets
  // both.
  platform::gfx::Color colour = platform::gfx::Color::Black();
};

}  // namespace

CUTooltipBackgroundView::CUTooltipBackgroundView(const Rect& frame) : View(frame) { SetFlipped(false); }

void CUTooltipBackgroundView::Draw(platform::gfx::Context& ctx, const Rect&) {
  const double W = bounds().width(), H = bounds().height();
  // With H 120 the title band starts at 94 and the body spans 17 to 96, so the body, drawn second,
  // covers the band's lowest 2 units.
  ThreePieces(ctx, "tip_title", W, H - 26, 0);
  ThreePieces(ctx, "tip_bk", W, 17, H - 41);
  // The arrow is a right triangle with its tip at (a, 0). With W 300 it uses a 40 and b 60 on the
  // left, or 260 and 240 on the right. Only the two lower sides are stroked, so no line separates
  // the arrow from the body.
  const double a = arrow_right_ ? W - 40 : 40, b = arrow_right_ ? W - 60 : 60;
  ctx.SetFillColor(platform::gfx::Color::White());
  ctx.BeginPath();
  ctx.MoveTo({a, 18});
  ctx.LineTo({a, 0});
  ctx.LineTo({b, 18});
  ctx.ClosePath();
  ctx.FillPath();
  ctx.SetStrokeColor(platform::gfx::Color::Black());
  ctx.BeginPath();
  ctx.MoveTo({a, 18});
  ctx.LineTo({a, 0});
  ctx.LineTo({b, 18});
  ctx.StrokePath();
}

CUTooltipWindow::CUTooltipWindow(const Rect& frame) {
  window_ = platform::ui::Window::Create(frame.size);
  window_->SetOpaque(false);
  window_->SetBorderless(true);
  window_->SetBackgroundColor(platform::gfx::Color{0, 0, 0, 0});
  window_->SetCanBecomeKey(true);
  window_->SetScreenFrame(platform::ui::Screen::RectFromYUp(frame));
  auto root = std::make_unique<platform::ui::View>(Rect({0, 0}, frame.size));
  root->SetFlipped(false);
  root->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  root_ = window_->content_view().AddSubview(std::move(root));
  background_ = static_cast<CUTooltipBackgroundView*>(
      root_->AddSubview(std::make_unique<CUTooltipBackgroundView>(Rect({0, 0}, frame.size))));
  AddTitleField();
  AddContentField();
  AddURLField();
  // Its own delegate: losing the key state closes it.
  resign_key_ = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                         platform::ui::kWindowDidResignKeyNotification,
                                         [this](const platform::Notification& n) {
                                           // The notification arrives for other windows too;
                                           // without this test, one of them losing the key state
                                           // would hide the hint.
                                           if (n.object == window_.get()) windowDidResignKey();
                                         });
}

CUTooltipWindow::~CUTooltipWindow() { resign_key_.Reset(); }

platform::ui::Label* CUTooltipWindow::AddField(double from_top, const std::string& key,
                                               const platform::gfx::Color& colour, bool underline) {
  const Rect c = root_->frame();
  // from_top runs down to the label's lower edge: in a root 120 high, 26 gives y 94, and the label
  // reaches 118.
  const Rect r(c.x() + 20, c.y() + c.height() - from_top, c.width(), 24);
  const std::string text = widgetkit::HostLocalizedString(key, key, "Localizable");
  std::unique_ptr<platform::ui::Label> field;
  if (underline) {
    auto u = std::make_unique<UnderlinedLabel>(r, text);
    u->colour = colour;
    field = std::move(u);
  } else {
    field = std::make_unique<platform::ui::Label>(r, text);
  }
  field->SetTextColor(colour);
  return static_cast<platform::ui::Label*>(root_->AddSubview(std::move(field)));
}

void CUTooltipWindow::AddTitleField() {
  title_ = AddField(26, "Only the first four panels are displayed", platform::gfx::Color::White(), false);
}

void CUTooltipWindow::AddContentField() {
  content_ = AddField(55, "You can open any remaining panels from the menu.", platform::gfx::Color::Black(), false);
}

void CUTooltipWindow::AddURLField() {
  url_ = AddField(80, "Click here to prevent this from displaying in the future.", platform::gfx::Color::Black(),
                  true);
}
