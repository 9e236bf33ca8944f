// A pale yellow tooltip at a point on the screen (y up): one borderless
// window holding one bordered text field, shared by the whole process and
// driven through class operations. A text can hide when the pointer
// moves (checked every 0.2 s), after a timeout, or stay until hidden.
// Hiding by itself is a fade (alpha down 0.08 every 0.05 s); hide is
// immediate. Timeouts of a second or more wait whole seconds; shorter
// ones their milliseconds, at least 50. The fade's timer stops once the
// window has gone. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

class QVX_EXPORT KYRNToolTipTextField : public platform::ui::View {
 public:
  using View::View;
  const std::optional<platform::gfx::Color>& borderColor() const { return border_; }
  void setBorderColor(std::optional<platform::gfx::Color> c) { border_ = c; }
  const std::string& stringValue() const { return text_; }
  void setStringValue(const std::string& text, std::optional<platform::gfx::Color> colour = {});
  const platform::gfx::Font& font() const { return font_; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  std::optional<platform::gfx::Color> border_;
  std::string text_;
  std::optional<platform::gfx::Color> colour_;
  platform::gfx::Font font_ = platform::gfx::UserInterfaceFont(11);
};

class QVX_EXPORT KYRNToolTip {
 public:
  KYRNToolTip();
  KYRNToolTip(std::optional<platform::gfx::Color> background, std::optional<platform::gfx::Color> text,
              std::optional<platform::gfx::Color> border);
  ~KYRNToolTip();

  // The shared tooltip (made by the first show).
  static void setString_ptScreen(const std::string& text, const platform::gfx::Point* p);
  static void setString_ptScreen_withBackgroundColor_withTextColor_withBorderColor(
      const std::string& text, const platform::gfx::Point* p, std::optional<platform::gfx::Color> background,
      std::optional<platform::gfx::Color> text_colour, std::optional<platform::gfx::Color> border);
  static void setString_ptScreen_timeoutMilliseconds(const std::string& text, const platform::gfx::Point* p, int ms);
  static void setNotAutoHideString_ptScreen(const std::string& text, const platform::gfx::Point* p);
  static bool isVisible();
  static void hide();
  static void release();
  static void setUserData(long data);
  static long userData();
  static KYRNToolTip* shared();

  // The instance's shows (the class operations' names with "_instance").
  void setString_ptScreen_instance(const std::string& text, const platform::gfx::Point* p) {
    ShowAutoHiding(text, p, std::nullopt);
  }
  void setString_ptScreen_withColor(const std::string& text, const platform::gfx::Point* p,
                                    std::optional<platform::gfx::Color> colour) {
    ShowAutoHiding(text, p, colour);
  }
  void setString_ptScreen_timeoutMilliseconds_instance(const std::string& text, const platform::gfx::Point* p,
                                                       int ms);
  void setNotAutoHideString_ptScreen_instance(const std::string& text, const platform::gfx::Point* p);
  void close();
  void checkTimeout();
  void checkMouseLocation();
  platform::ui::Window& window() { return *window_; }
  KYRNToolTipTextField& textField() { return *field_; }
  long user_data() const { return user_data_; }
  void set_user_data(long v) { user_data_ = v; }
  // The window's frame, y up on the screen.
  platform::gfx::Rect frame() const;
  bool fading() const { return hide_timer_.IsActive(); }
  // How often the watch or timeout check ran (tests).
  int checks() const { return checks_; }

 private:
  void Build(std::optional<platform::gfx::Color> background, std::optional<platform::gfx::Color> border);
  void ShowAutoHiding(const std::string& text, const platform::gfx::Point* p,
                      std::optional<platform::gfx::Color> colour);
  // Wrapped in 400 points: the used size.
  platform::gfx::Size Wrapped(const std::string& text) const;
  platform::gfx::Size OneLine(const std::string& text) const;
  void Place(const platform::gfx::Point* p, double w, double h, bool centre_at_zero, bool centre_vertically);
  void Front();
  void StartFade();

  std::unique_ptr<platform::ui::Window> window_;
  KYRNToolTipTextField* field_ = nullptr;  // owned through the content view
  platform::ScopedTimer hide_timer_, check_timer_;
  platform::gfx::Point mouse_location_;
  long user_data_ = 0;
  int checks_ = 0;
};
