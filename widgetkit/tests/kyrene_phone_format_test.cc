/*
 * Drives the phone-number and user-name formatters the way a text field would, and checks layout,
 * edit validation and conversion to and from object values. An edit hands over a proposed text and
 * caret by pointer; the formatter accepts them, refuses them, or rewrites both in place, and its
 * return value alone doesn't tell which text to show. Beeps are measured as the difference of a
 * running counter, so the count is read just before a call. The maximum size has to be set before
 * digits are typed, since a phone formatter without one refuses them.
 */
#include "widgetkit/kyrene_phone_format.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/beep.h"

namespace {

// A field as the platform drives it: each edit proposes a text and a
// caret, the formatter judges it, and the field shows what it answers.
struct Field {
  // Held by reference, so the formatter must outlive the Field. The members are filled by position
  // in Field{f, "", {0, 0}}, which makes their order matter.
  const KYRENEUSPhoneInputFormater& formatter;
  std::string text;
  KYRENETextRange selection;

  // Replaces the selection by typed (empty: deletes it, or the character
  // before the caret).
  void Edit(const std::string& typed) {
    KYRENETextRange sel = selection;
    // A delete with nothing selected becomes a one-character selection before the caret. At
    // location 0 there is nothing to delete, so the proposal equals the old text.
    if (typed.empty() && sel.length == 0 && sel.location > 0) sel = {sel.location - 1, 1};
    // With text "(234) 567", selection {2, 0} and typed "9", this proposes "(2934) 567" and puts
    // the caret at 2 + 1 = 3.
    std::string partial = text.substr(0, sel.location) + typed + text.substr(sel.location + sel.length);
    KYRENETextRange proposed{sel.location + typed.size(), 0};
    bool replaced = false;
    const bool ok = formatter.isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
        &partial, &proposed, text, sel, nullptr, &replaced);
    // A refusal with replaced set still carries an answer: partial and proposed then hold the
    // formatter's own text and caret, and the field takes them. A refusal without it keeps the old
    // text and selection.
    if (ok || replaced) {
      text = partial;
      selection = proposed;
    }
  }
};

TEST(KYRENEPhoneFormatTest, NorthAmericanLayout) {
  // Separators appear only when a digit follows them: three digits give "(234", and the fourth
  // brings the closing bracket and the space. Ten digits are the most that get laid out; eleven
  // give an empty string. Formatting characters in the input are dropped first, so a finished
  // number comes out unchanged.
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"", ""}, {"2", "(2"}, {"23", "(23"}, {"234", "(234"}, {"2345", "(234) 5"}, {"234567", "(234) 567"},
      {"2345678", "(234) 567-8"}, {"234567890", "(234) 567-890"}, {"2345678901", "(234) 567-8901"},
      {"12345678901", ""}, {"a2b3", "(23"}, {"(234) 567-8901", "(234) 567-8901"},
  };
  for (const Case& c : cases) {
    const std::string in = c.in;
    EXPECT_EQ(KYRENECountryPhoneFormat::GetUSAPhoneFormatString(&in), c.out) << c.in;
  }
  EXPECT_EQ(KYRENECountryPhoneFormat::GetUSAPhoneFormatString(nullptr), "");
  // Shows two filters on one input. The phone filter drops "+", "x" and "." but keeps digits,
  // spaces, brackets and hyphens, including the space before the "x"; the default format keeps the
  // digits alone.
  const std::string mixed = "+1 (234) 567-8901 x.";
  EXPECT_EQ(KYRENECountryPhoneFormat::GetPhoneNumberString(&mixed), "1 (234) 567-8901 ");
  EXPECT_EQ(KYRENECountryPhoneFormat::GetDefaultPhoneFormatString(&mixed), "12345678901");
  // The default format stops at 35 characters, while GetDigitString returns all 40 digits uncut.
  const std::string long_digits(40, '7');
  EXPECT_EQ(KYRENECountryPhoneFormat::GetDefaultPhoneFormatString(&long_digits).size(), 35u);
  EXPECT_EQ(KYRENECountryPhoneFormat::GetDigitString(&long_digits).size(), 40u);
}

TEST(KYRENEPhoneFormatTest, TypingAUSNumberKeepsTheCaret) {
  KYRENEUSPhoneInputFormater f;
  f.setMaxSize(10);
  Field field{f, "", {0, 0}};
  // The steps share one field, so each row starts from the text and caret the row before left
  // behind and can't be reordered. The caret counts inserted separators: typing "5" after "(234"
  // moves it from 4 to 7, because ") " comes in with the digit.
  struct Step {
    const char* typed;  // "" deletes
    const char* text;
    size_t caret;
    bool beeps;
  } steps[] = {
      {"2", "(2", 2, false},           {"3", "(23", 3, false},           {"4", "(234", 4, false},
      {"5", "(234) 5", 7, false},      {"6", "(234) 56", 8, false},      {"7", "(234) 567", 9, false},
      {"8", "(234) 567-8", 11, false}, {"9", "(234) 567-89", 12, false}, {"0", "(234) 567-890", 13, false},
      {"1", "(234) 567-8901", 14, false},
      {"5", "(234) 567-8901", 14, true},  // an eleventh digit
      {"x", "(234) 567-8901", 14, true},
      {"", "(234) 567-890", 13, false},  // deleted at the end: the caret follows the end
  };
  for (const Step& s : steps) {
    const uint64_t beeps = platform::ui::BeepCount();
    field.Edit(s.typed);
    EXPECT_EQ(field.text, s.text) << "typed '" << s.typed << "'";
    EXPECT_EQ(field.selection, (KYRENETextRange{s.caret, 0})) << "typed '" << s.typed << "'";
    EXPECT_EQ(platform::ui::BeepCount() > beeps, s.beeps) << "typed '" << s.typed << "'";
  }
  // Typed in the middle: laid out again, the caret stays where it was put.
  field.text = "(234) 567";
  field.selection = {2, 0};
  // The raw proposal "(2934) 567" holds the digits 2934567, laid out as "(293) 456-7". The caret
  // isn't at the end of the proposal, so it stays at 3 instead of jumping to the new end.
  field.Edit("9");
  EXPECT_EQ(field.text, "(293) 456-7");
  EXPECT_EQ(field.selection, (KYRENETextRange{3, 0}));
}

