/*
 * Draws menu rows as custom views and handles their highlight, mouse and keys. An item owns its
 * row view and lends it to a platform menu, while the view reads title, state and action back from
 * the item. Hovering makes a row first responder, which highlights it and switches off the menu's
 * other listed rows. A click, Return or space ends tracking and then runs the action. Plain
 * pointers link menu, item and view, so the order of destruction matters.
 */
#include "widgetkit/tnd_rovanta_menu.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/window.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Color;
using platform::gfx::Rect;
using TndMeetingAdditions::colorWithRGB_alpha;

namespace widgetkit {

std::string LineFittingWidth(const std::string& text, double width, const platform::gfx::Font& font) {
  auto& m = platform::gfx::TextMeasurer::Current();
  if (m.Width(text, font) <= width) return text;
  static const std::string kEllipsis = "\xE2\x80\xA6";
  std::string s = text;
  while (!s.empty()) {
    // Drop one code point from the end.
    size_t cut = s.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    // cut has stepped back over UTF-8 continuation bytes (10xxxxxx) to a lead byte, so a whole
    // code point goes: for C3 A9 both bytes are erased.
    s.erase(cut);
    // The ellipsis is measured with the text. If nothing fits, s ends up empty and the ellipsis
    // alone is returned, even when it is wider than width.
    if (m.Width(s + kEllipsis, font) <= width) break;
  }
  return s + kEllipsis;
}

void DrawLineInRect(platform::gfx::Context& ctx, const platform::ui::View& view, const std::string& text,
                    const Rect& r, const platform::gfx::Font& font, const Color& color, bool centred) {
  auto& m = platform::gfx::TextMeasurer::Current();
  const std::string shown = LineFittingWidth(text, r.width(), font);
  const auto metrics = m.Metrics(font);
  const double w = m.Width(shown, font);
  const double x = centred ? r.x() + (r.width() - w) / 2 : r.x();
  const double text_h = metrics.ascent + metrics.descent;
  const double top_gap = (r.height() - text_h) / 2;
  // The baseline lies one ascent below the top of the centred text, whichever way y runs. For a
  // height of 20 from y 0, ascent 12 and descent 4, the gap is 2 and the baseline is 14 when
  // flipped, 6 otherwise.
  const double baseline = view.IsFlipped() ? r.min_y() + top_gap + metrics.ascent
                                           : r.max_y() - top_gap - metrics.ascent;
  ctx.Save();
  ctx.ClipToRect(r);
  ctx.DrawText(shown, {x, baseline}, font, color);
  ctx.Restore();
}

}  // namespace widgetkit

void TndRovantaMenu::removeAllItems() {
  highligtItems_.clear();
  RemoveAllItems();
}

void TndRovantaMenu::resetHighlightItems() {
  std::vector<TndMenuRrovantaItemView*> views;
  // The swap empties the member first, so the loop runs over a private list that changes to
  // highligtItems_ can't disturb.
  views.swap(highligtItems_);
  for (auto it = views.rbegin(); it != views.rend(); ++it) (*it)->highlight(false);
  highligtItems_.clear();
}

void TndRovantaMenu::forget(const TndMenuRrovantaItemView* view) {
  highligtItems_.erase(std::remove(highligtItems_.begin(), highligtItems_.end(), view), highligtItems_.end());
}

TndMenuRrovantaItemView::TndMenuRrovantaItemView(const std::string&, float width, TndRovantaMenuItem* item)
    : Control(Rect(0, 0, width, 30)), item_(item) {
  SetAutoresizingMask(kWidthSizable | kHeightSizable);
  AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}

TndMenuRrovantaItemView::~TndMenuRrovantaItemView() {
  // Takes this view out of the menu's list, which would otherwise keep a dangling pointer for the
  // next reset to call.
  if (item_ && item_->rovantaMenu()) item_->rovantaMenu()->forget(this);
}

void TndMenuRrovantaItemView::FrameChanged(const Rect&) {
  // The first area stays; it only follows the size.
  RemoveAllTrackingAreas();
  AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}

bool TndMenuRrovantaItemView::rowEnabled() const {
  if (!item_) return false;
  // typeid matches the exact class only: a plain TndRovantaMenuItem goes by itemEnabled(), a
  // derived one by isEnabled().
  if (typeid(*item_) == typeid(TndRovantaMenuItem)) return item_->itemEnabled();
  return item_->isEnabled();
}

Color TndMenuRrovantaItemView::textColor() const {
  if (!rowEnabled()) return colorWithRGB_alpha(0x666666, 1);
  return highlighted_ ? Color::White() : colorWithRGB_alpha(0x3F3F3F, 1);
}

Color TndMenuRrovantaItemView::backgroundColor() const {
  return rowEnabled() && highlighted_ ? colorWithRGB_alpha(0x00AFF5, 1) : Color::White();
}

