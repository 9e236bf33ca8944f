// The phone-number input: a country pop-up button on the left, a one-line
// number field, and a small tool button at the field's right end that
// offers the recent numbers while the field is empty and clears it once it
// holds text. The number is limited and laid out as it is typed for the
// chosen calling code: "1" takes 10 digits as '(234) 567-8901', a
// four-character code starting with "1" takes 7, any other code 30; a
// country switch lays out again what was typed. A mode without any country
// hides the button and takes digits only. The field starts hidden. Main
// thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/view_image.h"
#include "widgetkit/country_menu.h"
#include "widgetkit/kyrene_phone_format.h"

// A button drawn only from its image over white, dimmed while the pointer
// is outside it. Once anyone gives it a cursor rectangle it keeps a
// pointing hand over itself while enabled; otherwise it never changes the
// cursor.
class QVX_EXPORT KYRENEImageButton : public platform::ui::Button {
 public:
  explicit KYRENEImageButton(const platform::gfx::Rect& frame);
  ~KYRENEImageButton() override { cleanup(); }
  void setImage(platform::ui::ViewImage::Ptr image);
  const platform::ui::ViewImage::Ptr& image() const { return image_; }
  std::string tool_tip;
  bool mouse_in_frame() const { return mouse_in_frame_; }
  bool mouse_down() const { return mouse_down_; }
  bool mouseDownCanMoveWindow() const { return false; }

  void cleanup();
  void updateRect();
  void resetCursorRects();
  void addCursorRect_cursor(const platform::gfx::Rect& rect, platform::ui::Cursor cursor);

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override;

 private:
  void RedrawAround();
  platform::ui::ViewImage::Ptr image_;
  bool mouse_in_frame_ = false;
  bool mouse_down_ = false;
  bool need_cursor_reset_ = false;
  int tracking_tag_ = 0;
  std::vector<int> cursor_tags_;
};

// A text field whose text stays black when it is disabled.
class QVX_EXPORT KYRENETokenField : public platform::ui::TextField {
 public:
  explicit KYRENETokenField(const platform::gfx::Rect& frame);
  void setEnabled(bool enabled);
};

// The number field, carrying the tool button: enabling it or making it
// editable does the same to the button.
class QVX_EXPORT PhoneTockenField : public KYRENETokenField {
 public:
  using KYRENETokenField::KYRENETokenField;
  void setToolButton(KYRENEImageButton* button) { button_ = button; }  // borrowed: the input field owns it
  KYRENEImageButton* button() const { return button_; }
  void setEditable(bool editable);
  void setEnabled(bool enabled);

 private:
  KYRENEImageButton* button_ = nullptr;
};

