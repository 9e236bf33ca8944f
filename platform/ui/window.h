// A top-level window: a content view filling it (flipped, window
// coordinates), the focus (first responder), the mouse and tracking-area
// state and the cursor. Events from the backend, or synthesised by tests
// through the Dispatch calls, are routed here: mouse events to the view
// under the mouse (drags and the release to the view that took the press),
// scroll events likewise, key events to the first responder; each goes up
// the superview chain until a view handles it. An unhandled Tab moves the
// focus along the key-view order (tree order of visible views that accept
// it), Shift+Tab backwards. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/native_image.h"
#include "platform/ui/cursor.h"
#include "platform/ui/key_event.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/scroll_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window_backend.h"
#include "platform/ui/window_system.h"

namespace platform::ui {

// Posted on the default notification centre, on the main thread, with the
// window as the object.
extern const char* const kWindowDidBecomeKeyNotification;
extern const char* const kWindowDidResignKeyNotification;
extern const char* const kWindowDidResizeNotification;
extern const char* const kWindowDidMoveNotification;
extern const char* const kWindowWillMoveNotification;
extern const char* const kWindowWillMiniaturizeNotification;
extern const char* const kWindowDidDeminiaturizeNotification;
// Posted as a window goes, while its views are still there.
extern const char* const kWindowWillCloseNotification;

// Window-level keys and the level each stands for.
enum WindowLevelKey {
  kNormalWindowLevelKey = 4,
  kFloatingWindowLevelKey = 5,
  kMainMenuWindowLevelKey = 6,
  kModalPanelWindowLevelKey = 8,
  kUtilityWindowLevelKey = 9,
  kPopUpMenuWindowLevelKey = 11,
  kScreenSaverWindowLevelKey = 13,
};
// 0 for a key that is not listed.
int WindowLevelForKey(int key);

// Style-mask bits: without kTitled a window has no title bar or border;
// textured changes only the look; a non-activating panel takes no focus; a
// utility window is a tool window to the window manager.
enum WindowStyle : uint32_t {
  kBorderlessWindowMask = 0,
  kTitledWindowMask = 1u << 0,
  kUtilityWindowMask = 1u << 4,
  kNonactivatingPanelMask = 1u << 7,
  kTexturedBackgroundWindowMask = 1u << 8,
};

class Window {
 public:
  // A window of the current backend (WindowSystem::Current()).
  static std::unique_ptr<Window> Create(gfx::Size size, const std::string& title = "");
  static std::unique_ptr<Window> CreateWithBackend(WindowBackendKind kind, gfx::Size size,
                                                   const std::string& title = "");
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  View& content_view() { return *content_; }
  gfx::Size size() const { return size_; }
  // Resizes the content view (its subviews follow their autoresizing).
  void SetSize(gfx::Size size);
  // The smallest size the user can give the window (0 x 0: none); a
  // resize by the system is kept to it too.
  gfx::Size min_size() const { return min_size_; }
  void SetMinSize(gfx::Size size);
  // Asked before the system resizes the window, with the size it
  // proposes; answers the size to take.
  std::function<gfx::Size(gfx::Size proposed)> will_resize;
  // Whether a title-bar drag moves the window.
  bool IsMovable() const { return movable_; }
  void SetMovable(bool movable) { movable_ = movable; }
  const std::string& title() const { return title_; }
  void SetTitle(const std::string& title);
  void Show();
  void Hide();
  bool IsVisible() const { return visible_; }
  WindowBackendKind backend_kind() const { return kind_; }
  // Where the window sits on the screen (top-left screen coordinates); its
  // size is the window's size.
  gfx::Rect screen_frame() const { return gfx::Rect(screen_origin_, size_); }
  void SetScreenFrame(const gfx::Rect& frame);
  bool borderless() const { return borderless_; }
  void SetBorderless(bool borderless);
  // The window covers its screen (the backend resizes it; offscreen it
  // keeps its size).
  bool full_screen() const { return full_screen_; }
  void SetFullScreen(bool full_screen);
  // Shown on every desktop (workspace) rather than only on its own.
  bool on_all_desktops() const { return on_all_desktops_; }
  void SetOnAllDesktops(bool on);
  // An alert or a dialog to the window manager (its window type), which
  // keeps it over its parent window (AddChildWindow); modal: while it is
  // shown no other window of the program takes input.
  bool dialog() const { return dialog_; }
  void SetDialog(bool dialog);
  bool modal() const { return modal_; }
  void SetModal(bool modal);

  // WindowStyle bits; sets borderless from kTitled.
  uint32_t style_mask() const { return style_mask_; }
  void SetStyleMask(uint32_t mask);
  // Click-through: mouse events reach no view of this window.
  bool ignores_mouse_events() const { return ignores_mouse_; }
  void SetIgnoresMouseEvents(bool ignores);
  // Where the system placed the window, when the backend can tell
  // (offscreen: the frame's origin).
  gfx::Point SystemScreenOrigin();
  // After the window moved on the screen / changed size / became or
  // stopped being the key (active) window.
  std::function<void()> on_move;
  std::function<void()> on_resize;
  std::function<void()> on_become_key;
  std::function<void()> on_resign_key;

