// A borderless panel that draws its own frame: a soft shadow border cut
// from one picture, a white body, a title bar and the caller's client
// view. Shown free (centred on first show, one level above normal
// windows) or attached to a follow view: then it is a child window of the
// view's window, stands centred above an anchor point in the view (its
// bottom edge 5 points below it) with an arrow in the middle of its bottom
// edge, and moves whenever the view's frame or window moves. The follow
// view is borrowed: it going away (or being replaced) ends every
// observation of it and detaches the window. Rectangles are the content
// view's, y up. The frame picture is made once per size and style. Main
// thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"
#include "widgetkit/popups/rovanta_shadow_window_title_bar.h"

// Posted with the window as object when it closes by close (not by
// activeHide), and when its style bits change.
extern "C" QVX_EXPORT const char* const kRovantaShadowWindowNonActiveHideNotification;
extern "C" QVX_EXPORT const char* const kRovantaShadowWindowShadowMaskChangedNotification;

class RovantaShadowWindow;

namespace widgetkit {
// The border of a frame picture W x H (y up from its bottom-left corner):
// corners 20 x 22, the top and bottom edges 5 wide at x 20, the left and
// right edges 5 high at y 22, and a white centre.
struct QVX_EXPORT ShadowFramePieces {
  enum { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight, kCentre };
  std::array<platform::ui::ViewImage::Ptr, 9> parts;
  static ShadowFramePieces Cut(const platform::ui::ViewImage& picture);
};
// A picture of rect's size: the pieces as nine parts over rect (corners at
// their size, edges and centre stretched), then, when given, `over`
// replacing what lies under over_rect. Null for an empty rectangle.
QVX_EXPORT platform::ui::ViewImage::Ptr DrawShadowFrame(const ShadowFramePieces& pieces,
                                                       const platform::gfx::Rect& rect,
                                                       const platform::ui::ViewImage::Ptr& over,
                                                       const platform::gfx::Rect& over_rect);
}  // namespace widgetkit

// A follow view that wants to hear that its window went.
class QVX_EXPORT RovantaShadowWindowFollower {
 public:
  virtual ~RovantaShadowWindowFollower() = default;
  virtual void onActionWindowClosed(RovantaShadowWindow* window) = 0;
};

class QVX_EXPORT RovantaShadowWindowContentView : public platform::ui::View {
 public:
  explicit RovantaShadowWindowContentView(const platform::gfx::Rect& frame);
  ~RovantaShadowWindowContentView() override;

  RovantaShadowWindowTitleBar* getTitleBar() const { return title_bar_; }
  void setTitleHasBackGround(bool on) { title_bar_->setTitleHasBackGround(on); }
  void setTitleAlignment(RovantaShadowTitleField::Alignment a) { title_bar_->setTitleAlignment(a); }
  const std::string& title() const { return title_bar_->title(); }
  void setTitle(const std::string& title) { title_bar_->setTitle(title); }
  int rvStyleMask() const { return title_bar_->rvStyleMask(); }
  virtual void setRvStyleMask(int mask);
  platform::ui::Control* standardButtonWithTag(int tag) const { return title_bar_->standardButtonWithTag(tag); }
  void setHasTitleLine(bool on) { title_bar_->setHasTitleLine(on); }
  void setIcon(const std::string& name) { title_bar_->setIcon(name); }
  float arrowOffset() const { return arrow_offset_; }

  // The caller's view (owned), placed in the client rectangle; null
  // removes it.
  platform::ui::View* clientView() const { return client_; }
  void setClientView(std::unique_ptr<platform::ui::View> view);

  virtual platform::gfx::Rect dialogRect() const;
  virtual platform::gfx::Rect clientRect() const;
  platform::gfx::Rect titleRect() const;
  virtual void reLayout();

