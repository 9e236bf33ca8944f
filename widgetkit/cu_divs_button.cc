/*
 * Draws a button from independent sub-cells and turns its input into bits of one status word.
 * Mouse, focus and click handlers change bits and ask for a redraw; Draw then derives a single
 * index from the bits and the base class's enabled and highlighted states, gives it to the
 * sub-cells, and lets them look up their image and title. The button owns the cell, which owns the
 * sub-cells, so pointers handed out last only until the sub-cell is removed or replaced.
 */
#include "widgetkit/cu_divs_button.h"

#include <algorithm>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/window.h"
#include "widgetkit/c_gradient.h"

extern "C" {
const char* const kSubCellAttr_LayoutInfo = "kSubCellAttr_LayoutInfo";
const char* const kLayoutInfoSubCellFrame = "kLayoutInfoSubCellFrame";
const char* const kLayoutInfoImageFrame = "kLayoutInfoImageFrame";
const char* const kLayoutInfoTitleFrame = "kLayoutInfoTitleFrame";
const char* const kSubCellAttr_Images = "kSubCellAttr_Images";
const char* const kSubCellAttr_Titles = "kSubCellAttr_Titles";
}

using platform::gfx::Rect;

namespace {

// Entry index (or 0 beyond the list), then entry 0 for a gap.
template <typename T>
T Lookup(const std::shared_ptr<std::vector<T>>& list, int index) {
  // The result can still be null, when the list is missing or empty or entry 0 is itself a gap, so
  // callers test it. Index 7 in a list of three gives entry 0.
  if (!list || list->empty()) return nullptr;
  T entry = index >= 0 && size_t(index) < list->size() ? (*list)[size_t(index)] : (*list)[0];
  return entry ? entry : (*list)[0];
}

template <typename T>
void PutAt(std::vector<T>& list, T value, int index) {
  // A negative index counts as 0. Writing index 3 into a list of one first adds two null gaps at 1
  // and 2, then appends the value at 3.
  if (index < 0) index = 0;
  if (size_t(index) < list.size()) {
    list[size_t(index)] = std::move(value);
    return;
  }
  while (list.size() < size_t(index)) list.push_back(nullptr);
  list.push_back(std::move(value));
}

}  // namespace

// --- Sub-cell ---

void CUDivsButtonSubCell::setImages(ImageList images) {
  myImages = std::move(images);
  // Drawing looks at this flag before the images. An empty list still counts as an image cell,
  // though it has nothing to show.
  image_cell_ = myImages != nullptr;
}

void CUDivsButtonSubCell::setImage_atIndex(Image image, int index) {
  if (!image) return;
  // Made through setImages rather than assigned directly, since that also turns the image cell on;
  // without it the new image would not be drawn.
  if (!myImages) setImages(std::make_shared<std::vector<Image>>());
  PutAt(*myImages, std::move(image), index);
}

void CUDivsButtonSubCell::setAttributedTitle_atIndex(Title title, int index) {
  if (!title) return;
  if (!myTitles) setTitles(std::make_shared<std::vector<Title>>());
  PutAt(*myTitles, std::move(title), index);
}

void CUDivsButtonSubCell::setTitle(const std::string* title) {
  // Null leaves the present title alone. Any other text replaces entry 0 only, so titles set for
  // other display states stay.
  if (!title) return;
  auto text = std::make_shared<platform::ui::StyledText>();
  text->AppendUtf8(*title, platform::ui::TextAttributes());
  setAttributedTitle(std::move(text));
}

CUDivsButtonSubCell::Image CUDivsButtonSubCell::getCurrentDisplayImage() const {
  return Lookup(myImages, myCurImageIndex);
}

CUDivsButtonSubCell::Title CUDivsButtonSubCell::getCurrentDisplayTitle() const {
  return Lookup(myTitles, myCurImageIndex);
}

