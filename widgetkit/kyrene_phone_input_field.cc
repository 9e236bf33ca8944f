/*
 * Builds the phone input out of a country part, a number field and a small image button, and keeps
 * them in step with the calling code. A country choice passes through SetCountryCode_maxNumber,
 * which stores the code and schedules a formatter with its digit maximum. Typing comes back
 * through controlTextDidChange, which lays the text out, switches the button and tells the
 * delegate last, so the delegate reads the finished number. Subclasses must add their country part
 * before they set a code.
 */
#include "widgetkit/kyrene_phone_input_field.h"

#include <cctype>

#include "platform/ui/mouse_event.h"
#include "platform/ui/window.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

KYRENEImageButton::KYRENEImageButton(const Rect& frame) : Button(frame) {}

void KYRENEImageButton::setImage(ViewImage::Ptr image) {
  image_ = std::move(image);
  SetNeedsDisplay();
}

void KYRENEImageButton::RedrawAround() {
  if (superview()) superview()->SetNeedsDisplay();
  else SetNeedsDisplay();
}

void KYRENEImageButton::cleanup() {
  if (tracking_tag_) RemoveTrackingArea(tracking_tag_);
  tracking_tag_ = 0;
}

void KYRENEImageButton::updateRect() {
  // The old area goes first; otherwise each update would leave one more behind, still covering the
  // old bounds.
  cleanup();
  tracking_tag_ = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
  RedrawAround();
}

void KYRENEImageButton::WindowChanged() {
  if (window()) updateRect();
  else cleanup();
  // With the tracking area replaced or gone, no exit event can be counted on to clear the flag.
  mouse_in_frame_ = false;
}

void KYRENEImageButton::addCursorRect_cursor(const Rect& rect, platform::ui::Cursor cursor) {
  cursor_tags_.push_back(AddTrackingArea(rect, 0, cursor));
  // Never set back, so from now on each reset swaps the collected areas for one pointing hand over
  // the whole button, or for none while it is disabled.
  need_cursor_reset_ = true;
}

void KYRENEImageButton::resetCursorRects() {
  mouse_in_frame_ = false;
  updateRect();
  if (need_cursor_reset_) {
    for (int tag : cursor_tags_) RemoveTrackingArea(tag);
    cursor_tags_.clear();
    if (IsEnabled()) cursor_tags_.push_back(AddTrackingArea(bounds(), 0, platform::ui::Cursor::kPointingHand));
  }
  RedrawAround();
}

bool KYRENEImageButton::MouseDown(const platform::ui::MouseEvent& e) {
  const bool handled = Button::MouseDown(e);
  mouse_down_ = true;
  RedrawAround();
  return handled;
}

bool KYRENEImageButton::MouseUp(const platform::ui::MouseEvent& e) {
  const bool handled = Button::MouseUp(e);
  mouse_down_ = false;
  return handled;
}

void KYRENEImageButton::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  // Painted first because the image goes on at 0.7 opacity while the pointer is outside, and what
  // was drawn before would show through.
  ctx.SetFillColor(platform::gfx::Color::White());
  ctx.FillRect(bounds());
  if (!image_) return;
  image_->SetFlipped(IsFlipped());
  // The dirty part, from the same part of the image (whose y runs up).
  const double h = image_->size().height;
  // Flipped, with an image 13 high, a dirty part from y 2 to 5 is taken from y 13 - 5 = 8. Sizes
  // match one to one, without scaling.
  const Rect from(dirty.x(), IsFlipped() ? h - dirty.max_y() : dirty.y(), dirty.width(), dirty.height());
  image_->Draw(ctx, dirty, from, ViewImage::Operation::kSourceOver, mouse_in_frame_ ? 1.0 : 0.7);
}

void KYRENEImageButton::MouseEntered(const platform::ui::MouseEvent&) {
  mouse_in_frame_ = true;
  RedrawAround();
}

void KYRENEImageButton::MouseExited(const platform::ui::MouseEvent&) {
  mouse_in_frame_ = false;
  if (!mouse_down_) RedrawAround();
}

KYRENETokenField::KYRENETokenField(const Rect& frame) : TextField(frame) {}

void KYRENETokenField::setEnabled(bool enabled) {
  SetEnabled(enabled);
  SetTextColor(platform::gfx::Color::Black());  // black either way
}

void PhoneTockenField::setEditable(bool editable) {
  SetEditable(editable);
  // The button has a single enabled state for both settings, so the later of setEditable and
  // setEnabled decides it.
  if (button_) button_->SetEnabled(editable);
}

void PhoneTockenField::setEnabled(bool enabled) {
  KYRENETokenField::setEnabled(enabled);
  if (button_) button_->SetEnabled(enabled);
}

