// The borderless window of full screen: the page scroll view moves into it
// while full screen is on. Escape anywhere in it leaves full screen through
// the facade. Once its screen callback is registered, a display-mode change
// puts it back on its screen's frame; other screen changes leave it alone.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/rect.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class CPDFullScreenWindow {
 public:
  CPDFullScreenWindow(const platform::gfx::Rect& content, platform::ui::WindowBackendKind kind);
  ~CPDFullScreenWindow();
  CPDFullScreenWindow(const CPDFullScreenWindow&) = delete;
  CPDFullScreenWindow& operator=(const CPDFullScreenWindow&) = delete;

  bool canBecomeKeyWindow() const { return true; }
  // Escape.
  void cancelOperation();
  // 0 when registered.
  int registerScreenCallback();
  void unregisterScreenCallback();
  // flags: the screen's change bits; window: the CPDFullScreenWindow.
  static void MyDisplayReconfigurationCallBack(unsigned display, unsigned flags, void* window);

  platform::ui::Window& window() { return *m_window; }
  // Where the page scroll view goes (fills the window).
  platform::ui::View& contentView();

 private:
  class RootView;
  std::unique_ptr<platform::ui::Window> m_window;
  RootView* m_root = nullptr;  // owned by the window's content view
  platform::ui::Screen::ObserverId m_screenObserver = 0;
};
