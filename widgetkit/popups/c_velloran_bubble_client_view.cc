#include "widgetkit/popups/c_velloran_bubble_client_view.h"

#include "platform/ui/text_layout.h"
#include "widgetkit/tnd_host_strings.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

namespace {

ViewImage::Ptr LibraryImage(const char* name) {
  auto image = widgetkit::LibraryImageNamed(std::string(name) + ".png");
  return image ? ViewImage::FromImage(*image) : nullptr;
}

void DrawWhole(platform::gfx::Context& ctx, const ViewImage& image, const Rect& into) {
  const platform::gfx::Size s = image.size();
  image.Draw(ctx, into, Rect(0, 0, s.width, s.height), ViewImage::Operation::kSourceOver, 1.0);
}

// Shows one picture over its bounds.
class InfoImageView : public platform::ui::View {
 public:
  using View::View;
  ViewImage::Ptr image;
  void Draw(platform::gfx::Context& ctx, const Rect&) override {
    if (image) DrawWhole(ctx, *image, bounds());
  }
};

}  // namespace

CVelloranBubbleCloseButton::CVelloranBubbleCloseButton(const Rect& frame) : View(frame) { setTrackingRect(); }

void CVelloranBubbleCloseButton::setNormalImage_hoverImage_pressImage(Image normal, Image hover, Image press) {
  normal_ = std::move(normal);
  hover_ = std::move(hover);
  press_ = std::move(press);
  SetNeedsDisplay();
}

void CVelloranBubbleCloseButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Image& image = pressed_ ? press_ : entered_ ? hover_ : normal_;
  if (image) DrawWhole(ctx, *image, Rect(0, 0, bounds().width(), bounds().height()));
}

bool CVelloranBubbleCloseButton::MouseDown(const platform::ui::MouseEvent&) {
  pressed_ = true;
  SetNeedsDisplay();
  return true;
}

bool CVelloranBubbleCloseButton::MouseUp(const platform::ui::MouseEvent& e) {
  pressed_ = false;
  SetNeedsDisplay();
  if (IsPointInside(ConvertFromWindow(e.location)) && action) action();  // the action may close the bubble
  return true;
}

void CVelloranBubbleCloseButton::MouseEntered(const platform::ui::MouseEvent&) {
  entered_ = true;
  SetNeedsDisplay();
}

void CVelloranBubbleCloseButton::MouseExited(const platform::ui::MouseEvent&) {
  entered_ = false;
  SetNeedsDisplay();
}

void CVelloranBubbleCloseButton::FrameChanged(const Rect&) { setTrackingRect(); }

void CVelloranBubbleCloseButton::setTrackingRect() {
  if (tracking_tag_ != 0) RemoveTrackingArea(tracking_tag_);
  tracking_tag_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}

CVelloranBubbleClientView::CVelloranBubbleClientView(CVelloranBubbleDescription::Ptr description)
    : VelloranBubbleLayoutView(Rect({0, 0}, description->contentSize())), description_(std::move(description)) {
  initCloseButton();
  initInfoImage();
  reLayout();
}

void CVelloranBubbleClientView::initCloseButton() {
  auto& d = *description_;
  if (!(d.closeNormal() && d.closeHover() && d.closePress())) {
    d.setCloseNormal(LibraryImage("vel_closebutton_normal"));
    d.setCloseHover(LibraryImage("vel_closebutton_hover"));
    d.setClosePress(LibraryImage("vel_closebutton_press"));
  }
  const platform::gfx::Size s = d.closeNormal() ? d.closeNormal()->size() : platform::gfx::Size{};
  const Rect client = d.clientRect();
  auto button = std::make_unique<CVelloranBubbleCloseButton>(
      Rect(client.x() + 6, client.y() + client.height() - 6 - s.height, s.width, s.height));
  button->setNormalImage_hoverImage_pressImage(d.closeNormal(), d.closeHover(), d.closePress());
  button->SetHidden(true);
  close_button_ = static_cast<CVelloranBubbleCloseButton*>(AddSubview(std::move(button)));
}

void CVelloranBubbleClientView::initInfoImage() {
  auto& d = *description_;
  if (!d.infoImage()) {
    d.setInfoImage(LibraryImage("vel_default_infoimage"));
    d.reCaculateLayoutInfo();
  }
  auto view = std::make_unique<InfoImageView>(d.infoImageRect());
  view->image = d.infoImage();
  view->SetHidden(true);
  info_image_view_ = AddSubview(std::move(view));
}

void CVelloranBubbleClientView::reLayout() {
  auto& d = *description_;
  d.reCaculateLayoutInfo();
  SetFrame(d.clientRect());
  close_button_->SetHidden(!d.bClosable());
  if (d.bClosable()) close_button_->SetFrame(d.closeImageRect());
  info_image_view_->SetHidden(!d.bInfoImage());
  if (d.bInfoImage()) info_image_view_->SetFrame(d.infoImageRect());
}

void CVelloranBubbleClientView::Draw(platform::gfx::Context& ctx, const Rect&) {
  const auto& text = description_->attributedText();
  if (!text || text->length() == 0) return;
  const Rect r = description_->textRect();
  // Lines run down from the top of the text rectangle; one line only when
  // the description asks for a single line.
  ctx.Save();
  ctx.ClipToRect(r);
  ctx.Translate(r.x(), r.max_y());
  ctx.Scale(1, -1);
  platform::ui::TextLayout layout(*text);
  layout.SetWidth(description_->bSingleLine() ? 1e9 : r.width());
  for (const auto& p : layout.Paragraphs()) {
    for (const auto& line : p.lines) {
      for (const auto& f : line.fragments)
        ctx.DrawText(text->Utf8(f.start, f.end), {f.x, p.top + line.top + line.ascent}, f.attributes.font(),
                     f.attributes.color, f.attributes.underline);
      if (description_->bSingleLine()) break;
    }
    if (description_->bSingleLine()) break;
  }
  ctx.Restore();
}
