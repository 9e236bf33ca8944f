/*
 * Draws image buttons and opens an optional menu after their action. MouseUp keeps the event in
 * click_ only while the base class handles it, and sendAction_to passes it on so the menu can open
 * for that click. CUFlatButton picks one image by state, while CUFlatButtonBase lays one image
 * over the push button's own drawing. Both use the same two helpers for centring and for the menu.
 */
#include "widgetkit/cu_flat_button.h"

#include <cmath>

#include "widgetkit/tnd_ns_menu.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;
using Operation = platform::ui::ViewImage::Operation;

namespace widgetkit {

void DrawImageAtCenter(platform::gfx::Context& ctx, const ViewImage* image, const Rect& rect) {
  if (!image) return;
  const platform::gfx::Size s = image->size();
  if (rect.width() >= s.width && rect.height() >= s.height) {
    // Cut before halving: a 17x16 image in a 30x30 rectangle gets trunc(13) * 0.5 = 6.5 and
    // trunc(14) * 0.5 = 7.
    const double x = std::trunc(rect.width() - s.width) * 0.5;
    const double y = std::trunc(rect.height() - s.height) * 0.5;
    image->Draw(ctx, Rect(x, y, s.width, s.height), {}, Operation::kSourceOver, 1.0);
  } else {
    image->Draw(ctx, rect, {}, Operation::kSourceOver, 1.0);
  }
}

bool PopUpButtonMenu(platform::ui::View& button, const std::shared_ptr<platform::ui::Menu>& menu,
                     const std::optional<platform::ui::MouseEvent>& click) {
  if (!menu) return false;
  platform::ui::MouseEvent e;
  // Without a click, as when the action is sent from code, a mouse-up event is made at the
  // button's origin, converted because events carry window coordinates. The result tells whether
  // there was a menu to show.
  if (click) {
    e = *click;
  } else {
    e.type = platform::ui::MouseEvent::Type::kUp;
    e.location = button.ConvertToWindow(button.bounds().origin);
  }
  // The menu stays alive while it runs, even if the button drops it.
  std::shared_ptr<platform::ui::Menu> keep = menu;
  TNDNSMenu::popUpContextMenu_withEvent_forView(keep.get(), e, &button);
  return true;
}

}  // namespace widgetkit

CUFlatButton::CUFlatButton(const Rect& frame) : CUButtonBase(frame) {}

void CUFlatButton::setButtonResourcePath_imgPrefix_imgType(const std::string& folder, const std::string& prefix,
                                                           const std::string& type) {
  // Folder res, prefix ok and type png give res/ok.png, res/ok_pressed.png, res/ok_disable.png and
  // res/ok_hover.png.
  const std::string base = folder + "/" + prefix;
  setButtonImage_MouseDownImage_DisabledImage(ViewImage::ByReferencingFile(base + "." + type),
                                              ViewImage::ByReferencingFile(base + "_pressed." + type),
                                              ViewImage::ByReferencingFile(base + "_disable." + type));
  setMouseEnteredImage(ViewImage::ByReferencingFile(base + "_hover." + type));
}

void CUFlatButton::setButtonImage_MouseDownImage_DisabledImage(Image normal, Image pushed, Image disabled) {
  normal_ = std::move(normal);
  pushed_ = std::move(pushed);
  disabled_ = std::move(disabled);
  SetNeedsDisplay();
}

void CUFlatButton::setMouseEnteredImage(Image hover) {
  hover_ = std::move(hover);
  updateRect();
}

void CUFlatButton::setCompositeImage(Image composite) {
  composite_ = std::move(composite);
  SetNeedsDisplay();
}

void CUFlatButton::setPopupMenu(std::shared_ptr<platform::ui::Menu> menu) {
  if (menu == popup_menu_) return;
  popup_menu_ = std::move(menu);
}