  // Drawing. Views report what changed; the backend draws it later, or now
  // with DisplayIfNeeded. dirty_rect is the area waiting to be drawn.
  void Invalidate(const gfx::Rect& window_rect);
  const gfx::Rect& dirty_rect() const { return dirty_; }
  bool NeedsDisplay() const { return !dirty_.IsEmpty(); }
  void DisplayIfNeeded();
  // While held, DisplayIfNeeded only notes that it was asked; the last
  // release draws once. A batch of changes made in one go (a jump's
  // hand-over) is then drawn once, not once for each view that asks.
  void HoldDisplay() { ++display_holds_; }
  void ReleaseDisplay();
  // Draws the tree into a context in window coordinates, for tests that
  // record drawing, with the shown view surfaces over it; the dirty area
  // stays.
  void Draw(gfx::Context& context, const gfx::Rect& window_rect);
  // The same for a backend putting the window on its surface: the dirty
  // area it covers is done. Once a view in the window has a surface, the
  // tree's drawing is kept in a backing image: only dirty parts of the
  // tree are drawn again, the rest comes from the backing image.
  void DisplayInto(gfx::Context& context, const gfx::Rect& window_rect);
  // The same for the parts of a region (rectangles apart): only they are
  // drawn, not the whole box round them.
  void DisplayInto(gfx::Context& context, std::span<const gfx::Rect> window_rects);
  // The view's visible area put on the screen again from the backing
  // image and the shown surfaces, without drawing the tree where it is not
  // dirty (view_surface.h).
  void CompositeSurfaceOf(View& view);
  // Everything drawn up to date, as an image / a PNG file.
  gfx::Image Snapshot();
  // error: why the file could not be written (gfx::Image::WritePngFile).
  bool SavePng(const std::string& path, std::string* error = nullptr);
  // Painted under the content view.
  void SetBackgroundColor(const gfx::Color& c);

  // Events (window coordinates).
  void DispatchMouseEvent(const MouseEvent& e);
  // Dispatches e from the current run loop as soon as it runs tasks
  // (nothing if the window is gone by then), as an event the system queued.
  void PostMouseEvent(const MouseEvent& e);
  void DispatchScrollEvent(const ScrollEvent& e);
  void DispatchKeyEvent(const KeyEvent& e);

  // Focus. Null clears it. False when the old responder refused to resign,
  // the new one does not accept or refused, or it is not in this window.
  View* first_responder() const { return first_responder_; }
  bool MakeFirstResponder(View* view);
  bool SelectNextKeyView();
  bool SelectPreviousKeyView();
  bool IsActive() const { return active_; }
  // Also posts did-become-key or did-resign-key.
  void SetActive(bool active);
  // The user starts dragging the window (a backend or a test says so):
  // posts will-move. The move itself posts did-move.
  void BeginUserMove();
  // Posts will-miniaturize / did-deminiaturize; backends do not act on it.
  bool IsMiniaturized() const { return miniaturized_; }
  void SetMiniaturized(bool miniaturized);

  // A live resize (the user dragging the window's edge) begins and ends;
  // every view in the window is told.
  void BeginLiveResize();
  void EndLiveResize();
  bool in_live_resize() const { return in_live_resize_; }

  // Kept for views that make their window see-through; backends do not
  // apply them.
  bool IsOpaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  double alpha_value() const { return alpha_value_; }
  void SetAlphaValue(double alpha);

  // Stacking and ownership, for windows that float over others (tool
  // tips, pop-up panels, a picture lifted over its place). The level orders
  // windows: 0 normal, higher levels float above lower ones (GTK keeps every
  // window above 0 on top of normal ones). A child window moves with its
  // parent and stays above it; it is detached when either goes.
  enum Level : int { kNormalLevel = 0, kFloatingLevel = 3, kStatusLevel = 25, kPopUpMenuLevel = 101 };
  int level() const { return level_; }
  void SetLevel(int level);
  Window* parent_window() const { return parent_; }
  const std::vector<Window*>& child_windows() const { return children_; }
  // Adds child (borrowed) above this window, or kept just below it (a
  // backdrop that moves with it); it leaves its old parent.
  enum class ChildOrder { kAbove, kBelow };
  void AddChildWindow(Window* child, ChildOrder order = ChildOrder::kAbove);
  ChildOrder child_order() const { return child_order_; }
  void RemoveChildWindow(Window* child);
  // A window that never takes the keyboard.
  bool CanBecomeKey() const { return can_become_key_; }
  void SetCanBecomeKey(bool can) { can_become_key_ = can; }
  bool has_shadow() const { return has_shadow_; }
  void SetHasShadow(bool shadow) { has_shadow_ = shadow; }
  bool HidesOnDeactivate() const { return hides_on_deactivate_; }
  void SetHidesOnDeactivate(bool hides) { hides_on_deactivate_ = hides; }

