/*
 * Checks how a conference id picks its form, converts and compares. Ids are assigned from numbers
 * and texts, and type(), value() and serializeLength() then show what was kept. The number tests
 * use ids built straight from a text, while the equality tests need a form and so assign.
 */
#include "recdecode/arm/qvxarm/tndConfId.h"

#include <gtest/gtest.h>

namespace {

TEST(TndConfIdTest, FirstAssignmentSetsTheFormAndLaterOnesKeepIt) {
  tndConfId id;
  EXPECT_EQ(id.type(), TND_CONFID_NONE);
  id = 42;
  EXPECT_EQ(id.type(), TND_CONFID_INTEGER);
  EXPECT_EQ(id.value(), "42");
  // The text is replaced but the integer form stays, so the length below is the fixed 4 and not 3
  // + 2.
  id = "abc";
  EXPECT_EQ(id.type(), TND_CONFID_INTEGER);
  EXPECT_EQ(id.value(), "abc");
  EXPECT_EQ(id.serializeLength(), 4u);

  tndConfId wide;
  wide = 5000000000ull;
  EXPECT_EQ(wide.type(), TND_CONFID_STRING);
  EXPECT_STREQ(wide.to_string(), "5000000000");
  EXPECT_EQ(wide.serializeLength(), 12u);

  tndConfId negative;
  negative = -7;
  EXPECT_EQ(negative.value(), "-7");
  tndConfId text;
  // A null text leaves the id unset, so the next assignment still picks the form.
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ(text.type(), TND_CONFID_NONE);
  text = std::string("x1");
  EXPECT_EQ(text.type(), TND_CONFID_STRING);
}

TEST(TndConfIdTest, NumbersAreReadWithBaseDetection) {
  struct Case {
    const char* text;
    uint64_t number;
  } cases[] = {{"0x10", 16}, {"010", 8}, {"10", 10}, {"", 0}, {"5000000000", 5000000000ull}};
  for (const Case& c : cases) {
    const tndConfId id(c.text);
    EXPECT_EQ(id.to_longlong(), c.number) << c.text;
    EXPECT_EQ(id.to_uint32(), static_cast<uint32_t>(c.number)) << c.text;
  }
  EXPECT_TRUE(tndConfId("0x10") == 16);
  EXPECT_FALSE(tndConfId("0x10") == 10);
  EXPECT_TRUE(tndConfId("0x10") > 15u);
  EXPECT_TRUE(tndConfId("0x10") >= 16u);
  EXPECT_FALSE(tndConfId("0x10") < 16u);
}

TEST(TndConfIdTest, FormOfAPduKind) {
  struct Case {
    int kind;
    TND_CONFID_TYPE form;
  } cases[] = {{48, TND_CONFID_INTEGER}, {1000, TND_CONFID_INTEGER}, {1001, TND_CONFID_STRING},
               {1048, TND_CONFID_STRING}, {-1, TND_CONFID_STRING}};
  // 1000 and 1001 are the two sides of the limit; -1 becomes a huge unsigned number and lands on
  // the string side.
  for (const Case& c : cases) {
    tndConfId id;
    // Starting in integer form shows that setPduConfType replaces a form that is already set,
    // unlike an assignment.
    id = 5;
    id.setPduConfType(c.kind);
    EXPECT_EQ(id.type(), c.form) << c.kind;
  }
}

TEST(TndConfIdTest, EqualityLooksAtTheForm) {
  tndConfId integer;
  integer = 7;
  tndConfId text;
  text = "7";
  EXPECT_FALSE(integer == text);
  EXPECT_TRUE(integer != text);
  tndConfId copy(integer);
  EXPECT_TRUE(copy == integer);
  EXPECT_TRUE(text == std::string("7"));
  EXPECT_FALSE(integer == std::string("7"));
}

}  // namespace
