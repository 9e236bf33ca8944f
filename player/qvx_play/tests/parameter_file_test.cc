/*
 * Tests the parser for parameter text, the store it fills and the lookups that read the store. A
 * test either hands text straight to the parser or writes a parameter file into a test application
 * folder and has it loaded, then asks for values by name. The store outlives a single test, so the
 * fixture empties it after each one. A complete record is four fields, label, name, label and
 * value, each closed by the separator -=-.
 */
#include "player/qvx_play/qvx_page_parameters.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "player/qvx_play/tests/test_app_folder.h"

namespace {

using namespace std::string_literals;

// Passes pointer and length, so zero bytes inside the text reach the parser. A bare literal would
// still be cut at its first zero byte on the way into the string_view.
void Parse(std::string_view text) {
  QVXPageParseParameters(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Gives an absent name the text "<null>", which keeps it apart from a stored empty value. Building
// a std::string from a null pointer would be undefined.
std::string Value(const char* name) {
  const char* v = QVXPageGetArgumentString(name);
  return v != nullptr ? v : "<null>";
}

class ParameterFileTest : public ::testing::Test {
 protected:
  void TearDown() override { QVXPageCleanParameters(); }
};

TEST_F(ParameterFileTest, TwoRecordsAcrossACarriageReturn) {
  // Two [NAME] markers give three slots, one more than the markers, while m_argc counts the two
  // records stored. The carriage return just becomes part of the second record's first label.
  Parse("[NAME]-=-A-=-[VALUE]-=-1-=-\r[NAME]-=-b-=-[VALUE]-=-x-=-");
  EXPECT_EQ(QVXPageParameters().m_argc, 2);
  EXPECT_EQ(QVXPageParameters().m_slots, 3u);
  EXPECT_EQ(Value("a"), "1");
  EXPECT_EQ(Value("B"), "x");
  EXPECT_EQ(QVXPageGetArgumentLong("A", 7), 1);
  EXPECT_EQ(QVXPageGetArgumentLong("absent", 7), 7);
  EXPECT_EQ(QVXPageGetArgumentString(nullptr), nullptr);
}

struct ParseCase {
  // Ends up in the test's name through the generator below, so it must be unique and made of
  // letters and digits.
  const char* name;
  std::string text;
  // Expected m_argc. A repeated name counts each time: FirstWins expects 2 although only the first
  // value can be looked up.
  int32_t count;
  std::vector<std::pair<const char*, const char*>> lookups;  // null value: absent
};

class ParseCases : public ParameterFileTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseCases, KeepsWhatIsComplete) {
  const ParseCase& c = GetParam();
  Parse(c.text);
  EXPECT_EQ(QVXPageParameters().m_argc, c.count);
  for (const auto& [name, value] : c.lookups) {
    EXPECT_EQ(Value(name), value != nullptr ? value : "<null>") << name;
  }
}

// ZeroByteInValue needs its s suffix: without it the std::string would be built from a char
// pointer and end at the zero byte, losing the second record. EmptyNameAndValue splits into
// [NAME], nothing, [VALUE], nothing, and that still counts as a complete record.
INSTANTIATE_TEST_SUITE_P(
    Files, ParseCases,
    ::testing::Values(
        ParseCase{"Empty", "", 0, {{"A", nullptr}}},
        // The last record stops after its value label: it is dropped whole.
        ParseCase{"ValueMissing",
                  "[NAME]-=-A-=-[VALUE]-=-1-=-\n[NAME]-=-B-=-[VALUE]-=-",
                  1,
                  {{"A", "1"}, {"B", nullptr}}},
        ParseCase{"ClosingSeparatorMissing",
                  "[NAME]-=-A-=-[VALUE]-=-1-=-\n[NAME]-=-B-=-[VALUE]-=-2\n",
                  1,
                  {{"A", "1"}, {"B", nullptr}}},
        ParseCase{"NameOnly", "[NAME]-=-A", 0, {{"A", nullptr}}},
        ParseCase{"EmptyNameAndValue", "[NAME]-=--=-[VALUE]-=--=-", 1, {{"", ""}}},
        // The first record of a name wins; names compare without case.
        ParseCase{"FirstWins",
                  "[NAME]-=-Key-=-[VALUE]-=-first-=-\n[NAME]-=-KEY-=-[VALUE]-=-second-=-",
                  2,
                  {{"kEy", "first"}}},
        // A zero byte ends the value it stands in, not the parse.
        ParseCase{"ZeroByteInValue",
                  "[NAME]-=-A-=-[VALUE]-=-1\0tail-=-\n[NAME]-=-B-=-[VALUE]-=-2-=-"s,
                  2,
                  {{"A", "1"}, {"B", "2"}}},
        // Labels are whatever precedes a record's first separator.
        ParseCase{"AnyLabels", "x-=-A-=-y-=-1-=-zz-=-B-=--=-2-=-", 2, {{"A", "1"}, {"B", "2"}}},
        ParseCase{"WindowsLineEnds",
                  "[NAME]-=-url-=-[VALUE]-=-http://h/p?a=b-=-\r\n[NAME]-=-n-=-[VALUE]-=-5-=-\r\n",
                  2,
                  {{"URL", "http://h/p?a=b"}, {"n", "5"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterFileTest, WithoutNameMarkersAtMostAThousandRecordsAreKept) {
  std::string text;
  // Five records more than are kept. Names start at 0, so n999 is the thousandth and last one
  // stored, and n1000 is the first one dropped.
  for (int i = 0; i < 1005; ++i) text += "x-=-n" + std::to_string(i) + "-=-y-=-v-=-\n";
  Parse(text);
  EXPECT_EQ(QVXPageParameters().m_slots, 1000u);
  EXPECT_EQ(QVXPageParameters().m_argc, 1000);
  EXPECT_EQ(Value("n999"), "v");
  EXPECT_EQ(Value("n1000"), "<null>");
}

TEST_F(ParameterFileTest, SlotsFollowTheNameMarkers) {
  // One marker gives two slots, however many records the separators make.
  Parse("[NAME]-=-a-=-[VALUE]-=-1-=-x-=-b-=-y-=-2-=-z-=-c-=-w-=-3-=-");
  // The text holds three complete records, a, b and c. The first two use up the slots, so c is
  // lost.
  EXPECT_EQ(QVXPageParameters().m_slots, 2u);
  EXPECT_EQ(QVXPageParameters().m_argc, 2);
  EXPECT_EQ(Value("c"), "<null>");
}

TEST_F(ParameterFileTest, NumbersReadLikeAtoiWithoutOverflow) {
  // The labels are empty here, which is why separators meet. For a, the leading blanks are
  // skipped, -12 is read and abc ends the number.
  Parse("-=-a-=--=-  -12abc-=--=-b-=--=-abc-=--=-c-=--=-99999999999-=--=-d-=--=--99999999999-=-"
        "-=-e-=--=-+8-=-");
  EXPECT_EQ(QVXPageGetArgumentLong("a", 7), -12);
  // The name b exists, so text without digits gives 0; the default 7 is only for absent names.
  EXPECT_EQ(QVXPageGetArgumentLong("b", 7), 0);
  // 99999999999 does not fit in 32 bits and stops at the upper limit; its negative, stored under
  // d, stops at the lower one.
  EXPECT_EQ(QVXPageGetArgumentLong("c", 7), INT32_MAX);
  EXPECT_EQ(QVXPageGetArgumentLong("d", 7), INT32_MIN);
  EXPECT_EQ(QVXPageGetArgumentLong("e", 7), 8);
}

TEST_F(ParameterFileTest, CleanAndInitEmptyTheStore) {
  Parse("[NAME]-=-A-=-[VALUE]-=-1-=-");
  QVXPageCleanParameters();
  EXPECT_EQ(QVXPageParameters().m_argc, 0);
  EXPECT_EQ(QVXPageParameters().m_argBuf, nullptr);
  EXPECT_EQ(QVXPageGetArgumentString("A"), nullptr);
  // Fills the store again so that the init call has something to drop. The lookup below then falls
  // back to its default, 3.
  Parse("[NAME]-=-A-=-[VALUE]-=-1-=-");
  QVXPageInitParameters();
  EXPECT_EQ(QVXPageGetArgumentLong("A", 3), 3);
}

TEST_F(ParameterFileTest, ReadsTheFileInTheApplicationFolder) {
  TestAppFolder app;
  app.WriteParameterFile("[NAME]-=-homepageURL-=-[VALUE]-=-http://example.com-=-\n");
  EXPECT_EQ(QVXPageGetParameters(), 1);
  EXPECT_EQ(Value("homepageurl"), "http://example.com");

  // A re-read replaces everything.
  app.WriteParameterFile("[NAME]-=-other-=-[VALUE]-=-2-=-\n");
  EXPECT_EQ(QVXPageGetParameters(), 1);
  EXPECT_EQ(Value("homepageURL"), "<null>");
  EXPECT_EQ(Value("other"), "2");

  // An empty file is a successful read of no records and returns 1, unlike a missing file, which
  // returns 0.
  app.WriteParameterFile("");
  EXPECT_EQ(QVXPageGetParameters(), 1);
  EXPECT_EQ(QVXPageParameters().m_argc, 0);
}

TEST_F(ParameterFileTest, UnreadableFilesLeaveTheStoreEmpty) {
  TestAppFolder app;
  // Loads a record first, so the lookup after the failed read shows that old contents are
  // discarded and not kept.
  app.WriteParameterFile("[NAME]-=-A-=-[VALUE]-=-1-=-");
  ASSERT_EQ(QVXPageGetParameters(), 1);

  app.RemoveParameterFile();
  EXPECT_EQ(QVXPageGetParameters(), 0);
  EXPECT_EQ(QVXPageGetArgumentString("A"), nullptr);

  // Not a regular file.
  std::filesystem::create_directory(app.path() + "/" + kQVXParameterFileName);
  EXPECT_EQ(QVXPageGetParameters(), 0);
  // Frees the name, so that the next write can create a regular file there.
  std::filesystem::remove(app.path() + "/" + kQVXParameterFileName);

  // Too large to be a parameter file (sparse, so nothing is written).
  app.WriteParameterFile("");
  // One byte past the limit is the smallest size that must be refused.
  ASSERT_EQ(truncate((app.path() + "/" + kQVXParameterFileName).c_str(),
                     static_cast<off_t>(kQVXMaxParameterFileSize) + 1),
            0);
  EXPECT_EQ(QVXPageGetParameters(), 0);
}

}  // namespace
