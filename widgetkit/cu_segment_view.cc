/*
 * Chooses and draws the pictures of the buttons in a segmented bar, and keeps the buttons sorted
 * and laid out. A draw paints background, picture and title in turn; the background asks the
 * parent bar for the button's place, so a neighbour added or removed can change the pieces used. A
 * flash is a repeating timer whose ticks change counters and ask for a redraw, while the pictures
 * themselves are picked during drawing. The bar uses its subview list as the order of segments, so
 * sorting has to come before layout. The text measuring at the end is independent of the buttons.
 */
#include "widgetkit/cu_segment_view.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/window.h"
#include "widgetkit/country_source_data.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

namespace {

// At the full height of 48, the title strip takes 18 points and leaves 30 for the background and
// picture.
constexpr double kHeight = 48, kTitleStrip = 18;
const platform::gfx::Font kTitleFont{"Lucida Grande", 11};

CUSegmentButton::Image Picture(const std::string& name) {
  return ViewImage::ByReferencingFile(CountrySourceData::ResourceFolder() + "/" + name);
}

// The null test has to come first, as IsValid is called through the pointer.
bool Has(const CUSegmentButton::Image& i) { return i && i->IsValid(); }

}  // namespace

// Widths are cut to whole points, the larger wins, and the result is held to 48 to 63: a title of
// 55.8 with an image of 40 gives 55, a title of 80 gives 63.
std::unique_ptr<CUSegmentButton> CUSegmentButton::InitWithTitle(const std::string& title, Images images) {
  const double title_w = std::trunc(platform::gfx::TextMeasurer::Current().Width(title, platform::gfx::Font{}));
  const double image_w = images.normal ? std::trunc(images.normal->size().width) : 0;
  const double w = std::clamp(std::max(title_w, image_w), 48.0, 63.0);
  if (!images.open) images.open = images.normal;
  if (!images.open_press) images.open_press = images.normal_press;
  // This has to run before the next line, so that a missing open_enter can fall through
  // normal_enter to the normal image.
  if (!images.normal_enter) images.normal_enter = images.normal;
  if (!images.open_enter) images.open_enter = images.normal_enter;
  return std::make_unique<CUSegmentButton>(Rect(0, 0, w, kHeight), title, std::move(images));
}

// No image is filled in for another here. GetSegmentImage falls back for a missing pressed image,
// but an open button without an open image shows no picture.
std::unique_ptr<CUSegmentButton> CUSegmentButton::InitFixWidthButtonWithTitle(const std::string& title,
                                                                             Images images) {
  return std::make_unique<CUSegmentButton>(Rect(0, 0, 63, kHeight), title, std::move(images));
}

// Push on, push off: the button's own state is its "open" state.
CUSegmentButton::CUSegmentButton(const Rect& frame, const std::string& title, Images images)
    : Button(frame, {}, Kind::kCheckBox), images_(std::move(images)), title_(title) {}

CUSegmentButton::~CUSegmentButton() = default;

// The frame keeps its width, so a longer title may be cut when drawn.
void CUSegmentButton::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SetNeedsDisplay();
}

// Turning the warning on during a running flash does not extend it, because StartFlashWithCount
// leaves a live count alone. When the flash ends by itself, warning_ stays set and the background
// remains the alert one.
void CUSegmentButton::SetBeWarning(bool on) {
  warning_ = on;
  SetNeedsDisplay();
  if (on) StartFlashWithCount(6);
  else StopFlash();
}

// Turning this on starts no flash, but one already running goes on.
void CUSegmentButton::SetBeWarningNoFlash(bool on) {
  warning_ = on;
  SetNeedsDisplay();
  if (!on) StopFlash();
}

// The pair replaces the segment's picture during a flash only when both are set; otherwise just
// the background can change.
void CUSegmentButton::SetFlashImage(Image first, Image second) {
  flash1_ = std::move(first);
  flash2_ = std::move(second);
}

// A positive n is a number of ticks; -1 runs until StopFlash. The picture sequence restarts at the
// first image even when a flash is running, but its count and timer are kept.
void CUSegmentButton::StartFlashWithCount(int n) {
  next_is_first_ = true;
  if (IsFlashing()) return;
  flash_count_ = n;
  flashed_ = 0;
  // Common modes: it keeps ticking under modal panels too.
  timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(500),
                                 std::chrono::milliseconds(500), [this] { OnTimer(); }, platform::RunLoopMode::kCommon);
}

