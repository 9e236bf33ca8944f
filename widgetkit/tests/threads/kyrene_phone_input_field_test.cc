#include "widgetkit/kyrene_phone_input_field.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/tests/scratch_env.h"
#include "platform/ui/key_event.h"
#include "platform/ui/window.h"

namespace {

using platform::gfx::Rect;

class PhoneInputTest : public platform::testing::ScratchEnvTest {
 protected:
  void SetUp() override {
    ScratchEnvTest::SetUp();
    platform::RunLoop::Current().SetClock(&clock_);
    CountrySourceData::ResetForTesting();
    CountrySourceData::SetResourceFolder(root_ + "/none");
    CountryMenu::SetPreferencesId("com.qvx.phonetest");
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {400, 100});
    field_ = static_cast<KYRENEPhoneInputField_new*>(
        window_->content_view().AddSubview(std::make_unique<KYRENEPhoneInputField_new>(Rect(10, 10, 300, 22), 9)));
    field_->setToolButton(true);
    Settle();
  }
  void TearDown() override {
    window_.reset();
    platform::RunLoop::Current().RunUntilIdle();
    CountrySourceData::ResetForTesting();
    platform::RunLoop::Current().SetClock(nullptr);
    ScratchEnvTest::TearDown();
  }
  // The delayed formatter installs and country changes happen.
  void Settle() { platform::RunLoop::Current().RunFor(std::chrono::seconds(1)); }
  // The user picks a country by its code in the button's menu.
  void Pick(const std::string& code) {
    field_->countryButton()->setItemSelectedByCountryCode(code);
    field_->menuDidClose();
    Settle();
  }
  void Type(const std::string& text) {
    window_->MakeFirstResponder(field_->tokenField());
    for (char c : text) {
      platform::ui::KeyEvent e;
      e.key = platform::ui::KeyEvent::Key::kCharacter;
      e.text = std::string(1, c);
      window_->DispatchKeyEvent(e);
    }
  }
  std::string Text() const { return field_->GetPhoneNumber(); }

  platform::ManualClock clock_;
  std::unique_ptr<platform::ui::Window> window_;
  KYRENEPhoneInputField_new* field_ = nullptr;
};

TEST_F(PhoneInputTest, TheLayoutFollowsTheCountry) {
  EXPECT_EQ(field_->GetCountryCode(), "1");
  Type("2345678901");
  EXPECT_EQ(Text(), "(234) 567-8901");
  Type("5");  // ten digits is all
  EXPECT_EQ(Text(), "(234) 567-8901");

  Pick("1684");  // a North American country with its own area code: seven digits
  EXPECT_EQ(field_->GetCountryCode(), "1684");
  EXPECT_EQ(Text(), "2345678");
  Type("9");
  EXPECT_EQ(Text(), "2345678");

  Pick("44");  // thirty digits, never laid out
  EXPECT_EQ(Text(), "2345678");
  Type("901234");
  EXPECT_EQ(Text(), "2345678901234");

  Pick("1");
  EXPECT_EQ(Text(), "(234) 567-8901");
}

TEST_F(PhoneInputTest, DigitLimits) {
  struct Case {
    const char* code;
    int digits;
  } cases[] = {{"1", 10}, {"1684", 7}, {"1340", 7}, {"5999", 30}, {"44", 30}, {"0", 30}, {"12", 30}};
  for (const Case& c : cases) EXPECT_EQ(KYRENEPhoneInputField_new::DigitLimit(c.code), c.digits) << c.code;
}

TEST_F(PhoneInputTest, ModeWithoutACountry) {
  Type("2345678");
  field_->switchToPellasMode(true);
  EXPECT_TRUE(field_->countryButton()->IsHidden());
  EXPECT_EQ(field_->tokenField()->frame(), Rect(0, 0, 300, 22));
  EXPECT_EQ(field_->GetCountryCode(), "0");
  EXPECT_EQ(Text(), "2345678");
  field_->switchToPellasMode(true);  // nothing more
  field_->switchToPellasMode(false);
  EXPECT_FALSE(field_->countryButton()->IsHidden());
  EXPECT_EQ(field_->tokenField()->frame(), Rect(56, 0, 244, 22));
  EXPECT_EQ(field_->GetCountryCode(), "1");
  EXPECT_EQ(Text(), "(234) 567-8");
}

