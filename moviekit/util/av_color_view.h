// Plain views of the player window. AVColorView fills itself with one
// colour or a left-to-right gradient of two. AVTrackingColorView also
// reports the mouse: entering, moving and leaving (to the embedded
// players and as mouse-move notices), a 2-second rest inside it (a
// mouse-stay notice, again every further 2 s), and Escape (exit full
// screen); it swallows every key. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "moviekit/av_timer_proxy.h"
#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/color.h"
#include "platform/ui/view.h"

class QVX_EXPORT AVColorView : public platform::ui::View {
 public:
  using View::View;
  void setColor_endColor(std::optional<platform::gfx::Color> begin, std::optional<platform::gfx::Color> end);
  const std::optional<platform::gfx::Color>& beginColor() const { return myBGColorBegin; }
  const std::optional<platform::gfx::Color>& endColor() const { return myBGColorEnd; }
  bool isSource() const { return myIsSource; }
  void setIsSource(bool source) { myIsSource = source; }
  bool AcceptsFirstResponder() const override { return true; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  std::optional<platform::gfx::Color> myBGColorBegin, myBGColorEnd;
  bool myIsSource = true;
};

class QVX_EXPORT AVTrackingColorView : public AVColorView, public TimerProxyListener {
 public:
  // Rest ticks (of 0.1 s) before the mouse-stay notice.
  static constexpr int kStayTicks = 20;
  using AVColorView::AVColorView;
  ~AVTrackingColorView() override;

  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool KeyDown(const platform::ui::KeyEvent& e) override;
  void onTimer() override;
  // Posts the embedded-player notice with these values.
  void animateMouseEvent(const platform::Notification& info);
  bool _checkMouseInsideRect() const;
  void updateTrackingAreas();

  int mouseLockerTickcount() const { return myMouseLockerTickcount; }
  bool hasRestTimer() const { return myTimer != nullptr; }
  int mouseTrackArea() const { return myMouseTrackArea; }

 protected:
  void WindowChanged() override;

 private:
  int myMouseLockerTickcount = 0;
  int myMouseTrackArea = 0;
  std::unique_ptr<AVTimerProxy> myTimer;
};
