/*
 * Implements toolbar segments, each a picture above a title, and the bar that lines them up.
 * Factories build a button with its set of pictures; drawing then picks picture and colour from
 * the flashing, disabled, warning, normal or open, pressed and hovered states. Flashing is driven
 * by a half-second timer that requests redraws, and the picture choice itself flips
 * next_is_first_, which the title colour reads afterwards. The bar keeps its segments sorted by
 * priority and places them by index, and a button asks the bar for its position to choose
 * background pictures.
 */
#include "widgetkit/rovanta_segment_button.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/window.h"
#include "widgetkit/cu_segment_view.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/tnd_meeting_additions.h"
#include "widgetkit/tnd_rovanta_menu.h"

using platform::gfx::Color;
using platform::gfx::Rect;
using platform::ui::ViewImage;
using Image = RovantaSegmentButton::Image;

namespace {

// The title band is the bottom 18 of the height. The pitch of 64 holds a fixed 63 wide button and
// a gap of 1.
constexpr double kHeight = 48, kTitleBand = 18, kPitch = 64;

Color RGB(uint32_t rgb) { return TndMeetingAdditions::colorWithRGB_alpha(rgb, 1.0f); }

Image Named(const std::string& name) { return widgetkit::LibraryViewImageNamed(name); }

// Common to the factories. It stores the pictures as given; substitutes for null ones are chosen
// by the caller or in GetSegmentImage.
std::unique_ptr<RovantaSegmentButton> Make(const Rect& frame, const std::string& title, Image normal,
                                           Image normal_press, Image normal_enter, Image open, Image open_press,
                                           Image open_enter, Image warning) {
  auto b = std::make_unique<RovantaSegmentButton>(frame);
  b->SetTitle(title);
  b->SetNormalImage(std::move(normal));
  b->SetNormalPressImage(std::move(normal_press));
  b->SetNormalEnterImage(std::move(normal_enter));
  b->SetOpenImage(std::move(open));
  b->SetOpenPressImage(std::move(open_press));
  b->SetOpenEnterImage(std::move(open_enter));
  b->SetWarningImage(std::move(warning));
  return b;
}

}  // namespace

std::unique_ptr<RovantaSegmentButton> RovantaSegmentButton::
    InitWithTitle_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
        const std::string& title, Image normal, Image normal_press, Image normal_enter, Image open,
        Image open_press, Image open_enter, Image warning) {
  const double title_w = std::trunc(platform::gfx::TextMeasurer::Current().Width(title, platform::gfx::Font{}));
  const double image_w = normal ? std::trunc(normal->size().width) : 0;
  // The wider of title and picture counts, held within 48 to 63: a title of 71.6 is cut to 71 and
  // then 63, while one of 30 beside a 24 wide picture gives 48.
  const double w = std::clamp(std::max(title_w, image_w), 48.0, 63.0);
  // Order matters: normal_enter is filled first so that open_enter can inherit it, and thus the
  // normal picture when both are null. A null normal_press is left alone, since GetSegmentImage
  // falls back on the plain picture. This must come before the pictures are moved away below.
  if (!normal_enter) normal_enter = normal;
  if (!open) open = normal;
  if (!open_press) open_press = normal_press;
  if (!open_enter) open_enter = normal_enter;
  return Make(Rect(0, 0, w, kHeight), title, std::move(normal), std::move(normal_press), std::move(normal_enter),
              std::move(open), std::move(open_press), std::move(open_enter), std::move(warning));
}

std::unique_ptr<RovantaSegmentButton> RovantaSegmentButton::
    InitFixWidthButtonWithTitle_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
        const std::string& title, Image normal, Image normal_press, Image normal_enter, Image open,
        Image open_press, Image open_enter, Image warning) {
  // Unlike InitWithTitle, the width does not depend on title or picture, and null pictures are not
  // replaced here.
  return Make(Rect(0, 0, 63, kHeight), title, std::move(normal), std::move(normal_press), std::move(normal_enter),
              std::move(open), std::move(open_press), std::move(open_enter), std::move(warning));
}

std::unique_ptr<RovantaSegmentButton> RovantaSegmentButton::
    InitFixWidthButtonWithTitle2_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage_WarningPressImage_WarningEnterImage(
        const std::string& title, Image normal, Image normal_press, Image normal_enter, Image open,
        Image open_press, Image open_enter, Image warning, Image warning_press, Image warning_enter) {
  auto b = Make(Rect(0, 0, 63, kHeight), title, std::move(normal), std::move(normal_press), std::move(normal_enter),
                std::move(open), std::move(open_press), std::move(open_enter), std::move(warning));
  // Without these two, a pressed or hovered warning button goes on showing its plain warning
  // picture.
  b->SetWarningPressImage(std::move(warning_press));
  b->SetWarningEnterImage(std::move(warning_enter));
  return b;
}

