// The presenter banners of the Velloran design: the hand-over and
// confirmation banners drawn as bubble windows whose own bubble is
// invisible, so that only the banner picture and a grey text show, with
// the timing of the plain banners. Each class keeps one shared instance
// that the exported functions make, show and end; an ended instance goes
// after the timer tick or call that ended it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "widgetkit/popups/c_velloran_bubble.h"
#include "widgetkit/popups/cu_presenter_window.h"

class QVX_EXPORT CVelloranChangePresenterWindow : public CVelloranBubble {
 public:
  static CVelloranChangePresenterWindow& sharedInstance();
  static CVelloranChangePresenterWindow* existingInstance();
  static void destroySharedInstance();
  static void destroySharedInstanceDelay();
  ~CVelloranChangePresenterWindow() override;

  void relayout();
  void startShowAnimate();
  void OnSetUserName(const char* utf8_name);
  void OnChangPresenterEnd();
  void OnTimer();
  void Cleanup();

  const std::string& text() const { return m_Text->text(); }
  int frameIndex() const { return m_nIndex; }
  bool needDestroy() const { return m_bNeedDestroy; }
  const platform::ui::ImageView& imageView() const { return *m_imageView; }
  const widgetkit::BannerTextField& textField() const { return *m_Text; }

 private:
  CVelloranChangePresenterWindow();
  widgetkit::BannerTextField* m_Text = nullptr;
  platform::ui::ImageView* m_imageView = nullptr;
  std::vector<std::optional<platform::gfx::Image>> m_image;
  platform::ScopedTimer m_pTimer;
  bool m_bNeedDestroy = false;
  uint32_t m_StartTick = 0;
  int m_nIndex = 0;
};

class QVX_EXPORT CVelloranGetPresenterWindow : public CVelloranBubble {
 public:
  static CVelloranGetPresenterWindow& sharedInstance();
  static CVelloranGetPresenterWindow* existingInstance();
  static void destroySharedInstance();
  ~CVelloranGetPresenterWindow() override;

  void relayout();
  void startShowAnimate();
  void OnTimer() { Cleanup(); }
  void Cleanup();

  const std::string& text() const { return m_Text->text(); }
  bool timerActive() const { return m_pTimer.IsActive(); }

 private:
  CVelloranGetPresenterWindow();
  widgetkit::BannerTextField* m_Text = nullptr;
  platform::ui::ImageView* m_imageView = nullptr;
  platform::ScopedTimer m_pTimer;
};

extern "C" {
QVX_EXPORT void ShowChangePresenterWnd_Velloran(const char* utf8_name);
QVX_EXPORT void CloseChangePresenterWnd_Velloran();
QVX_EXPORT void ShowGetPresenterWnd_Velloran();
QVX_EXPORT void CloseGetPresenterWnd_Velloran();
// value kept between the two bounds, given in either order.
QVX_EXPORT float velloranMakeBetween(float value, float bound1, float bound2);
}

namespace widgetkit {
QVX_EXPORT void ResetVelloranPresenterWindowsForTesting();
}