void CUDivsButtonSubCell::drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const Rect&) const {
  if (image_cell_) {
    if (Image image = getCurrentDisplayImage()) {
      // An image cell: at its own size (smaller to fit), centred.
      const auto size = image->size();
      double w = size.width, h = size.height;
      // Keeps the divisions below from dividing by zero.
      if (w > 0 && h > 0) {
        // The 1.0 prevents enlarging. A 40 by 20 image in a 20 by 20 rectangle gets the scale 0.5,
        // is drawn 20 by 10 and sits 5 above the bottom edge.
        const double scale = std::min({1.0, myImageRect.width() / w, myImageRect.height() / h});
        w *= scale;
        h *= scale;
        image->Draw(ctx,
                    Rect(myImageRect.x() + (myImageRect.width() - w) / 2, myImageRect.y() + (myImageRect.height() - h) / 2,
                         w, h),
                    Rect(), platform::ui::ViewImage::Operation::kSourceOver, 1.0);
      }
    }
  }
  if (Title title = getCurrentDisplayTitle()) {
    if (title->length() == 0) return;
    // The first character's attributes style the whole title; the empty case has to return before
    // this, as it has no first character.
    const platform::ui::TextAttributes& a = title->AttributesAt(0);
    std::string text = title->Utf8(0, title->length());
    auto& measurer = platform::gfx::TextMeasurer::Current();
    if (measurer.Width(text, a.font()) > myTitleRect.width())
      text = CUTruncateHelper::TruncateCharByChar(&text, &a, myTitleRect, 0);
    // Measured again because the text may just have been cut, and the centring needs the width of
    // what is really drawn.
    const double width = measurer.Width(text, a.font());
    const auto m = measurer.Metrics(a.font());
    // Y up: the first line at the top of the rectangle.
    ctx.DrawText(text, {myTitleRect.x() + (myTitleRect.width() - width) / 2, myTitleRect.y() + myTitleRect.height() - m.ascent},
                 a.font(), a.color, a.underline);
  }
}

// --- Cell ---

CUDivsButtonSubCell* CUDivsButtonCell::addSubCellWithTag_attr(int tag, const CUDivsSubCellAttributes* attributes) {
  // Pointers obtained earlier for this tag are dead after this step.
  mySubCells.erase(std::remove_if(mySubCells.begin(), mySubCells.end(),
                                  [tag](const std::unique_ptr<CUDivsButtonSubCell>& s) { return s->tag() == tag; }),
                   mySubCells.end());
  auto cell = std::make_unique<CUDivsButtonSubCell>();
  cell->setSuperCell(this);
  cell->setTag(tag);
  if (attributes) {
    // Everything here is optional: a missing key, or a value of another type than its key calls
    // for, leaves that part of the sub-cell at its default.
    auto layout = attributes->find(kSubCellAttr_LayoutInfo);
    if (layout != attributes->end())
      if (auto* info = std::get_if<CUDivsLayoutInfo>(&layout->second)) {
        if (auto it = info->find(kLayoutInfoSubCellFrame); it != info->end()) cell->setFrame(it->second);
        if (auto it = info->find(kLayoutInfoImageFrame); it != info->end()) cell->setImageRect(it->second);
        if (auto it = info->find(kLayoutInfoTitleFrame); it != info->end()) cell->setTitleRect(it->second);
      }
    auto images = attributes->find(kSubCellAttr_Images);
    if (images != attributes->end())
      if (auto* list = std::get_if<CUDivsButtonSubCell::ImageList>(&images->second)) cell->setImages(*list);
    auto titles = attributes->find(kSubCellAttr_Titles);
    if (titles != attributes->end())
      if (auto* list = std::get_if<CUDivsButtonSubCell::TitleList>(&titles->second)) cell->setTitles(*list);
  }
  mySubCells.push_back(std::move(cell));
  // Sub-cells are held by pointer, so this address survives later growth of the list.
  return mySubCells.back().get();
}

bool CUDivsButtonCell::removeSubCellWithTag(int tag) {
  for (auto it = mySubCells.begin(); it != mySubCells.end(); ++it)
    if ((*it)->tag() == tag) {
      mySubCells.erase(it);
      return true;
    }
  return false;
}

CUDivsButtonSubCell* CUDivsButtonCell::subCellWithTag(int tag) const {
  for (const auto& s : mySubCells)
    if (s->tag() == tag) return s.get();
  return nullptr;
}

void CUDivsButtonCell::drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const Rect&) const {
  // List order is drawing order, so later sub-cells cover earlier ones. Image and title rectangles
  // are used as they are, not offset by the sub-cell's frame.
  for (const auto& s : mySubCells) s->drawInteriorWithFrame_inView(ctx, s->frame());
}

// --- Button ---

CUDivsButton::CUDivsButton(const Rect& frame) : Button(frame) { updateTrackingAreas(); }

