/*
 * Paints the palette's buttons from two flags, on_ and entered_, and turns presses into callbacks.
 * Setters store a value and ask for a repaint; Draw does the rest. The pop button splits itself
 * into two parts, and the tags of two tracking areas tell its tip events from ordinary hover
 * events. The panel's window owns the tool buttons while the panel keeps plain pointers to them,
 * and a picked button calls back into OnToolAction.
 */
#include "widgetkit/cu_draw_tool.h"

#include <cmath>

#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "widgetkit/cui_tab_view.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::ViewImage;

// Buttons store an index into this table, so reordering it changes their colours. The limit 15 is
// written out again in setColorIndex and PaletteColor.
const AnnopenColor g_AnnopenColors[16] = {
    {0xFF00, 0, 0},      {0, 0xFF00, 0},      {0, 0, 0xFF00},      {0x8000, 0, 0},
    {0, 0x8000, 0},      {0, 0, 0x8000},      {0xFF00, 0xFF00, 0}, {0xFF00, 0, 0xFF00},
    {0, 0xFF00, 0xFF00}, {0x8000, 0x8000, 0}, {0x8000, 0, 0x8000}, {0, 0x8000, 0x8000},
    {0x8000, 0x8000, 0x8000}, {0xC000, 0xC000, 0xC000}, {0, 0, 0}, {0x1C00, 0x6D00, 0xC800},
};
float kColorItemWidth = 18.0f;
float kColorItemHeight = 18.0f;

namespace {

void Line(platform::gfx::Context& ctx, Point a, Point b, const Color& c, double width = 1) {
  ctx.SetStrokeColor(c);
  ctx.SetLineWidth(width);
  ctx.BeginPath();
  ctx.MoveTo(a);
  ctx.LineTo(b);
  ctx.StrokePath();
}

void Stroke(platform::gfx::Context& ctx, const Rect& r, const Color& c, double width) {
  ctx.SetStrokeColor(c);
  ctx.SetLineWidth(width);
  ctx.StrokeRect(r);
  ctx.SetLineWidth(1);
}

const Color kWhite{1, 1, 1, 1}, kGrey{0.5, 0.5, 0.5, 1};

class CUDrawToolChoosePanelContentView : public platform::ui::View {
 public:
  using View::View;
  bool IsFlipped() const override { return false; }
  void Draw(platform::gfx::Context& ctx, const Rect&) override {
    ctx.SetFillColor(Color{0.82421875, 0.82421875, 0.82421875, 1});
    ctx.FillRect(bounds());
    Stroke(ctx, bounds(), Color{0.30078125, 0.3984375, 0.49609375, 1}, 2);
  }
};

}  // namespace

void CUDrawToolButtonBase::setToolState(bool on) {
  on_ = on;
  SetNeedsDisplay();
}

void CUDrawToolButtonBase::setToolImage(ViewImage::Ptr image) {
  image_ = std::move(image);
  SetNeedsDisplay();
}

// With the origin at the bottom left, y = h is the top edge: white on the left and top and grey on
// the bottom and right makes the button look raised. drawHighlightFrame swaps the colours to look
// pressed in.
void CUDrawToolButtonBase::drawNormalFrame(platform::gfx::Context& ctx) const {
  const double w = bounds().width(), h = bounds().height();
  Line(ctx, {0, h}, {0, 0}, kWhite);
  Line(ctx, {0, h}, {w, h}, kWhite);
  Line(ctx, {w, 0}, {0, 0}, kGrey);
  Line(ctx, {w, h}, {w, 0}, kGrey);
}

void CUDrawToolButtonBase::drawHighlightFrame(platform::gfx::Context& ctx) const {
  const double w = bounds().width(), h = bounds().height();
  Line(ctx, {w, 0}, {0, 0}, kWhite);
  Line(ctx, {w, h}, {w, 0}, kWhite);
  Line(ctx, {0, h}, {0, 0}, kGrey);
  Line(ctx, {0, h}, {w, h}, kGrey);
}

