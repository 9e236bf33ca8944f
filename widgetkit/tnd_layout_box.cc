/*
 * Measures contents, wraps the box insets around the result and draws inside what the insets
 * leave. An owner sets the reference size, calls sizeToFit, places the box and then draws;
 * sizeToFit reaches the text or view measurement through the virtual realSize. The box shares
 * ownership of its content, while the content holds just a weak handle back.
 */
#include "widgetkit/tnd_layout_box.h"

#include <algorithm>

#include "platform/ui/current_context.h"
#include "platform/ui/text_layout.h"

using platform::gfx::Rect;
using platform::gfx::Size;

platform::gfx::Size TndLayoutBoxContent::realSize() { return ref_size_; }

void TndLayoutBoxContent::sizeToFit() {
  TndLayoutBox* b = box();
  if (!b) return;
  const Size s = realSize();
  // A 100 by 20 content with insets of 5 left and right and 3 above and below gives the frame (-5,
  // -3, 110, 26).
  b->setFrame(b->frameWithContentFrame(Rect(0, 0, s.width, s.height)));
}

TndLayoutBox* TndLayoutBoxContent::box() const {
  // The handle owns a pointer to the box, not the box itself, so locking it does not prolong the
  // box's life.
  std::shared_ptr<TndLayoutBox*> b = box_.lock();
  return b ? *b : nullptr;
}

void TndLayoutBoxContent::setBox(TndLayoutBox* box) {
  if (box) box_ = box->self_;
  else box_.reset();
}

TndLayoutBox::TndLayoutBox() : self_(std::make_shared<TndLayoutBox*>(this)) {}

// Delegating fills self_ first; setContent needs it, because setBox copies it into the content's
// weak handle.
TndLayoutBox::TndLayoutBox(const Rect& frame, std::shared_ptr<TndLayoutBoxContent> content) : TndLayoutBox() {
  frame_ = frame;
  setContent(std::move(content));
}

// Content still held elsewhere is not notified: its handle expires when self_ is destroyed, and
// box() then returns null.
TndLayoutBox::~TndLayoutBox() { setContent(nullptr); }

void TndLayoutBox::setContent(std::shared_ptr<TndLayoutBoxContent> content) {
  content_ = std::move(content);
  if (content_) content_->setBox(this);
}

Rect TndLayoutBox::contentFrameWithFrame(const Rect& f) const {
  return Rect(f.x() + Left(), f.y() + Bottom(), f.width() - Left() - Right(), f.height() - Bottom() - Top());
}

Rect TndLayoutBox::frameWithContentFrame(const Rect& c) const {
  return Rect(c.x() - Left(), c.y() - Bottom(), c.width() + Left() + Right(), c.height() + Bottom() + Top());
}

TndLayoutBoxAttributedStringContent::TndLayoutBoxAttributedStringContent(
    std::shared_ptr<const platform::ui::StyledText> text)
    : text_(std::move(text)) {
  setStyle(1);
}

namespace {
// The height of the laid-out lines, each cut to cap when cap > 0.
double CappedHeight(platform::ui::TextLayout& layout, double cap) {
  // With a cap of 16, lines of 14 and 20 count as 14 + 16 = 30.
  if (cap <= 0) return layout.Height();
  double h = 0;
  for (const auto& p : layout.Paragraphs())
    for (const auto& line : p.lines) h += std::min(line.height, cap);
  return h;
}
}  // namespace

Size TndLayoutBoxAttributedStringContent::realSize() {
  if (!text_) return refSize();
  platform::ui::TextLayout layout(*text_);
  // Wraps at the reference width, whereas draw wraps at the content frame's width; the measured
  // height fits only while the two agree.
  layout.SetWidth(refSize().width);
  return Size{refSize().width, CappedHeight(layout, max_line_height_)};
}

void TndLayoutBoxAttributedStringContent::draw(platform::ui::View*) {
  platform::gfx::Context* ctx = platform::ui::CurrentContext();
  if (!ctx || !text_) return;
  const Rect f = box() ? box()->contentFrame() : Rect();
  platform::ui::TextLayout layout(*text_);
  layout.SetWidth(f.width());
  // The layout runs down from its top line; the box's space runs up.
  ctx->Save();
  // Moving to the top edge before flipping makes y = 0 the top of the content, growing downwards.
  ctx->Translate(f.x(), f.max_y());
  ctx->Scale(1, -1);
  if (!centred_ && max_line_height_ <= 0) {
    layout.Draw(*ctx, 0, f.height(), 0, 0, platform::gfx::Color::Clear());
  } else {
    double y = 0;
    for (const auto& p : layout.Paragraphs())
      for (const auto& line : p.lines) {
        const double x = centred_ ? (f.width() - line.width) / 2 : 0;
        for (const auto& fr : line.fragments)
          ctx->DrawText(text_->Utf8(fr.start, fr.end), {x + fr.x, y + line.ascent}, fr.attributes.font(),
                        fr.attributes.color, fr.attributes.underline);
        // Must advance by the same capped height that CappedHeight adds up, or the text would not
        // fill the measured height.
        y += max_line_height_ > 0 ? std::min(line.height, double(max_line_height_)) : line.height;
      }
  }
  ctx->Restore();
}

TndLayoutBoxSubviewContent::TndLayoutBoxSubviewContent(std::shared_ptr<platform::ui::View> view)
    : view_(std::move(view)) {
  setStyle(1);
}

TndLayoutBoxSubviewContent::~TndLayoutBoxSubviewContent() = default;

Size TndLayoutBoxSubviewContent::realSize() {
  // A null view also fails this cast and gets the reference size.
  if (auto* sized = dynamic_cast<TndLayoutBoxSubviewProtocol*>(view_.get()))
    return sized->realSizeWithRefSize(refSize());
  return refSize();
}

void TndLayoutBoxSubviewContent::draw(platform::ui::View* view) {
  if (!view_ || !view) return;
  // Repeated draws skip the adding and just update the frame.
  if (view_->superview() != view) view->AddSubview(view_.get());
  view_->SetFrame(box() ? box()->contentFrame() : Rect());
}
