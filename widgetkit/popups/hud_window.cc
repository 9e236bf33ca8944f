/*
 * Draws a borderless floating panel from picture pieces and lets the user drag or close it. The
 * constructor builds the views, paints the pieces into one background image and then places the
 * title and close button; a resize paints a new image and repeats the placement. A press on the
 * button runs through its target to closeWindow, which asks before the panel is hidden. Panel
 * rectangles run y up and pass through RectFromYUp on their way to the screen, while mouse points
 * run y down.
 */
#include "widgetkit/popups/hud_window.h"

#include <cmath>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/screen.h"
#include "widgetkit/tnd_host_strings.h"

using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::Screen;
using platform::ui::View;
using platform::ui::ViewImage;

namespace {

ViewImage::Ptr Piece(const std::string& file) { return widgetkit::LibraryViewImageNamed(file); }

}  // namespace

CHUDImageView::CHUDImageView(const Rect& frame) : View(frame) { SetFlipped(false); }

void CHUDImageView::setImage(ViewImage::Ptr image) {
  image_ = std::move(image);
  SetNeedsDisplay();
}

void CHUDImageView::Draw(platform::gfx::Context& ctx, const Rect&) {
  // The picture is drawn at its own size, not stretched to the view, so a resized panel needs a
  // new picture from combineImage.
  if (image_) image_->Draw(ctx, Rect({0, 0}, image_->size()), {}, ViewImage::Operation::kSourceOver, 1.0);
}

bool CHUDImageView::MouseDown(const platform::ui::MouseEvent& e) {
  start_ = e.location;
  return true;
}

bool CHUDImageView::MouseDragged(const platform::ui::MouseEvent& e) {
  platform::ui::Window* w = window();
  if (!w) return true;
  const Rect f = w->screen_frame();  // y down, as the event points run
  // start_ stays fixed during the drag, so each event moves the window by the pointer's distance
  // from the grabbed point: a press at (50, 10) dragged to (53, 14) shifts it 3 right and 4 down.
  w->SetScreenFrame(Rect(f.x() + e.location.x - start_.x, f.y() + e.location.y - start_.y, f.width(), f.height()));
  return true;
}

// In a frame 192 wide, a is 177. Text measuring 177.6 is cut to 177 and stays centred; at 178 it
// starts 15 points in, with the right edge unchanged.
CHUDTextFieldCell::Placement CHUDTextFieldCell::PlaceText(const std::string& text, const platform::gfx::Font& font,
                                                          const Rect& f) {
  const double a = f.width() - 15;
  const double w = std::trunc(platform::gfx::TextMeasurer::Current().Width(text, font));
  if (!text.empty() && w > a) return {Rect(f.x() + 15, f.y(), a, f.height()), false};
  return {f, true};
}

void CHUDTextFieldCell::drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const std::string& text,
                                                     const platform::gfx::Font& font, const Rect& f,
                                                     const View& view) {
  if (text.empty()) return;
  const Placement p = PlaceText(text, font, f);
  auto& m = platform::gfx::TextMeasurer::Current();
  const auto metrics = m.Metrics(font);
  // Centring uses the unrounded width, unlike the fit test in PlaceText.
  const double w = m.Width(text, font);
  const double x = p.centred ? p.rect.x() + (p.rect.width() - w) / 2 : p.rect.x();
  // The first line at the top of the frame.
  const double baseline =
      view.IsFlipped() ? p.rect.min_y() + metrics.ascent : p.rect.max_y() - metrics.ascent;
  // The clip cuts overlong text at the frame's right edge; Save and Restore keep it from affecting
  // later drawing.
  ctx.Save();
  ctx.ClipToRect(p.rect);
  ctx.DrawText(text, {x, baseline}, font, platform::gfx::Color::White());
  ctx.Restore();
}

void CHUDTitleField::setStringValue(const std::string& text) {
  text_ = text;
  SetNeedsDisplay();
}

void CHUDTitleField::Draw(platform::gfx::Context& ctx, const Rect&) {
  CHUDTextFieldCell::drawInteriorWithFrame_inView(ctx, text_, font_, bounds(), *this);
}

bool CHUDCloseButton::MouseDown(const platform::ui::MouseEvent&) {
  if (!IsEnabled()) return false;
  // Its own tracking and action do not run.
  const bool close = target_.delegate ? target_.delegate->windowShouldClose(this) : true;
  if (close && target_.close) target_.close();
  return true;
}

void CHUDCloseButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (!image_) return;
  const bool was = image_->IsFlipped();
  // The flipped flag belongs to the image, not to the draw call, so it is matched to this view and
  // put back afterwards for other uses of the same image.
  image_->SetFlipped(IsFlipped());
  image_->Draw(ctx, bounds(), {}, ViewImage::Operation::kSourceOver, 1.0);
  image_->SetFlipped(was);
}