void CUDrawToolButtonBase::drawImageAtCenter(platform::gfx::Context& ctx, const ViewImage* image, const Rect& r) const {
  if (!image) return;
  const platform::gfx::Size s = image->size();
  const double alpha = IsEnabled() ? 1.0 : 0.5;
  // Both sides must fit. A 13x16 image in an 18x27 slot gets offsets trunc(5) * 0.5 = 2.5 and
  // trunc(11) * 0.5 = 5.5. A 20x10 image is too wide and is stretched to 18x27, losing its
  // proportions.
  if (r.width() >= s.width && r.height() >= s.height) {
    const Rect at(r.x() + std::trunc(r.width() - s.width) * 0.5, r.y() + std::trunc(r.height() - s.height) * 0.5,
                  s.width, s.height);
    image->Draw(ctx, at, {}, ViewImage::Operation::kSourceOver, alpha);
  } else {
    image->Draw(ctx, r, {}, ViewImage::Operation::kSourceOver, alpha);
  }
}

// On without the pointer gives a light fill and the pressed-in frame; on with the pointer drops
// the fill; off with the pointer gives the raised frame; off without it draws nothing.
void CUDrawToolButtonBase::DrawToolGround(platform::gfx::Context& ctx) const {
  if (on_) {
    if (!entered_) {
      ctx.SetFillColor(Color{0.8984375, 0.8984375, 0.8984375, 1});
      ctx.FillRect(bounds());
    }
    drawHighlightFrame(ctx);
  } else if (entered_) {
    drawNormalFrame(ctx);
  }
}

void CUDrawToolButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  DrawToolGround(ctx);
  drawImageAtCenter(ctx, image_.get(), Rect(0, 0, 18, 27));
}

// Takes only the origin from frame; the size is fixed at 40x27. The two parts cover x from 0 to
// 36, so the last 4 points belong to neither and get the ordinary tip.
CUDrawToolPopButton::CUDrawToolPopButton(const Rect& frame)
    : CUDrawToolButtonBase(Rect(frame.origin, platform::gfx::Size{40, 27})) {}

CUDrawToolPopButton::~CUDrawToolPopButton() { HideToolTip(); }

void CUDrawToolPopButton::awakeFromNib() {
  HideToolTip();
  for (const ToolTipRect& r : tool_tip_rects_) RemoveTrackingArea(r.tag);
  tool_tip_rects_.clear();
  mouse_down_ = pop_pressed_ = false;
  left_tip_.clear();
  right_tip_.clear();
  left_tip_tag_ = pop_tip_tag_ = 0;
}

void CUDrawToolPopButton::SetToolTip(std::string left, std::string right) {
  left_tip_ = std::move(left);
  right_tip_ = std::move(right);
  UpdateToolTipRect();
}

// Old areas go before new ones are added; otherwise each cursor-rectangle reset would leave
// another pair behind. A shown tip is hidden first, because its tag is about to be replaced and
// its exit event would no longer match.
void CUDrawToolPopButton::UpdateToolTipRect() {
  HideToolTip();
  for (const ToolTipRect& r : tool_tip_rects_) RemoveTrackingArea(r.tag);
  tool_tip_rects_.clear();
  left_tip_tag_ = AddTrackingArea(kMainPart, platform::ui::TrackingArea::kEnteredAndExited);
  pop_tip_tag_ = AddTrackingArea(kPopPart, platform::ui::TrackingArea::kEnteredAndExited);
  tool_tip_rects_.push_back({kMainPart, left_tip_tag_});
  tool_tip_rects_.push_back({kPopPart, pop_tip_tag_});
}

void CUDrawToolPopButton::resetCursorRects() {
  CUDrawToolButtonBase::resetCursorRects();
  UpdateToolTipRect();
}

const std::string& CUDrawToolPopButton::stringForToolTip(int tag) const {
  // Both stored tags are 0 until the areas exist, so without the test for 0 a tag of 0 would
  // return the left tip.
  if (tag != 0 && tag == left_tip_tag_) return left_tip_;
  if (tag != 0 && tag == pop_tip_tag_) return right_tip_;
  return tool_tip_;
}

const std::string& CUDrawToolPopButton::ToolTipAt(platform::gfx::Point point) const {
  for (const ToolTipRect& r : tool_tip_rects_) {
    if (r.rect.Contains(point)) return stringForToolTip(r.tag);
  }
  return tool_tip_;
}

void CUDrawToolPopButton::MouseEntered(const platform::ui::MouseEvent& e) {
  const int tag = e.tracking_area;
  if (tag == 0 || (tag != left_tip_tag_ && tag != pop_tip_tag_)) {
    CUDrawToolButtonBase::MouseEntered(e);
    return;
  }
  const std::string& tip = stringForToolTip(tag);
  if (tip.empty()) return;
  shown_tip_tag_ = tag;
  platform::ui::Tooltip::Show(*this, tip, e.location);
}

