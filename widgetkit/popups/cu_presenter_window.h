// The notices a participant sees when the presenter role moves: the
// animated hand-over banner ("Passing presenter privileges to " and the
// name; it stays at least 3 seconds once asked to close, at most about 3
// minutes), the 3-second confirmation banner and the video-room notice, a
// toolbar tip centred on the host's main window (or the screen) that hides
// itself after 6 seconds. Each banner kind is on screen once at most; the
// module owns it and it goes after the timer tick that ends it. Times are
// system ticks (60 a second) of the current run loop's clock. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class TndToolTipManager;

namespace widgetkit {

// Ticks of the current run loop's clock, 60 a second.
QVX_EXPORT uint32_t SystemTickCount();
// How the notices find the host's main window; none (or a hook answering
// null) centres them on the screen.
QVX_EXPORT void SetHostMainWindowHook(std::function<platform::ui::Window*()> hook);
QVX_EXPORT platform::ui::Window* HostMainWindow();
// The format with its first "%s" or "%@" replaced by name; the format
// comes from a string table, so it is never handed to printf.
QVX_EXPORT std::string FillNamePlaceholder(const std::string& format, const std::string& name);
// A picture by name: the host's first, then the library's.
QVX_EXPORT std::optional<platform::gfx::Image> BannerImageNamed(const std::string& name);
// Ends every banner and forgets the notice's manager.
QVX_EXPORT void ResetPresenterWindowsForTesting();

// One line of text centred in its frame, cut at the tail with "..." when
// too wide; no background, no border.
class QVX_EXPORT BannerTextField : public platform::ui::View {
 public:
  BannerTextField(const platform::gfx::Rect& frame, platform::ui::TextAttributes attributes);
  void SetText(std::string text);
  const std::string& text() const { return text_; }
  const platform::ui::TextAttributes& attributes() const { return attributes_; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  std::string text_;
  platform::ui::TextAttributes attributes_;
};

}  // namespace widgetkit

class QVX_EXPORT CUChangPresenterWindow {
 public:
  // Ends the banner on screen, if any, and shows a new one.
  static CUChangPresenterWindow* init();
  static CUChangPresenterWindow* current();
  ~CUChangPresenterWindow();

  void OnSetUserName(const char* utf8_name);
  void OnChangPresenterEnd();
  void OnTimer();
  void Cleanup();

  platform::ui::Window& window() { return *window_; }
  const std::string& text() const { return m_Text->text(); }
  int frameIndex() const { return m_nIndex; }
  bool needDestroy() const { return m_bNeedDestroy; }
  const platform::ui::ImageView& imageView() const { return *m_imageView; }

 private:
  CUChangPresenterWindow();
  std::unique_ptr<platform::ui::Window> window_;
  widgetkit::BannerTextField* m_Text = nullptr;
  platform::ui::ImageView* m_imageView = nullptr;
  std::vector<std::optional<platform::gfx::Image>> m_image;
  platform::ScopedTimer m_pTimer;
  bool m_bNeedDestroy = false;
  uint32_t m_StartTick = 0;
  int m_nIndex = 0;
};

class QVX_EXPORT CUGetPresenterWindow {
 public:
  static CUGetPresenterWindow* init();
  static CUGetPresenterWindow* current();
  ~CUGetPresenterWindow();

  void OnTimer() { Cleanup(); }
  void Cleanup();
  platform::ui::Window& window() { return *window_; }
  const std::string& text() const { return m_Text->text(); }
  bool timerActive() const { return m_pTimer.IsActive(); }

 private:
  CUGetPresenterWindow();
  std::unique_ptr<platform::ui::Window> window_;
  widgetkit::BannerTextField* m_Text = nullptr;
  platform::ui::ImageView* m_imageView = nullptr;
  platform::ScopedTimer m_pTimer;
};

// The manager that shows the video-room notice; null until the first one.
extern "C" QVX_EXPORT TndToolTipManager* g_LostPresenterWindow;

extern "C" {
QVX_EXPORT void ShowChangPresenterWnd(const char* utf8_name);
QVX_EXPORT void CloseChangPresenterWnd();
QVX_EXPORT void ShowGetPresenterWnd();
QVX_EXPORT void CloseGetPresenterWnd();
QVX_EXPORT void ShowRoomlinkIsPresenterWnd(const char* utf8_name);
}