// What both generations of the input share: the number field with its
// tool button, the calling code and its formatter, the owner's delegate.
class QVX_EXPORT KYRENEPhoneInputFieldBase : public platform::ui::View {
 public:
  // The owner's side; what it does not override it does not answer.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void phoneNumberChanged(KYRENEPhoneInputFieldBase* field) { (void)field; }
    virtual std::shared_ptr<platform::ui::Menu> GetRecentMenu(KYRENEPhoneInputFieldBase* field) {
      (void)field;
      return nullptr;
    }
    virtual void onChoosePhone(const std::string& title) { (void)title; }
    virtual void clearHistory(KYRENEPhoneInputFieldBase* field) { (void)field; }
  };
  ~KYRENEPhoneInputFieldBase() override;

  // '(234)567-8901' from the first ten digits; nothing for "" or text
  // that starts with a letter.
  static std::optional<std::string> GetFormatedString(const std::string& text);
  static std::string getUSPhoneFormatString(const std::string& text);

  virtual void SetCountryCode_maxNumber(const std::string& code, int max) = 0;
  const std::string& GetCountryCode() const { return country_code_; }
  void setEnabled(bool enabled);
  bool isEnabled() const;
  void SetDelegate(Delegate* delegate) { delegate_ = delegate; }
  void SetPhoneNumber(const std::string* number);
  std::string GetPhoneNumber() const { return number_->StringValue(); }
  bool IsUSPhoneFormat() const { return true; }
  static bool IsValidPhoneNumber(const std::string* s) { return s && !s->empty(); }
  PhoneTockenField* tokenField() const { return number_; }
  KYRENEImageButton* toolButton() const { return tool_; }
  void setSupportHistory(bool on);
  bool supportHistory() const { return support_history_; }
  // Shows or hides the whole input field.
  void setToolButton(bool shown) { SetHidden(!shown); }
  void UpdateToolButton();
  // Hides the country part and takes digits only, up to 30.
  void switch2VZMode();
  // The number field's text changed by typing.
  void controlTextDidChange();

  // Actions of the tool button.
  void OnChooseRecent();
  void OnChooseHistoryItem(const std::string& title);
  void OnClear();
  void OnClearHistory();

 protected:
  // offset: where the number field starts, right of the country part.
  KYRENEPhoneInputFieldBase(const platform::gfx::Rect& frame, double offset);
  void BuildNumberField();
  virtual platform::ui::Control* country_part() const = 0;
  // A formatter for code and max goes in half a second later.
  void InstallFormatterLater(const std::string& code, int max);

  double offset_;
  PhoneTockenField* number_ = nullptr;  // owned through the subview list
  KYRENEImageButton* tool_ = nullptr;
  std::unique_ptr<KYRENEUSPhoneInputFormater> formatter_;
  std::string country_code_;
  bool support_history_ = true;
  Delegate* delegate_ = nullptr;
  platform::ui::ViewImage::Ptr choose_image_, clear_image_;
  platform::ScopedTimer install_timer_, update_timer_;
};

// The first generation: the country part is a label "+<code>" the owner
// sets.
class QVX_EXPORT KYRENEPhoneInputField : public KYRENEPhoneInputFieldBase {
 public:
  explicit KYRENEPhoneInputField(const platform::gfx::Rect& frame);
  void SetCountryCode_maxNumber(const std::string& code, int max) override;
  platform::ui::Label* countryLabel() const { return label_; }

 protected:
  platform::ui::Control* country_part() const override { return label_; }

 private:
  platform::ui::Label* label_ = nullptr;
};

// The second: the user picks the country in a country pop-up button.
class QVX_EXPORT KYRENEPhoneInputField_new : public KYRENEPhoneInputFieldBase {
 public:
  explicit KYRENEPhoneInputField_new(const platform::gfx::Rect& frame);
  KYRENEPhoneInputField_new(const platform::gfx::Rect& frame, int app_value_id);

  // Digits a calling code takes.
  static int DigitLimit(const std::string& code);
  void SetCountryCode_maxNumber(const std::string& code, int max) override;
  CountryPopupButton* countryButton() const { return country_; }
  int getCountryButtonOffset() const { return 56; }
  void adjustPhoneInputFrame();
  void initButtonMenuWithFlitrationString(const std::string* filter);
  void initButtonMenuWithFlitrationString_isInternalCall_withName(const std::string* filter, bool internal,
                                                                  const std::string* name);
  // The country chosen in the button takes effect.
  void beforeSetContryCode();
  void menuDidClose();
  void rememberCountryToRecentlyUsedList() { country_->addToRecentlyUsedList(); }
  void closePopupButtonMenu() { country_->closeMenu(); }
  std::unique_ptr<KYRENEUSPhoneInputFormater> getPhoneFormat() const;
  void switchToPellasMode(bool on);

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  platform::ui::Control* country_part() const override { return country_; }

 private:
  void Build(std::unique_ptr<CountryPopupButton> button);
  void SelectCode(const std::string& code) { country_->setItemSelectedByCountryCode(code); }

  CountryPopupButton* country_ = nullptr;  // owned through the subview list
  bool should_select_menu_ = false;
  int saved_index_ = -1;
  bool pellas_ = false;
  platform::ScopedTimer country_timer_;
};
