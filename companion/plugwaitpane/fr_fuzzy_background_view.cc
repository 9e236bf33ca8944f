/*
 * Builds and paints a still picture of a meeting window from ready-made images. The constructor
 * creates the image views at the origin, and layoutView must then place them from the current
 * frame, again after each change of size. Draw paints only the backgrounds. Vertical positions are
 * measured from the bottom, so things that belong to the top edge are computed as the height minus
 * a distance.
 */
#include "companion/plugwaitpane/fr_fuzzy_background_view.h"

#include <memory>

#include "companion/plugwaitpane/fuzzy_window_images.h"

using platform::gfx::Color;
using platform::gfx::Rect;
using platform::ui::ImageView;

namespace {

Color Grey(double level) { return {level, level, level, 1}; }

// A view without an image counts as zero wide and high, so it takes no room in the layout and the
// arithmetic needs no special case.
double ImageWidth(const ImageView* v) { return v->image() ? v->image()->width() : 0; }
double ImageHeight(const ImageView* v) { return v->image() ? v->image()->height() : 0; }

// Each image at its natural size.
void SetImageFrame(ImageView* v, double x, double y) { v->SetFrame(Rect(x, y, ImageWidth(v), ImageHeight(v))); }

}  // namespace

FRFuzzyBackGroundView::FRFuzzyBackGroundView(const Rect& frame) : View(frame) {
  SetFlipped(false);
  // The parent view takes ownership through AddSubview; the member keeps a plain pointer that must
  // not be deleted. The image has to be set before SetImageFrame, which reads its size.
  auto make = [this](FuzzyImageKind kind) {
    auto v = std::make_unique<ImageView>(Rect());
    v->SetFlipped(false);
    v->SetImage(FuzzyWindowImage(kind));
    auto* raw = static_cast<ImageView*>(AddSubview(std::move(v)));
    SetImageFrame(raw, 0, 0);
    return raw;
  };
  ivQuickStart = make(FuzzyImageKind::kQuickStart);
  ivEndMeeting = make(FuzzyImageKind::kEndMeeting);
  ivConnectToAudio = make(FuzzyImageKind::kConnectToAudio);
  ivShareFile = make(FuzzyImageKind::kShareFile);
  ivInviteAndRemind = make(FuzzyImageKind::kInviteAndRemind);
  ivParticipants = make(FuzzyImageKind::kParticipants);
  ivChat = make(FuzzyImageKind::kChat);
  ivNotes = make(FuzzyImageKind::kNotes);
  ivRecord = make(FuzzyImageKind::kRecord);
  // Placed only here: the layout methods do not move it, so it keeps the position of the first
  // frame. A 1000 by 700 view puts it at 610, 660.
  ivRecord->SetFrameOrigin({frame.width() * 0.65 - 40, frame.height() - 40});
  ivArrow = make(FuzzyImageKind::kArrow);
  ivPListParticipant1 = make(FuzzyImageKind::kPListParticipant1);
  ivPListParticipant2 = make(FuzzyImageKind::kPListParticipant2);
  ivPListPresenter1 = make(FuzzyImageKind::kPListPresenter1);
  ivPListPresenter2 = make(FuzzyImageKind::kPListPresenter2);
}

// Centres the image on each axis where it is smaller than the cell; a larger one starts at the
// cell's lower left corner. A 60 by 30 image in a 100 by 50 cell at 0, 0 lands at 20, 10, or at
// 20, 30 with big.
void FRFuzzyBackGroundView::centerImageView(ImageView* view, const Rect& cell, bool big) {
  const double iw = ImageWidth(view), ih = ImageHeight(view);
  double x = cell.x(), y = cell.y();
  if (cell.width() - iw > 0) x = cell.x() + (cell.width() - iw) / 2;
  if (big) y += 20;
  if (cell.height() - ih > 0) y += (cell.height() - ih) / 2;
  view->SetFrame(Rect(x, y, iw, ih));
}

