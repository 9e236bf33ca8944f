/*
 * Checks the phone formatter first through its plain string functions and then as the judge of
 * live edits in a text field. The field tests feed a series of keystrokes, compare text, caret and
 * beep after each, and let every step build on the text the last one left. The final test covers
 * the conversion between field text and object values.
 */
#include "widgetkit/rovanta_phone_format.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/beep.h"
#include "platform/ui/controls.h"
#include "platform/ui/key_event.h"

namespace {

using platform::ui::KeyEvent;

// Hyphens follow the third and sixth digits once another digit comes after them, so "234" stays
// bare and "2345" becomes "234-5". Characters other than digits are dropped before grouping, and
// an eleventh digit makes the result empty.
TEST(RovantaPhoneFormatTest, NorthAmericanNumbersTakeHyphens) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"", ""},
      {"2", "2"},
      {"234", "234"},
      {"2345", "234-5"},
      {"234567", "234-567"},
      {"2345678", "234-567-8"},
      {"234567890", "234-567-890"},
      {"2345678901", "234-567-8901"},
      {"12345678901", ""},
      {"(234) 567-8901", "234-567-8901"},
      {"a2-b3", "23"},
  };
  for (const Case& c : cases) {
    const std::string in = c.in;
    EXPECT_EQ(RovantaContryPhoneFormat::GetUSAPhoneFormatString(&in), c.out) << c.in;
  }
  EXPECT_EQ(RovantaContryPhoneFormat::GetUSAPhoneFormatString(nullptr), "");
  const std::string mixed = "+1 (234) 567-8901 x.";
  // This filter keeps digits and the hyphens already typed but adds none, so the plus sign,
  // spaces, brackets, letter and full stop go and one hyphen remains.
  EXPECT_EQ(RovantaContryPhoneFormat::GetPhoneNumberString(&mixed), "1234567-8901");
  EXPECT_EQ(RovantaContryPhoneFormat::GetUSNumberFormat(&mixed), "1234567-8901");
  const std::string long_number(40, '-');
  // The result is cut at 35 characters, and hyphens count towards that limit.
  EXPECT_EQ(RovantaContryPhoneFormat::GetPhoneNumberString(&long_number).size(), 35u);
}

// Typing into a real field that judges each edit with the formatter.
struct Step {
  const char* typed;  // "\b": Backspace
  const char* text;
  size_t caret;
  bool beeps;
};

void Type(platform::ui::TextField& field, const std::vector<Step>& steps, const char* label) {
  for (const Step& s : steps) {
    // The beep count is a running total, so a step is judged by whether it grew and not by its
    // value.
    const uint64_t beeps = platform::ui::BeepCount();
    if (std::string(s.typed) == "\b") field.KeyDown(KeyEvent::Special(KeyEvent::Key::kBackspace));
    else field.InsertText(s.typed);
    SCOPED_TRACE(std::string(label) + ": typed '" + s.typed + "'");
    EXPECT_EQ(field.StringValue(), s.text);
    EXPECT_EQ(field.caret(), s.caret);
    EXPECT_EQ(platform::ui::BeepCount() > beeps, s.beeps);
  }
}

// The caret counts inserted hyphens: typing 5 after "234" gives "234-5" with the caret at 5.
// Without a maximum even the first digit is refused with a beep, which is why the helper loop
// leaves the setter alone when max is 0.
TEST(RovantaPhoneFormatTest, TypingIsCheckedAndLaidOutWithHyphens) {
  struct Field {
    const char* label;
    const char* country;  // null: as made
    int max;              // 0: never set
    std::vector<Step> steps;
  } fields[] = {
      {"ten digits", nullptr, 10,
       {{"2", "2", 1, false},
        {"3", "23", 2, false},
        {"4", "234", 3, false},
        {"5", "234-5", 5, false},
        {"6", "234-56", 6, false},
        {"7", "234-567", 7, false},
        {"8", "234-567-8", 9, false},
        {"9", "234-567-89", 10, false},
        {"0", "234-567-890", 11, false},
        {"1", "234-567-8901", 12, false},
        {"5", "234-567-8901", 12, true},   // an eleventh digit is refused
        {"x", "234-567-8901", 12, true},   // a letter is dropped
        {"-", "234-567-8901", 12, false},  // a hyphen is a phone character, laid out away
        {"\b", "234-567-890", 11, false}}},
      {"pasted", nullptr, 10,
       {{"(555) 123 4567", "5551234567", 10, true},  // only the digits stay
        {"\b", "555-123-456", 11, false}}},          // the next edit lays it out
      {"country 44", "44", 30,
       {{"0", "0", 1, false},
        {"-", "0", 1, true},  // digits only outside North America
        {"2079460000", "02079460000", 11, false}}},
      {"no maximum", nullptr, 0, {{"5", "", 0, true}}},
  };
  for (const Field& f : fields) {
    RovantaUSPhoneInputFormater formatter;
    if (f.max) formatter.setMaxSize(f.max);
    if (f.country) {
      const std::string code = f.country;
      formatter.setCountryCode(&code);
    }
    platform::ui::TextField field({0, 0, 200, 22});
    // The field gets the formatter's address. Declared after the formatter, the field is destroyed
    // before it.
    field.SetFormatter(&formatter);
    Type(field, f.steps, f.label);
  }
}

TEST(RovantaPhoneFormatTest, ObjectValues) {
  // An array stands for its first element, and the "x" after it is ignored; an empty first element
  // gives empty text.
  RovantaUSPhoneInputFormater f;
  using Array = std::vector<std::variant<std::monostate, std::string>>;
  EXPECT_EQ(f.stringForObjectValue(std::string("234-5")), "234-5");
  EXPECT_EQ(f.stringForObjectValue(Array{std::string("234"), std::string("x")}), "234");
  EXPECT_EQ(f.stringForObjectValue(Array{std::monostate{}}), "");
  EXPECT_EQ(f.stringForObjectValue(KYRENEObjectValue{}), "");  // a number is no text
  KYRENEObjectValue object;
  const std::string typed = "(234) 567-8";
  EXPECT_TRUE(f.getObjectValue_forString_errorDescription(&object, &typed, nullptr));
  // Reading the value back drops brackets and the space but keeps the typed hyphen, without laying
  // the number out afresh.
  EXPECT_EQ(std::get<std::string>(object), "234567-8");
}

}  // namespace