  // The frame picture for a rectangle's size; null without the picture or
  // for an empty rectangle.
  platform::ui::ViewImage::Ptr shadowImageInRect(const platform::gfx::Rect& rect);
  // How many frame pictures were made (one per size and style).
  int frames_made() const { return frames_made_; }
  void setFlipped(bool flipped) { SetFlipped(flipped); }
  bool mouseDownCanMoveWindow() const { return false; }
  bool AcceptsFirstResponder() const override { return true; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  RovantaShadowWindowTitleBar* title_bar_ = nullptr;  // owned through the subview list
  platform::ui::View* client_ = nullptr;              // owned through the subview list

 private:
  float arrow_offset_ = 0;
  platform::ui::ViewImage::Ptr origin_image_;
  // Cut from the picture once: corners, edges, arrow, centre.
  std::optional<widgetkit::ShadowFramePieces> pieces_;
  platform::ui::ViewImage::Ptr arrow_;
  platform::ui::ViewImage::Ptr cached_;
  platform::gfx::Size cached_size_;
  bool cached_arrow_ = false;
  int frames_made_ = 0;
};

class QVX_EXPORT RovantaShadowWindow {
 public:
  // The client area laid out in a frame of rect's size (0.95 opaque).
  explicit RovantaShadowWindow(const platform::gfx::Rect& rect = {0, 0, 100, 300}, int mask = 0x02);
  // With a content view of the caller's (fully opaque).
  RovantaShadowWindow(std::unique_ptr<platform::ui::View> content_view, int mask);
  virtual ~RovantaShadowWindow();
  RovantaShadowWindow(const RovantaShadowWindow&) = delete;
  RovantaShadowWindow& operator=(const RovantaShadowWindow&) = delete;

  platform::ui::Window& window() { return *window_; }
  // Null when the content view is not a shadow content view.
  RovantaShadowWindowContentView* shadowContentView() const;
  platform::ui::View* contentView() const { return content_; }

  platform::ui::View* clientView() const;
  void setClientView(std::unique_ptr<platform::ui::View> view);
  std::string title() const;
  void setTitle(const std::string& title);
  int rvStyleMask() const;
  void setRvStyleMask(int mask);
  platform::ui::Control* standardButtonWithTag(int tag) const;
  void setTitleHasBackGround(bool on);

  platform::gfx::Rect clientRectForFrameRect(const platform::gfx::Rect& r) const;
  platform::gfx::Rect frameRectForClientRect(const platform::gfx::Rect& r) const;
  virtual void setContentSize(platform::gfx::Size size);
  platform::gfx::Size getClientViewOffset() const { return client_offset_; }
  // The window's frame, y up on the screen.
  platform::gfx::Rect frame() const;
  void setFrame(const platform::gfx::Rect& frame_y_up);
  static int getFitTitleWindowWidth(const std::string& title);

  // Follow mode.
  platform::ui::View* followView() const { return follow_view_; }
  // Borrowed; null detaches (as removeFollowView).
  void setFollowView(platform::ui::View* view);
  void setFollowView_idOffset(platform::ui::View* view, std::optional<int> offset);
  int followViewOffset() const { return follow_offset_; }
  void removeFollowView();
  void popWithFollowView();
  virtual void onFollowViewPositionChanged();
  // From the sender view's coordinates to the screen (y up).
  platform::gfx::Point ConvertPointToBase_sender(platform::gfx::Point p, const platform::ui::View* sender) const;
  void popUp(platform::gfx::Point screen_point);

  void show() { popWithFollowView(); }
  void hide() { close(); }
  void activeHide();
  virtual void close();
  void closeAndSendAction(bool send);
  void ApplicationDidResignActive() { closeAndSendAction(false); }
  void popWindowDidResignKey() { closeAndSendAction(false); }
  void popWindowWillClose() { clearEventMonitor(); }
  void clearEventMonitor();
  void orderFrontRegardless();
  bool canBecomeKeyWindow() const { return true; }

  // Return presses it (the key still goes on to the window). Borrowed;
  // cleared when the button goes.
  platform::ui::Button* defaultButtonForHybrid() const { return default_button_; }
  void setDefaultButtonForHybrid(platform::ui::Button* button);
  bool fromMore() const { return from_more_; }
  void setFromMore(bool on) { from_more_ = on; }

 protected:
  // Ends every observation of the follow view (and of its window).
  void EndFollowObservations();
  // Makes view the follow view, watching it go away; ends the old one's
  // observations first.
  void AttachFollowView(platform::ui::View* view);
  platform::ui::View* follow_view_ = nullptr;
  platform::ScopedObserver follow_gone_, follow_frame_, follow_move_;

 private:
  void Setup(std::unique_ptr<platform::ui::View> content, int mask, double alpha);
  void Level();

  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::View* content_ = nullptr;  // owned through the window's content view
  platform::gfx::Size client_offset_;
  int follow_offset_ = 0;
  bool from_more_ = false;
  bool closing_ = false;
  platform::ui::Button* default_button_ = nullptr;
  platform::ScopedObserver default_button_gone_;
};