void CUDrawToolPopButton::MouseExited(const platform::ui::MouseEvent& e) {
  const int tag = e.tracking_area;
  if (tag == 0 || (tag != left_tip_tag_ && tag != pop_tip_tag_)) {
    CUDrawToolButtonBase::MouseExited(e);
    return;
  }
  // When the pointer crosses between the parts, the new part's enter may come before the old
  // part's exit. The late exit then carries a tag that is no longer shown and must not hide the
  // new tip.
  if (tag == shown_tip_tag_) HideToolTip();
}

void CUDrawToolPopButton::HideToolTip() {
  if (shown_tip_tag_ == 0) return;
  shown_tip_tag_ = 0;
  platform::ui::Tooltip::Hide(*this);
}

void CUDrawToolPopButton::WindowWillChange(platform::ui::Window* new_window) {
  HideToolTip();
  CUDrawToolButtonBase::WindowWillChange(new_window);
}

void CUDrawToolPopButton::WindowChanged() {
  CUDrawToolButtonBase::WindowChanged();
  if (window()) resetCursorRects();
}

void CUDrawToolPopButton::drawImage(platform::gfx::Context& ctx, int part) {
  if (part != 2) {
    drawImageAtCenter(ctx, image_.get(), Rect(0, 0, 18, 27));
    if (part == 1) return;
  }
  ViewImage::Ptr sign = widgetkit::HostImage("drawtool_popsig");
  if (sign->IsValid()) drawImageAtCenter(ctx, sign.get(), kPopPart);
  if (part == 0 && entered_) {
    Line(ctx, {18, 6}, {18, 21}, kGrey);
    Line(ctx, {19, 6}, {19, 21}, kWhite);
  }
}

void CUDrawToolPopButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  DrawToolGround(ctx);
  drawImage(ctx, 0);
  // The grey fill covers x from 17 to 35 and so hides the sign and divider drawn just before; the
  // sign is therefore drawn again on top.
  if (pop_pressed_) {
    ctx.SetFillColor(Color{0.65625, 0.65625, 0.65625, 1});
    ctx.FillRect(Rect(17, 1, 18, 25));
    drawImage(ctx, 2);
  }
}

bool CUDrawToolPopButton::MouseDown(const platform::ui::MouseEvent& e) {
  if (!IsEnabled()) return false;
  mouse_down_ = true;
  // Event locations are in window coordinates, kPopPart in the button's own. A press here is kept
  // from the base class, and MouseUp keeps its release from it too.
  if (kPopPart.Contains(ConvertFromWindow(e.location))) {
    pop_pressed_ = true;
    SetNeedsDisplay();
    return true;
  }
  return CUDrawToolButtonBase::MouseDown(e);
}

bool CUDrawToolPopButton::MouseUp(const platform::ui::MouseEvent& e) {
  mouse_down_ = false;
  if (pop_pressed_) {
    // Cleared before the callback, which therefore sees popPressed() as false. A release outside
    // the part skips the callback but still counts as handled.
    pop_pressed_ = false;
    SetNeedsDisplay();
    if (kPopPart.Contains(ConvertFromWindow(e.location)) && OnPopupButtonAction) OnPopupButtonAction(*this);
    return true;
  }
  return CUDrawToolButtonBase::MouseUp(e);
}

void CUDrawToolColorButton::setColorIndex(int index) {
  index_ = index >= 0 && index <= 15 ? index : 0;
  SetNeedsDisplay();
}

Color CUDrawToolColorButton::PaletteColor(int index) {
  const AnnopenColor& c = g_AnnopenColors[index >= 0 && index <= 15 ? index : 0];
  return Color::FromRgb16(c.red, c.green, c.blue);
}

void CUDrawToolColorButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  const double w = bounds().width(), h = bounds().height();
  ctx.SetFillColor(PaletteColor(index_));
  ctx.FillRect(Rect(4, 4, w - 8, h - 8));
  if (on_ || entered_) Stroke(ctx, Rect(2, 2, w - 4, h - 4), Color{0, 0, 1, 1}, 2);
}

