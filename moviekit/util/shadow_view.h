// A view that lifts its content into a borderless child window floating
// exactly over its own place (two levels above its window), so the
// content can be drawn apart from the window's own drawing. The child is
// attached while the view is shown and its window visible and not
// minimised, detached and ordered out otherwise; the player's 15 Hz timer
// (onTimer) re-attaches it and follows moves. The shadow window is moved
// only when its screen rectangle really changed, with its content hidden
// during the move. There are no host windows of another toolkit here, so
// QVX mode is only what setQVXMode sets. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "platform/base/export.h"
#include "platform/gfx/image.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class AVColorView;

// A window that never takes the keyboard.
class QVX_EXPORT NSWindowEx {
 public:
  static std::unique_ptr<platform::ui::Window> Create(platform::gfx::Size content_size);
};

// What the shadow view asks of its player.
class ShadowViewPlayer {
 public:
  virtual ~ShadowViewPlayer() = default;
  virtual bool isEmbed() const { return false; }
};

class QVX_EXPORT ShadowView : public platform::ui::View {
 public:
  using View::View;
  ~ShadowView() override;

  void createWindow();
  // The view (borrowed) goes into the shadow window in place of the
  // previous one.
  void addSubview(platform::ui::View* view);
  platform::ui::View* activeView() const { return myActiveView; }
  void adjustSubViewOrigin(platform::ui::View* view);
  void createWindowDepend();
  void destoryWindowDepend();
  void globalFrameChanged();
  void setNeedsDisplay(bool flag);
  void setHidden(bool hidden);
  void onTimer();
  void windowMinimize();

  void setQVXMode(bool mode) { mybQVXMode = mode; }
  bool qvxMode() const { return mybQVXMode; }
  bool isWindowMinimized() const;
  bool isHiddenOrHasHiddenAncestorForQVX() const;
  void setFullscreen(bool f) { mybFullscreen = f; }
  bool fullscreen() const { return mybFullscreen; }
  void setPlayer(ShadowViewPlayer* player) { myPlayer = player; }
  ShadowViewPlayer* player() const { return myPlayer; }
  bool embedMode() const { return myPlayer != nullptr && myPlayer->isEmbed(); }

  platform::ui::Window* shadowWindow() const { return myShadowWindow.get(); }
  // The picture kept for the minimised window.
  const std::optional<platform::gfx::Image>& minimizedPicture() const { return myMinimizedPicture; }
  // Times the shadow window was moved.
  int moves() const { return myMoves; }

  bool AcceptsFirstResponder() const override { return true; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void WindowWillChange(platform::ui::Window* new_window) override;
  void WindowChanged() override;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  // This view's place on the screen.
  platform::gfx::Rect ScreenRect() const;
  bool WindowUsable() const;
  void OrderOut();
  void Detach();

  std::unique_ptr<platform::ui::Window> myShadowWindow;
  AVColorView* myContentView = nullptr;
  platform::ui::View* myActiveView = nullptr;
  bool mybQVXMode = false;
  bool mybFullscreen = false;
  ShadowViewPlayer* myPlayer = nullptr;
  std::optional<platform::gfx::Image> myMinimizedPicture;
  int myMoves = 0;
};
