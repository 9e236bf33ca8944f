// The render view the raw renderer makes for type 1: a plain view that
// owns one drawing view (the windowed render view) filling it, forwards
// every render-view message to it, and decides on every pass of the view
// tree whether the drawing view's surface shows (the OpenGL mode: this view
// clears its area) or whether it paints the last picture itself (the
// normal draw). The countdown m_isInResizing says how many more passes
// must be normal draws.
//
// It listens on the default notification centre for window events, the
// widget library's ancestor events, the movie-loading section, display
// reconfiguration, picture-in-picture ordering and application reopen.
// renderFrame comes on the delivering thread; everything else, the
// handlers and the 0.03 s timer run on the main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/rect.h"
#include "platform/ui/view.h"
#include "video/render/vlx_mac_opengl_render_view.h"
#include "video/render/vlx_mac_pure_opengl_render_view.h"
#include "video/render/vlx_mac_render_view.h"

// A superview that may ask the render parent views inside it to go full
// screen as they move into a window.
class VlxFullScreenVideoHost {
 public:
  virtual ~VlxFullScreenVideoHost() = default;
  virtual bool getBeFullscreenActiveOpenGLVideoView() = 0;
};

// The process's full-screen window and view, made on first use and kept.
PureOpenGLViewMagicWindow* VlxFullScreenWindow();
VlxMacPureOpenGLRenderView* VlxFullScreenView();

