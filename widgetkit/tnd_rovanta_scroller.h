// A scroller that draws only its knob and fades out when unused: it comes
// to full opacity when the mouse enters it or the scroll position changes,
// and fades away (0.3 s) 1.5 s after the last change or when the mouse
// leaves. Main thread only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/ui/scroller.h"

namespace widgetkit {
class ScrollerAlphaAnimation;
}

class QVX_EXPORT TndRovantaScroller : public platform::ui::Scroller {
 public:
  explicit TndRovantaScroller(const platform::gfx::Rect& frame = {});
  ~TndRovantaScroller() override;

  // A scroll position change: shown at once, faded 1.5 s later unless
  // another change comes first.
  void SetValue(double value) override;
  void setFloatValue(double value) { SetValue(value); }
  void fadeOut();
  bool fadeOutPending() const { return pending_fade_.IsActive(); }

  // Overlaid only as this very class, not as a subclass.
  virtual bool isCompatibleWithOverlayScrollers() const;
  static double zeroWidth() { return 0; }
  static double scrollerWidth() { return 15; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 private:
  void AnimateAlpha(double to, double seconds);
  platform::ScopedTimer pending_fade_;
  std::unique_ptr<widgetkit::ScrollerAlphaAnimation> animation_;
};