Rect FRFuzzyBackGroundView::threeQSButtonFrame() const {
  double w = frame().width() * double(0.65f) - 41;
  double x = 20;
  // Wide windows stop stretching the buttons. At a width of 2000 the area would be about 1259, so
  // it is cut to 1038 and moved to about 150.5.
  if (w > 1038) {
    x = (w - 1038) / 2 + 40;
    w = 1038;
  }
  return Rect(x, 0, w, ivEndMeeting->frame().y());
}

void FRFuzzyBackGroundView::layoutView() {
  layoutLeftView();
  layoutRightView();
}

void FRFuzzyBackGroundView::layoutLeftView() {
  const Rect F = frame();
  SetImageFrame(ivQuickStart, 0, F.height() - 54);
  SetImageFrame(ivEndMeeting, 37, F.height() - 208 - ImageHeight(ivEndMeeting));
  // Has to follow the placing of ivEndMeeting, whose lower edge is the top of this area.
  const Rect qs = threeQSButtonFrame();
  const double third = qs.width() / 3;
  centerImageView(ivConnectToAudio, Rect(qs.x(), qs.y(), third, qs.height()), true);
  centerImageView(ivShareFile, Rect(qs.x() + third, qs.y(), third, qs.height()), true);
  centerImageView(ivInviteAndRemind, Rect(qs.x() + 2 * third, qs.y(), third, qs.height()), true);
}

void FRFuzzyBackGroundView::layoutRightView() {
  const Rect F = frame();
  const double aw = ImageWidth(ivArrow);
  // The widest of the three images sets one common cell width, so the icons are evenly spaced.
  const double m = maxOne(maxOne(float(ImageWidth(ivParticipants)), float(ImageWidth(ivChat))),
                          float(ImageWidth(ivNotes)));
  // Counts back from the right edge: three cells, two gaps of 40 and a last gap of 20 before the
  // arrow.
  const double x0 = F.width() - (3 * m + 100 + aw);
  const double band = F.height() - 50;
  SetImageFrame(ivArrow, F.width() - aw, F.height() - 50);
  centerImageView(ivParticipants, Rect(x0, band, m, 50), false);
  centerImageView(ivChat, Rect(x0 + m + 40, band, m, 50), false);
  centerImageView(ivNotes, Rect(x0 + 2 * m + 80, band, m, 50), false);
  SetImageFrame(ivPListParticipant1, F.width() * 0.65, F.height() - 50 - ImageHeight(ivPListParticipant1));
  SetImageFrame(ivPListParticipant2, F.width() - ImageWidth(ivPListParticipant2),
                F.height() - 50 - ImageHeight(ivPListParticipant2));
  SetImageFrame(ivPListPresenter1, F.width() * 0.65, 3);
  SetImageFrame(ivPListPresenter2, F.width() - ImageWidth(ivPListPresenter2), 3);
}

void FRFuzzyBackGroundView::Draw(platform::gfx::Context& context, const Rect&) {
  const Rect F = frame();
  context.SetFillColor(Grey(250 / 255.0));
  context.FillRect(Rect(0, 0, F.width(), F.height()));
  context.SetFillColor(Color::White());
  // Covers the grey except for the top 50, which remains as the title band, so the grey has to be
  // painted first.
  context.FillRect(Rect(0, 0, F.width(), F.height() - 50));
  const double q = ImageWidth(ivQuickStart);
  // Four one-unit lines below the band go from grey 251 to 254, softening the step from 250 to
  // white. They begin to the right of the quick-start image.
  for (int i = 1; i <= 4; ++i) {
    context.SetFillColor(Grey((250 + i) / 255.0));
    context.FillRect(Rect(q, F.height() - 50 - i, F.width() - q, 1));
  }
}

void FuzzyWindowStatusBarView::Draw(platform::gfx::Context& context, const Rect&) {
  context.SetFillColor(Grey(float(238 / 255.0)));
  context.FillRect(frame());
}
