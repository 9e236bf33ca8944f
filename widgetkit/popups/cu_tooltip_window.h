// A small hint window with three fixed lines (only the first four panels
// are shown, the others open from the menu, and an underlined line about
// not showing the hint again, with no action): a transparent window whose
// background is a title band and a body from three-piece pictures, with a
// small white arrow at the bottom pointing down. It closes as soon as it
// stops being the key window. Geometry y up. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class QVX_EXPORT CUTooltipBackgroundView : public platform::ui::View {
 public:
  explicit CUTooltipBackgroundView(const platform::gfx::Rect& frame);
  bool arrowRight() const { return arrow_right_; }
  void setArrowRight(bool on) { arrow_right_ = on; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  bool arrow_right_ = false;
};

class QVX_EXPORT CUTooltipWindow {
 public:
  explicit CUTooltipWindow(const platform::gfx::Rect& frame_y_up);
  ~CUTooltipWindow();
  platform::ui::Window& window() { return *window_; }
  CUTooltipBackgroundView* backgroundView() const { return background_; }
  platform::ui::Label* titleField() const { return title_; }
  platform::ui::Label* contentField() const { return content_; }
  platform::ui::Label* urlField() const { return url_; }

  void AddTitleField();
  void AddContentField();
  void AddURLField();
  // Kept; the lines shown keep their fixed texts.
  void SetTitleString(const std::string& s) { title_string_ = s; }
  void SetContentString(const std::string& s) { content_string_ = s; }
  void SetURLString(const std::string& s) { url_string_ = s; }
  void windowDidResignKey() { close(); }
  bool canBecomeKeyWindow() const { return true; }
  void close() { window_->Hide(); }

 private:
  platform::ui::Label* AddField(double from_top, const std::string& key, const platform::gfx::Color& colour,
                                bool underline);
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::View* root_ = nullptr;  // y up, filling the content view
  CUTooltipBackgroundView* background_ = nullptr;
  platform::ui::Label *title_ = nullptr, *content_ = nullptr, *url_ = nullptr;
  std::string title_string_, content_string_, url_string_;
  platform::ScopedObserver resign_key_;
};
