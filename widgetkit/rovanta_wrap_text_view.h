// Text views that report how their text wraps. RovantaWrapTextView counts
// the laid-out lines and keeps the last line's text and rectangle;
// VelloranWrapTextView shows read-only text as a link over up to two
// lines: blue, darker while the pointer is over the text itself (not the
// empty end of the last line), darker still while pressed, and tells its
// delegate of a press. Main thread only.
#pragma once

#include <optional>

#include "platform/base/export.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/text_attributes.h"

class QVX_EXPORT RovantaWrapTextView : public platform::ui::StyledTextView {
 public:
  using StyledTextView::StyledTextView;
  void extractLastLineString();
  const platform::ui::StyledText& lastLineString() const { return last_line_; }
  const platform::gfx::Rect& lastRect() const { return last_rect_; }
  int numberOfLines() const { return lines_; }
  void setLastLineString(const platform::ui::StyledText& s) { last_line_ = s; }
  void setLastRect(const platform::gfx::Rect& r) { last_rect_ = r; }
  void setNumberOfLines(int n) { lines_ = n; }

 private:
  platform::ui::StyledText last_line_;
  platform::gfx::Rect last_rect_;
  int lines_ = 0;
};

class QVX_EXPORT VelloranWrapTextView : public RovantaWrapTextView {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void onAlwaysStartVideo() {}
  };
  enum class Look { kNormal, kHover, kPressed };

  explicit VelloranWrapTextView(const platform::gfx::Rect& frame);
  void setDelegate(Delegate* d) { delegate_ = d; }
  // Over the text itself: the first line band, or the last line up to the
  // end of its text (only two bands are looked at).
  bool isMouseInsideView(platform::gfx::Point p);
  Look look() const { return look_; }
  static platform::gfx::Color ColorOf(Look look);
  // The normal, hover and pressed attribute sets, built at creation.
  void evaluateTextAttributes();
  // A set's attributes over the whole text; null changes nothing.
  void modifyTextAttribute(const platform::ui::TextAttributes* attributes);
  const platform::ui::TextAttributes& normalTextAttribute() const { return normal_; }
  void setNormalTextAttribute(const platform::ui::TextAttributes& a) { normal_ = a; }

  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override;

 private:
  void Apply(Look look);
  Delegate* delegate_ = nullptr;
  Look look_ = Look::kNormal;
  int area_ = 0;
  platform::ui::TextAttributes normal_, hover_, pressed_;
};