struct Owner : KYRENEPhoneInputField_new::Delegate {
  void phoneNumberChanged(KYRENEPhoneInputFieldBase*) override { ++changes; }
  int changes = 0;
};

TEST_F(PhoneInputTest, TheClearButtonEmptiesTheFieldAndTellsTheOwner) {
  Owner owner;
  field_->SetDelegate(&owner);
  EXPECT_EQ(field_->toolButton()->tool_tip, "Recent phone numbers");
  Type("23");
  EXPECT_EQ(field_->toolButton()->tool_tip, "Clear this entry");
  const int before = owner.changes;
  field_->toolButton()->PerformClick();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(field_->toolButton()->tool_tip, "Recent phone numbers");
  EXPECT_GT(owner.changes, before);
  field_->tokenField()->setEditable(false);
  EXPECT_FALSE(field_->toolButton()->IsEnabled());
}

TEST_F(PhoneInputTest, TheFirstGenerationShowsTheCodeItIsGiven) {
  auto* old = static_cast<KYRENEPhoneInputField*>(
      window_->content_view().AddSubview(std::make_unique<KYRENEPhoneInputField>(Rect(10, 50, 300, 22))));
  EXPECT_EQ(old->countryLabel()->StringValue(), "+1");
  EXPECT_EQ(old->tokenField()->frame(), Rect(45, 0, 255, 22));
  EXPECT_TRUE(old->IsHidden());  // the owner shows it
  old->setToolButton(true);
  Settle();
  old->SetCountryCode_maxNumber("44", 30);
  EXPECT_EQ(old->countryLabel()->StringValue(), "+44");
  window_->MakeFirstResponder(old->tokenField());
  auto type = [&](const char* c) {
    platform::ui::KeyEvent e;
    e.text = c;
    window_->DispatchKeyEvent(e);
  };
  type("(");  // the North American rules still hold for half a second
  EXPECT_EQ(old->GetPhoneNumber(), "");
  type("2");
  EXPECT_EQ(old->GetPhoneNumber(), "2");  // laid out to digits on the change
  Settle();
  type("(");
  EXPECT_EQ(old->GetPhoneNumber(), "2");  // refused now
  old->switch2VZMode();
  old->switch2VZMode();  // the second changes nothing
  EXPECT_EQ(old->tokenField()->frame(), Rect(0, 0, 300, 22));
  EXPECT_EQ(old->GetCountryCode(), "0");
}

TEST(PhoneFormatedStringTest, CompactLayout) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {{"a123", std::nullopt}, {"", std::nullopt}, {"+1 234", "(123)4"}, {"2345678901", "(234)567-8901"},
               {"23456", "(234)56"}, {"23", "(23"}, {"+", ""}, {"234567890123", "(234)567-8901"}};
  for (const Case& c : cases) EXPECT_EQ(KYRENEPhoneInputFieldBase::GetFormatedString(c.in), c.out) << c.in;
}

}  // namespace

namespace {

class ImageButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {100, 100});
    button_ = static_cast<KYRENEImageButton*>(
        window_->content_view().AddSubview(std::make_unique<KYRENEImageButton>(Rect(10, 10, 20, 20))));
    platform::gfx::Image black(20, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) black.SetPixel(x, y, {0, 0, 0, 255});
    button_->setImage(platform::ui::ViewImage::FromImage(black));
  }
  void Move(platform::gfx::Point p) {
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kMoved;
    e.location = p;
    window_->DispatchMouseEvent(e);
  }
  std::unique_ptr<platform::ui::Window> window_;
  KYRENEImageButton* button_ = nullptr;
};

TEST_F(ImageButtonTest, DimmedOutsideAndTheHandOnlyOnceACursorRectWasGiven) {
  // Black at 70 % over white: 77.
  EXPECT_NEAR(window_->Snapshot().PixelAt(20, 20).r, 77, 1);
  Move({20, 20});
  EXPECT_TRUE(button_->mouse_in_frame());
  EXPECT_EQ(window_->Snapshot().PixelAt(20, 20).r, 0);
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kArrow);  // nobody asked for a cursor
  Move({80, 80});
  button_->addCursorRect_cursor(Rect(0, 0, 5, 5), platform::ui::Cursor::kIBeam);
  button_->resetCursorRects();  // from now on the button keeps its own hand
  Move({25, 25});
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kPointingHand);
  button_->SetEnabled(false);
  button_->resetCursorRects();
  Move({80, 80});
  Move({25, 25});
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kArrow);
}

}  // namespace
