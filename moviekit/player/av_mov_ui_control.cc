/*
 * Paints the bar's background and keeps two tracking areas, one for the mouse leaving and one for
 * the cursor, in step with its bounds. Moves to a window and frame changes both lead to
 * updateTrackingAreas.
 */
#include "moviekit/player/av_mov_ui_control.h"

#include "moviekit/moviekit_bundle.h"
#include "moviekit/util/av_notifications.h"

using platform::ui::TrackingArea;

AVMovUIControl::~AVMovUIControl() {
  if (myTrackingArea != 0) RemoveTrackingArea(myTrackingArea);
}

void AVMovUIControl::Draw(platform::gfx::Context& context, const platform::gfx::Rect&) {
  // The flag, not the image, records the attempt, so a missing picture is not looked up on every
  // draw.
  if (!myBGLoaded) {
    myBGLoaded = true;
    myBGImage = moviekit::FrameworkImage("control_bg");
  }
  if (myBGImage)
    myBGImage->Draw(context, bounds(), {}, platform::ui::ViewImage::Operation::kSourceOver, 1.0);
}

void AVMovUIControl::resetCursorRects() {
  if (myCursorArea != 0) RemoveTrackingArea(myCursorArea);
  myCursorArea = AddTrackingArea(bounds(), 0, platform::ui::Cursor::kArrow);
}

void AVMovUIControl::addTrackingAreasForView() {
  if (myTrackingArea != 0) RemoveTrackingArea(myTrackingArea);
  myTrackingArea = AddTrackingArea(bounds(), TrackingArea::kEnteredAndExited);
  resetCursorRects();
}

void AVMovUIControl::updateTrackingAreas() {
  // Areas are added with the bounds of that moment and must be replaced after a resize. An id of 0
  // means addTrackingAreasForView has not yet run, and nothing is added then.
  if (window() != nullptr && myTrackingArea != 0) addTrackingAreasForView();
}

void AVMovUIControl::WindowChanged() { updateTrackingAreas(); }

void AVMovUIControl::FrameChanged(const platform::gfx::Rect&) { updateTrackingAreas(); }

void AVMovUIControl::MouseExited(const platform::ui::MouseEvent& e) {
  View::MouseExited(e);
  moviekit::PostEmbedPlayerAction(this, false, "AVMovUIControl");
}
