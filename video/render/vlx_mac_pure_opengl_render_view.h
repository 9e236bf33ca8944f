// The full-screen render view: alone in a borderless window of its own
// (the magic window) that covers the screen, it draws the picture where
// its parent view lies in the application's window. It never draws the
// normal way: the display link draws every new picture into its surface,
// and a moved parent is redrawn in place on the next tick. Mouse events
// over it and keys in its window are posted as notifications.
//
// Locks as in the windowed view: m_lock around every drawing (the tick only
// tries it), m_variableLock for the stop request. The tick reads the
// parent's place as the main thread last published it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/gfx/rect.h"
#include "platform/ui/menu.h"
#include "platform/ui/opengl_view.h"
#include "platform/ui/window.h"
#include "platform/video/display_link.h"
#include "platform/video/picture_converter.h"
#include "video/render/vlx_mac_opengl_render_view.h"
#include "video/render/vlx_mac_render_overlays.h"
#include "video/render/vlx_mac_render_view.h"

// A superview of a parent view that gives the full-screen video's menu.
class VlxOpenGLVideoMenuSource {
 public:
  virtual ~VlxOpenGLVideoMenuSource() = default;
  virtual std::shared_ptr<platform::ui::Menu> menuForOpenGLVideoView() = 0;
};

class VlxMacPureOpenGLRenderView : public platform::ui::OpenGLView, public VlxDrawingView {
 public:
  explicit VlxMacPureOpenGLRenderView(const platform::gfx::Rect& frame);
  ~VlxMacPureOpenGLRenderView() override;

  // renderFrame refuses what the windowed view refuses; neither it nor
  // clearFrame asks the main thread for anything.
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

  // The parent view whose place the picture takes (not owned); main thread.
  void setparentView4GLView(platform::ui::View* parent);
  // Main thread: the parent moved or changed size.
  void parentPlacementChanged();
  void setHidden(bool hidden) override;
  platform::ui::View& view() override { return *this; }
  void fetchRGBDataFromContent(void* buffer, int w, int h) override;
  void recoverBackGroundWithNormalDraw() override {}
  void refresh();  // takes and releases m_lock only
  void pauseMultiThreadDrawing(bool pause) override;
  void createCVDisplayLink();
  void deleteCVDisplayLink();
  int RenderForTime();
  void drawRenderViewThreaded();

  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  std::shared_ptr<platform::ui::Menu> MenuForEvent(const platform::ui::MouseEvent& e) override;

  // For tests.
  bool display_link_running() const;
  platform::gfx::Rect placement() const;

 protected:
  void WindowWillChange(platform::ui::Window* new_window) override;
  void WindowChanged() override;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  // Where the picture goes, in the view's pixels (top-left origin).
  platform::gfx::Rect Placement() const;
  bool DrawIntoSurface();

  std::recursive_mutex m_lock;
  std::atomic<bool> m_HasNewImageComing = false;
  int m_width = 0;
  int m_height = 0;
  size_t m_imageBufferSize = 0;
  const char* m_imageBuffer = nullptr;
  platform::video::PictureFormat m_format = platform::video::PictureFormat::kRgb24;
  platform::video::PictureConverter m_frame;
  VlxMacRenderOverlays m_overlays;
  std::optional<platform::gfx::Color> m_backColor;
  std::atomic<int> m_arMode = 0;

  std::recursive_mutex m_variableLock;
  std::condition_variable_any m_tickDone;
  int64_t m_BeLockedInLockFocusCount = 0;
  std::atomic<bool> m_isInMultiThreadDrawing = false;
  std::atomic<bool> m_NeedStopDrawing = false;
  std::atomic<bool> m_canDraw = false;
  std::atomic<int> m_isInResizing = 10;
  uint64_t m_tickcount2 = 0;  // display-link thread only

  platform::ui::View* m_parentView = nullptr;  // main thread
  int m_MouseTrackArea = 0;  // over the visible rectangle; its moves are posted
  void ReplaceTrackingArea();
  mutable std::mutex m_placementLock;          // guards the two below
  platform::gfx::Rect m_parentPlace;           // published by the main thread
  platform::gfx::Rect m_ViewPortRect;          // as last drawn
  platform::gfx::Size m_size;                  // the view's bounds

  std::unique_ptr<platform::video::DisplayLink> m_displayLinkRef;
  platform::RunLoop* m_displayLinkLoop = nullptr;
};

// The borderless window that holds the full-screen view. Keys pressed in
// it are posted (kSVCOpenGLViewFullSceenKeyDownNotification, the key event
// as object) and go no further.
class PureOpenGLViewMagicWindow {
 public:
  explicit PureOpenGLViewMagicWindow(const platform::gfx::Rect& content);
  int IsMagicWindow() const { return 1; }
  platform::ui::Window& window() { return *m_window; }

 private:
  std::unique_ptr<platform::ui::Window> m_window;
};

// Controllers that build one configured view each, in code.
class PureOpenGLViewController {
 public:
  PureOpenGLViewController();
  VlxMacPureOpenGLRenderView* shadowview() const { return m_shadowview.get(); }
  // The caller takes the view over.
  std::unique_ptr<VlxMacPureOpenGLRenderView> TakeShadowView() { return std::move(m_shadowview); }

 private:
  std::unique_ptr<VlxMacPureOpenGLRenderView> m_shadowview;
};

class OpenGLViewController {
 public:
  OpenGLViewController();
  VlxMacOpenGLRenderView* shadowview() const { return m_shadowview.get(); }
  std::unique_ptr<VlxMacOpenGLRenderView> TakeShadowView() { return std::move(m_shadowview); }

 private:
  std::unique_ptr<VlxMacOpenGLRenderView> m_shadowview;
};