std::unique_ptr<CUDivsButton> CUDivsButton::simpleButtonWithFrame_defaultImage_hoverImage_pressedImage(
    const Rect& frame, Image normal, Image hover, Image pressed) {
  auto button = std::make_unique<CUDivsButton>(frame);
  CUDivsButtonSubCell* cell = button->addSubCellWithTag_attr(0, nullptr);
  cell->setFrame(Rect(0, 0, frame.width(), frame.height()));
  cell->setImageRect(Rect(0, 0, frame.width(), frame.height()));
  cell->setImage_atIndex(std::move(normal), 0);
  // Storing at 3 before 1 leaves gaps at 1 and 2; the pressed image then fills 1. The focused
  // state (2) falls on the remaining gap and the disabled one (4) lies past the end, so both show
  // the default image. A null hover or pressed image is skipped and falls back the same way.
  cell->setImage_atIndex(std::move(hover), 3);
  cell->setImage_atIndex(std::move(pressed), 1);
  return button;
}

void CUDivsButton::setAlert(bool alert) {
  if (alert) setStatusWithMask(kAlert);
  else clearStatusWithMask(kAlert);
  SetNeedsDisplay();
}

void CUDivsButton::setMajorStatus(int status) {
  if (status == 0) clearStatusWithMask(kOn);
  else if (status == 1) setStatusWithMask(kAlert);
  else if (status == 2) setStatusWithMask(kOn);
  SetNeedsDisplay();
}

int CUDivsButton::getMinorIndex() const {
  // The order is the priority: a disabled button shows 4 even when hovered, and a pressed one
  // shows 1 although it also has the focus.
  if (!IsEnabled()) return 4;
  if (IsHighlighted()) return 1;
  if (statusWithMask(kHovered)) return 3;
  if (statusWithMask(kFocused)) return 2;
  return 0;
}

int CUDivsButton::displayIndex() const {
  int base = 0;
  // Toggle buttons have three groups of five, and alert wins over on. Alert while hovered gives 5
  // + 3 = 8, on while disabled 10 + 4 = 14. Other styles stay within 0 to 4.
  if (myStyle == 1) base = statusWithMask(kAlert) ? 5 : statusWithMask(kOn) ? 10 : 0;
  return base + getMinorIndex();
}

void CUDivsButton::UpdateDisplayIndex() {
  // Worked out once, so all sub-cells show the same state. As this happens at drawing time, code
  // that changes bits through the mask setters must ask for a redraw itself.
  const int index = displayIndex();
  for (const auto& s : cell_.subCells()) s->setCurImageIndex(index);
}

void CUDivsButton::setEnabled(bool enabled) {
  // Records that a call was made, whichever value it passed; the enabled state itself is kept by
  // the base class.
  setStatusWithMask(kEnabledWasSet);
  SetEnabled(enabled);
}

bool CUDivsButton::BecomeFirstResponder() {
  setStatusWithMask(kFocused);
  SetNeedsDisplay();
  return true;
}

bool CUDivsButton::ResignFirstResponder() {
  clearStatusWithMask(kFocused);
  SetNeedsDisplay();
  return true;
}

bool CUDivsButton::MouseDown(const platform::ui::MouseEvent& e) {
  // Focus is requested before the base class handles the press, so a click also makes Return work
  // on this button afterwards.
  if (platform::ui::Window* w = window()) w->MakeFirstResponder(this);
  return Button::MouseDown(e);
}

void CUDivsButton::MouseEntered(const platform::ui::MouseEvent&) {
  setStatusWithMask(kHovered);
  SetNeedsDisplay();
}

void CUDivsButton::MouseExited(const platform::ui::MouseEvent&) {
  clearStatusWithMask(kHovered);
  SetNeedsDisplay();
}

bool CUDivsButton::KeyDown(const platform::ui::KeyEvent& e) {
  using Key = platform::ui::KeyEvent::Key;
  // The focused button is its window's default button: Return presses it.
  if (e.key == Key::kReturn) {
    // Return is consumed even without the focus bit; it just presses nothing then.
    if (statusWithMask(kFocused)) PerformClick();
    return true;
  }
  if (e.key == Key::kTab) return false;
  return true;  // every other key is dropped
}

void CUDivsButton::SendAction() {
  // The bits change before the base class sends the action, so a handler reads the new state. From
  // alert and on (3), clearing alert gives 2 and toggling gives 0; from alert alone (1) the result
  // is on (2).
  if (myStyle == 1) {
    clearStatusWithMask(kAlert);
    toggleStatusWithMask(kOn);
  }
  Button::SendAction();
}

void CUDivsButton::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  UpdateDisplayIndex();
  cell_.drawInteriorWithFrame_inView(ctx, dirty);
}

void CUDivsButton::updateTrackingAreas() {
  // Runs from the constructor and on each window or frame change, so the old area must go first or
  // areas would pile up and report the pointer more than once. The hovered bit is left as it is.
  if (myTrackingArea) RemoveTrackingArea(myTrackingArea);
  myTrackingArea = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
}
