// A small box model for stacking blocks of content in a view, as a style
// sheet does: a box has a frame and, on each side, a margin, a border width
// (space only; nothing is drawn) and a padding; what is left inside them is
// the content frame, where its content draws. A content knows the size it
// needs for a reference size (a text's wrapped height for a width, a view's
// own preferred size) and can size its box to fit. Coordinates are
// unflipped: origin at the bottom left, so the bottom insets move the
// content up. Boxes know nothing of each other; their owner places them.
// A content names the box that took it last, weakly: the name goes when
// that box does. Main thread only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/gfx/rect.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/view.h"

class TndLayoutBox;

class QVX_EXPORT TndLayoutBoxContent {
 public:
  TndLayoutBoxContent() = default;
  virtual ~TndLayoutBoxContent() = default;

  // The size needed for the reference size: the reference size itself.
  virtual platform::gfx::Size realSize();
  // The box's frame becomes the one around (0, 0, realSize); the owner then
  // places it with setFrameOrigin.
  void sizeToFit();
  virtual void draw(platform::ui::View* view) { (void)view; }

  TndLayoutBox* box() const;
  void setBox(TndLayoutBox* box);
  platform::gfx::Size refSize() const { return ref_size_; }
  void setRefSize(platform::gfx::Size size) { ref_size_ = size; }
  // 0 for a plain content (a spacer to its owner), 1 for text and views.
  int style() const { return style_; }
  void setStyle(int style) { style_ = style; }

 private:
  std::weak_ptr<TndLayoutBox*> box_;
  platform::gfx::Size ref_size_;
  int style_ = 0;
};

class QVX_EXPORT TndLayoutBox {
 public:
  TndLayoutBox();
  TndLayoutBox(const platform::gfx::Rect& frame, std::shared_ptr<TndLayoutBoxContent> content);
  ~TndLayoutBox();
  TndLayoutBox(const TndLayoutBox&) = delete;
  TndLayoutBox& operator=(const TndLayoutBox&) = delete;

  // Keeps content and makes itself its box (the old content keeps naming
  // this box).
  void setContent(std::shared_ptr<TndLayoutBoxContent> content);
  const std::shared_ptr<TndLayoutBoxContent>& content() const { return content_; }

  const platform::gfx::Rect& frame() const { return frame_; }
  void setFrame(const platform::gfx::Rect& frame) { frame_ = frame; }
  void setFrameOrigin(platform::gfx::Point origin) { frame_.origin = origin; }
  platform::gfx::Rect contentFrame() const { return contentFrameWithFrame(frame_); }
  platform::gfx::Rect contentFrameWithFrame(const platform::gfx::Rect& frame) const;
  platform::gfx::Rect frameWithContentFrame(const platform::gfx::Rect& content) const;

  // Insets.
  float leftBorderWidth() const { return left_border_; }
  float rightBorderWidth() const { return right_border_; }
  float topBorderWidth() const { return top_border_; }
  float bottomBorderWidth() const { return bottom_border_; }
  float leftMargin() const { return left_margin_; }
  float rightMargin() const { return right_margin_; }
  float topMargin() const { return top_margin_; }
  float bottomMargin() const { return bottom_margin_; }
  float leftPadding() const { return left_padding_; }
  float rightPadding() const { return right_padding_; }
  float topPadding() const { return top_padding_; }
  float bottomPadding() const { return bottom_padding_; }
  void setLeftBorderWidth(float v) { left_border_ = v; }
  void setRightBorderWidth(float v) { right_border_ = v; }
  void setTopBorderWidth(float v) { top_border_ = v; }
  void setBottomBorderWidth(float v) { bottom_border_ = v; }
  void setLeftMargin(float v) { left_margin_ = v; }
  void setRightMargin(float v) { right_margin_ = v; }
  void setTopMargin(float v) { top_margin_ = v; }
  void setBottomMargin(float v) { bottom_margin_ = v; }
  void setLeftPadding(float v) { left_padding_ = v; }
  void setRightPadding(float v) { right_padding_ = v; }
  void setTopPadding(float v) { top_padding_ = v; }
  void setBottomPadding(float v) { bottom_padding_ = v; }

 private:
  friend class TndLayoutBoxContent;
  double Left() const { return double(left_margin_) + left_border_ + left_padding_; }
  double Right() const { return double(right_margin_) + right_border_ + right_padding_; }
  double Top() const { return double(top_margin_) + top_border_ + top_padding_; }
  double Bottom() const { return double(bottom_margin_) + bottom_border_ + bottom_padding_; }

  std::shared_ptr<TndLayoutBoxContent> content_;
  platform::gfx::Rect frame_;
  float left_border_ = 0, right_border_ = 0, top_border_ = 0, bottom_border_ = 0;
  float left_margin_ = 0, right_margin_ = 0, top_margin_ = 0, bottom_margin_ = 0;
  float left_padding_ = 0, right_padding_ = 0, top_padding_ = 0, bottom_padding_ = 0;
  // What contents hold to name this box; gone with it.
  std::shared_ptr<TndLayoutBox*> self_;
};

// Text wrapped to the reference width.
class QVX_EXPORT TndLayoutBoxAttributedStringContent : public TndLayoutBoxContent {
 public:
  explicit TndLayoutBoxAttributedStringContent(std::shared_ptr<const platform::ui::StyledText> text);
  // The reference width and the wrapped text's height; the reference size
  // without text.
  platform::gfx::Size realSize() override;
  // Into the box's content frame of the view being drawn.
  void draw(platform::ui::View* view) override;
  const std::shared_ptr<const platform::ui::StyledText>& attributedString() const { return text_; }
  void setAttributedString(std::shared_ptr<const platform::ui::StyledText> text) { text_ = std::move(text); }
  // The text's paragraph style: lines centred in the content frame, and
  // each at most this high (0: as high as its font).
  void setCentred(bool centred) { centred_ = centred; }
  void setMaximumLineHeight(float height) { max_line_height_ = height; }

 private:
  std::shared_ptr<const platform::ui::StyledText> text_;
  bool centred_ = false;
  float max_line_height_ = 0;
};

// A view that knows the size it wants for a reference size.
class TndLayoutBoxSubviewProtocol {
 public:
  virtual ~TndLayoutBoxSubviewProtocol() = default;
  virtual platform::gfx::Size realSizeWithRefSize(platform::gfx::Size ref) = 0;
};

// A view placed in the box's content frame.
class QVX_EXPORT TndLayoutBoxSubviewContent : public TndLayoutBoxContent {
 public:
  explicit TndLayoutBoxSubviewContent(std::shared_ptr<platform::ui::View> view);
  ~TndLayoutBoxSubviewContent() override;
  // The view's own answer when it has one; else the reference size.
  platform::gfx::Size realSize() override;
  // Adds the view to `view` (once) and gives it the content frame.
  void draw(platform::ui::View* view) override;
  const std::shared_ptr<platform::ui::View>& subview() const { return view_; }

 private:
  std::shared_ptr<platform::ui::View> view_;
};
