/*
 * Draws a button for the selected item of a menu and lets a press choose another. Draw gets the
 * inner rectangle from the cell, has it paint the bezel, draws the picture itself and leaves the
 * remaining room to the cell's title. The selection is an index into the menu, -1 for none. The
 * setters replace a null cell or menu with a default one, so the other methods use both unchecked.
 */
#include "platform/ui/popup_button.h"

#include "platform/gfx/text_measurer.h"

namespace platform::ui {

namespace {

const gfx::Color kFrameGrey{0.6, 0.6, 0.6, 1};

}  // namespace

void PopUpButtonCell::DrawBezel(gfx::Context& ctx, const gfx::Rect& frame, PopUpButton& view) {
  if (!bezeled_) return;
  ctx.Save();
  ctx.SetFillColor(gfx::Color::White());
  ctx.FillRect(frame);
  ctx.SetStrokeColor(kFrameGrey);
  // Half a unit in, a stroke one unit wide lies wholly inside the frame.
  ctx.StrokeRect(frame.Inset(0.5, 0.5));
  // A small downward arrow at the right end.
  const double cx = frame.max_x() - 10, cy = frame.y() + frame.height() / 2;
  ctx.SetFillColor(view.IsEnabled() ? gfx::Color::Black() : kFrameGrey);
  ctx.BeginPath();
  ctx.MoveTo({cx - 4, cy - 2});
  ctx.LineTo({cx + 4, cy - 2});
  ctx.LineTo({cx, cy + 3});
  ctx.ClosePath();
  ctx.FillPath();
  ctx.Restore();
}

gfx::Rect PopUpButtonCell::DrawTitle(gfx::Context& ctx, const std::string& title, const gfx::Rect& frame,
                                     PopUpButton& view) {
  if (title.empty()) return frame;
  const gfx::Font font = gfx::UserInterfaceFont();
  const auto m = gfx::TextMeasurer::Current().Metrics(font);
  // Centres ascent plus descent: in a frame 24 high at y 0, ascent 12 and descent 4 put the
  // baseline at 4 + 12 = 16.
  const double baseline = frame.y() + (frame.height() - (m.ascent + m.descent)) / 2 + m.ascent;
  ctx.Save();
  ctx.ClipToRect(frame);
  ctx.DrawText(title, {frame.x(), baseline}, font, view.IsEnabled() ? gfx::Color::Black() : kFrameGrey);
  ctx.Restore();
  return frame;
}

// Bounds 100 wide from x 0 give 6 to 80, clear of the arrow at 86 to 94; below 26 the width stays
// 0.
gfx::Rect PopUpButtonCell::DrawingRectForBounds(const gfx::Rect& bounds, PopUpButton&) {
  // Room for the arrow on the right.
  return gfx::Rect(bounds.x() + 6, bounds.y(), std::max(0.0, bounds.width() - 26), bounds.height());
}

PopUpButton::PopUpButton(const gfx::Rect& frame, std::unique_ptr<PopUpButtonCell> cell) : Control(frame) {
  SetCell(std::move(cell));
}

PopUpButton::~PopUpButton() = default;

void PopUpButton::SetCell(std::unique_ptr<PopUpButtonCell> cell) {
  cell_ = cell ? std::move(cell) : std::make_unique<PopUpButtonCell>();
  SetNeedsDisplay();
}

void PopUpButton::SetMenu(std::shared_ptr<Menu> menu) {
  menu_ = menu ? std::move(menu) : std::make_shared<Menu>();
  // The old index meant an item of the previous menu.
  selected_ = -1;
  SetNeedsDisplay();
}

void PopUpButton::SelectItemAtIndex(int index) {
  // The range is tested first, so item() is reached only with a valid index; a separator clears
  // the selection too.
  selected_ = index >= 0 && size_t(index) < menu_->count() && !menu_->item(index).separator ? index : -1;
  SetNeedsDisplay();
}

std::string PopUpButton::TitleOfSelectedItem() const { return selected_ < 0 ? "" : menu_->item(selected_).title; }

ViewImage::Ptr PopUpButton::ImageOfSelectedItem() const {
  return selected_ < 0 ? nullptr : menu_->item(selected_).image;
}

void PopUpButton::SetHighlighted(bool on) {
  highlighted_ = on;
  SetNeedsDisplay();
}

void PopUpButton::Draw(gfx::Context& ctx, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  gfx::Rect r = cell_->DrawingRectForBounds(b, *this);
  cell_->DrawBezel(ctx, b, *this);
  const ViewImage::Ptr image = ImageOfSelectedItem();
  const auto position = cell_->imagePosition();
  if (image && image->IsValid() && position != PopUpButtonCell::kNoImage) {
    const gfx::Size s = image->size();
    const double x = position == PopUpButtonCell::kImageOnly ? r.x() + (r.width() - s.width) / 2 : r.x();
    // The image is shared with the menu item, so its own flip is put back after drawing.
    const bool was = image->IsFlipped();
    image->SetFlipped(IsFlipped());
    image->Draw(ctx, gfx::Rect(x, r.y() + (r.height() - s.height) / 2, s.width, s.height), {},
                ViewImage::Operation::kSourceOver, 1.0);
    image->SetFlipped(was);
    // With r from 6 to 80, a picture 16 wide leaves the title 25 to 80.
    if (position == PopUpButtonCell::kImageLeft) r = gfx::Rect(r.x() + s.width + 3, r.y(), std::max(0.0, r.width() - s.width - 3), r.height());
  }
  // An image-only button whose item has no picture falls back to the title.
  if (position != PopUpButtonCell::kImageOnly || !image) cell_->DrawTitle(ctx, TitleOfSelectedItem(), r, *this);
}

bool PopUpButton::MouseDown(const MouseEvent& e) {
  if (!IsEnabled()) return false;
  SetHighlighted(true);
  const int chosen = menu_->PopUp(window(), e.location, std::max(0, selected_));
  SetHighlighted(false);
  if (chosen >= 0) {
    // Selected before the action goes out, so its handler reads the new item; choosing the current
    // item again sends it too.
    SelectItemAtIndex(chosen);
    SendAction();
  }
  return true;
}

void PopUpButton::MouseEntered(const MouseEvent&) { cell_->MouseEntered(*this); }

void PopUpButton::MouseExited(const MouseEvent&) { cell_->MouseExited(*this); }

}  // namespace platform::ui
