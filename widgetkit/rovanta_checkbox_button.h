// A check box whose box is an 18-point picture chosen from eight (checked
// or not, each at rest, hovered, pressed and disabled) and whose title
// wraps onto as many lines as it needs: the button keeps its width and
// fits its height to the title (18 at least). The cell draws box and
// title. In a button it tracks hover with an area of its own; in a table
// the table tells it about hover and press, and it installs no area.
// Pictures are the library's, loaded when first drawn. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/font.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/view_image.h"

// Keys of the eight box images; each text is its own name.
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellUncheckedImage;
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellUncheckedDisabledImage;
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellUncheckedHoverImage;
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellUncheckedPressedImage;
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellCheckedImage;
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellCheckedDisabledImage;
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellCheckedHoverImage;
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellCheckedPressedImage;
// For clients' own attribute sets; the cell does not read them.
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellTitleColor;
QVX_EXPORT extern const char* const RovantaCheckboxButtonCellTitleSize;

class QVX_EXPORT RovantaCheckboxButtonCell {
 public:
  using Images = std::map<std::string, platform::ui::ViewImage::Ptr>;
  enum State { kOff = 0, kOn = 1, kMixed = -1 };

  explicit RovantaCheckboxButtonCell(const std::string& title = "");
  ~RovantaCheckboxButtonCell();

  // The view the cell draws in: a button or a table (borrowed).
  platform::ui::View* controlView() const { return control_view_; }
  void setControlView(platform::ui::View* view);

  // State, enabled and highlighted are the button's when the cell is in a
  // button; its own otherwise. Mixed is the cell's own in both.
  int state() const;
  void setState(int state);
  bool isEnabled() const;
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHighlighted() const;
  void setHighlighted(bool on) { highlighted_ = on; }
  const platform::gfx::Font& font() const { return font_; }
  void setFont(const platform::gfx::Font& font) { font_ = font; }

  void setDefaultImages();
  // Null is ignored; the cell keeps a copy.
  void setImages(const Images* images);
  const std::optional<Images>& images() const { return images_; }
  // Null forgets them.
  void setTitleAttributes(const platform::ui::TextAttributes* attributes);
  // Null becomes "".
  void setTitle(const std::string* title);
  const std::string& text() const { return text_; }
  void setText(const std::string& text) { text_ = text; }
  bool isLineBreakByTruncatingTail() const { return truncate_; }
  void setIsLineBreakByTruncatingTail(bool on) { truncate_ = on; }

  platform::ui::ViewImage::Ptr getImage();
  // The client's attributes, else #333333 in the cell's font.
  platform::ui::TextAttributes rovantaAttributes() const;

  platform::gfx::Rect imageRectForBounds(const platform::gfx::Rect& bounds) const;
  platform::gfx::Rect titleRectForBounds(const platform::gfx::Rect& bounds) const;
  float getCellGap() const { return 0; }
  float getMinHeight() const { return 2 * getCellGap() + 18; }
  float getPrefectWidth(float width) const { return width + 18 + 6; }
  float getTitleWidth(const platform::gfx::Rect& bounds) const { return float(titleRectForBounds(bounds).width()); }

  // Hover and press.
  void setupTrackingArea(const platform::gfx::Rect& rect);
  int trackingArea() const { return tracking_area_; }
  void mouseEntered();
  void mouseExited();
  void setHover(bool on);    // in a table only, without redraw
  void setPressed(bool on);  // in a table only, without redraw
  void setHover2(bool on);
  void setPressed2(bool on);
  bool isHover() const { return hover_; }
  bool isPressed() const;

  static platform::ui::ViewImage::Ptr pngImageWithFileName(const std::string& name);
  void drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const platform::gfx::Rect& frame,
                                    platform::ui::View& view);

 private:
  platform::ui::Button* button() const;
  bool InTable() const;
  void RemoveTrackingArea();

  platform::ui::View* control_view_ = nullptr;
  int state_ = kOff;
  bool enabled_ = true;
  bool highlighted_ = false;
  platform::gfx::Font font_{"Lucida Grande", 13};
  std::optional<Images> images_;
  std::optional<platform::ui::TextAttributes> title_attributes_;
  std::string text_;
  bool truncate_ = false;
  bool hover_ = false;
  bool pressed_ = false;   // told by a table
  bool pressed2_ = false;  // set by the client
  int tracking_area_ = 0;
  platform::gfx::Rect tracking_rect_;
};

class QVX_EXPORT RovantaCheckboxButton : public platform::ui::Button {
 public:
  explicit RovantaCheckboxButton(const platform::gfx::Rect& frame);
  ~RovantaCheckboxButton() override;

  void initSelf();
  RovantaCheckboxButtonCell& cell() { return *cell_; }
  void setTitle(const std::string* title);
  void sizeToFit();
  float getPreferedHeight();
  float maxWidth() const { return max_width_; }
  // (width, the height the text takes laid out in that width).
  static platform::gfx::Size getTextLayoutByWidthAndFont_Width_Font(const std::string& text, float width,
                                                                    const platform::gfx::Font& font);

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 private:
  std::unique_ptr<RovantaCheckboxButtonCell> cell_;
  float max_width_ = 0;
};
