// The windowed render view: pictures arrive on a delivering thread, are
// drawn by a 60 Hz display link into the view's surface, and by the main
// thread whenever the view tree draws. After every transition (a move to a
// window, a resize, a show) the main thread first paints the picture into
// the window itself, opaque, for a few passes (the normal draw) before the
// surface takes over (the OpenGL draw); the countdown m_isInResizing says
// how many passes are left.
//
// Locks: m_lock (recursive) guards the picture fields, the overlays and
// every drawing; the display link only tries it and skips a busy tick.
// m_variableLock guards the stop request's counter. The raw renderer calls
// renderFrame holding its sample mutex, so that mutex comes before m_lock.
// The tick reads only this view's own atomic state, which the main thread
// keeps; it never walks the view tree.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/rect.h"
#include "platform/ui/opengl_view.h"
#include "platform/video/display_link.h"
#include "platform/video/picture_converter.h"
#include "video/render/vlx_mac_render_overlays.h"
#include "video/render/vlx_mac_render_view.h"

// Set while a movie is being loaded: the render views stay hidden.
extern std::atomic<bool> g_SVS_QTMovieIsInializing;

// Views that hear of their ancestors' UI events (SendIncomingUIEventToOpenGlView).
class VlxAncestorUIEventTarget {
 public:
  virtual ~VlxAncestorUIEventTarget() = default;
  virtual void VlxMacOpenGLRenderViewonAncestorUIEvent(int code) = 0;
};

// Views that keep a shadow window in order above them (reOrderSuperViewShadowWindow).
class VlxShadowWindowOwner {
 public:
  virtual ~VlxShadowWindowOwner() = default;
  virtual void reOrderShadowWindow() = 0;
};

class VlxMacOpenGLRenderView : public platform::ui::OpenGLView,
                               public VlxDrawingView,
                               public VlxAncestorUIEventTarget {
 public:
  explicit VlxMacOpenGLRenderView(const platform::gfx::Rect& frame);
  ~VlxMacOpenGLRenderView() override;

  // The renderer's built-in maker: this view for type 1, null for others.
  static std::unique_ptr<platform::ui::View> Make(VlxMacRenderType type,
                                                  const platform::gfx::Rect& frame);
  // Display links of views made from now on tick as timers on loop (its
  // thread then is the delivering and main thread too); null: a thread of
  // their own.
  static void SetDisplayLinkLoop(platform::RunLoop* loop);
  static platform::RunLoop* DisplayLinkLoop();

  // The render-view messages. renderFrame refuses (-1, the previous
  // picture stays) sides outside 1..8192 and lengths short of the
  // picture's size.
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
  int lockRender() override { return 0; }
  int unlockRender() override { return 0; }
  int reRender() override;
  void cleanUp() override;

  // Shows or hides the view: the countdown is raised, hiding outside a
  // live resize first has the superview repaint the area, and while a
  // movie is being loaded the view stays hidden.
  void setHidden(bool hidden) override;
  platform::ui::View& view() override { return *this; }

  // Drawing machinery.
  void createCVDisplayLink();
  void deleteCVDisplayLink();
  // One display-link tick; 0.
  int RenderForTime();
  void drawRenderViewThreaded();
  // true: no display-link drawing from now on, once a running tick is done.
  void pauseMultiThreadDrawing(bool pause) override;
  // A main-thread redraw, asked for from any thread without waiting.
  void refresh();
  // The countdown back to 10 and, unless the window shows the normal draw
  // already, the superview repainted and the window updated at once.
  void recoverBackGroundWithNormalDraw() override;
  // The current picture as RGB, R first, rows padded to four bytes, w x h
  // pixels; zeros when there is none.
  void fetchRGBDataFromContent(void* buffer, int w, int h) override;
  // Code 0: the countdown raised and the view drawn again at once.
  void VlxMacOpenGLRenderViewonAncestorUIEvent(int code) override;

  // The main thread's drawing (the view tree's pass).
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;

  // For tests.
  int countdown() const { return m_isInResizing; }
  bool normal_draw_shown() const { return m_isNeedsClearBackGround; }
  bool display_link_running() const;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  void SuperviewSizeChanged(platform::gfx::Size old_size) override;
  void WindowWillChange(platform::ui::Window* new_window) override;
  void WindowChanged() override;
  void HiddenChanged() override;
  void LiveResizeWillStart() override;
  void LiveResizeDidEnd() override;

 private:
  void RaiseCountdown();  // to at least 5
  void UpdateDrawState();  // main thread: what the tick may read
  // Background, frame and overlays into the surface, under m_lock; false
  // when the surface could not be drawn.
  bool DrawIntoSurface();
  // The background and the picture.
  void DrawFrame(platform::gfx::Context& context, platform::gfx::Size size);
  platform::gfx::Color BackColor() const;

  // The picture, under m_lock.
  std::atomic<bool> m_HasNewImageComing = false;
  std::atomic<bool> m_isViewResized = true;
  int m_width = 0;
  int m_height = 0;
  size_t m_imageBufferSize = 0;
  const char* m_imageBuffer = nullptr;  // the raw renderer's sample memory
  platform::video::PictureFormat m_format = platform::video::PictureFormat::kRgb24;
  platform::video::PictureConverter m_frame;  // the picture as drawn
  std::vector<uint8_t> m_contentBuffer;       // read-back of the normal draw; only grows
  VlxMacRenderOverlays m_overlays;
  std::optional<platform::gfx::Color> m_backColor;
  std::recursive_mutex m_lock;

  std::recursive_mutex m_variableLock;
  std::condition_variable_any m_tickDone;  // with m_variableLock
  int64_t m_BeLockedInLockFocusCount = 0;

  std::atomic<int> m_arMode = 0;
  std::atomic<int> m_isInResizing = 10;
  std::atomic<bool> m_isDrawObjectValid = false;
  std::atomic<bool> m_isNeedsClearBackGround = false;
  std::atomic<bool> m_isInMultiThreadDrawing = false;
  std::atomic<bool> m_NeedStopDrawing = false;
  std::atomic<bool> m_inLiveResize = false;
  std::atomic<bool> m_canDraw = false;  // in a window, neither it nor an ancestor hidden
  std::atomic<int> m_pixelWidth = 0;    // the bounds, whole pixels
  std::atomic<int> m_pixelHeight = 0;
  uint64_t m_tickcount = 0;  // display-link thread only

  std::unique_ptr<platform::video::DisplayLink> m_displayLinkRef;
  platform::RunLoop* m_displayLinkLoop = nullptr;
  // Posted redraws find the view through it; cleared when the view goes.
  std::shared_ptr<VlxMacOpenGLRenderView*> m_alive;
};

// Tells every view in view's tree that hears of such events, except
// except, of an ancestor's UI event (to a render view, code 0: redraw now);
// 0, also for a null view.
int SendIncomingUIEventToOpenGlView(platform::ui::View* view, int code,
                                    const platform::ui::View* except);
// Asks view and each of its superviews that keep a shadow window to
// re-order it.
void reOrderSuperViewShadowWindow(platform::ui::View* view);
