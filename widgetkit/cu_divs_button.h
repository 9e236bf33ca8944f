// A push button whose face is made of sub-cells, each with its own frame,
// image rectangle and title rectangle and its own lists of images and
// titles by display state. The button keeps one status word (alert, on,
// hovered, focused) and, before drawing, works out one display index
// (0-14) that every sub-cell uses to pick its entry; an index beyond a list
// or a gap in it falls back to entry 0. A click anywhere sends the one
// action. Coordinates are the button's own, y up. Return presses the
// focused button; other keys but Tab are dropped. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/view_image.h"

// Sub-cell attribute keys; each text is its name.
extern "C" {
QVX_EXPORT extern const char* const kSubCellAttr_LayoutInfo;
QVX_EXPORT extern const char* const kLayoutInfoSubCellFrame;
QVX_EXPORT extern const char* const kLayoutInfoImageFrame;
QVX_EXPORT extern const char* const kLayoutInfoTitleFrame;
QVX_EXPORT extern const char* const kSubCellAttr_Images;
QVX_EXPORT extern const char* const kSubCellAttr_Titles;
}

class CUDivsButtonCell;

class QVX_EXPORT CUDivsButtonSubCell {
 public:
  using Rect = platform::gfx::Rect;
  using Image = platform::ui::ViewImage::Ptr;  // null: a gap
  using Title = std::shared_ptr<const platform::ui::StyledText>;
  // Lists are shared with whoever gave them and edited in place.
  using ImageList = std::shared_ptr<std::vector<Image>>;
  using TitleList = std::shared_ptr<std::vector<Title>>;

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  const ImageList& images() const { return myImages; }
  // Null drops the list and the image cell.
  void setImages(ImageList images);
  const TitleList& titles() const { return myTitles; }
  void setTitles(TitleList titles) { myTitles = std::move(titles); }
  bool hasImageCell() const { return image_cell_; }

  void setImage_atIndex(Image image, int index);
  void setImage(Image image) { setImage_atIndex(std::move(image), 0); }
  void setAttributedTitle_atIndex(Title title, int index);
  void setAttributedTitle(Title title) { setAttributedTitle_atIndex(std::move(title), 0); }
  void setTitle(const std::string* title);

  Image getCurrentDisplayImage() const;
  Title getCurrentDisplayTitle() const;

  const Rect& imageRect() const { return myImageRect; }
  void setImageRect(const Rect& r) { myImageRect = r; }
  const Rect& titleRect() const { return myTitleRect; }
  void setTitleRect(const Rect& r) { myTitleRect = r; }
  const Rect& frame() const { return myFrame; }
  void setFrame(const Rect& r) { myFrame = r; }
  int curImageIndex() const { return myCurImageIndex; }
  void setCurImageIndex(int index) { myCurImageIndex = index; }
  CUDivsButtonCell* superCell() const { return mySuperCell; }
  void setSuperCell(CUDivsButtonCell* cell) { mySuperCell = cell; }

  // The image in the image rectangle, then the title centred and cut at
  // the tail in the title rectangle; the given frame is not used.
  void drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const Rect& frame) const;

 private:
  ImageList myImages;
  TitleList myTitles;
  bool image_cell_ = false;
  Rect myImageRect, myTitleRect, myFrame;
  int myCurImageIndex = 0;
  CUDivsButtonCell* mySuperCell = nullptr;
  int tag_ = 0;
};

// The attributes of a new sub-cell, under the keys above: the layout
// rectangles (by the three layout keys), the image list, the title list.
using CUDivsLayoutInfo = std::map<std::string, platform::gfx::Rect>;
using CUDivsSubCellAttrValue =
    std::variant<CUDivsLayoutInfo, CUDivsButtonSubCell::ImageList, CUDivsButtonSubCell::TitleList>;
using CUDivsSubCellAttributes = std::map<std::string, CUDivsSubCellAttrValue>;

class QVX_EXPORT CUDivsButtonCell {
 public:
  // Replaces a sub-cell of the same tag; the new one is drawn last.
  CUDivsButtonSubCell* addSubCellWithTag_attr(int tag, const CUDivsSubCellAttributes* attributes);
  // The first with that tag; false when none (or the list is empty).
  bool removeSubCellWithTag(int tag);
  CUDivsButtonSubCell* subCellWithTag(int tag) const;
  const std::vector<std::unique_ptr<CUDivsButtonSubCell>>& subCells() const { return mySubCells; }
  void drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const platform::gfx::Rect& frame) const;

 private:
  std::vector<std::unique_ptr<CUDivsButtonSubCell>> mySubCells;
};

class QVX_EXPORT CUDivsButton : public platform::ui::Button {
 public:
  enum Status { kAlert = 1, kOn = 2, kHovered = 4, kFocused = 8, kEnabledWasSet = 16 };
  using Image = CUDivsButtonSubCell::Image;

  explicit CUDivsButton(const platform::gfx::Rect& frame);
  // One sub-cell (tag 0) over the whole button with the images at 0
  // (default), 3 (hover) and 1 (pressed).
  static std::unique_ptr<CUDivsButton> simpleButtonWithFrame_defaultImage_hoverImage_pressedImage(
      const platform::gfx::Rect& frame, Image normal, Image hover, Image pressed);

  int style() const { return myStyle; }
  // 0 momentary, 1 toggle; other values are only kept.
  void setStyle(int style) { myStyle = style; }

  CUDivsButtonSubCell* addSubCellWithTag_attr(int tag, const CUDivsSubCellAttributes* attributes) {
    return cell_.addSubCellWithTag_attr(tag, attributes);
  }
  bool removeSubCellWithTag(int tag) { return cell_.removeSubCellWithTag(tag); }
  CUDivsButtonSubCell* subCellWithTag(int tag) const { return cell_.subCellWithTag(tag); }
  CUDivsButtonCell& cell() { return cell_; }

  void setStatusWithMask(int mask) { myStatus |= mask; }
  void clearStatusWithMask(int mask) { myStatus &= ~mask; }
  void toggleStatusWithMask(int mask) { myStatus ^= mask; }
  bool statusWithMask(int mask) const { return (myStatus & mask) != 0; }
  bool isHovered() const { return statusWithMask(kHovered); }
  int status() const { return myStatus; }
  void setAlert(bool alert);
  void setMajorStatus(int status);

  int getMinorIndex() const;
  int displayIndex() const;
  void UpdateDisplayIndex();

  bool isEnabled() const { return IsEnabled(); }
  void setEnabled(bool enabled);

  bool IsFlipped() const override { return false; }
  bool AcceptsFirstResponder() const override { return true; }
  bool BecomeFirstResponder() override;
  bool ResignFirstResponder() override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  bool KeyDown(const platform::ui::KeyEvent& e) override;
  void SendAction() override;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void updateTrackingAreas();

 protected:
  void WindowChanged() override { updateTrackingAreas(); }
  void FrameChanged(const platform::gfx::Rect&) override { updateTrackingAreas(); }

 private:
  int myStatus = 0;
  int myStyle = 0;
  int myTrackingArea = 0;
  CUDivsButtonCell cell_;
};