// Ticks in a missing or hidden window return before counting, so a limited flash resumes where it
// was once the window shows. With n = 6, five ticks redraw with flashed_ at 1 to 5, and the sixth
// stops the flash. With -1 neither counter moves, so the background stays in the normal family and
// only the flash images alternate.
void CUSegmentButton::OnTimer() {
  if (!window() || !window()->IsVisible()) return;
  if (flash_count_ > 0) {
    --flash_count_;
    ++flashed_;
    if (flash_count_ == 0) return StopFlash();
  }
  SetNeedsDisplay();
}

// IsFlashing looks at the timer's id, so the timer is replaced by an empty one as well as
// cancelled. The redraw then brings back the picture for the lasting state.
void CUSegmentButton::StopFlash() {
  flash_count_ = 0;
  flashed_ = 0;
  timer_.Cancel();
  timer_ = {};
  SetNeedsDisplay();
}

// Drops the timer alone: the counters stay as they are and no redraw is requested.
void CUSegmentButton::CleanUp() {
  timer_.Cancel();
  timer_ = {};
}

// The place is looked up at each call, so it follows changes in the bar. Outside a CUSegmentView
// it is kNone, which means no background.
int CUSegmentButton::GetButtonPosition() const {
  const auto* bar = dynamic_cast<const CUSegmentView*>(superview());
  return bar ? bar->GetButtonPosition(this) : kNone;
}

std::optional<std::array<std::string, 3>> widgetkit::SegmentBackgroundPieceNames(int position, bool flashing,
                                                                                int flashed, bool warning,
                                                                                bool open, bool pressed) {
  // The order of tests sets the priority: flashing hides warning, and warning hides open. A press
  // changes nothing during a flash.
  std::string family;
  if (flashing) family = flashed % 2 ? "alert" : "normal";
  else if (warning) family = pressed ? "alert_press" : "alert";
  else if (open) family = pressed ? "open_press" : "open";
  else family = pressed ? "normal_press" : "normal";
  const std::string base = "NF_btnbg_" + family;
  const std::string left = base + "_left.png", center = base + "_center.png", right = base + "_right.png",
                    divide = base + "_center_devide.png";
  // Only segments after the first take the divider, as their left piece, so each joint gets one.
  // The middle of three, open and pressed, gets NF_btnbg_open_press_center_devide.png and then the
  // open_press centre piece twice.
  switch (position) {
    case CUSegmentButton::kAlone: return std::array<std::string, 3>{left, center, right};
    case CUSegmentButton::kFirst: return std::array<std::string, 3>{left, center, center};
    case CUSegmentButton::kMiddle: return std::array<std::string, 3>{divide, center, center};
    case CUSegmentButton::kLast: return std::array<std::string, 3>{divide, center, right};
    default: return std::nullopt;
  }
}

std::optional<std::array<std::string, 3>> CUSegmentButton::BackgroundPieceNames() const {
  if (!draw_background_) return std::nullopt;
  return widgetkit::SegmentBackgroundPieceNames(GetButtonPosition(), IsFlashing(), flashed_, warning_, state(),
                                                IsHighlighted());
}

// Either three usable pieces or three nulls come back; DrawBackgroundRect relies on this when it
// tests only the first.
std::array<CUSegmentButton::Image, 3> CUSegmentButton::GetBackgroundImage() const {
  std::optional<std::array<std::string, 3>> names = BackgroundPieceNames();
  if (!names) return {};
  std::array<Image, 3> out{Picture((*names)[0]), Picture((*names)[1]), Picture((*names)[2])};
  if (!Has(out[0]) || !Has(out[1]) || !Has(out[2])) return {};
  return out;
}

// Not a plain getter: during a flash with both images set, each call switches to the other image,
// so an extra call between draws upsets the alternation. Otherwise disabled comes before warning,
// and warning before open or normal.
CUSegmentButton::Image CUSegmentButton::GetSegmentImage() {
  if (IsFlashing() && flash1_ && flash2_) {
    Image shown = next_is_first_ ? flash1_ : flash2_;
    next_is_first_ = !next_is_first_;
    return shown;
  }
  if (!IsEnabled() && disabled_) return disabled_;
  if (warning_) return images_.warning ? images_.warning : images_.normal;
  if (state()) return IsHighlighted() && images_.open_press ? images_.open_press : images_.open;
  return IsHighlighted() && images_.normal_press ? images_.normal_press : images_.normal;
}

