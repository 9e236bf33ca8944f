// Image buttons of the newer design: Rovanta6StateButton shows one of six
// images for its off/on state crossed with normal, hover and pressed;
// RovantaImageButtonCell draws a stretchable nine-part background and a
// coloured title per state in one of six schemes (the five subclasses each
// start in one), hosted by RovantaImageButton; TNDTrackingButton keeps a
// hover flag for subclasses; RovantaAvatar shows a round picture above a
// name. Background pictures are the library's, by name. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/view_image.h"
#include "widgetkit/cu_embed_text_field.h"
#include "widgetkit/cu_flat_button.h"

class QVX_EXPORT Rovanta6StateButton : public CUFlatButton {
 public:
  using CUFlatButton::CUFlatButton;
  void set6StateImage(Image off_default, Image off_hover, Image off_pressed, Image on_default, Image on_hover,
                      Image on_pressed);
  void setDisabledImage(Image image);
  // Off, on, or mixed (neither: the off default image whatever the mouse
  // does). A click turns it between off and on.
  enum State { kOff = 0, kOn = 1, kMixed = -1 };
  void setButtonState(State s);
  State buttonState() const { return state_; }
  void SendAction() override;
  // The image drawn now.
  const Image& CurrentImage() const;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool IsFlipped() const override { return true; }

 private:
  Image off_default_, off_hover_, off_pressed_, on_default_, on_hover_, on_pressed_, disabled_;
  State state_ = kOff;
};

class QVX_EXPORT RovantaImageButtonCell {
 public:
  RovantaImageButtonCell();
  virtual ~RovantaImageButtonCell() = default;
  virtual void initDefaults();
  void resetDefaultImageName(const std::string& normal, uint32_t normal_rgb, const std::string& disabled,
                             uint32_t disabled_rgb, const std::string& hover, uint32_t hover_rgb,
                             const std::string& pressed, uint32_t pressed_rgb);
  void setCellImageType(uint32_t type);
  uint32_t cellImageType() const { return type_; }
  uint32_t normalTextRGB() const { return normal_rgb_; }
  uint32_t disabledTextRGB() const { return disabled_rgb_; }
  uint32_t hoverTextRGB() const { return hover_rgb_; }
  uint32_t pressedTextRGB() const { return pressed_rgb_; }
  void setNormalTextRGB(uint32_t v) { normal_rgb_ = v; }
  void setDisabledTextRGB(uint32_t v) { disabled_rgb_ = v; }
  void setHoverTextRGB(uint32_t v) { hover_rgb_ = v; }
  void setPressedTextRGB(uint32_t v) { pressed_rgb_ = v; }
  float roundRadius() const { return radius_; }
  void setRoundRadius(float r) { radius_ = r; }
  void setBordered(bool) {}  // always bordered
  bool bordered() const { return true; }
  bool isHover() const { return hover_; }
  void setHover(bool on) { hover_ = on; }
  const platform::ui::ViewImage::Ptr& defaultImage() const { return default_; }
  const platform::ui::ViewImage::Ptr& hoverImage() const { return hover_image_; }
  const platform::ui::ViewImage::Ptr& highlightImage() const { return highlight_; }
  const platform::ui::ViewImage::Ptr& disableImage() const { return disable_; }

  // The background picture for the state (clearing hover when pressed or
  // disabled), and the title's colour.
  const platform::ui::ViewImage::Ptr& BezelImage(bool pressed, bool enabled);
  platform::gfx::Color TitleColor(bool pressed, bool enabled) const;
  void drawBezelWithFrame_inView(platform::gfx::Context& ctx, const platform::gfx::Rect& frame, const platform::ui::Button& view);
  virtual platform::gfx::Rect drawTitle_withFrame_inView(platform::gfx::Context& ctx, const std::string& title,
                                                         const platform::gfx::Rect& frame,
                                                         const platform::ui::Button& view) const;
  // The cell's icon, drawn over the face before the title; none by default.
  const platform::ui::ViewImage::Ptr& image() const { return image_; }
  void setImage(platform::ui::ViewImage::Ptr image) { image_ = std::move(image); }
  virtual void drawImage_withFrame_inView(platform::gfx::Context& ctx, const platform::ui::ViewImage::Ptr& image,
                                          const platform::gfx::Rect& frame, const platform::ui::Button& view) const;
  // The title's font.
  const platform::gfx::Font& font() const { return font_; }
  void setFont(const platform::gfx::Font& font) { font_ = font; }

 protected:
  uint32_t type_ = 0;

 private:
  platform::ui::ViewImage::Ptr highlight_, default_, disable_, hover_image_, image_;
  platform::gfx::Font font_;
  float radius_ = 8;
  bool hover_ = false;
  uint32_t normal_rgb_ = 0, disabled_rgb_ = 0, pressed_rgb_ = 0, hover_rgb_ = 0;
};

#define WK_SCHEME_CELL(Name, Type)                        \
  class QVX_EXPORT Name : public RovantaImageButtonCell { \
   public:                                               \
    Name() { Name::initDefaults(); }                     \
    void initDefaults() override {                       \
      RovantaImageButtonCell::initDefaults();            \
      setCellImageType(Type);                            \
    }                                                    \
  };
WK_SCHEME_CELL(RovantaBlueImageButtonCell, 1)
WK_SCHEME_CELL(RovantaGreenImageButtonCell, 2)
WK_SCHEME_CELL(RovantaRedImageButtonCell, 3)
WK_SCHEME_CELL(RovantaRed2ImageButtonCell, 4)
WK_SCHEME_CELL(RovantaGrayImageButtonCell, 5)
#undef WK_SCHEME_CELL

// A push button drawn by a RovantaImageButtonCell, hovering over its bounds.
class QVX_EXPORT RovantaImageButton : public platform::ui::Button {
 public:
  RovantaImageButton(const platform::gfx::Rect& frame, std::string title,
                     std::unique_ptr<RovantaImageButtonCell> cell = nullptr);
  RovantaImageButtonCell& cell() { return *cell_; }
  // Replaces the cell (null: a plain one).
  void setCell(std::unique_ptr<RovantaImageButtonCell> cell);
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override;

 private:
  std::unique_ptr<RovantaImageButtonCell> cell_;
  int area_ = 0;
};

class QVX_EXPORT TNDTrackingButton : public platform::ui::Button {
 public:
  explicit TNDTrackingButton(const platform::gfx::Rect& frame) : Button(frame) {}
  void UpdateTrackingRect();
  void resetCursorRects();
  bool mouse_entered() const { return entered_; }
  int track_tag() const { return tag_; }
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override;

 private:
  bool entered_ = false;
  int tag_ = 0;
};

class QVX_EXPORT RovantaAvatar : public platform::ui::View {
 public:
  explicit RovantaAvatar(const platform::gfx::Rect& frame);
  RovantaBorderImageView* image() const { return image_; }
  platform::ui::Label* text() const { return text_; }
  int imageIndex() const { return image_index_; }
  void setImageIndex(int i) { image_index_ = i; }
  void initDefaults();
  // The picture centred above the label with a 7-point gap.
  void reOrderViews();

 private:
  RovantaBorderImageView* image_ = nullptr;  // owned through the subview list
  platform::ui::Label* text_ = nullptr;
  int image_index_ = 0;
};
