// A tip bubble whose text carries one clickable link: the text is shown in
// a read-only text view (filled at the first drawing and again only when
// the tip text changes) whose first occurrence of the link text links to
// the link address. CULinkBubble is its window: it may become key and
// closes as soon as another window does. A click on the link goes to the
// delegate; one the delegate does not take opens only a web address.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/ui/styled_text_view.h"
#include "widgetkit/popups/bubble_tip_view.h"
#include "widgetkit/popups/cu_bubble.h"

class LinkTipActionDelegate {
 public:
  virtual ~LinkTipActionDelegate() = default;
  // True when the click was handled (nothing is opened).
  virtual bool textView_clickedOnLink_atIndex(platform::ui::StyledTextView& view, const std::string& link,
                                              size_t index) {
    (void)view, (void)link, (void)index;
    return false;
  }
};

class QVX_EXPORT linkBubbleTipView : public bubbleTipView {
 public:
  // `delegate` is borrowed and becomes the text view's.
  linkBubbleTipView(Point anchor, const std::string* text, const std::string* linkText,
                    LinkTipActionDelegate* delegate, int arrowPosition, platform::ui::Window* window,
                    BubbleTipHost* host = nullptr, const widgetkit::TipAttributes* attributes = nullptr);

  // Ignored when null or empty.
  void setLinkStr(const std::string* link);
  // Ignored when null.
  void setLinkURLStr(const std::string* url);
  void setLinkActionDelegate(LinkTipActionDelegate* delegate) { linkActionDelegate_ = delegate; }
  const std::optional<std::string>& linkStr() const { return linkStr_; }
  platform::ui::StyledTextView& textView() { return *mTextStrView; }

  void drawTip(platform::gfx::Context& ctx) override;

 private:
  platform::ui::StyledTextView* mTextStrView = nullptr;  // a subview
  std::optional<std::string> linkStr_, linkURLStr_;
  LinkTipActionDelegate* linkActionDelegate_ = nullptr;
  LinkTipActionDelegate* textDelegate_ = nullptr;  // the one given at creation
};

class QVX_EXPORT CULinkBubble : public CUBubble {
 public:
  CULinkBubble(Point point, const std::string& text, const std::string& linkText, LinkTipActionDelegate* delegate,
               int arrowPosition, bool fade = false, const widgetkit::TipAttributes* attributes = nullptr);
  ~CULinkBubble() override;

  bool canBecomeKeyWindow() const { return true; }
  void resignKeyWindow();
  void setLinkStr(const std::string& link);
  void setLinkURLStr(const std::string& url);
  void setLinkActionDelegate(LinkTipActionDelegate* delegate);
  linkBubbleTipView* linkView() const { return static_cast<linkBubbleTipView*>(view_); }

 private:
  LinkTipActionDelegate* mDlegate = nullptr;
  bool closing_ = false;
};
