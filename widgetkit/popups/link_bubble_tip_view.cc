/*
 * Shows a tip text with one link in it and closes the bubble when its window stops being key. The
 * text view starts hidden and empty; drawTip paints the body and image, then fills and reveals it.
 * CULinkBubble creates the view, sets up the window's key handling, and only then adopts the view
 * and shows the window, so the handler is in place before key state can be lost.
 */
#include "widgetkit/popups/link_bubble_tip_view.h"

#include "platform/ui/screen.h"

using platform::gfx::Rect;
using platform::ui::StyledText;

namespace {
bubbleTipView::Options LinkForm() {
  bubbleTipView::Options o;
  o.form = bubbleTipView::Form::kLink;
  return o;
}
}  // namespace

linkBubbleTipView::linkBubbleTipView(Point anchor, const std::string* text, const std::string* linkText,
                                     LinkTipActionDelegate* delegate, int arrowPosition,
                                     platform::ui::Window* window, BubbleTipHost* host,
                                     const widgetkit::TipAttributes* attributes)
    : bubbleTipView(anchor, text, arrowPosition, window, host, attributes, LinkForm()), textDelegate_(delegate) {
  setLinkStr(linkText);
  auto tv = std::make_unique<platform::ui::StyledTextView>(Rect());
  tv->SetBackgroundColor(Color::Clear());
  tv->SetReadOnly(true);
  tv->SetHidden(true);
  // Without a delegate the click counts as not handled.
  tv->on_link_click = [this](const std::string& link, size_t index) {
    return textDelegate_ && textDelegate_->textView_clickedOnLink_atIndex(*mTextStrView, link, index);
  };
  mTextStrView = static_cast<platform::ui::StyledTextView*>(AddSubview(std::move(tv)));
}

void linkBubbleTipView::setLinkStr(const std::string* link) {
  if (!link || link->empty()) return;
  linkStr_ = *link;
}

void linkBubbleTipView::setLinkURLStr(const std::string* url) {
  if (!url) return;
  linkURLStr_ = *url;
}

void linkBubbleTipView::drawTip(platform::gfx::Context& ctx) {
  ctx.Save();
  fillBody(ctx);
  drawInfoImage(ctx);
  ctx.Restore();
  if (closeButton_) closeButton_->SetFrame(closeImgRect_);
  if (!strTip_ || strTip_->empty()) return;
  // Drawing repeats, so the text is set only when it differs from what the text view already
  // holds.
  if (mTextStrView->TextUtf8() == *strTip_) return;

  mTextStrView->SetFrame(rectText_);
  platform::ui::TextAttributes a;  // the text view's own default font
  a.color = textColor_;
  mTextStrView->SetText(*strTip_, a);
  if (linkStr_) {
    // The search runs on UTF-16 so that its offsets count UTF-16 units, not bytes: "help" in
    // "Café: see help" spans 10 to 14, though in UTF-8 it starts at byte 11.
    const std::u16string text = StyledText::FromUtf8(*strTip_), link = StyledText::FromUtf8(*linkStr_);
    const size_t at = text.find(link);
    if (at != std::u16string::npos) mTextStrView->AddLink(at, at + link.size(), linkURLStr_.value_or(""));
  }
  mTextStrView->SetHidden(false);
}

// --- CULinkBubble ---

CULinkBubble::CULinkBubble(Point point, const std::string& text, const std::string& linkText,
                           LinkTipActionDelegate* delegate, int arrowPosition, bool fade,
                           const widgetkit::TipAttributes* attributes)
    : CUBubble(Bare{}, fade) {
  auto view = std::make_unique<linkBubbleTipView>(point, &text, &linkText, delegate, arrowPosition, window_.get(),
                                                  this, attributes);
  applySettings(true);
  mDlegate = delegate;
  window_->SetCanBecomeKey(canBecomeKeyWindow());
  window_->on_resign_key = [this] { resignKeyWindow(); };
  adoptView(std::move(view));
  showWindow(true);
}

// The handler holds a bare this and the base class still has the window at this point, so it is
// removed before a late loss of key state can call into a partly destroyed bubble.
CULinkBubble::~CULinkBubble() { window_->on_resign_key = nullptr; }

void CULinkBubble::resignKeyWindow() {
  // Once: closing may itself take the key state away.
  if (closing_ || !window_->IsVisible()) return;
  closing_ = true;
  // The flag is written again after this call, so the bubble has to outlive closeTip.
  closeTip();
  closing_ = false;
}

void CULinkBubble::setLinkStr(const std::string& link) {
  if (!view_) return;
  linkView()->setLinkStr(&link);
  view_->SetNeedsDisplay();
}

void CULinkBubble::setLinkURLStr(const std::string& url) {
  if (!view_) return;
  linkView()->setLinkURLStr(&url);
  view_->SetNeedsDisplay();
}

void CULinkBubble::setLinkActionDelegate(LinkTipActionDelegate* delegate) {
  if (view_) linkView()->setLinkActionDelegate(delegate);
}
