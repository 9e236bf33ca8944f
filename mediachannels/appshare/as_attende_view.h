// The view that shows the decoder's off-screen image, aspect-fitted at its
// top left over the background colour, with the shared pointer on top. A
// changed image only marks the view; the 0.3 s timer turns a mark into one
// redraw. Main thread only; one current view per process.
#pragma once

#include <cstdint>

#include "appshare/playback/as_quickdraw.h"
#include "mediachannels/appshare/as_timer.h"
#include "outside/kqppx/base_view.h"

class CAsAttendeView : public PPx::BaseView, public CTimer {
 public:
  static constexpr double kRedrawInterval = 0.3;
  static constexpr RGBColor kBackground{0x0000, 0x7FFF, 0x7FFF};

  CAsAttendeView();
  ~CAsAttendeView() override;

  // Inside parent with frame; the view follows the parent's size. Answers
  // the timer installation's result (0).
  int Initialize(platform::ui::View* parent, const PPx::CGRect& frame, bool visible, bool enabled);
  void OnOffScreenUpdated() { m_bNeedRedraw = 1; }
  void OnTick() override;
  PPx::OSStatus HandleEvents(PPx::EventRef event);
  platform::ui::View* GetHIViewRef() { return this; }
  void SetImageSize(float width, float height);
  void DrawSelf(platform::gfx::Context& context);

  int NeedsRedraw() const { return m_bNeedRedraw; }
  float ImageWidth() const { return m_fImageWidth; }
  float ImageHeight() const { return m_fImageHeight; }

  static CAsAttendeView* Current();

 private:
  platform::ui::Window* m_pWindow = nullptr;
  float m_fImageWidth = 0, m_fImageHeight = 0;
  int m_bNeedRedraw = 1;
  int m_postedWidth = 0, m_postedHeight = 0;  // the size the window was told
  const int m_bFitView = 1;
  PPx::EventHandlerRef m_eventHandler = 0;
};