HUDWindow::HUDWindow(const Rect& r, const std::string& title) {
  window_ = platform::ui::Window::Create(r.size);
  window_->SetBorderless(true);
  window_->SetOpaque(false);
  // With a clear, non-opaque window only what the pieces paint is visible.
  window_->SetBackgroundColor(platform::gfx::Color{0, 0, 0, 0});
  window_->SetLevel(platform::ui::Window::kFloatingLevel);
  window_->SetScreenFrame(Screen::RectFromYUp(r));
  View& content = window_->content_view();
  // The content's own coordinates run up, as the panel's pieces do.
  auto holder = std::make_unique<View>(Rect({0, 0}, r.size));
  holder->SetFlipped(false);
  holder->SetAutoresizingMask(View::kFillSuperview);
  View* root = content.AddSubview(std::move(holder));
  background_ = static_cast<CHUDImageView*>(root->AddSubview(std::make_unique<CHUDImageView>(Rect({0, 0}, r.size))));
  background_->setImage(combineImage(r));
  title_ = static_cast<CHUDTitleField*>(root->AddSubview(std::make_unique<CHUDTitleField>(Rect())));
  title_->setStringValue(title);
  button_ = static_cast<CHUDCloseButton*>(root->AddSubview(std::make_unique<CHUDCloseButton>(Rect())));
  ViewImage::Ptr close = Piece("HUDWindow_Close.png");
  button_->setButtonImage(close);
  // Must come before Layout, which reads the button's height to centre it. Without a picture the
  // button has an empty size.
  button_->SetFrameSize(close ? close->size() : Size{});
  // The target's delegate stays null, so the button goes straight to closeWindow. That reads
  // delegate_ at press time, so a delegate set later is still asked, and asked once.
  button_->setWindowPoint({nullptr, [this] { closeWindow(button_); }});
  Layout(r.width(), r.height());
}

HUDWindow::~HUDWindow() = default;

// For 200 by 100 points, the top row fills y 90 to 100, the second title row 80 to 90, the body 10
// to 80 and the bottom row 0 to 10. The arithmetic needs at least 20 by 30 points to keep the
// sizes from going negative.
void HUDWindow::DrawBackground(platform::gfx::Context& ctx, Size s) {
  const double W = s.width, H = s.height;
  struct Step {
    const char* file;
    Rect rect;  // an empty size: the piece at its own size
    ViewImage::Operation op;
  } steps[] = {
      {"HUDWindow_Left_Top_Angle.png", Rect(0, H - 10, 0, 0), ViewImage::Operation::kCopy},
      {"HUDWindow_Title_10M10_Cell.png", Rect(10, H - 10, W - 20, 10), ViewImage::Operation::kSourceOver},
      {"HUDWindow_Right_Top_Angle.png", Rect(W - 10, H - 10, 0, 0), ViewImage::Operation::kCopy},
      {"HUDWindow_Title_10M10_Cell.png", Rect(0, H - 20, W, 10), ViewImage::Operation::kSourceOver},
      {"HUDWindow_10M10_Cell.png", Rect(0, 10, W, H - 30), ViewImage::Operation::kSourceOver},
      {"HUDWindow_Left_Bottom_Angle.png", Rect(0, 0, 0, 0), ViewImage::Operation::kCopy},
      {"HUDWindow_10M10_Cell.png", Rect(10, 0, W - 20, 10), ViewImage::Operation::kSourceOver},
      {"HUDWindow_Right_Bottom_Angle.png", Rect(W - 10, 0, 0, 0), ViewImage::Operation::kCopy},
  };
  for (const Step& step : steps) {
    ViewImage::Ptr piece = Piece(step.file);
    if (!piece) continue;  // a missing piece is left out
    Rect to = step.rect;
    // Both sides must be zero to mean the piece's own size: at W = 20 the top fill is 0 by 10 and
    // is not mistaken for a corner.
    if (to.width() == 0 && to.height() == 0) to.size = piece->size();
    piece->Draw(ctx, to, {}, step.op, 1.0);
  }
}

ViewImage::Ptr HUDWindow::combineImage(const Rect& r) {
  ViewImage::Ptr out = ViewImage::WithSize(r.size);
  // The focus ends with this statement, so drawing is finished before the image is returned. If no
  // focus is obtained, the image is returned without the pieces.
  if (auto focus = out->LockFocus()) DrawBackground(focus->context(), r.size);
  return out;
}

void HUDWindow::Layout(double w, double h) {
  background_->SetFrame(Rect(0, 0, w, h));
  title_->SetFrame(Rect(4, h - 20, w - 8, 20));
  const Size b = button_->frame().size;
  const double bh = std::trunc(b.height);
  // Integer division centres the button in the 20-point strip and leaves an odd point below it.
  // With h = 100 and a height of 13, the gap above is 7 / 2 = 3 and y is 84, leaving 4 below.
  button_->SetFrameOrigin({4, h - double(int(20 - bh) / 2) - bh});
}

void HUDWindow::setFrame_display(const Rect& frame, bool) {
  window_->SetScreenFrame(Screen::RectFromYUp(frame));
  const double w = std::trunc(frame.width()), h = std::trunc(frame.height());
  background_->setImage(combineImage(frame));
  Layout(w, h);
}

void HUDWindow::closeWindow(const void* sender) {
  HUDWindowDelegate* asked = delegate_ ? delegate_ : this;
  if (asked->windowShouldClose(sender)) close();
}

// Hides without asking the delegate; the window object lives on until the HUDWindow is destroyed.
void HUDWindow::close() { window_->Hide(); }
