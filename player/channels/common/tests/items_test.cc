/*
 * Checks how an item's time becomes text, how the view control turns commands into states, and
 * what items hold when new or copied. The time cases run in a fixture that pins the time zone and
 * the application folder, because the text depends on both, and puts them back afterwards. The
 * other cases need no such setup and work on objects of their own.
 */
#include "player/channels/common/qvx_items.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/base/paths.h"
#include "player/channels/common/message_item.h"
#include "player/channels/common/qvx_res_module.h"

namespace {

// Pins the process-wide settings that time strings depend on. The resource module is reset on both
// sides of a case, so that no texts carry over from one folder to another.
class TimeStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* app = getenv("QVX_APP_DIR");
    platform::paths::SetApplicationFolderForTesting(app ? app : "");
    CQVXResModule::ResetForTesting();
    const char* tz = getenv("TZ");
    // The value is copied into a string because setenv below may invalidate the pointer getenv
    // returned. The separate flag tells an empty TZ from an unset one, which TearDown has to
    // remove rather than set.
    old_tz_ = tz ? tz : "";
    had_tz_ = tz != nullptr;
    setenv("TZ", "EST5", 1);  // fixed, no daylight saving
    // Makes the C library take up the changed TZ before any local time is computed.
    tzset();
  }
  void TearDown() override {
    if (had_tz_) setenv("TZ", old_tz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    platform::paths::ResetForTesting();
    CQVXResModule::ResetForTesting();
  }
  // The base is in seconds and the item's time in milliseconds. The format comes as an int so that
  // cases can pass values without a text form, such as 7.
  std::string Time(uint32_t base, uint32_t ms, int format) {
    BaseItem item;
    item.m_dwTime = ms;
    TNDString out;
    item.GetTimeString(base, out, static_cast<TNDTimeFormat>(format));
    return out.Str();
  }
  std::string old_tz_;
  bool had_tz_ = false;
};

}  // namespace

// In formats 3 and 4 the milliseconds are the time of day, cut down to whole seconds: 45296000 ms
// is 45296 s, or 12 h 34 min 56 s. Format 1 shows the base as local time: 18:05 UTC is 13:05 in
// EST5, hence 1:05:00 PM.
TEST_F(TimeStringTest, Formats) {
  struct {
    uint32_t base, ms;
    int format;
    const char* text;
  } cases[] = {
      {0, 45296000, 4, "12:34:56"},
      {0, 45296000, 3, "12:34:56 PM"},
      {0, 1999, 4, "00:00:01"},
      {0, 1999, 3, "12:00:01 AM"},       // midnight is 12 on a 12-hour clock
      {0, 13 * 3600000 + 5 * 60000, 3, "1:05:00 PM"},
      {0, 11 * 3600000 + 59 * 60000 + 59000, 3, "11:59:59 AM"},
      {0, 23 * 3600000, 4, "23:00:00"},
      {5 * 3600, 0, 1, "12:00:00 AM"},   // local midnight in EST5
      {18 * 3600 + 300, 0, 1, "1:05:00 PM"},
      {0, 1000, 2, "unknown time"},
      {0, 1000, 7, "unknown time"},
  };
  for (auto c : cases) EXPECT_EQ(Time(c.base, c.ms, c.format), c.text) << c.base << " " << c.ms << " " << c.format;
}

TEST_F(TimeStringTest, EmptyMarkersFallBackToAmPm) {
  // Without a table every id answers its own number; AM/PM apply to empty texts only.
  platform::paths::SetApplicationFolderForTesting("/nonexistent");
  CQVXResModule::ResetForTesting();
  // The marker's id 2001 appears in place of AM. As that text is not empty, no fallback applies.
  EXPECT_EQ(Time(0, 0, 3), "12:00:00 2001");
  EXPECT_EQ(Time(0, 1000, 2), "2000");
}

// Commands 2 and 3 map crosswise to states 3 and 2. All rows share one control, so their order
// matters: 7 and 0 are ignored, and state 5 is what the row before them left behind.
TEST(UICtrl, CommandsMapToStates) {
  struct Counting : IQVXUICtrl {
    int UpdateWnd(int) override { return ++redraws; }
    int redraws = 0;
  } ui;
  struct {
    uint32_t cmd, state;
    int redraws;
  } cases[] = {{1, 1, 1}, {2, 3, 1}, {3, 2, 1}, {4, 4, 1}, {5, 5, 1}, {7, 5, 0}, {0, 5, 0}};
  for (auto c : cases) {
    ui.redraws = 0;
    ui.m_dwCommand = c.cmd;
    EXPECT_EQ(ui.HandleCmd(), 1);
    EXPECT_EQ(ui.m_dwState, c.state) << c.cmd;
    EXPECT_EQ(ui.redraws, c.redraws) << c.cmd;
  }
  EXPECT_EQ(ui.AddItem(nullptr), 0);
  EXPECT_EQ(ui.AddItem(new BaseItem), 1);
  ui.m_dwPlayTime = 500;
  ui.m_dwLastSubCode = 2002;
  // Command 6 stands apart from the table because it also drops the items, the play time and the
  // last sub code, and does not redraw.
  ui.m_dwCommand = 6;
  ui.redraws = 0;
  EXPECT_EQ(ui.HandleCmd(), 1);
  EXPECT_EQ(ui.m_dwState, 6u);
  EXPECT_EQ(ui.m_arrItems.GetSize(), 0);
  EXPECT_EQ(ui.m_dwPlayTime, 0u);
  EXPECT_EQ(ui.m_dwLastSubCode, 0u);
  EXPECT_EQ(ui.redraws, 0);
  EXPECT_EQ(ui.InitializeUI(42), &ui);
  EXPECT_EQ(ui.m_hParent, 42u);
}

TEST(Items, Defaults) {
  WindowsItem w;
  EXPECT_EQ(w.m_dwTime, kQVXNoTime);
  EXPECT_EQ(w.m_nHeader, 0);
  EXPECT_EQ(w.m_nValue1, -1);
  EXPECT_EQ(w.m_nValue9, 1);
  MessageItem m;
  m.m_dwTime = 5;
  m.m_text = TNDString("hi");
  m.m_nBody = 1;
  m.m_nValue3 = 7;
  m.m_nValue9 = 9;
  MessageItem copy(m);
  EXPECT_EQ(copy.m_dwTime, 5u);
  EXPECT_EQ(copy.m_text.GetString(), "hi");
  // The copy has a text buffer of its own, not a second pointer to the source's.
  EXPECT_NE(copy.m_text.GetBuffer(), m.m_text.GetBuffer());
  EXPECT_EQ(copy.m_nBody, 1);
  EXPECT_EQ(copy.m_nValue3, 7);
  // This field is not carried over: the source holds 9, the copy starts at the default 1.
  EXPECT_EQ(copy.m_nValue9, 1);
}
