/*
 * Checks three small helpers by value: text for a time in seconds, the rectangle a picture gets
 * inside a target, and the trace macros. The first two are plain calls compared with tables; the
 * macros are watched through a sink that records each line.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moviekit/util/image_scale_resize.h"
#include "moviekit/util/ns_string_add_time.h"
#include "moviekit/util/tnd_log.h"

namespace {

using platform::gfx::Rect;

// 3907 is 1 h 5 min 7 s. One hour is written with a single digit, two hours with two.
TEST(TimeTextTest, ShortAndLongForms) {
  struct Case {
    int64_t seconds;
    bool long_time;
    const char* text;
  } cases[] = {
      {59, false, "00:59"},        {3599, false, "59:59"},     {3600, false, "1:00:00"},
      {3907, false, "1:05:07"},    {7322, false, "02:02:02"},  {360000, false, "100:00:00"},
      {360307, false, "100:05:07"}, {59, true, "00:00:59"},    {0, false, "00:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NSStringAddTime::stringWithTime_useLongTime(c.seconds, c.long_time), c.text) << c.seconds;
}

// 200 x 80 is halved to 100 x 40 and centred at y = 30. 200 x 100 already has the target's height,
// keeps its size and overhangs by 50 on each side.
TEST(ScaleResizeTest, FitsOrCentres) {
  const Rect target(0, 0, 100, 100);
  struct Case {
    platform::gfx::Size image;
    Rect expected;
  } cases[] = {
      {{200, 80}, Rect(0, 30, 100, 40)},
      {{50, 100}, Rect(25, 0, 50, 100)},
      {{200, 100}, Rect(-50, 0, 200, 100)},
      {{50, 50}, Rect(0, 0, 100, 100)},
  };
  for (const Case& c : cases) {
    const Rect r = ImageScaleResize::getScaleResize(c.image, target);
    EXPECT_EQ(r.x(), c.expected.x()) << c.image.width;
    EXPECT_EQ(r.y(), c.expected.y()) << c.image.width;
    EXPECT_EQ(r.width(), c.expected.width()) << c.image.width;
    EXPECT_EQ(r.height(), c.expected.height()) << c.image.width;
  }
}

TEST(ScaleResizeTest, OffsetsAreNotAddedToTheTargetOrigin) {
  const Rect r = ImageScaleResize::getScaleResize({200, 80}, Rect(10, 20, 100, 100));
  EXPECT_EQ(r.x(), 10);
  // The offset (100 - 40) / 2 stands alone; added to the origin it would be 50.
  EXPECT_EQ(r.y(), 30);
}

struct Record {
  int level;
  std::string module, text;
};

TEST(LogWrapperTest, FormatsOnceAndPassesPercentSignsAsText) {
  std::vector<Record> records;
  moviekit::SetTraceSinkForTesting(
      [&](int level, const std::string& module, const std::string& text) { records.push_back({level, module, text}); });
  // A second formatting pass would take the trailing percent sign for a conversion.
  TNDNSDebug2(kMovieKitModule, "%s", "100%");
  TNDNSInfo2(kMovieKitModule, "done %d%%", 5);
  TNDNSWarning2("m", "w");
  TNDNSError2("m", "%s %d", "e", 2);
  // The sink refers to the local records, so it comes off before an assertion can leave the test.
  moviekit::SetTraceSinkForTesting(nullptr);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].level, 1);
  EXPECT_EQ(records[0].module, "videostream_MMS_UI");
  EXPECT_EQ(records[0].text, "100%");
  EXPECT_EQ(records[1].level, 2);
  EXPECT_EQ(records[1].text, "done 5%");
  EXPECT_EQ(records[2].level, 4);
  EXPECT_EQ(records[3].level, 8);
  EXPECT_EQ(records[3].text, "e 2");
  // Without a sink and without the trace bundle nothing breaks.
  TNDNSError2(kMovieKitModule, "%s", "100%");
}

}  // namespace