namespace {

std::string Digits(const std::string& s) { return KYRENECountryPhoneFormat::GetDigitString(&s); }

platform::ui::ViewImage::Ptr Resource(const std::string& name) {
  return ViewImage::ByReferencingFile(CountrySourceData::ResourceFolder() + "/" + name + ".png");
}

// Menus of the input fields are told apart by their use; each build takes
// the next one.
int g_plain_menu_use = 2;
int g_internal_menu_use = 2;

}  // namespace

std::string KYRENEPhoneInputFieldBase::getUSPhoneFormatString(const std::string& text) {
  return KYRENECountryPhoneFormat::GetUSAPhoneFormatString(&text);
}

std::optional<std::string> KYRENEPhoneInputFieldBase::GetFormatedString(const std::string& text) {
  // The cast matters: isalpha is undefined for a negative char, which a byte above 127 can be.
  if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  std::string d;
  for (char c : text)
    if (c >= '0' && c <= '9' && d.size() < 10) d += c;
  // Inserted from right to left so that the positions still count digits: 2345678901 becomes
  // 234567-8901, then 234)567-8901, then (234)567-8901.
  if (d.size() > 6) d.insert(6, "-");
  if (d.size() > 3) d.insert(3, ")");
  if (!d.empty()) d.insert(0, "(");
  return d;
}

KYRENEPhoneInputFieldBase::KYRENEPhoneInputFieldBase(const Rect& frame, double offset)
    : View(frame), offset_(offset) {}

KYRENEPhoneInputFieldBase::~KYRENEPhoneInputFieldBase() {
  // The number field belongs to the View base and outlives formatter_, so it must let go of the
  // borrowed pointer here.
  if (number_) number_->SetFormatter(nullptr);
}

void KYRENEPhoneInputFieldBase::BuildNumberField() {
  const double w = frame().width(), h = frame().height();
  choose_image_ = Resource("choose");
  clear_image_ = Resource("clear");
  number_ = static_cast<PhoneTockenField*>(AddSubview(std::make_unique<PhoneTockenField>(Rect(offset_, 0, w - offset_, h))));
  number_->SetBordered(false);
  number_->on_change = [this](platform::ui::TextField&) { controlTextDidChange(); };
  // In a frame 200 wide the button covers x 186 to 199, over the number field, which runs on to
  // the edge.
  tool_ = static_cast<KYRENEImageButton*>(AddSubview(std::make_unique<KYRENEImageButton>(Rect(w - 14, 4, 13, 13))));
  tool_->setImage(choose_image_);
  tool_->tool_tip = "Recent phone numbers";
  tool_->action = [this](platform::ui::Control&) { OnChooseRecent(); };
  number_->setToolButton(tool_);
  update_timer_ = platform::ScopedTimer(platform::RunLoop::Current(), {}, {}, [this] { UpdateToolButton(); });
}

void KYRENEPhoneInputFieldBase::InstallFormatterLater(const std::string& code, int max) {
  // Until the first install this class gives number_ no formatter, and typed text is only laid out
  // afterwards in controlTextDidChange. The code is captured by value because the caller's string
  // may be gone when the timer fires.
  install_timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(500), {},
                                         [this, code, max] {
                                           auto fresh = std::make_unique<KYRENEUSPhoneInputFormater>();
                                           fresh->setMaxSize(max);
                                           fresh->setCountryCode(&code);
                                           number_->SetFormatter(fresh.get());
                                           // Assigned last: this destroys the old formatter, which
                                           // the field must no longer point to. Moving the
                                           // unique_ptr leaves the new object's address as it is.
                                           formatter_ = std::move(fresh);
                                         });
}

void KYRENEPhoneInputFieldBase::setEnabled(bool enabled) {
  number_->setEnabled(enabled);
  country_part()->SetEnabled(enabled);
}

bool KYRENEPhoneInputFieldBase::isEnabled() const { return number_->IsEnabled() && country_part()->IsEnabled(); }

void KYRENEPhoneInputFieldBase::controlTextDidChange() {
  const std::string text = number_->StringValue();
  const std::string laid = country_code_ == USCountryCode ? getUSPhoneFormatString(text)
                                                          : KYRENECountryPhoneFormat::GetDefaultPhoneFormatString(&text);
  SetPhoneNumber(&laid);
  UpdateToolButton();
  if (delegate_) delegate_->phoneNumberChanged(this);
}

void KYRENEPhoneInputFieldBase::SetPhoneNumber(const std::string* number) {
  std::string s = number ? *number : std::string();
  if (country_code_ == USCountryCode) s = getUSPhoneFormatString(s);
  // Written only when different, so a number already laid out is not set again. A null number
  // clears the field.
  if (s != number_->StringValue()) number_->SetStringValue(s);
  UpdateToolButton();
}