void RovantaCUDrawToolColorButton::Draw(platform::gfx::Context& ctx, const Rect&) {
  const double w = bounds().width(), h = bounds().height();
  ctx.SetFillColor(Color::White());
  ctx.FillRect(bounds());
  ctx.SetFillColor(PaletteColor(colorIndex()));
  // Cut to whole points after halving: a width of 27 gives (27 - 18) * 0.5 = 4.5, so the swatch
  // starts at 4.
  ctx.FillRect(Rect(std::trunc((w - kColorItemWidth) * 0.5), std::trunc((h - kColorItemHeight) * 0.5), kColorItemWidth,
                    kColorItemHeight));
  if (entered_) {
    Stroke(ctx, Rect(2, 2, w - 4, h - 4), Color::White(), 4);
    Stroke(ctx, Rect(0, 0, w, h), Color::FromRgba8(209, 209, 209), 1);
  }
  if (on_) {
    Stroke(ctx, Rect(2, 2, w - 4, h - 4), Color::FromRgba8(221, 221, 221), 4);
    Stroke(ctx, Rect(0, 0, w, h), Color::FromRgba8(194, 194, 194), 1);
  }
}

// Call it after the button's state has been set: an off button changes nothing here. The group's
// pointers are borrowed and must stay valid while it is used.
void CUButtonStateGroup::UpdateState(CUDrawToolButtonBase* button) {
  if (!button || !button->toolState()) return;
  for (CUDrawToolButtonBase* b : buttons_)
    if (b != button && b->toolState()) b->setToolState(false);
}

void CUButtonStateGroup::ClearAllState() {
  for (CUDrawToolButtonBase* b : buttons_)
    if (b->toolState()) b->setToolState(false);
}

CUDrawToolChoosePanel::CUDrawToolChoosePanel() {
  window_ = platform::ui::Window::Create(frame_.size);
  window_->SetStyleMask(platform::ui::kNonactivatingPanelMask);
  window_->SetOpaque(false);
  window_->SetHasShadow(true);
  window_->SetHidesOnDeactivate(false);
  window_->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  // Tools go into this view, which AddTool and FindButtonUnderMouse look up as the first subview,
  // so nothing may be inserted before it.
  auto content = std::make_unique<CUDrawToolChoosePanelContentView>(Rect(0, 0, frame_.width(), frame_.height()));
  content->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  window_->content_view().AddSubview(std::move(content));
}

CUDrawToolChoosePanel::~CUDrawToolChoosePanel() = default;

void CUDrawToolChoosePanel::AddTool(int tag, ViewImage::Ptr image) {
  if (count_ >= kMaxTools) return;  // the panel holds ten
  platform::ui::View* content = window_->content_view().subviews().front();
  // The third tool has count_ 2, so x = 2 + 36 = 38; it ends at 56 and the panel grows to 4 + 54 =
  // 58, keeping a right margin of 2.
  auto button = std::make_unique<CUDrawToolButton>(Rect(2 + 18.0 * count_, 2, 18, 27));
  button->setToolImage(std::move(image));
  button->SetTag(tag);
  button->action = [this](platform::ui::Control& c) { OnToolAction(static_cast<CUDrawToolButton&>(c)); };
  tools_[size_t(count_++)] = static_cast<CUDrawToolButton*>(content->AddSubview(std::move(button)));
  frame_.size.width += 18;
  window_->SetSize(frame_.size);
}

void CUDrawToolChoosePanel::RemoveAllTool() {
  if (count_ == 0) return;
  for (int i = 0; i < count_; ++i) {
    // A pick comes from inside a tool's own click: it goes afterwards.
    std::shared_ptr<platform::ui::View> gone(tools_[size_t(i)]->RemoveFromSuperview().release());
    // The task holds the last reference, so the button is destroyed once the run loop drops the
    // task, not inside its own action.
    platform::RunLoop::Current().PostTask([gone] {});
    tools_[size_t(i)] = nullptr;
  }
  count_ = 0;
  frame_ = Rect(0, 0, 4, 31);
  window_->SetSize(frame_.size);
}

platform::ui::View* CUDrawToolChoosePanel::FindButtonUnderMouse(Point p) {
  platform::ui::View* content = window_->content_view().subviews().front();
  return content->HitTest(p);
}

void CUDrawToolChoosePanel::resignKeyWindow() { window_->Hide(); }

// The delegate runs first, while the button is still in the panel and listed in tools_. Any tools
// the delegate adds are removed along with the rest straight after.
void CUDrawToolChoosePanel::OnToolAction(CUDrawToolButton& button) {
  if (delegate_) delegate_(button);
  RemoveAllTool();
  window_->Hide();
}