std::unique_ptr<RovantaSegmentButton> RovantaSegmentButton::
    InitWithFrame_Title_NormalImage_NormalPressImage_NormalEnterImage_OpenImage_OpenPressImage_OpenEnterImage_WarningImage(
        const Rect& frame, const std::string& title, Image normal, Image normal_press, Image normal_enter,
        Image open, Image open_press, Image open_enter, Image warning) {
  return Make(frame, title, std::move(normal), std::move(normal_press), std::move(normal_enter), std::move(open),
              std::move(open_press), std::move(open_enter), std::move(warning));
}

RovantaSegmentButton::RovantaSegmentButton(const Rect& frame) : CUButtonBase(frame) {}

RovantaSegmentButton::~RovantaSegmentButton() = default;

void RovantaSegmentButton::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SetNeedsDisplay();
}

void RovantaSegmentButton::SetBeWarning(bool on) {
  warning_ = on;
  SetNeedsDisplay();
  // Six ticks of 500 ms make about three seconds. The flash then ends by itself, but warning_
  // stays set until it is turned off here or in SetBeWarningNoFlash.
  if (on) StartFlashWithCount(6);
  else StopFlash();
}

void RovantaSegmentButton::SetBeWarningNoFlash(bool on) {
  warning_ = on;
  SetNeedsDisplay();
  // Turning the warning on leaves a flash already running untouched; turning it off ends it.
  if (!on) StopFlash();
}

int RovantaSegmentButton::GetButtonPosition() const {
  const auto* bar = dynamic_cast<const RovantaSegmentView*>(superview());
  // A button outside a RovantaSegmentView has no position, and GetSingleBackgroundImageName then
  // answers an empty name.
  return bar ? bar->GetButtonPosition(this) : kNone;
}

void RovantaSegmentButton::SetFlashImage(Image first, Image second) {
  flash1_ = std::move(first);
  flash2_ = std::move(second);
}

// A negative count is neither counted down nor equal to zero in OnTimer, so this runs until
// StopFlash or CleanUp.
void RovantaSegmentButton::StartFlash() { StartFlashWithCount(-1); }

void RovantaSegmentButton::StartFlashWithCount(int count) {
  next_is_first_ = true;
  // During a flash only the picture order starts over; the new count is dropped and the old one
  // runs on.
  if (IsFlashing()) return;
  flash_count_ = count;
  already_flashed_ = 0;
  // Common modes: it keeps flashing while a modal panel runs.
  timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(500),
                                 std::chrono::milliseconds(500), [this] { OnTimer(); }, platform::RunLoopMode::kCommon);
}

void RovantaSegmentButton::OnTimer() {
  // Ticks in a hidden window are not counted, so the flashes left over are still shown once it is
  // visible.
  if (!window() || !window()->IsVisible()) return;
  if (flash_count_ > 0) {
    --flash_count_;
    ++already_flashed_;
  }
  // From a count of 6, five ticks ask for a redraw and the sixth reaches zero and stops.
  if (flash_count_ == 0) return StopFlash();
  SetNeedsDisplay();
}

void RovantaSegmentButton::StopFlash() {
  flash_count_ = 0;
  already_flashed_ = 0;
  timer_.Cancel();
  timer_ = {};
  // Needed to replace the last flash picture with the steady one.
  SetNeedsDisplay();
}

// Ends the timer alone: unlike StopFlash it neither resets the counts nor asks for a redraw.
void RovantaSegmentButton::CleanUp() {
  timer_.Cancel();
  timer_ = {};
}

// The first matching state wins: flashing, then disabled, then warning, then normal or open.
// Within a state pressed goes before hovered.
Image RovantaSegmentButton::GetSegmentImage() {
  if (Flashing()) {
    Image shown = next_is_first_ ? flash1_ : flash2_;
    // Every call during a flash moves on to the other picture, so call this once per drawing. A
    // redraw made for another reason, such as hover, advances it too.
    next_is_first_ = !next_is_first_;
    return shown;
  }
  // A disabled button without a picture of its own goes on to the choices below and looks like an
  // enabled one.
  if (!IsEnabled() && disabled_) return disabled_;
  const bool pressed = Pressed(), hovered = entered_;
  if (warning_) {
    if (pressed && warning_press_) return warning_press_;
    if (hovered && warning_enter_) return warning_enter_;
    // A warning without its picture falls back on the normal one, even when the button is open.
    return warning_image_ ? warning_image_ : normal_;
  }
  if (GetBeNormal()) {
    if (pressed) return normal_press_ ? normal_press_ : normal_;
    if (hovered) return normal_enter_ ? normal_enter_ : normal_;
    return normal_;
  }
  if (pressed) return open_press_ ? open_press_ : open_;
  if (hovered) return open_enter_ ? open_enter_ : open_;
  return open_;
}