void TndMenuRrovantaItemView::Draw(platform::gfx::Context& ctx, const Rect&) {
  const Rect b = bounds();
  ctx.SetFillColor(backgroundColor());
  ctx.FillRect(b);
  if (!item_) return;
  const platform::gfx::Font font = GetViewFont();
  const double h = font.size + 4;
  widgetkit::DrawLineInRect(ctx, *this, item_->title(), Rect(20, (b.height() - h) * 0.5, b.width() - 40, h), font,
                            textColor(), false);
}

void TndMenuRrovantaItemView::highlight(bool on) {
  if (on && item_ && item_->rovantaMenu()) {
    TndRovantaMenu* m = item_->rovantaMenu();
    // The reset must come before the add, or it would switch this row off and empty the list
    // again. Switching a row off leaves it listed until the next reset.
    m->resetHighlightItems();
    m->addHighlighted(this);
  }
  // Set after the reset, which may have just cleared this same row.
  highlighted_ = on;
  SetNeedsDisplay();
}

void TndMenuRrovantaItemView::MouseEntered(const platform::ui::MouseEvent&) {
  // A row that already has the focus gets no BecomeFirstResponder call to highlight it, so it does
  // so here.
  if (IsFirstResponder()) {
    highlight(true);
  } else if (platform::ui::Window* w = window()) {
    w->MakeFirstResponder(this);
  }
}

void TndMenuRrovantaItemView::MouseExited(const platform::ui::MouseEvent&) { highlight(false); }

// The press is only claimed; the row is chosen on release.
bool TndMenuRrovantaItemView::MouseDown(const platform::ui::MouseEvent&) { return true; }

bool TndMenuRrovantaItemView::MouseUp(const platform::ui::MouseEvent&) {
  // A click and a right click both choose the row.
  sendAction();
  return true;
}

bool TndMenuRrovantaItemView::KeyDown(const platform::ui::KeyEvent& e) {
  using Key = platform::ui::KeyEvent::Key;
  if (e.key == Key::kReturn || (e.key == Key::kCharacter && e.text == " ")) {
    sendAction();
    return true;
  }
  return false;
}

bool TndMenuRrovantaItemView::BecomeFirstResponder() {
  if (!highlighted_) highlight(true);
  return true;
}

bool TndMenuRrovantaItemView::ResignFirstResponder() {
  highlight(false);
  return true;
}

void TndMenuRrovantaItemView::sendAction() {
  // This also covers a null item_, so the lines below can use it freely.
  if (!rowEnabled()) return;
  highlight(false);
  // Tracking is cancelled before the action runs, so the action doesn't start with the menu still
  // tracking.
  if (item_->menu()) item_->menu()->CancelTracking();
  if (item_->action) {
    auto act = item_->action;  // the action may drop the item
    act(*item_);
  }
}

TndRovantaMenuItem::TndRovantaMenuItem(const std::string& title) : title_(title) {
  // Created in the body, when title_ and the width limits that getItemViewWidth reads are
  // initialised.
  view_ = std::make_unique<TndMenuRrovantaItemView>(title, getItemViewWidth(), this);
}

// The view goes first, while the item's other members still exist, because its destructor asks the
// item for rovantaMenu().
TndRovantaMenuItem::~TndRovantaMenuItem() { view_.reset(); }

float TndRovantaMenuItem::getItemViewWidth() const {
  const float w = float(std::ceil(platform::gfx::TextMeasurer::Current().Width(title_, TndMenuRrovantaItemView::GetViewFont())));
  // The minimum is tested first and wins if the limits cross. Text widths are rounded up, limits
  // down: 85.2 becomes 86, a minimum of 120.7 becomes 120.
  if (min_width_ > w) return std::trunc(min_width_);
  if (w > max_width_) return std::trunc(max_width_);
  return w;
}

void TndRovantaMenuItem::setTitle(const std::string& title) {
  title_ = title;
  if (view_) {
    view_->SetFrameSize({getItemViewWidth(), view_->frame().height()});
    view_->SetNeedsDisplay();
  }
}

void TndRovantaMenuItem::setItemEnabled(bool on) {
  item_enabled_ = on;
  if (view_) view_->SetNeedsDisplay();
}

void TndRovantaMenuItem::addToMenu(TndRovantaMenu& menu) {
  // The cast selects the other overload; without it this would call itself. That overload clears
  // rovanta_menu_, so the pointer is set afterwards.
  addToMenu(static_cast<platform::ui::Menu&>(menu));
  rovanta_menu_ = &menu;
}

void TndRovantaMenuItem::addToMenu(platform::ui::Menu& menu) {
  menu_ = &menu;
  rovanta_menu_ = nullptr;
  platform::ui::Menu::Item it;
  it.title = title_;
  it.tool_tip = title_;
  // The menu gets a plain pointer to the view and the action captures this, so the item must
  // outlive its entry in the menu.
  it.view = view_.get();
  // The item's action is looked up when the entry is chosen, so one set after adding still runs.
  it.action = [this] {
    if (action) action(*this);
  };
  menu.InsertItem(int(menu.count()), std::move(it));
}
