/*
 * Draws engraved text, a round image and a three-piece button. The text field hands its own string
 * and font to a cell that keeps no state, and falls back to the base drawing when it has no cell.
 * The image view and the button hold the images given to their setters and ask for a repaint on
 * each change.
 */
#include "widgetkit/cu_embed_text_field.h"

#include <cmath>

#include "platform/gfx/path.h"
#include "platform/gfx/text_measurer.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Color;
using platform::gfx::Rect;
using Operation = platform::ui::ViewImage::Operation;

void CUEmbedTextFieldCell::drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const Rect& frame,
                                                        const platform::ui::TextField& view) const {
  // Black with its brightness set: no hue or saturation to keep, so greys.
  const Color light{0.9, 0.9, 0.9, 1}, black{0, 0, 0, 1};
  const platform::gfx::Font& font = view.font();
  // Text set into a rectangle starts one ascent below its top.
  const double ascent = platform::gfx::TextMeasurer::Current().Metrics(font).ascent;
  // A flipped view has its top at min_y, an unflipped one at max_y. For a frame from 0 to 20 and
  // an ascent of 12 the baseline is 12 or 8.
  auto draw = [&](const Rect& r, const Color& c) {
    const double baseline = view.IsFlipped() ? r.min_y() + ascent : r.max_y() - ascent;
    ctx.DrawText(view.StringValue(), {r.x(), baseline}, font, c);
  };
  // The light copy goes first so that the black one covers it where they overlap.
  draw(frame, light);
  draw(frame.Offset(0, -1), black);
}

// Its cell class is the engraving one, however the field is made.
CUEmbedTextField::CUEmbedTextField(const Rect& frame)
    : TextField(frame), cell_(std::make_unique<CUEmbedTextFieldCell>()) {}

void CUEmbedTextField::awakeFromNib() { cell_ = std::make_unique<CUEmbedTextFieldCell>(); }

void CUEmbedTextField::DrawInterior(platform::gfx::Context& ctx, const Rect& frame) {
  if (!cell_) return TextField::DrawInterior(ctx, frame);
  cell_->drawInteriorWithFrame_inView(ctx, frame, *this);
}

void RovantaBorderImageView::setRoundImage(platform::ui::ViewImage::Ptr image) {
  round_image_ = std::move(image);
  SetNeedsDisplay();
}

void RovantaBorderImageView::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (!round_image_) return;
  const double w = frame().width(), h = frame().height();
  // Only the width sets the diameter: a 40x60 frame gives d = 38 and a square at (1, 11).
  const double d = w - 2;
  const Rect square((w - d) * 0.5, (h - d) * 0.5, d, d);
  platform::gfx::Path circle;
  circle.AddEllipseInRect(square);
  ctx.Save();
  circle.AddTo(ctx);
  ctx.ClipToPath();
  ctx.SetStrokeColor(TndMeetingAdditions::colorWithRGB_alpha(0xBBBBBB, 1));
  ctx.SetLineWidth(1);
  // Clipping uses up the current path, so the circle is added again for the stroke.
  circle.AddTo(ctx);
  ctx.StrokePath();
  round_image_->Draw(ctx, square, {}, Operation::kSourceOver, 1.0);
  ctx.Restore();
}

CUImageCompositeButton::CUImageCompositeButton(const Rect& frame) : Button(frame) {}

void CUImageCompositeButton::setImages(Image left, Image centre, Image right) {
  left_ = std::move(left), centre_ = std::move(centre), right_ = std::move(right);
  SetNeedsDisplay();
}

void CUImageCompositeButton::setAltImages(Image left, Image centre, Image right) {
  left_down_ = std::move(left), centre_down_ = std::move(centre), right_down_ = std::move(right);
  SetNeedsDisplay();
}

void CUImageCompositeButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  const bool down = IsHighlighted();
  const Image& l = down && left_down_ ? left_down_ : left_;
  const Image& c = down && centre_down_ ? centre_down_ : centre_;
  const Image& r = down && right_down_ ? right_down_ : right_;
  const Rect b = bounds();
  // Cap widths come from the pieces in use, 0 for a missing one. With a width of 100 and caps of 8
  // and 10, the middle runs from 8 to 90 and the right cap starts at 90.
  const double lw = l ? l->size().width : 0, rw = r ? r->size().width : 0;
  auto piece = [&](const Image& image, const Rect& rect) {
    if (!image) return;
    image->SetFlipped(true);
    image->Draw(ctx, rect, {}, Operation::kSourceOver, 1.0);
    image->SetFlipped(false);
  };
  piece(l, Rect(0, 0, lw, b.height()));
  piece(c, Rect(std::trunc(lw), 0, b.width() - lw - rw, b.height()));
  piece(r, Rect(std::trunc(b.width() - rw), 0, rw, b.height()));
}
