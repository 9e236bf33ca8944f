// A help balloon: one line of text in a rounded box with a small arrow
// whose tip touches a point on the screen (y up). It sizes itself to its
// text, stands below or above the point and to its right or left so that
// it stays on the main screen, closes after a few seconds (4 by default)
// or when it stops being key more than a second after it was made, and is
// unique: making a new balloon closes the current one. The library owns
// the balloons: a closed one goes on a later turn of the run loop. A dark
// look draws a translucent black box with white text. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class QVX_EXPORT CUBalloonContentView : public platform::ui::View {
 public:
  explicit CUBalloonContentView(const platform::gfx::Rect& frame);

  void SetTextFieldFrame(bool arrow_on_top);
  void SetArrowOnLeft(bool on) { arrow_on_left_ = on; }
  bool arrowOnLeft() const { return arrow_on_left_; }
  void SetArrowOnTop(bool on) { arrow_on_top_ = on; }
  bool arrowOnTop() const { return arrow_on_top_; }
  platform::gfx::Point GetArrowPoint() const { return arrow_point_; }
  void SetArrowPoint(platform::gfx::Point p) { arrow_point_ = p; }
  bool bHasArrow() const { return has_arrow_; }
  void setBHasArrow(bool on) { has_arrow_ = on; }
  const std::string& GetStringValue() const { return text_; }
  void SetStringValue(const std::string& text);
  bool rovantaStyle() const { return dark_; }
  void setRovantaStyle(bool on);
  // 0 left of the screen's right end less 20, else 1.
  int GetArrowDirection();
  platform::ui::Label* textField() const { return field_; }
  bool mouseDownCanMoveWindow() const { return false; }
  void DrawBackground(platform::gfx::Context& ctx);
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  platform::ui::Label* field_ = nullptr;  // owned through the subview list
  std::string text_;
  platform::gfx::Point arrow_point_;
  int arrow_direction_ = 0;
  bool has_arrow_ = false;
  bool arrow_on_left_ = true;
  bool arrow_on_top_ = false;
  bool dark_ = false;
};

class QVX_EXPORT CUBalloonWindow {
 public:
  // A new current balloon (the old one closes), placed but not shown;
  // owned by the library until it closes.
  static CUBalloonWindow* initWithString_customTimer_timerInterval_hasArrow_arrowOnTop(
      const std::string* text, platform::gfx::Point p, bool custom_timer, int seconds, bool has_arrow,
      bool arrow_on_top);
  static CUBalloonWindow* initWithString(const std::string* text, platform::gfx::Point p);
  // Closes the current balloon when it is the one named or none is named.
  static void CloseBallonWindow(const CUBalloonWindow* window);
  static CUBalloonWindow* currentBallonWindow();
  // Every balloon closed and gone (tests).
  static void ResetForTesting();

  platform::ui::Window& window() { return *window_; }
  CUBalloonContentView* contentView() const { return content_; }
  // y up on the screen.
  platform::gfx::Rect frame() const;
  void Cleanup();
  void OnTimer() { Cleanup(); }
  void UpdatePos(platform::gfx::Point p);
  bool canBecomeKeyWindow() const { return true; }
  void resignKeyWindow();
  void setCloseOnLostFocus(bool on) { close_on_lost_focus_ = on; }
  const platform::gfx::Color& GetBackgroundColor() const { return background_; }
  void SetBackgroundColor(const platform::gfx::Color& c) { background_ = c; }
  platform::gfx::Point GetArrowPoint() const { return arrow_point_; }
  void SetArrowPoint(platform::gfx::Point p) { arrow_point_ = p; }
  const std::string& GetTipString() const { return tip_; }
  void SetTipString(const std::string& s) { tip_ = s; }
  bool rovantaStyle() const { return dark_; }
  void setRovantaStyle(bool on);
  bool bCustomTimer() const { return custom_timer_; }
  void setBCustomTimer(bool on) { custom_timer_ = on; }
  int timerInterval() const { return timer_interval_; }
  void setTimerInterval(int s) { timer_interval_ = s; }
  ~CUBalloonWindow();

 private:
  CUBalloonWindow() = default;
  void preInit(const std::string* text, platform::gfx::Point p, bool has_arrow, bool user_set_arrow,
               bool arrow_on_top);
  void StartTimer(int seconds);

  std::unique_ptr<platform::ui::Window> window_;
  CUBalloonContentView* content_ = nullptr;  // owned through the window's content view
  platform::gfx::Color background_;
  platform::gfx::Point arrow_point_;
  std::string tip_;
  bool close_on_lost_focus_ = true;
  uint32_t start_tick_ = 0;
  platform::ScopedTimer timer_;
  bool custom_timer_ = false;
  int timer_interval_ = 0;
  bool dark_ = false;
  platform::ScopedObserver resign_key_;
};
