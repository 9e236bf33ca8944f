#include "widgetkit/popups/c_velloran_bubble_content_view.h"

using platform::gfx::Rect;

CVelloranBubbleContentView::CVelloranBubbleContentView(CVelloranBubbleDescription::Ptr description)
    : View(Rect({0, 0}, description ? description->contentSize() : platform::gfx::Size{})),
      description_(std::move(description)) {
  reLayout();
}

// The client view goes with the other subviews.
CVelloranBubbleContentView::~CVelloranBubbleContentView() { client_ = nullptr; }

void CVelloranBubbleContentView::replaceClientView(std::unique_ptr<platform::ui::View> view) {
  if (client_ != nullptr) {
    platform::ui::View* old = client_;
    client_ = nullptr;
    if (old->superview() == this) old->RemoveFromSuperview();  // destroys it
  }
  if (view) client_ = AddSubview(std::move(view));
  if (description_) reLayout();
}

void CVelloranBubbleContentView::caculateBorderPath() {
  border_path_ = description_ ? description_->caculateBorderPath() : platform::gfx::Path();
}

void CVelloranBubbleContentView::reLayout() {
  if (!description_) return;
  description_->reCaculateLayoutInfo();
  caculateBorderPath();
  if (client_ == nullptr) return;
  if (description_->bExternalClientView()) {
    client_->SetFrame(description_->clientRect().Inset(1, 1));
  } else if (auto* built_in = dynamic_cast<VelloranBubbleLayoutView*>(client_)) {
    built_in->reLayout();
  }
}

void CVelloranBubbleContentView::setNeedsDisplay(bool) {
  caculateBorderPath();
  SetNeedsDisplay();
}

void CVelloranBubbleContentView::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (border_path_.IsEmpty() || !description_) return;
  ctx.SetStrokeColor(description_->borderColor());
  ctx.SetFillColor(description_->bgColor());
  platform::gfx::FillThenStroke(ctx, border_path_);
}
