/*
 * Finds the whitespace-delimited word under the mouse in a scrolling text view, shows a link
 * cursor over it if it is a URL, and launches it on a click. HandleSetCursor turns the mouse
 * position into a text offset, has GetUrlStringByPos cut out the word and stores it in word_.
 * HandleMosueClick works from that stored word alone, so a cursor pass has to come before a click
 * can open anything. The link cursor is shared by every view in the process, while each view keeps
 * its own tracking area, rebuilt when the super view's size changes.
 */
#include "player/channels/component_common/tnd_url_view.h"

#include <fstream>

#include "player/channels/component_common/parse_hyper_text.h"
#include "player/channels/component_common/txn_object.h"
#include "player/channels/component_common/url_launcher.h"
#include "platform/base/bundle.h"
#include "platform/ui/styled_text_view.h"

namespace {

struct LinkCursor {
  // Set before the first load, so a failed load is remembered too and the file is not read again
  // on each mouse move.
  bool tried = false;
  std::optional<platform::ui::Cursor> cursor;
  tndURLView::CursorLoader loader;
};

// Allocated once and never deleted, so no destructor runs on it at process exit.
LinkCursor& sCursor() {
  static auto* c = new LinkCursor;
  return *c;
}

// Colour cursor 200 from the chat bundle's resources.
std::optional<platform::ui::Cursor> LoadBundleCursor() {
  platform::Bundle* chat = platform::Bundle::FindLoaded(kChatBundleIdentifier);
  if (chat == nullptr) return std::nullopt;
  const std::string path = chat->ResourcePath(kLinkCursorResource);
  if (path.empty()) return std::nullopt;
  std::ifstream in(path);
  std::string shape;
  // Only the first line counts; trailing CRs and spaces are cut before the exact comparison, and
  // an unknown shape gives no cursor.
  std::getline(in, shape);
  while (!shape.empty() && (shape.back() == '\r' || shape.back() == ' ')) shape.pop_back();
  if (shape == "pointing-hand") return platform::ui::Cursor::kPointingHand;
  if (shape == "ibeam") return platform::ui::Cursor::kIBeam;
  if (shape == "arrow") return platform::ui::Cursor::kArrow;
  return std::nullopt;
}

// A tab is not a delimiter, so it stays part of the word around it.
bool IsDelimiter(char16_t u) { return u == 10 || u == 13 || u == 32; }

// A word's characters as bytes: ASCII as is, anything else as UTF-8 (so a
// link with such characters opens as written); 0 adds nothing.
void AppendUnit(std::u16string& units, char16_t u) {
  if (u != 0) units.push_back(u);
}

}  // namespace

uint16_t GetUniCharByIndex(PPx::CFStringRef string, unsigned long index) {
  if (string == nullptr || string->IsEmpty() || index >= string->GetLength()) return 0;
  return string->units()[index];
}

// The point is in super view coordinates, as a frame origin is, hence the conversion through the
// super view; without one it comes back unchanged.
PPx::CGPoint GetWindowPoint(PPx::View* view, PPx::CGPoint& point) {
  if (view == nullptr || view->superview() == nullptr) return point;
  return view->superview()->ConvertToWindow(point);
}

tndURLView::tndURLView() = default;

tndURLView::~tndURLView() {
  if (tracking_ != 0) RemoveTrackingArea(tracking_);
}

// Takes effect only while no load has been tried. Resetting also drops the loader, so reset first
// and then set.
void tndURLView::SetCursorLoaderForTesting(CursorLoader loader) {
  sCursor().loader = std::move(loader);
}

void tndURLView::ResetCursorForTesting() { sCursor() = LinkCursor(); }

void tndURLView::FinishCreateSelf() { CreateMouseTrack(); }

void tndURLView::AdaptToSuperFrameSize(const PPx::CGRect& old_super_frame,
                                       const PPx::CGRect& new_super_frame) {
  // The base class goes first, so that the tracking area is computed from the frame it leaves
  // behind.
  TndMLTEView::AdaptToSuperFrameSize(old_super_frame, new_super_frame);
  CreateMouseTrack();
}