Color RovantaSegmentButton::GetSegmentTitleColor() const {
  const bool pressed = Pressed(), hovered = entered_, enabled = IsEnabled(), normal = GetBeNormal();
  // One row of colours: pressed, hovered, otherwise.
  auto pick = [&](uint32_t p, uint32_t h, uint32_t o) { return RGB(pressed ? p : hovered ? h : o); };
  // Custom colours count only when both are set, and then override flashing, warning and disabled
  // alike.
  if (press_color_ && normal_color_) return pressed ? *press_color_ : *normal_color_;
  // The picture was drawn just before and has already flipped next_is_first_: with flash1_ showing
  // it is false and the title is white, with flash2_ showing it is true and the title is 0xFC481F.
  if (Flashing()) return next_is_first_ ? RGB(0xFC481F) : Color::White();
  // Checked ahead of the disabled and warning cases, so a muted or paused button keeps its own
  // colours, with paler ones while disabled.
  if (mute_self_ || pause_) {
    if (normal) return enabled ? pick(0x049FD9, 0x049FD9, 0x666666) : RGB(0xD4D4D4);
    return enabled ? pick(0xA52D22, 0xC9372A, 0xED4132) : RGB(0xF6A098);
  }
  // Greys the title only together with a disabled picture, matching the same test in
  // GetSegmentImage.
  if (!enabled && disabled_) return RGB(0xD4D4D4);
  // Without a warning picture the title is white in a warning, whether pressed, hovered or
  // neither.
  if (warning_) return warning_image_ ? pick(0x8F4000, 0xD97100, 0xF36D00) : Color::White();
  if (!normal && panel_button_) return pick(0x025F82, 0x037FAD, 0x049FD9);
  return pick(0x049FD9, 0x049FD9, 0x666666);
}

std::optional<std::array<std::string, 3>> RovantaSegmentButton::GetBackgroundImageNames() const {
  if (!draw_background_) return std::nullopt;
  return widgetkit::SegmentBackgroundPieceNames(GetButtonPosition(), IsFlashing(), already_flashed_, warning_,
                                                !GetBeNormal(), Pressed());
}

void RovantaSegmentButton::GetBackgroundImage(Image* left, Image* center, Image* right) const {
  // With the background off the caller's images are cleared, whereas the return below for absent
  // names leaves them as they were. Any of the three pointers may be null.
  if (!draw_background_) {
    if (left) *left = nullptr;
    if (center) *center = nullptr;
    if (right) *right = nullptr;
    return;
  }
  const std::optional<std::array<std::string, 3>> names = GetBackgroundImageNames();
  if (!names) return;
  if (left) *left = Named((*names)[0]);
  if (center) *center = Named((*names)[1]);
  if (right) *right = Named((*names)[2]);
}

std::string RovantaSegmentButton::GetSingleBackgroundImageName() const {
  const int position = GetButtonPosition();
  // Must come before the lookup, because the rows are indexed by position less one and hold one
  // name for each of the four real positions.
  if (position == kNone) return "";
  static const char* const kOpen[] = {"NF_btnbg_left_press.png", "NF_btnbg_right_press.png",
                                      "NF_btnbg_center_press.png", "NF_btnbg_round_press.png"};
  static const char* const kPressed[] = {"NF_btnbg_normal_press_left.png", "NF_btnbg_normal_right.png",
                                         "NF_btnbg_normal_press_center.png", "NF_btnbg_round_press.png"};
  static const char* const kNormal[] = {"NF_btnbg_normal_left.png", "NF_btnbg_normal_right.png",
                                        "NF_btnbg_normal_center.png", "NF_btnbg_round_normal.png"};
  // Open takes precedence over pressed, so pressing an open button does not change its background
  // name.
  const char* const* row = !GetBeNormal() ? kOpen : Pressed() ? kPressed : kNormal;
  return row[position - 1];
}

Image RovantaSegmentButton::GetBackgroundImage() const { return Named(GetSingleBackgroundImageName()); }

void RovantaSegmentButton::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  // The picture has to come first: during a flash it flips next_is_first_, from which the title
  // takes its colour.
  DrawImageRect(ctx, dirty);
  DrawTitleRect(ctx, dirty);
}

