// The view that shows the decoder's off-screen image, aspect-fitted at its
// top left over the background colour, with the shared pointer on top.
// Where fitting would draw it below a readable scale and leave an empty
// band of more than a tenth of the view, the image fills the view along
// that band instead and runs past the other side, with a scroller there
// (the wheel scrolls it). A
// changed image only marks the view; the 0.3 s timer turns a mark into one
// redraw. Main thread only; one current view per process.
#pragma once

#include <cstdint>

#include "appshare/playback/as_quickdraw.h"
#include "mediachannels/appshare/as_timer.h"
#include "outside/kqppx/base_view.h"
#include "platform/ui/scroll_event.h"

class CAsAttendeView : public PPx::BaseView, public CTimer {
 public:
  static constexpr double kRedrawInterval = 0.3;
  static constexpr RGBColor kBackground{0x0000, 0x7FFF, 0x7FFF};
  static constexpr double kScrollerWidth = 15;

  // The image's drawn size in a view, and the scroller it needs (at most
  // one: along the bottom when it runs past the right, or down the right).
  struct Placement {
    double width = 0, height = 0;
    bool horizontal = false, vertical = false;
  };
  static Placement Place(double viewW, double viewH, double imageW, double imageH);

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
  bool ScrollWheel(const platform::ui::ScrollEvent& e) override;
  double ScrollX() const { return m_scrollX; }
  double ScrollY() const { return m_scrollY; }

  int NeedsRedraw() const { return m_bNeedRedraw; }
  float ImageWidth() const { return m_fImageWidth; }
  float ImageHeight() const { return m_fImageHeight; }

  static CAsAttendeView* Current();

 private:
  platform::ui::Window* m_pWindow = nullptr;
  float m_fImageWidth = 0, m_fImageHeight = 0;
  int m_bNeedRedraw = 1;
  int m_postedWidth = 0, m_postedHeight = 0;  // the size the window was told
  double m_scrollX = 0, m_scrollY = 0;         // of the drawn image, while it runs past the view
  void ClampScroll(const Placement& p, double viewW, double viewH);
  const int m_bFitView = 1;
  PPx::EventHandlerRef m_eventHandler = 0;
};