bool CUFlatButton::MouseUp(const platform::ui::MouseEvent& e) {
  click_ = e;
  const bool handled = CUButtonBase::MouseUp(e);
  // Without this, an action sent later from code would open the menu with the old click's event.
  click_.reset();
  return handled;
}

bool CUFlatButton::sendAction_to() {
  // The action goes first, so its handler can still set or swap the menu that opens. The result
  // reports the menu, not the action.
  Control::SendAction();
  return widgetkit::PopUpButtonMenu(*this, popup_menu_, click_);
}

void CUFlatButton::drawImageAtCenter(platform::gfx::Context& ctx, const ViewImage* image, const Rect& rect) const {
  widgetkit::DrawImageAtCenter(ctx, image, rect);
}

namespace {
bool Has(const ViewImage::Ptr& image) { return image && image->IsValid(); }
}  // namespace

void CUFlatButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  // The normal image is the fallback for the other states, so without it nothing is drawn, not
  // even the composite.
  if (!normal_) return;
  const Rect b = bounds();
  if (!IsEnabled()) {
    // Once drawn disabled, the button needs a new mouse enter before hover_ shows again.
    entered_ = false;
    if (Has(disabled_)) disabled_->Draw(ctx, b, {}, Operation::kSourceOver, 1.0);
    else normal_->Draw(ctx, b, {}, Operation::kSourceOver, 0.7);
  } else if (IsHighlighted()) {
    if (Has(pushed_)) pushed_->Draw(ctx, b, {}, Operation::kSourceOver, PushedFraction());
    else normal_->Draw(ctx, b, {}, Operation::kPlusDarker, 1.0);
  } else {
    const ViewImage::Ptr& image = entered_ && Has(hover_) ? hover_ : normal_;
    image->Draw(ctx, b, {}, Operation::kSourceOver, 1.0);
  }
  if (composite_) drawImageAtCenter(ctx, composite_.get(), b);
}

void CUFlatButton::MouseEntered(const platform::ui::MouseEvent& e) {
  // Drops an enter while already entered, so the delegate is not told twice.
  if (entered_) return;
  CUButtonBase::MouseEntered(e);
  if (mouse_delegate_) mouse_delegate_->OnMouseEnter(this);
}

void CUFlatButton::MouseExited(const platform::ui::MouseEvent& e) {
  if (!entered_) return;
  CUButtonBase::MouseExited(e);
  if (mouse_delegate_) mouse_delegate_->OnMouseLeave(this);
}

platform::gfx::Size CUFlatButton2::preferredSize() const {
  // The first valid image in this order sets the size; with none, a default Size is returned.
  for (const Image* image : {&normal_image(), &pushed_image(), &hover_image(), &disabled_image()})
    if (Has(*image)) return (*image)->size();
  return {};
}

// Same scheme as CUFlatButton::MouseUp over another base class; change the two together.
bool CUFlatButtonBase::MouseUp(const platform::ui::MouseEvent& e) {
  click_ = e;
  const bool handled = CUPushButton::MouseUp(e);
  click_.reset();
  return handled;
}

bool CUFlatButtonBase::sendAction_to() {
  Control::SendAction();
  return widgetkit::PopUpButtonMenu(*this, popup_menu_, click_);
}

void CUFlatButtonBase::setPopupMenu(std::shared_ptr<platform::ui::Menu> menu) {
  if (menu == popup_menu_) return;
  popup_menu_ = std::move(menu);
}

void CUFlatButtonBase::setButtonImage(ViewImage::Ptr image) {
  normal_ = std::move(image);
  SetNeedsDisplay();
}

void CUFlatButtonBase::drawImageAtCenter_dest(platform::gfx::Context& ctx, const ViewImage* image,
                                              const Rect& rect) const {
  widgetkit::DrawImageAtCenter(ctx, image, rect);
}

void CUFlatButtonBase::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  CUPushButton::Draw(ctx, dirty);
  if (!normal_) return;
  normal_->SetFlipped(true);
  drawImageAtCenter_dest(ctx, normal_.get(), bounds());
}
