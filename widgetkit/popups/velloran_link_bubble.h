// Notice bubbles whose text carries one link. VelloranLinkBubble: an image,
// a text at most 270 wide with one link range and a small close button,
// under an arrow on the top edge; shown at a screen point, hidden 5 s
// later. CVelloranInfoLinkBubble: no arrow, an icon on a blue strip and a
// wrapped text beside it. A link click goes to the action delegate; the
// link's own address is never opened. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/ui/controls.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/view_image.h"
#include "widgetkit/cu_flat_button.h"
#include "widgetkit/popups/c_velloran_bubble.h"

// Both operations are optional: the defaults do nothing.
class VelloranLinkBubbleActionDelegate {
 public:
  virtual ~VelloranLinkBubbleActionDelegate() = default;
  virtual void OnLinkClicked() {}
  virtual void OnLinkBubbleOrderOut() {}
};

// A link range cut to a text of n characters: {start, end}, empty for none.
struct LinkSpan {
  size_t start = 0, end = 0;
  bool empty() const { return start >= end; }
};
QVX_EXPORT LinkSpan ClipLinkRange(size_t location, size_t length, size_t n);

// What a link bubble's client view asks of its bubble.
class VelloranLinkBubbleHost {
 public:
  virtual ~VelloranLinkBubbleHost() = default;
  virtual void OnClose() {}
  virtual void OnClicked() {}
};

class QVX_EXPORT VelloranLinkBubbleItemView : public platform::ui::Control {
 public:
  VelloranLinkBubbleItemView(const platform::ui::StyledText& text, platform::ui::ViewImage::Ptr image,
                             size_t location, size_t length);
  VelloranLinkBubbleItemView(const std::string& text, platform::ui::ViewImage::Ptr image, size_t location,
                             size_t length);
  bool isOpaque() const { return false; }
  bool IsFlipped() const override { return false; }
  void setHost(VelloranLinkBubbleHost* host) { host_ = host; }

  void OnClose();
  void OnClicked();

  platform::ui::StyledTextView& textView() { return *text_; }
  platform::ui::ImageView& imageView() { return *image_; }
  CUFlatButton& closeButton() { return *close_; }

 private:
  platform::ui::StyledTextView* text_ = nullptr;
  platform::ui::ImageView* image_ = nullptr;
  CUFlatButton* close_ = nullptr;
  VelloranLinkBubbleHost* host_ = nullptr;
};

class QVX_EXPORT VelloranLinkBubble : public CVelloranBubble, public VelloranLinkBubbleHost {
 public:
  VelloranLinkBubble(const std::string& text, platform::ui::ViewImage::Ptr image, size_t location,
                     size_t length);
  VelloranLinkBubble(const platform::ui::StyledText& text, platform::ui::ViewImage::Ptr image, size_t location,
                     size_t length);
  ~VelloranLinkBubble() override;

  void setActionDelegate(VelloranLinkBubbleActionDelegate* delegate) { m_actionDelegate = delegate; }
  VelloranLinkBubbleItemView& itemView() { return *item_; }
  void showAtPos(platform::gfx::Point screen_point);
  void OnTimer();
  void OnClose() override;
  void OnClicked() override;
  void orderOut();
  void resignKeyWindow() override;
  void CleanUp();
  bool hasHideTimer() const { return mTimer.IsActive(); }

 private:
  VelloranLinkBubbleActionDelegate* m_actionDelegate = nullptr;
  platform::ScopedTimer mTimer;
  VelloranLinkBubbleItemView* item_ = nullptr;  // in the content view
};

// The text view of the info link bubble: the arrow cursor everywhere but
// on the link, no selection, no insertion point.
class QVX_EXPORT CVelloranSimpleTextView : public platform::ui::StyledTextView {
 public:
  explicit CVelloranSimpleTextView(const platform::gfx::Rect& frame);
  std::optional<platform::ui::Cursor> CursorAt(platform::gfx::Point p) override;
};

class QVX_EXPORT CVelloranInfoLinkView : public platform::ui::View {
 public:
  struct Layout {
    float info_area_width_ = 72, textWidth_ = 232, leftPadding_ = 16, topPadding_ = 12, rightPadding_ = 40,
          bottomPadding_ = 12;
  };
  CVelloranInfoLinkView(const std::string& text, platform::ui::ViewImage::Ptr image, size_t location,
                        size_t length);

  bool IsFlipped() const override { return false; }
  void setHost(VelloranLinkBubbleHost* host) { host_ = host; }
  void setImage(platform::ui::ViewImage::Ptr image);
  platform::gfx::Size textSize();
  platform::gfx::Size imageSize() const;
  void layout();
  void OnClicked();
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

  const platform::gfx::Color& link_color() const { return link_color_; }
  void setLink_color(const platform::gfx::Color& c) { link_color_ = c; }
  const platform::gfx::Color& text_color() const { return text_color_; }
  void setText_color(const platform::gfx::Color& c) { text_color_ = c; }
  const platform::gfx::Color& image_area_color() const { return image_area_color_; }
  void setImage_area_color(const platform::gfx::Color& c) { image_area_color_ = c; }
  float corner_radius() const { return corner_radius_; }
  void setCorner_radius(float r) { corner_radius_ = r; }
  CVelloranSimpleTextView& textView() { return *main_text_view_; }
  platform::ui::ImageView& imageView() { return *info_image_view_; }

 private:
  platform::ui::ImageView* info_image_view_ = nullptr;
  CVelloranSimpleTextView* main_text_view_ = nullptr;
  platform::gfx::Color link_color_, text_color_, image_area_color_;
  float corner_radius_ = 0;
  Layout layout_;
  VelloranLinkBubbleHost* host_ = nullptr;
};

class QVX_EXPORT CVelloranInfoLinkBubble : public CVelloranBubble, public VelloranLinkBubbleHost {
 public:
  CVelloranInfoLinkBubble(const std::string& text, platform::ui::ViewImage::Ptr icon, size_t location,
                          size_t length);
  ~CVelloranInfoLinkBubble() override;
  void setCornerRadius(float r);
  void setInfoImage(platform::ui::ViewImage::Ptr image);
  void setActionDelegate(VelloranLinkBubbleActionDelegate* delegate) { actionDelegate_ = delegate; }
  void OnClicked() override;
  bool canBecomeKeyWindow() const override { return true; }
  CVelloranInfoLinkView* linkView() const { return linkView_; }

 private:
  VelloranLinkBubbleActionDelegate* actionDelegate_ = nullptr;
  CVelloranInfoLinkView* linkView_ = nullptr;  // in the content view
};
