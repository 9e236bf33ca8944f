// Flat buttons drawn wholly from images.
//
// CUFlatButton: normal, pressed, disabled and hover images stretched over
// the bounds, a composite image centred on top, an optional popup menu
// shown after a click, and a delegate told when the pointer enters and
// leaves (also while the button is disabled). Without a pressed image a
// press darkens the normal image; without a disabled image a disabled
// button shows the normal one at 70 %. CUFlatButton2 draws its pressed
// image opaque and can size itself to its image. CUFlatButtonBase is a
// standard button with one image centred over it. Images are shared; a
// missing one is skipped. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/ui/menu.h"
#include "platform/ui/view_image.h"
#include "widgetkit/cu_button_base.h"

class CUFlatButton;

// Told when the pointer enters or leaves a flat button.
class CUFlatButtonDelegate {
 public:
  virtual ~CUFlatButtonDelegate() = default;
  virtual void OnMouseEnter(CUFlatButton* button) { (void)button; }
  virtual void OnMouseLeave(CUFlatButton* button) { (void)button; }
};

namespace widgetkit {

// The image at its own size centred in rect, the differences cut to whole
// points before halving; stretched over rect when it does not fit.
QVX_EXPORT void DrawImageAtCenter(platform::gfx::Context& ctx, const platform::ui::ViewImage* image,
                       const platform::gfx::Rect& rect);

// Pops a button's menu up as a tracked context menu for the click that
// sent the action (or for one at the button's origin); false without a
// menu.
bool PopUpButtonMenu(platform::ui::View& button, const std::shared_ptr<platform::ui::Menu>& menu,
                     const std::optional<platform::ui::MouseEvent>& click);

}  // namespace widgetkit

class QVX_EXPORT CUFlatButton : public CUButtonBase {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  explicit CUFlatButton(const platform::gfx::Rect& frame);

  bool isOpaque() const { return false; }
  bool IsFlipped() const override { return false; }

  // Reads "<folder>/<prefix>.<type>" and the "_disable", "_pressed" and
  // "_hover" variants, each when first drawn.
  void setButtonResourcePath_imgPrefix_imgType(const std::string& folder, const std::string& prefix,
                                               const std::string& type);
  void setButtonImage_MouseDownImage_DisabledImage(Image normal, Image pushed, Image disabled);
  void setMouseEnteredImage(Image hover);
  void setCompositeImage(Image composite);
  void setPopupMenu(std::shared_ptr<platform::ui::Menu> menu);
  const std::shared_ptr<platform::ui::Menu>& popupMenu() const { return popup_menu_; }

  // Sends the action as a plain button does, then pops the popup menu up:
  // true when there was one.
  bool sendAction_to();
  void drawImageAtCenter(platform::gfx::Context& ctx, const platform::ui::ViewImage* image,
                         const platform::gfx::Rect& rect) const;

  CUFlatButtonDelegate* m_mouseDelegate() const { return mouse_delegate_; }
  void setM_mouseDelegate(CUFlatButtonDelegate* delegate) { mouse_delegate_ = delegate; }

  const Image& normal_image() const { return normal_; }
  const Image& pushed_image() const { return pushed_; }
  const Image& disabled_image() const { return disabled_; }
  const Image& hover_image() const { return hover_; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void SendAction() override { (void)sendAction_to(); }

 protected:
  // The pressed image's opacity (CUFlatButton2 draws it opaque).
  virtual double PushedFraction() const { return 0.5; }

 private:
  Image normal_, pushed_, disabled_, hover_, composite_;
  std::shared_ptr<platform::ui::Menu> popup_menu_;
  CUFlatButtonDelegate* mouse_delegate_ = nullptr;
  std::optional<platform::ui::MouseEvent> click_;
};

class QVX_EXPORT CUFlatButton2 : public CUFlatButton {
 public:
  using CUFlatButton::CUFlatButton;
  // The size of the first image there is of normal, pushed, hover and
  // disabled; zero without any.
  platform::gfx::Size preferredSize() const;
  void sizeToFit() { SetFrameSize(preferredSize()); }

 protected:
  double PushedFraction() const override { return 1.0; }
};

class QVX_EXPORT CUFlatButtonBase : public CUPushButton {
 public:
  explicit CUFlatButtonBase(const platform::gfx::Rect& frame) : CUPushButton(frame) {}
  bool sendAction_to();
  void setPopupMenu(std::shared_ptr<platform::ui::Menu> menu);
  void setButtonImage(platform::ui::ViewImage::Ptr image);
  void drawImageAtCenter_dest(platform::gfx::Context& ctx, const platform::ui::ViewImage* image,
                              const platform::gfx::Rect& rect) const;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void SendAction() override { (void)sendAction_to(); }

 private:
  platform::ui::ViewImage::Ptr normal_;
  std::shared_ptr<platform::ui::Menu> popup_menu_;
  std::optional<platform::ui::MouseEvent> click_;
};