void KYRENEPhoneInputFieldBase::setSupportHistory(bool on) {
  support_history_ = on;
  UpdateToolButton();
}

void KYRENEPhoneInputFieldBase::UpdateToolButton() {
  if (number_->StringValue().empty()) {
    tool_->setImage(choose_image_);
    tool_->tool_tip = "Recent phone numbers";
    tool_->action = [this](platform::ui::Control&) { OnChooseRecent(); };
    // An empty field without history has nothing to offer; the other branch shows the button again
    // once there is text to clear.
    if (!support_history_) tool_->SetHidden(true);
  } else {
    tool_->setImage(clear_image_);
    tool_->tool_tip = "Clear this entry";
    tool_->action = [this](platform::ui::Control&) { OnClear(); };
    tool_->SetHidden(false);
  }
  tool_->SetNeedsDisplay();
}

void KYRENEPhoneInputFieldBase::switch2VZMode() {
  platform::ui::Control* part = country_part();
  // A hidden country part means the switch was already made, and shifting the field a second time
  // would push it past the left edge.
  if (part->IsHidden()) return;
  part->SetHidden(true);
  const Rect f = number_->frame();
  number_->SetFrame(Rect(f.x() - offset_, f.y(), f.width() + offset_, f.height()));
  SetCountryCode_maxNumber(VZCountryCode, 30);
}

void KYRENEPhoneInputFieldBase::OnChooseRecent() {
  if (!delegate_) return;
  std::shared_ptr<platform::ui::Menu> menu = delegate_->GetRecentMenu(this);
  if (!menu) return;
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kUp;
  e.location = tool_->ConvertToWindow(tool_->bounds().origin);
  menu->PopUpContextMenu(tool_, e);
}

void KYRENEPhoneInputFieldBase::OnChooseHistoryItem(const std::string& title) {
  if (delegate_) delegate_->onChoosePhone(title);
  // The title is not written to the field here; whatever the field holds after the delegate's turn
  // is laid out and reported.
  controlTextDidChange();
}

void KYRENEPhoneInputFieldBase::OnClear() {
  if (!number_->IsEditable() || !number_->IsEnabled()) return;
  number_->SetStringValue("");
  controlTextDidChange();
  UpdateToolButton();
}

void KYRENEPhoneInputFieldBase::OnClearHistory() {
  if (delegate_) delegate_->clearHistory(this);
}

KYRENEPhoneInputField::KYRENEPhoneInputField(const Rect& frame) : KYRENEPhoneInputFieldBase(frame, 45) {
  label_ = static_cast<platform::ui::Label*>(AddSubview(std::make_unique<platform::ui::Label>(Rect(0, 0, 43, frame.height()), "+1")));
  BuildNumberField();
  SetCountryCode_maxNumber(USCountryCode, 10);
  setToolButton(false);
}

void KYRENEPhoneInputField::SetCountryCode_maxNumber(const std::string& code, int max) {
  if (code == country_code_) return;
  InstallFormatterLater(code, max);
  country_code_ = code;
  label_->SetStringValue("+" + code);
}

int KYRENEPhoneInputField_new::DigitLimit(const std::string& code) {
  if (code == USCountryCode) return 10;
  // Such a code already holds the area code: 1242 leaves 7 of the ten digits to type.
  if (code.size() == 4 && code[0] == '1') return 7;
  return 30;
}

KYRENEPhoneInputField_new::KYRENEPhoneInputField_new(const Rect& frame) : KYRENEPhoneInputFieldBase(frame, 56) {
  Build(std::make_unique<CountryPopupButton>(Rect(0, 0, 54, frame.height())));
}

KYRENEPhoneInputField_new::KYRENEPhoneInputField_new(const Rect& frame, int app_value_id)
    : KYRENEPhoneInputFieldBase(frame, 56) {
  Build(std::make_unique<CountryPopupButton>(Rect(0, 0, 54, frame.height()), app_value_id));
  if (std::optional<std::string> code = country_->getSelectedItemCountryCode())
    SetCountryCode_maxNumber(*code, DigitLimit(*code));
}

void KYRENEPhoneInputField_new::Build(std::unique_ptr<CountryPopupButton> button) {
  country_ = static_cast<CountryPopupButton*>(AddSubview(std::move(button)));
  country_->menuDidClose = [this] { menuDidClose(); };
  BuildNumberField();
  // The first code set after building is not selected in the button again; the second constructor
  // and the menu builders have just read it from there.
  should_select_menu_ = false;
  setToolButton(false);
}

std::unique_ptr<KYRENEUSPhoneInputFormater> KYRENEPhoneInputField_new::getPhoneFormat() const {
  auto f = std::make_unique<KYRENEUSPhoneInputFormater>();
  // With no code yet both settings fall back to the US: the limit is taken for it, and
  // setCountryCode ignores the empty string and keeps its default of 1.
  f->setMaxSize(DigitLimit(country_code_.empty() ? USCountryCode : country_code_));
  f->setCountryCode(&country_code_);
  return f;
}