TEST(KYRENEPhoneFormatTest, PastingAndOtherCountries) {
  KYRENEUSPhoneInputFormater us;
  us.setMaxSize(10);
  std::string partial = "234.567.8901";
  KYRENETextRange proposed{12, 0};
  uint64_t beeps = platform::ui::BeepCount();
  // The call returns false although it supplies a usable text: the two full stops are removed, and
  // the caret moves from 12 to 10, the new end. The filtered digits are left bare, without
  // brackets or hyphen.
  EXPECT_FALSE(us.isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
      &partial, &proposed, "", {0, 0}, nullptr));
  EXPECT_EQ(partial, "2345678901");  // full stops are no phone characters
  EXPECT_EQ(proposed.location, 10u);
  EXPECT_GT(platform::ui::BeepCount(), beeps);

  KYRENEUSPhoneInputFormater uk;
  const std::string code = "44";
  uk.setCountryCode(&code);
  uk.setCountryCode(nullptr);  // ignored
  const std::string empty;
  uk.setCountryCode(&empty);   // ignored
  EXPECT_EQ(uk.countryCode(), 44);
  uk.setMaxSize(30);
  for (const char* typed : {"12+", "12 "}) {
    // Text and caret are set again in every round because the call writes to both. A refused
    // character puts back the original "12" and its caret 2, with a beep.
    partial = typed;
    proposed = {3, 0};
    beeps = platform::ui::BeepCount();
    EXPECT_FALSE(uk.isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
        &partial, &proposed, "12", {2, 0}, nullptr));
    EXPECT_EQ(partial, "12");
    EXPECT_EQ(proposed.location, 2u);
    EXPECT_GT(platform::ui::BeepCount(), beeps);
  }
  // Seven digits are within the maximum of 30. The North American layout would turn them into
  // "(234) 567-8", but country code 44 leaves them as typed.
  partial = "2345678";
  EXPECT_TRUE(uk.isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
      &partial, &proposed, "234567", {6, 0}, nullptr));
  EXPECT_EQ(partial, "2345678");  // never laid out

  KYRENEUSPhoneInputFormater unset;  // no maximum yet: every digit is refused
  partial = "5";
  EXPECT_FALSE(unset.isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
      &partial, &proposed, "", {0, 0}, nullptr));
  // The refused text stays in partial here, unlike the refusals above, which restored the
  // original.
  EXPECT_EQ(partial, "5");
}

TEST(KYRENEPhoneFormatTest, ObjectValues) {
  KYRENEUSPhoneInputFormater f;
  using Array = std::vector<std::variant<std::monostate, std::string>>;
  // A one-element array yields the string inside it; an empty array, an empty element and an empty
  // value all yield "".
  EXPECT_EQ(f.stringForObjectValue(Array{std::string("5678901")}), "5678901");
  EXPECT_EQ(f.stringForObjectValue(Array{}), "");
  EXPECT_EQ(f.stringForObjectValue(Array{std::monostate{}}), "");
  EXPECT_EQ(f.stringForObjectValue(std::string("12")), "12");
  EXPECT_EQ(f.stringForObjectValue(std::monostate{}), "");
  KYRENEObjectValue v;
  const std::string s = "(234) x5";
  EXPECT_TRUE(f.getObjectValue_forString_errorDescription(&v, &s, nullptr));
  // The stored value keeps brackets and spaces and loses only the "x". std::get throws if the
  // variant holds something other than a string.
  EXPECT_EQ(std::get<std::string>(v), "(234) 5");
}

TEST(KYRENEPhoneFormatTest, UserNames) {
  KYRENEUserNameInputFormater f;
  f.setMaxSize(5);
  // With a maximum of 5, six characters are refused with a beep, and five still pass. A lone space
  // is refused silently, though a space between letters is accepted.
  struct Case {
    const char* in;
    bool ok, beeps;
  } cases[] = {{"abcdef", false, true}, {" ", false, false}, {"", true, false}, {"a b", true, false},
               {"abcde", true, false}};
  for (const Case& c : cases) {
    const uint64_t beeps = platform::ui::BeepCount();
    const std::string in = c.in;
    EXPECT_EQ(f.isPartialStringValid_newEditingString_errorDescription(&in, nullptr, nullptr), c.ok) << c.in;
    EXPECT_EQ(platform::ui::BeepCount() > beeps, c.beeps) << c.in;
  }
  std::string out;
  EXPECT_TRUE(f.stringForObjectValue(std::string("x"), &out));
  EXPECT_EQ(out, "x");
  // An empty value is reported as failure, where the phone formatter answers with an empty string.
  EXPECT_FALSE(f.stringForObjectValue(std::monostate{}, &out));
}

}  // namespace
