// A text field in which one range of the text acts as a link: drawn in the
// action colour (blue unless set), usually underlined, showing a pointing
// hand while the pointer is over it, and telling the delegate when a click
// starts and ends on it. Clicks do not reach the field's editing. The
// link's rectangle is worked out by resetActionRange, from the text's
// widths and the field's alignment; changing the text or the size by other
// means leaves it until the owner calls it again. Ranges count bytes of
// the text. Main thread only.
#pragma once

#include <cstdint>

#include "platform/base/export.h"
#include "platform/ui/controls.h"

class KYRNActionTextField;

class KYRNActionTextFieldDelegate {
 public:
  virtual ~KYRNActionTextFieldDelegate() = default;
  virtual void didClickActionField(KYRNActionTextField* field) { (void)field; }
};

class QVX_EXPORT KYRNActionTextField : public platform::ui::TextField {
 public:
  enum Alignment { kLeft = 0, kRight = 1, kCentered = 2, kJustified = 3, kNatural = 4 };
  struct Range {
    uint32_t location = 0;
    uint32_t length = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };

  explicit KYRNActionTextField(const platform::gfx::Rect& frame);
  ~KYRNActionTextField() override;

  void setShowUnderlineWhenMouseEntered(bool on) { underline_on_hover_ = on; }
  // Refused (nothing changes) when the range runs past the text.
  void setActionRange_hasUnderLine_withColor(Range range, bool underline, const platform::gfx::Color* color);
  void setActionRange(Range range) { setActionRange_hasUnderLine_withColor(range, true, nullptr); }
  void setActionString(const std::string& s);
  void resetActionRange();
  void clearActionRect();
  void setEnabled(bool enabled);
  bool acceptsFirstMouse() const { return true; }
  void setAlignment(Alignment a) { alignment_ = a; }
  void setDelegate(KYRNActionTextFieldDelegate* d) { delegate_ = d; }

  const platform::gfx::Rect& action_rect() const { return action_rect_; }
  Range action_range() const { return range_; }
  const platform::gfx::Color& action_colour() const { return colour_; }
  bool underlined() const { return underline_; }

  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  std::optional<platform::ui::Cursor> CursorAt(platform::gfx::Point p) override;

 protected:
  void DrawInterior(platform::gfx::Context& ctx, const platform::gfx::Rect& frame) override;

 private:
  double TextWidth(const std::string& s) const;
  double TextX() const;

  platform::gfx::Rect action_rect_;
  Range range_;
  platform::gfx::Point press_;
  bool underline_on_hover_ = false;
  bool underline_ = false;
  bool hovering_ = false;
  int tracking_tag_ = 0;
  platform::gfx::Color colour_{0, 0, 1, 1};
  platform::gfx::Color shown_colour_{0, 0, 1, 1};
  Alignment alignment_ = kLeft;
  KYRNActionTextFieldDelegate* delegate_ = nullptr;
};