  // Cursor.
  Cursor cursor() const { return cursor_; }
  void SetCursor(Cursor cursor);

  // Called when the user asks to close the window (the window stays open;
  // the handler decides).
  std::function<void()> on_close_request;
  // Files dropped on the window (absolute paths).
  std::function<void(const std::vector<std::string>& paths)> on_files_dropped;
  // Sees every mouse event before the view under it; true takes it (it then
  // goes to no view).
  std::function<bool(const MouseEvent& e)> mouse_monitor;
  // The same for key events: true takes the event from the responders.
  std::function<bool(const KeyEvent& e)> key_monitor;

  // The frame around the content: the title bar and its close, miniaturise
  // and zoom buttons. The GTK backend's system frame keeps its events (a
  // move arrives as BackendMoved); offscreen, tests synthesise them.
  enum class FramePart { kTitleBar, kCloseButton, kMiniaturizeButton, kZoomButton };
  struct FrameEvent {
    MouseEvent::Type type = MouseEvent::Type::kDown;  // kDown, kDragged or kUp
    FramePart part = FramePart::kTitleBar;
    gfx::Point screen_location;  // top-left screen coordinates
  };
  // A press, drag or release on the frame. The system's handling comes
  // first: a drag that began with a title-bar press moves the window with
  // the pointer (will-move at the press). Then frame_event_monitor is told.
  void DispatchFrameEvent(const FrameEvent& e);
  std::function<void(const FrameEvent& e)> frame_event_monitor;

  // Backend side.
  WindowBackend& backend() { return *backend_; }
  // The system moved the window (top-left screen coordinates).
  void BackendMoved(gfx::Point origin);
  void BackendResized(gfx::Size size);
  void BackendCloseRequested();
  void BackendFilesDropped(const std::vector<std::string>& paths);

 private:
  friend class View;
  Window(WindowBackendKind kind, gfx::Size size, const std::string& title);
  void SurfaceAdded();
  void DrawTree(gfx::Context& context, const gfx::Rect& area);
  // Shown surfaces over their views in tree order. With the backing image,
  // what it holds where views later in tree order lie comes back over each
  // surface, so those views stay above it (a view that wants a surface to
  // show through clears its own area, as the video views do).
  void CompositeSurfaces(gfx::Context& context, const gfx::Rect& area, bool with_backing = false);
  // A shown opaque surface covers all of area.
  bool CoveredBySurface(const gfx::Rect& area);
  void ForgetSubtree(View* root);
  void UpdateTracking(const MouseEvent& e);
  void UpdateCursor(gfx::Point location);
  View* ViewAt(gfx::Point window_point);
  bool IsInTree(const View* view);
  bool SelectKeyView(bool forward);

  WindowBackendKind kind_;
  std::unique_ptr<WindowBackend> backend_;
  std::unique_ptr<View> content_;
  gfx::Size size_;
  std::string title_;
  bool visible_ = false;
  bool active_ = true;
  gfx::Rect dirty_;
  bool uses_surfaces_ = false;
  gfx::NativeImage backing_;  // the tree's drawing, once surfaces are in use
  bool backing_valid_ = false;
  gfx::Color background_ = gfx::Color::White();
  bool in_live_resize_ = false;
  bool opaque_ = true;
  double alpha_value_ = 1;
  int level_ = kNormalLevel;
  Window* parent_ = nullptr;
  ChildOrder child_order_ = ChildOrder::kAbove;
  std::vector<Window*> children_;
  bool can_become_key_ = true;
  bool has_shadow_ = true;
  bool hides_on_deactivate_ = false;
  uint64_t forget_count_ = 0;  // views left the tree (callbacks may remove them)
  View* first_responder_ = nullptr;
  View* mouse_owner_ = nullptr;  // took the press, gets drags and the release
  std::set<std::pair<View*, int>> inside_areas_;
  Cursor cursor_ = Cursor::kArrow;
  gfx::Point screen_origin_;
  // Where a title-bar press caught the window, relative to its origin.
  std::optional<gfx::Point> frame_drag_offset_;
  gfx::Size min_size_;
  bool movable_ = true;
  bool borderless_ = false;
  bool full_screen_ = false;
  bool on_all_desktops_ = false;
  bool dialog_ = false;
  bool modal_ = false;
  bool miniaturized_ = false;
  bool closing_ = false;
  int display_holds_ = 0;
  bool display_asked_ = false;  // while held
  uint32_t style_mask_ = kTitledWindowMask;
  bool ignores_mouse_ = false;
  // Posted events hold it to find out whether the window is still there.
  std::shared_ptr<Window*> alive_ = std::make_shared<Window*>(this);
};

}  // namespace platform::ui