void CUSegmentButton::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  DrawBackgroundRect(ctx, dirty);
  DrawImageRect(ctx);
  DrawTitleRect(ctx);
}

void CUSegmentButton::DrawBackgroundRect(platform::gfx::Context& ctx, const Rect& r) {
  std::array<Image, 3> p = GetBackgroundImage();
  if (!p[0]) return;
  // The end pieces keep their own width and the centre takes the rest. For r 63 by 48 with ends 5
  // wide, h is 30 and the centre is 53 wide.
  const double lw = p[0]->size().width, rw = p[2]->size().width, h = r.height() - kTitleStrip;
  const Rect rects[3] = {Rect(r.x(), r.y(), lw, h), Rect(r.x() + lw, r.y(), r.width() - lw - rw, h),
                         Rect(r.x() + r.width() - rw, r.y(), rw, h)};
  for (int i = 0; i < 3; ++i) {
    p[size_t(i)]->SetFlipped(true);
    p[size_t(i)]->Draw(ctx, rects[i], {}, ViewImage::Operation::kSourceOver, 1);
  }
}

void CUSegmentButton::DrawImageRect(platform::gfx::Context& ctx) {
  Image image = GetSegmentImage();
  if (!image) return;
  const Rect b = bounds();
  const double h = b.height() - kTitleStrip;
  const platform::gfx::Size s = image->size();
  // Centres the image in the area above the title, cut to whole points: 32 by 25 in a 63 by 30
  // area gives x = 15, y = 2.
  const double x = std::trunc(b.width() * 0.5 + b.x() - s.width * 0.5);
  const double y = std::trunc(0.5 * h + b.y() - s.height * 0.5);
  ctx.Save();
  // Mirrors the area top to bottom, y becoming h - y, so the image is drawn upright in place. In
  // the 30-point area, an image 25 high at y = 2 lands on 3 to 28. Save and Restore keep the
  // mirroring away from the title.
  ctx.Translate(0, h);
  ctx.Scale(1, -1);
  image->Draw(ctx, Rect(x, y, s.width, s.height), {}, ViewImage::Operation::kSourceOver, 1);
  ctx.Restore();
}

void CUSegmentButton::DrawTitleRect(platform::gfx::Context& ctx) {
  if (title_.empty()) return;
  const Rect b = bounds();
  const Rect t(b.x(), b.y() + b.height() - kTitleStrip, b.width(), kTitleStrip);
  auto& measurer = platform::gfx::TextMeasurer::Current();
  // Centred, cut at the tail to the strip's width.
  auto draw = [&](const Rect& r, const platform::gfx::Font& font, const platform::gfx::Color& c) {
    std::string text = title_;
    if (measurer.Width(text, font) > r.width()) {
      const std::u16string u = platform::ui::StyledText::FromUtf8(title_);
      // Drops one more UTF-16 unit per round and adds an ellipsis until the text fits: "Share" is
      // tried as "Shar…", then "Sha…". If nothing fits, the last round leaves the ellipsis alone.
      for (size_t n = u.size(); n > 0; --n) {
        platform::ui::StyledText cut;
        cut.Append(u.substr(0, n - 1), {});
        cut.AppendUtf8("\xE2\x80\xA6", {});
        text = cut.Utf8();
        if (measurer.Width(text, font) <= r.width()) break;
      }
    }
    const double w = measurer.Width(text, font);
    const double ascent = measurer.Metrics(font).ascent;
    ctx.DrawText(text, {r.x() + (r.width() - w) / 2, r.y() + ascent}, font, c);
  };
  const platform::gfx::Color light{0.8, 0.8, 0.8, 1}, dark{0.3, 0.3, 0.3, 1};
  if (!IsEnabled()) {
    draw(t, kTitleFont, light);
    draw(t.Offset(0, -1), kTitleFont, dark);
  } else if (font_variety_ && IsHighlighted()) {
    draw(t, platform::gfx::Font{"DejaVu Sans", 10, true}, platform::gfx::Color::Black());
  } else {
    // The light copy goes first and the dark one, a point higher, over it, leaving a light edge
    // below the letters.
    draw(t, kTitleFont, light);
    draw(t.Offset(0, -1), kTitleFont, platform::gfx::Color::Black());
  }
}