void tndURLView::CreateMouseTrack() {
  const PPx::CGRect f = GetFrame();
  PPx::CGPoint origin = f.origin;
  const PPx::CGPoint w = GetWindowPoint(this, origin);
  const PPx::QDRect r = ToQDRect(PPx::CGRect(w, f.size));
  // The old area goes before its id is overwritten; 0 means there is none yet.
  if (tracking_ != 0) RemoveTrackingArea(tracking_);
  const PPx::CGRect window_rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // Tracking areas live in the view's own coordinates.
  const PPx::CGRect own =
      window() ? ConvertRectFromWindow(window_rect) : PPx::CGRect(0, 0, f.width(), f.height());
  tracking_ = AddTrackingArea(own, platform::ui::TrackingArea::kEnteredAndExited |
                                       platform::ui::TrackingArea::kMouseMoved);
}

PPx::OSStatus tndURLView::DoMouseEntered(PPx::SysCarbonEvent&, PPx::MouseTrackingRef,
                                         const PPx::CGPoint&, uint32_t) {
  return PPx::noErr;
}

PPx::OSStatus tndURLView::DoMouseExited(PPx::SysCarbonEvent&, PPx::MouseTrackingRef,
                                        const PPx::CGPoint&, uint32_t) {
  return PPx::noErr;
}

PPx::OSStatus tndURLView::DoMouseMoved(PPx::SysCarbonEvent&, const PPx::CGPoint&, uint32_t) {
  return PPx::noErr;
}

PPx::CFStringRef tndURLView::CopyCFDescriptor() {
  const PPx::CFString text = GetText();
  return PPx::CFStringCreateWithCharacters(text.units().data(), text.GetLength());
}

void tndURLView::GetString(std::string& out) { out = GetText().Utf8(); }

tndURLView::CUrlItem tndURLView::GetUrlStringByPos(unsigned long offset) {
  CUrlItem item;
  if (offset == 0 || GetTextView() == nullptr) return item;
  const std::u16string& text = GetTextView()->storage().text();
  if (text.empty()) return item;
  // Past the end reads as at the end.
  if (offset > text.size()) offset = text.size();
  const char16_t at = text[offset - 1];
  if (IsDelimiter(at)) return item;

  size_t first = offset - 1, last = offset - 1;
  while (first > 0 && !IsDelimiter(text[first - 1])) --first;
  while (last + 1 < text.size() && !IsDelimiter(text[last + 1])) ++last;
  std::u16string units;
  for (size_t i = first; i <= last; ++i) AppendUnit(units, text[i]);
  item.text = PPx::CFString(units).Utf8();
  item.start = static_cast<uint32_t>(first);
  item.end = static_cast<uint32_t>(last);
  return item;
}

PPx::OSStatus tndURLView::HandleSetCursor(PPx::QDPoint& point) {
  LinkCursor& lc = sCursor();
  if (!lc.tried) {
    lc.tried = true;
    lc.cursor = lc.loader ? lc.loader() : LoadBundleCursor();
  }
  platform::ui::StyledTextView* text = GetTextView();
  if (text == nullptr) return PPx::eventNotHandledErr;
  const size_t offset =
      text->CharacterIndexAt(text->ConvertFromWindow({double(point.h), double(point.v)}));
  CUrlItem word = GetUrlStringByPos(offset);
  // Equality covers the offsets as well, so the same word at another place replaces the stored
  // one.
  if (!(word == word_)) word_ = std::move(word);
  // The word is already stored here, so a link can still be clicked when no cursor could be
  // loaded.
  if (IsUrl(word_.text.c_str()) && lc.cursor) {
    ShowCursor(*lc.cursor);
    return PPx::noErr;
  }
  return PPx::eventNotHandledErr;
}

PPx::OSStatus tndURLView::HandleMosueClick(PPx::EventRef) {
  // An empty or non-link word leaves the click unhandled, for the caller to process as ordinary
  // text input.
  if (!IsUrl(word_.text.c_str())) return PPx::eventNotHandledErr;
  // The link as the word stands (no sign removed), at most 255 bytes.
  std::string word = word_.text.substr(0, 255);
  // Failures are silent: the click is consumed either way.
  component_common::LaunchUrl(component_common::CompleteUrl(word));
  return PPx::noErr;
}
