// The faint picture of the meeting application's main window behind the
// progress: a grey title band, a white work area, the quick-start buttons
// and the participant panel, laid out for the view's size. Bottom-left
// coordinates. Main thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/view.h"

class FRFuzzyBackGroundView : public platform::ui::View {
 public:
  explicit FRFuzzyBackGroundView(const platform::gfx::Rect& frame);

  void layoutView();
  void layoutLeftView();
  void layoutRightView();
  // The area of the three quick-start buttons.
  platform::gfx::Rect threeQSButtonFrame() const;
  static void centerImageView(platform::ui::ImageView* view, const platform::gfx::Rect& cell, bool big);
  static float maxOne(float a, float b) { return a > b ? a : b; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;

  platform::ui::ImageView* ivQuickStart = nullptr;
  platform::ui::ImageView* ivEndMeeting = nullptr;
  platform::ui::ImageView* ivConnectToAudio = nullptr;
  platform::ui::ImageView* ivShareFile = nullptr;
  platform::ui::ImageView* ivInviteAndRemind = nullptr;
  platform::ui::ImageView* ivParticipants = nullptr;
  platform::ui::ImageView* ivChat = nullptr;
  platform::ui::ImageView* ivNotes = nullptr;
  platform::ui::ImageView* ivRecord = nullptr;
  platform::ui::ImageView* ivArrow = nullptr;
  platform::ui::ImageView* ivPListParticipant1 = nullptr;
  platform::ui::ImageView* ivPListParticipant2 = nullptr;
  platform::ui::ImageView* ivPListPresenter1 = nullptr;
  platform::ui::ImageView* ivPListPresenter2 = nullptr;
};

// The plain strip along the bottom of the window.
class FuzzyWindowStatusBarView : public platform::ui::View {
 public:
  explicit FuzzyWindowStatusBarView(const platform::gfx::Rect& frame) : View(frame) { SetFlipped(false); }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
};