class VlxMacOpenGLRenderViewParent : public platform::ui::View,
                                     public VlxMacRenderView,
                                     public VlxAncestorUIEventTarget {
 public:
  explicit VlxMacOpenGLRenderViewParent(const platform::gfx::Rect& frame);
  ~VlxMacOpenGLRenderViewParent() override;

  static std::unique_ptr<platform::ui::View> Make(VlxMacRenderType type,
                                                  const platform::gfx::Rect& frame);

  // The render-view messages, forwarded to the drawing view. renderFrame
  // answers -1, keeping the previous picture, when the drawing view refuses
  // the picture (or, without one, when its sizes are bad).
  int renderFrame_Length_Width_Height_ColorSpace(char* pixels, size_t length, int width, int height,
                                                 int colorSpace) override;
  int clearFrame() override;
  platform::gfx::Rect translateRenderRect(VlxRenderRect rect) override;
  int addPicture_withID_withRect(const platform::gfx::Image* picture, unsigned id,
                                 VlxRenderRect rect) override;
  int removePictureWithID(unsigned id) override;
  int addText_withAttributes_withID_withRect(const std::string* text,
                                             const platform::ui::TextAttributes* attributes,
                                             unsigned id, VlxRenderRect rect) override;
  int removeTextWithID(unsigned id) override;
  int setRenderBackgroundColor(const platform::gfx::Color* color) override;
  int setAspectRadioMode(int mode) override;
  int lockRender() override;
  int unlockRender() override;
  int reRender() override;
  void cleanUp() override;

  // A main-thread redraw, asked for from any thread without waiting.
  void refresh();
  void reDisplayinMainThread();
  // Makes the drawing view unless there is one.
  void setShadowWinDelegate();
  void recoverBackGroundWithNormalDraw();
  void switchOpenGLDrawToNormalDraw();
  void switchNormalDrawToOpenGLDraw();
  // Code 5 to every nested video view below this one.
  void reOrderPinPView();
  // 5: the drawing view shown again on top; 4: back to the OpenGL mode;
  // 3: to the normal draw.
  void VlxMacOpenGLRenderViewonAncestorUIEvent(int code) override;
  void onFullScreenResizeAnimationStart();
  void onFullScreenResizeAnimationEnd();
  void onSpacesChanged();
  // Full screen: the picture drawn through the process's full-screen view,
  // in its borderless window under this view's window, at this view's
  // place. Once entered it lasts until cleanUp or setGLRendWithWindow(false).
  void enterVLXGLRendFullScreen();
  void exitVLXGLRendFullScreen() {}
  void setGLRendWithWindow(bool enter);
  void ScreenResolutionChanged();
  // Shows or hides this view and its drawing view, the superview
  // repainted in between.
  void setHidden(bool hidden);

  void startTimer(double seconds);
  void stopTimer();
  void OnTimer();

  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  // The superview's menu.
  std::shared_ptr<platform::ui::Menu> MenuForEvent(const platform::ui::MouseEvent& e) override;

  // For tests.
  int countdown() const { return m_isInResizing; }
  int64_t pictures() const { return m_tickcount; }
  // The windowed drawing view; null in full screen.
  VlxMacOpenGLRenderView* drawing_view() const {
    return dynamic_cast<VlxMacOpenGLRenderView*>(m_delegateDrawingView);
  }
  VlxDrawingView* delegate_drawing_view() const { return m_delegateDrawingView; }
  bool nested() const { return m_NeedReshowWhileResized; }
  bool normal_draw_shown() const { return m_isNeedsClearBackGround; }
  bool timer_running() const { return m_NSTimer.IsActive(); }
  uint64_t redisplays() const { return m_redisplays; }

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  void WindowChanged() override;
  void LiveResizeWillStart() override;
  void LiveResizeDidEnd() override;

 private:
  void Observe();
  void RaiseCountdown();  // to at least 5
  // Shows or hides the drawing view (main thread); the delivering thread
  // reads m_drawingHidden.
  void SetDrawingHidden(bool hidden);
  bool InFullScreen() const { return m_delegateWindow4FullScreen != nullptr; }
  // The object is a view above this one (not this one itself).
  bool IsAncestor(const void* object) const;
  bool IsOwnWindow(const void* object) const;
  void OnWindowResignKey();
  void OnWindowWillMove();
  void OnWindowWillMiniaturized();
  void OnWindowDidDeMiniaturized();
  void OnDisplayReconfiguraton();
  void OnSVSEnterCriticalSection();
  void OnSVSLeaveCriticalSection();
  void onAncestorViewWillBeRemoved(const void* object);
  void onAncestorViewWillBeHided(const void* object);
  void onAncestorViewWillBeShowed(const void* object);
  void onNeedsRecoverOpengGLViewBackground(const void* object);

  // The picture, under m_lock; m_imageBuffer only says whether there is one.
  int m_width = 0;
  int m_height = 0;
  size_t m_imageBufferSize = 0;
  const char* m_imageBuffer = nullptr;
  int m_colorSpace = 0;  // as renderFrame had it
  std::vector<uint8_t> m_contentBuffer;  // read-back of the normal draw; only grows
  std::recursive_mutex m_lock;           // also guards the drawing view's pointer
  std::optional<platform::gfx::Color> m_backColor;
  std::atomic<int> m_arMode = 0;
  std::atomic<int> m_isInResizing = 10;
  std::atomic<bool> m_isNeedsClearBackGround = false;
  bool m_IsShadowWinsParentWindowInMoving = false;
  std::atomic<bool> m_NeedReshowWhileResized = false;
  VlxDrawingView* m_delegateDrawingView = nullptr;  // the windowed view below, or the full-screen one
  std::unique_ptr<VlxMacOpenGLRenderView> m_windowedView;
  PureOpenGLViewMagicWindow* m_delegateWindow4FullScreen = nullptr;  // while in full screen
  std::atomic<bool> m_drawingHidden = false;
  const platform::ui::Window* m_preParentWindow = nullptr;  // compared only
  bool m_needsResetShadowDelegate = false;
  int m_MouseTrackArea = 0;  // over the visible rectangle while in a window
  void ReplaceTrackingArea();
  void LeaveFullScreenWindow();
  std::atomic<int64_t> m_tickcount = 0;
  platform::ScopedTimer m_NSTimer;
  const platform::ui::View* m_ReorderView = nullptr;  // looked up in the tree before use
  int64_t m_displayReconfiguratonDelayCount = -1;

  std::atomic<uint64_t> m_redisplays = 0;  // main-thread redraws run

  std::vector<platform::ScopedObserver> m_observers;
  // Posted redraws find the view through it; cleared when the view goes.
  std::shared_ptr<VlxMacOpenGLRenderViewParent*> m_alive;
};