// Priorities are compared rather than subtracted, so values far apart cannot overflow.
int CUSegmentView::CompareSubViews(const platform::ui::View* a, const platform::ui::View* b) {
  if (!a || !b) return -1;
  const auto* x = dynamic_cast<const CUSegmentButton*>(a);
  const auto* y = dynamic_cast<const CUSegmentButton*>(b);
  if (!x || !y) return 0;
  if (x->GetPriority() > y->GetPriority()) return 1;
  if (x->GetPriority() < y->GetPriority()) return -1;
  return 0;
}

// Takes ownership of the button. Set its priority beforehand: SetPriority only stores the number,
// and sorting happens here.
void CUSegmentView::AddSegment(std::unique_ptr<CUSegmentButton> button) {
  if (!button) return;
  AddSubview(std::move(button));
  SortSubviews([](const View* a, const View* b) { return CompareSubViews(a, b) < 0; });
  RelayoutSegments();
  SetNeedsDisplay();
}

std::unique_ptr<platform::ui::View> CUSegmentView::RemoveSegment(CUSegmentButton* button) {
  if (!button || button->superview() != this) return nullptr;
  std::unique_ptr<View> out = button->RemoveFromSuperview();
  RelayoutSegments();
  SetNeedsDisplay();
  return out;
}

// Removes and destroys every segment with this tag. Buttons never given a tag share -1, so passing
// -1 removes them all.
void CUSegmentView::RemoveSegmentWithTag(long tag) {
  // Loops over a copy, because removal changes the subview list.
  for (View* v : std::vector<View*>(subviews()))
    if (auto* b = dynamic_cast<CUSegmentButton*>(v); b && b->GetTag() == tag) (void)b->RemoveFromSuperview();
  RelayoutSegments();
  SetNeedsDisplay();
}

// Three segments give a bar 189 wide with origins 0, 63 and 126. Buttons keep their own width, so
// a 48-point one leaves a gap. An emptied bar keeps its last width.
void CUSegmentView::RelayoutSegments() {
  const auto& subs = subviews();
  if (subs.empty()) return;
  SetFrameSize({double(subs.size()) * kStride, frame().height()});
  for (size_t k = 0; k < subs.size(); ++k) subs[k]->SetFrameOrigin({kStride * double(k), 0});
}

int CUSegmentView::GetButtonPosition(const CUSegmentButton* button) const {
  const auto& subs = subviews();
  if (!button || subs.empty()) return CUSegmentButton::kNone;
  // A lone segment is handled first, since the loop would call index 0 kFirst and leave the right
  // end without its end piece.
  if (subs.size() == 1) return subs[0] == button ? CUSegmentButton::kAlone : CUSegmentButton::kNone;
  for (size_t i = 0; i < subs.size(); ++i) {
    if (subs[i] != button) continue;
    if (i == 0) return CUSegmentButton::kFirst;
    if (i + 1 == subs.size()) return CUSegmentButton::kLast;
    return CUSegmentButton::kMiddle;
  }
  return CUSegmentButton::kNone;
}

void CUSegmentView::SelecteButton(CUSegmentButton* button) {
  if (!button) return;
  for (View* v : subviews())
    if (auto* b = dynamic_cast<CUSegmentButton*>(v)) b->SetBeNormal(b->GetTag() == button->GetTag());
  SetNeedsDisplay();
}

// Width is that of the widest line, not of the box, and height is capped at the box: lines of 80
// and 55 with a layout height of 30, in a box of 100 by 20, give 80 by 20.
platform::gfx::Size CUStringLayoutMgr::GetStringHoldSizeInWidthAndHeight(const platform::ui::StyledText& text,
                                                                         int width, int height) {
  platform::ui::TextLayout layout(text);
  layout.SetWidth(width);
  double used = 0;
  for (const auto& p : layout.Paragraphs())
    for (const auto& line : p.lines) used = std::max(used, line.width);
  return {used, std::min<double>(layout.Height(), height)};
}

// Only family, size, bold and italic are carried over from the font before the styled version
// measures the text.
platform::gfx::Size CUStringLayoutMgr::GetStringHoldSizeInWidthAndHeight(const std::string* text,
                                                                         const platform::gfx::Font* font, int width,
                                                                         int height) {
  if (!text) return {};
  platform::ui::TextAttributes a;
  if (font) {
    a.family = font->family;
    a.size = font->size;
    a.bold = font->bold;
    a.italic = font->italic;
  }
  platform::ui::StyledText styled;
  styled.AppendUtf8(*text, a);
  return GetStringHoldSizeInWidthAndHeight(styled, width, height);
}