void KYRENEPhoneInputField_new::SetCountryCode_maxNumber(const std::string& code, int max) {
  // In the mode without a country the list is not asked, so that mode's code gets through even if
  // the menu lacks it.
  if (!pellas_ && (code == country_code_ || !country_->isCountryCodeInList(code))) return;
  if (formatter_) {
    // The formatter in use takes the new rules at once; the one scheduled below replaces it half a
    // second later.
    formatter_->setMaxSize(max);
    formatter_->setCountryCode(&code);
    country_code_ = code;
    InstallFormatterLater(code, max);
    SelectCode(code);
    return;
  }
  InstallFormatterLater(code, max);
  country_code_ = code;
  if (should_select_menu_) SelectCode(code);
  should_select_menu_ = true;
}

void KYRENEPhoneInputField_new::menuDidClose() {
  if (IsHidden()) return;
  country_timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(200), {},
                                         [this] { beforeSetContryCode(); });
}

void KYRENEPhoneInputField_new::beforeSetContryCode() {
  should_select_menu_ = false;
  // The selection is read when the timer fires, not when the menu closes; no selection counts as
  // the US.
  const std::string code = country_->getSelectedItemCountryCode().value_or(USCountryCode);
  SetCountryCode_maxNumber(code, DigitLimit(code));
  const std::string text = number_->StringValue();
  if (text.empty()) return;
  std::string digits = Digits(text);
  if (code == USCountryCode) {
    // Cut before the layout, which returns "" for more than ten digits and would empty the field:
    // 123456789012 becomes 1234567890, then '(123) 456-7890'.
    if (digits.size() > 10) digits.resize(10);
    digits = getUSPhoneFormatString(digits);
  } else if (code.size() == 4 && code[0] == '1') {
    if (digits.size() > 7) digits.resize(7);
  }
  number_->SetStringValue(digits);
}

void KYRENEPhoneInputField_new::adjustPhoneInputFrame() {
  const Rect f = number_->frame();
  const double w = frame().width();
  // The 56 below repeats the offset passed to the base constructor and must change with it; the
  // button, 54 wide, leaves a gap of 2.
  if (country_->IsHidden()) number_->SetFrame(Rect(0, f.y(), w, f.height()));
  else number_->SetFrame(Rect(56, f.y(), w - 56, f.height()));
}

void KYRENEPhoneInputField_new::FrameChanged(const Rect&) {
  // A frame change before BuildNumberField has nothing to place; once number_ is set, country_ is
  // too.
  if (number_) adjustPhoneInputFrame();
}

void KYRENEPhoneInputField_new::switchToPellasMode(bool on) {
  // Set before the code changes below, since SetCountryCode_maxNumber reads it to decide whether
  // the list applies.
  pellas_ = on;
  if (on == country_->IsHidden()) return;
  if (on) {
    // Saved first, because setting the mode's code can move the button's selection.
    saved_index_ = country_->selected_index();
    country_->SetHidden(true);
    adjustPhoneInputFrame();
    SetCountryCode_maxNumber(VZCountryCode, 30);
    number_->SetStringValue(Digits(number_->StringValue()));
  } else {
    country_->SetHidden(false);
    // The old country has to be back before beforeSetContryCode runs, which reads the code from
    // the button.
    if (saved_index_ >= 0 && country_->countryMenu()) {
      if (const CountryMenuItem* e = country_->countryMenu()->entry(saved_index_); e && e->key)
        country_->setItemSelectedByCountryID(*e->key);
    }
    beforeSetContryCode();
    adjustPhoneInputFrame();
  }
}

void KYRENEPhoneInputField_new::initButtonMenuWithFlitrationString(const std::string* filter) {
  const int use = g_plain_menu_use++;
  if (filter) country_->initMenuWithAppValueID_flitrationString(use, filter);
  else country_->initMenuWithAppValueID(use);
  // A rebuilt menu can have another country selected, so its code and limit are applied again;
  // text already typed is not laid out here.
  if (std::optional<std::string> code = country_->getSelectedItemCountryCode())
    SetCountryCode_maxNumber(*code, DigitLimit(*code));
}

void KYRENEPhoneInputField_new::initButtonMenuWithFlitrationString_isInternalCall_withName(const std::string* filter,
                                                                                          bool internal,
                                                                                          const std::string* name) {
  const int use = g_internal_menu_use++;
  country_->initMenuWithAppValueID_flitrationString_isInternalCall_withName(use, filter, internal, name);
  if (std::optional<std::string> code = country_->getSelectedItemCountryCode())
    SetCountryCode_maxNumber(*code, DigitLimit(*code));
}
