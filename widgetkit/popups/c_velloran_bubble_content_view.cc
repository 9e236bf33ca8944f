#include "widgetkit/popups/c_velloran_bubble_content_view.h"

#include <algorithm>

#include "widgetkit/tnd_host_strings.h"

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

platform::ui::ViewImage::Ptr CVelloranBubbleContentView::constructBgImageInRect(const Rect& rect) const {
  using platform::ui::ViewImage;
  ViewImage::Ptr ground = widgetkit::LibraryViewImageNamed("vel_rvshadow_dialog_bg.png");
  if (!ground) return nullptr;
  const double w = rect.width(), h = rect.height();
  ViewImage::Ptr image = ViewImage::WithSize({std::max(0.0, w), std::max(0.0, h)});
  if (w <= 0 || h <= 0) return image;
  const double iw = ground->size().width, ih = ground->size().height;
  constexpr double c = 17, e = 5;
  // The parts fill the new image whole, wherever rect lies.
  const double mw = std::max(0.0, w - 2 * c), mh = std::max(0.0, h - 2 * c);
  {
    std::unique_ptr<ViewImage::Focus> focus = image->LockFocus();
    if (!focus) return image;
    platform::gfx::Context& ctx = focus->context();
    const auto part = [&](const Rect& from, const Rect& to) {
      ground->Draw(ctx, to, from, ViewImage::Operation::kSourceOver, 1.0);
    };
    part(Rect(0, 0, c, c), Rect(0, 0, c, c));
    part(Rect(iw - c, 0, c, c), Rect(w - c, 0, c, c));
    part(Rect(0, ih - c, c, c), Rect(0, h - c, c, c));
    part(Rect(iw - c, ih - c, c, c), Rect(w - c, h - c, c, c));
    part(Rect(c, ih - c, e, c), Rect(c, h - c, mw, c));
    part(Rect(c, 0, e, c), Rect(c, 0, mw, c));
    part(Rect(0, c, c, e), Rect(0, c, c, mh));
    part(Rect(iw - c, c, c, e), Rect(w - c, c, c, mh));
    if (description_) {
      ctx.SetFillColor(description_->bgColor());
      ctx.FillRect(Rect(c, c, mw, mh));
    }
  }
  return image;
}
