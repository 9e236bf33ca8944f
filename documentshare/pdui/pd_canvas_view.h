// The page canvas: the document view of the page scroll view, on which the
// engine paints the shared page through the facade. It keeps the engine
// off its qualifying child views (clip kept as rectangles), turns mouse,
// key and scroll input into the facade's page-view events, and holds the
// annotation cursor, the tip and the laser-pointer position the UI manager
// sets on it. Its 0.1 s refresh timer runs in every run-loop mode, and not
// at all in playback.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "documentshare/pdui/pd_loading_indicator.h"
#include "platform/ui/focus_lock.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"
#include "platform/ui/image_cursor.h"
#include "platform/ui/view.h"


// The engine's key code (virtual-key numbering) for a key character: space,
// arrows, home, end, page up and down; 0 for every other character.
unsigned short GetPDKeyfromUniChar(unsigned short ch);
// The first character of a key event in the system's key-character form
// (arrows and the like as their function-key characters).
unsigned short PDUniCharFromKeyEvent(const platform::ui::KeyEvent& e);

// page minus each hole, as non-overlapping rectangles.
std::vector<platform::gfx::Rect> PDSubtractRects(const platform::gfx::Rect& page,
                                                 const std::vector<platform::gfx::Rect>& holes);

class CPdCanvasView : public platform::ui::View {
 public:
  static constexpr auto kRefreshPeriod = std::chrono::milliseconds(100);

  explicit CPdCanvasView(const platform::gfx::Rect& frame);
  ~CPdCanvasView() override;

  bool AcceptsFirstResponder() const override { return true; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  bool KeyDown(const platform::ui::KeyEvent& e) override;

  void OnTimer();
  // The scroll view's proposed visible rectangle: kept, told to the
  // facade, answered unchanged.
  platform::gfx::Rect adjustScroll(const platform::gfx::Rect& proposed);
  const platform::gfx::Rect& proposedVisibleRect() const { return m_proposedVisibleRect; }

  // The rectangles the engine may paint in: the page less each qualifying
  // child; none when no child qualifies (no clip then).
  std::optional<std::vector<platform::gfx::Rect>> PaintClip() const;

  // Cursor (an image name and its hot spot), tip and laser pointer.
  void setCursor(const std::string& imageName, platform::gfx::Point hotSpot);
  void clearCursor();
  // Registers the cursor for the view.
  void updateCursor();
  const std::optional<std::string>& cursorImage() const { return m_cursorImage; }
  platform::gfx::Point cursorHotSpot() const { return m_cursorHotSpot; }
  void DrawLaserPointer(int x, int y);
  bool laserShown() const { return m_bLaserNeedDraw; }
  platform::gfx::Point laserPoint() const { return m_pLaserPoint; }
  void showTip(const std::string& text);
  void hideTip();
  const std::optional<std::string>& tip() const { return m_tip; }

  // Drawing straight onto the canvas's part of the window, in its own
  // coordinates; false when it cannot draw now.
  bool lockFocusIfCanDraw();
  void unlockFocus();
  bool isFocusLocked() const { return m_pFocusLock != nullptr; }
  // The locked drawing context (null when not locked).
  platform::gfx::Context* FocusContext() const { return m_pFocusLock ? &m_pFocusLock->context() : nullptr; }
  void FlushFocus() {
    if (m_pFocusLock) m_pFocusLock->Flush();
  }

 private:
  std::optional<std::string> m_cursorImage;
  platform::ui::ImageCursor m_cursor;
  platform::gfx::Rect m_cursorRect;
  std::optional<platform::gfx::Image> m_pLaserImage;
  platform::gfx::Point m_cursorHotSpot;
  platform::gfx::Point m_pLaserPoint;
  bool m_bLaserNeedDraw = false;
  platform::ScopedTimer mpTimer;
  platform::gfx::Rect m_proposedVisibleRect;
  std::optional<std::string> m_tip;
  platform::gfx::Point m_lastMouse;  // window coordinates, where the tip shows
  std::unique_ptr<platform::ui::FocusLock> m_pFocusLock;
};
