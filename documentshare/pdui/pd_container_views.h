// The view tree the UI manager places in the host's view, built in code:
// the container control owns the page container view, which lays out the
// page scroll view (around the page canvas) and, in thumbnail mode, the
// 200-point thumbnail strip on its left. The container's repeating 0.05 s
// timer runs in every run-loop mode (so also inside modal runs) and is the
// engine's tick; a tick with nothing to do while paused puts it to sleep,
// and a wake brings the next tick on the same 50 ms grid.
#pragma once

#include <memory>

#include "documentshare/pdui/pd_advance_panel.h"
#include "documentshare/pdui/pd_canvas_view.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// The page scroll view: every reflect tells the engine (OnPDWbSize).
class CPDWbScrollView : public platform::ui::ScrollView {
 public:
  explicit CPDWbScrollView(const platform::gfx::Rect& frame);
};

// The thumbnail scroll view.
class CPDSortView : public platform::ui::ScrollView {
 public:
  using ScrollView::ScrollView;
};

// The thumbnail canvas, painted by the engine through the facade.
class CPdSortCanvasView : public platform::ui::View {
 public:
  static constexpr platform::gfx::Color kBackground{0.50390625, 0.68359375, 0.82421875, 1};

  using View::View;
  bool AcceptsFirstResponder() const override { return true; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool KeyDown(const platform::ui::KeyEvent& e) override;
  platform::gfx::Rect adjustScroll(const platform::gfx::Rect& proposed);
};

class CPdWbContainerView : public platform::ui::View {
 public:
  static constexpr double kSortWidth = 200;
  static constexpr double kSortX = 0.5;
  static constexpr auto kTimerPeriod = std::chrono::milliseconds(50);
  // How early a tick may run on a wake of the loop that comes anyway.
  static constexpr auto kTimerLeeway = std::chrono::milliseconds(25);

  explicit CPdWbContainerView(const platform::gfx::Rect& frame);
  ~CPdWbContainerView() override;

  void OnTimer();
  // A sleeping timer ticks again from its next date on the grid.
  void WakeTimer();
  bool IsTimerAsleep() const { return m_bTimerAsleep; }
  void cleanUp();
  void LayoutView();
  bool sortView();
  bool normalView();

  CPDWbScrollView* getWbView() const { return m_pPDView.get(); }
  CPdCanvasView* getWbCanvasView() const { return m_pCanvasView.get(); }
  CPDSortView* getSortView() const { return m_pSortView.get(); }
  CPdSortCanvasView* getSortCanvasView() const { return m_pSortCanvasView.get(); }
  bool isSortViewOn() const { return m_bIsSortView; }

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  // Owned here and shown borrowed, so the page scroll view can move to the
  // full-screen window and back.
  std::unique_ptr<CPdCanvasView> m_pCanvasView;
  std::unique_ptr<CPdSortCanvasView> m_pSortCanvasView;
  std::unique_ptr<CPDWbScrollView> m_pPDView;
  std::unique_ptr<CPDSortView> m_pSortView;
  bool m_bIsSortView = false;
  void ArmTimer(platform::Duration delay);

  platform::ScopedTimer mpTimer;
  platform::Duration m_timerOrigin{};  // ticks at origin + k * period
  bool m_bTimerAsleep = false;
  bool m_bWokenInTick = false;
};

// A thumbnail scroll view and canvas of their own, filling the view.
class CPDSortContainerView : public platform::ui::View {
 public:
  explicit CPDSortContainerView(const platform::gfx::Rect& frame);
  CPDSortView* getWbSortView() const { return m_pSortView; }
  CPdSortCanvasView* getWbSortCanvasView() const { return m_pSortCanvas; }

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  CPDSortView* m_pSortView;          // owned through the subview list
  CPdSortCanvasView* m_pSortCanvas;  // owned by this view, shown in the scroll view
  std::unique_ptr<CPdSortCanvasView> m_sortCanvasOwner;
};

class CPDContainerControl {
 public:
  CPDContainerControl();
  ~CPDContainerControl();

  // Adds the page container view to host, filling its bounds, hidden.
  void AttachPDContainer(platform::ui::View* host);
  // Playback: the container follows the host's size, the page scroll view
  // shows scrollers only while the page is larger than it.
  void enterQVXMode();

  CPdWbContainerView* GetPDWbContainerView() const { return mPDContainerView.get(); }
  CPDSortContainerView* GetPDWbSortContainerView() const { return mPDSortContainerView.get(); }
  // The advance panel, made on first use.
  CPDAdvancePanel* GetPDAdvancePanel();
  bool HasPDAdvancePanel() const { return mPDAdvancePanel != nullptr; }

  // Actions of the container's interface that have nothing to do.
  void resetFeedback(void* sender) { (void)sender; }
  void resetMute(void* sender) { (void)sender; }
  void resetRole(void* sender) { (void)sender; }
  void showEmotionPanel(void* sender) { (void)sender; }
  void showResultPanel(void* sender) { (void)sender; }

 private:
  std::unique_ptr<CPdWbContainerView> mPDContainerView;
  std::unique_ptr<CPDSortContainerView> mPDSortContainerView;
  std::unique_ptr<CPDAdvancePanel> mPDAdvancePanel;
};