void RovantaSegmentButton::DrawImageRect(platform::gfx::Context& ctx, const Rect&) {
  Image image = GetSegmentImage();
  if (!image) return;
  const Rect b = bounds();
  // A 48 high button leaves 30 for the picture. One of 24 by 24 in a width of 63 gets x 19 and y
  // 3, with fractions cut so that it starts on whole coordinates.
  const double band = b.height() - kTitleBand;
  const platform::gfx::Size s = image->size();
  const double x = std::trunc(b.x() + b.width() / 2 - s.width / 2);
  const double y = std::trunc(b.y() + band / 2 - s.height / 2);
  // Upright in the band: flipped back for the drawing.
  ctx.Save();
  // Maps y to band - y, so a picture from 3 to 27 in a band of 30 still covers 3 to 27 but is
  // turned over.
  ctx.Translate(0, band);
  ctx.Scale(1, -1);
  image->Draw(ctx, Rect(x, y, s.width, s.height), {}, ViewImage::Operation::kSourceOver, 1);
  ctx.Restore();
}

void RovantaSegmentButton::DrawTitleRect(platform::gfx::Context& ctx, const Rect&) {
  if (title_.empty()) return;
  const Rect b = bounds();
  // At a height of 48 the title occupies 30 to 48, directly below the picture's band.
  const Rect r(b.x(), b.y() + b.height() - kTitleBand, b.width(), kTitleBand);
  widgetkit::DrawLineInRect(ctx, *this, title_, r, platform::gfx::Font{"Lucida Grande", 11}, GetSegmentTitleColor(),
                            true);
}

int RovantaCompareSubViews(const platform::ui::View* a, const platform::ui::View* b, void*) {
  if (!a || !b) return -1;
  const auto* x = dynamic_cast<const RovantaSegmentButton*>(a);
  const auto* y = dynamic_cast<const RovantaSegmentButton*>(b);
  // Views that are not segments compare as equal to anything, so priority alone decides the order
  // between segments.
  if (!x || !y) return 0;
  if (x->GetPriority() > y->GetPriority()) return 1;
  if (x->GetPriority() < y->GetPriority()) return -1;
  return 0;
}

void RovantaSegmentView::AddSegment(std::unique_ptr<RovantaSegmentButton> segment) {
  if (!segment) return;
  AddSubview(std::move(segment));
  // Testing for below zero turns the three-way answer into the "less than" that sorting needs.
  // Sorting comes before the layout because the layout places views by index.
  SortSubviews([](const View* a, const View* b) { return RovantaCompareSubViews(a, b, nullptr) < 0; });
  RelayoutSegments();
  SetNeedsDisplay();
}

std::unique_ptr<platform::ui::View> RovantaSegmentView::RemoveSegment(RovantaSegmentButton* segment) {
  // A segment of another parent is left where it is. On success the caller owns the returned view,
  // and dropping the pointer destroys it.
  if (!segment || segment->superview() != this) return nullptr;
  std::unique_ptr<View> out = segment->RemoveFromSuperview();
  RelayoutSegments();
  SetNeedsDisplay();
  return out;
}

void RovantaSegmentView::RemoveSegmentWithTag(long tag) {
  if (subviews().empty()) return;
  // Walks a copy, since removing a view changes the list being read. More than one segment may
  // carry the tag; the owners returned for them are discarded, which destroys those segments.
  for (View* v : std::vector<View*>(subviews()))
    if (auto* s = dynamic_cast<RovantaSegmentButton*>(v); s && s->GetTag() == tag) (void)s->RemoveFromSuperview();
  RelayoutSegments();
  SetNeedsDisplay();
}

void RovantaSegmentView::RelayoutSegments() {
  const auto& subs = subviews();
  if (subs.empty()) return;
  // Three segments give a width of 193 and origins 1, 65 and 129, so 63 wide buttons have 1 free
  // on either side. An empty bar returned above and keeps its last width.
  SetFrameSize({kPitch * double(subs.size()) + 1, frame().height()});
  for (size_t k = 0; k < subs.size(); ++k) subs[k]->SetFrameOrigin({1 + kPitch * double(k), 0});
}

int RovantaSegmentView::GetButtonPosition(const View* segment) const {
  const auto& subs = subviews();
  if (!segment || subs.empty()) return RovantaSegmentButton::kNone;
  // Has to precede the loop, where a lone segment would be reported as the first.
  if (subs.size() == 1) return RovantaSegmentButton::kOnly;
  for (size_t i = 0; i < subs.size(); ++i) {
    if (subs[i] != segment) continue;
    if (i == 0) return RovantaSegmentButton::kFirst;
    if (i + 1 == subs.size()) return RovantaSegmentButton::kLast;
    return RovantaSegmentButton::kMiddle;
  }
  return RovantaSegmentButton::kNone;
}

void RovantaSegmentView::SelecteButton(RovantaSegmentButton* segment) {
  if (!segment || subviews().empty()) return;
  // Matching is by tag and not by pointer, so segments sharing the given one's tag are put in the
  // same state as it.
  for (View* v : subviews())
    if (auto* s = dynamic_cast<RovantaSegmentButton*>(v)) s->SetBeNormal(s->GetTag() == segment->GetTag());
  SetNeedsDisplay();
}
