#include "widgetkit/country_source_data.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"

namespace {

using Pixel = platform::gfx::Image::Pixel;

// Flag k of the test strip: 3 x 4 of colour (k, 255 - k, 7).
Pixel FlagColour(int k) { return Pixel{uint8_t(k), uint8_t(255 - k), 7, 255}; }
constexpr Pixel kHidden{255, 0, 255, 255};

class CountryTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CountrySourceData::ResetForTesting();
    folder_ = ::testing::TempDir() + "/wk_flags";
    ::mkdir(folder_.c_str(), 0700);
    platform::gfx::Image strip(3 * kCountryFlagCount, 4);
    for (int k = 0; k < kCountryFlagCount; ++k)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) strip.SetPixel(3 * k + x, y, FlagColour(k));
    ASSERT_TRUE(strip.WritePngFile(folder_ + "/countryflag_16.png"));
    platform::gfx::Image hidden(5, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 5; ++x) hidden.SetPixel(x, y, kHidden);
    ASSERT_TRUE(hidden.WritePngFile(folder_ + "/default_country_flag.png"));
    CountrySourceData::SetResourceFolder(folder_);
  }
  void TearDown() override { CountrySourceData::ResetForTesting(); }

  // Runs the main loop until the flags are announced; the thread it was
  // announced on.
  std::thread::id WaitForFlags(CountrySourceData* table) {
    std::thread::id seen;
    platform::ScopedObserver o(platform::NotificationCenter::Default(), kImageReadyNotification,
                               [&](const platform::Notification& n) {
                                 seen = std::this_thread::get_id();
                                 EXPECT_EQ(n.object, nullptr);
                                 platform::RunLoop::Current().Stop();
                               });
    // Ends a wait that went wrong; the checks below then fail.
    platform::ScopedTimer guard(platform::RunLoop::Current(), std::chrono::seconds(30), {},
                                [] { platform::RunLoop::Current().Stop(); });
    if (!table->isReady()) platform::RunLoop::Current().Run();
    return seen;
  }
  std::string folder_;
};

TEST(CountryTableRowsTest, TheTableKeepsItsInvariants) {
  std::set<std::string> ids;
  std::map<std::string, int> formats, supports;
  for (int i = 0; i < kCountryRowCount; ++i) {
    ids.insert(globalCountryArray[i][2]);
    ++formats[globalCountryArray[i][3]];
    ++supports[globalCountryArray[i][4]];
  }
  EXPECT_EQ(ids.size(), 246u);
  EXPECT_EQ(supports["kSMSPhoneAllSupport"], 93);
  EXPECT_EQ(supports["kOnlyPhoneSupport"], 153);
  EXPECT_EQ(formats["#######"], 20);
  EXPECT_EQ(formats[std::string(30, '#')], 224);
  EXPECT_EQ(formats["(###) ###-####"], 2);
  EXPECT_EQ(supports.size(), 2u);
  EXPECT_EQ(formats.size(), 3u);
}

TEST(CountryTableRowsTest, RowsReadAsTheTableGivesThem) {
  struct Row {
    int index;
    const char *code, *name, *id, *format, *support;
  } rows[] = {
      {0, "93", "Afghanistan", "93", "##############################", "kOnlyPhoneSupport"},
      {3, "1684", "American Samoa", "1_2", "#######", "kOnlyPhoneSupport"},
      {38, "1", "Canada", "1_1", "(###) ###-####", "kSMSPhoneAllSupport"},
      {53, "5999", "Cura\xC3\xA7" "ao", "599_4", "##############################", "kOnlyPhoneSupport"},
      {221, "1", "United States of America", "1", "(###) ###-####", "kSMSPhoneAllSupport"},
      {235, "388", "European Telephony \xE2\x80\x93 Group of Countries", "388", "##############################",
       "kOnlyPhoneSupport"},
      {245, "878", "Universal Personal Telecommunication Service (UPT)", "878", "##############################",
       "kOnlyPhoneSupport"},
  };
  for (const Row& r : rows) {
    const char* const* g = globalCountryArray[r.index];
    EXPECT_STREQ(g[0], r.code) << r.index;
    EXPECT_STREQ(g[1], r.name) << r.index;
    EXPECT_STREQ(g[2], r.id) << r.index;
    EXPECT_STREQ(g[3], r.format) << r.index;
    EXPECT_STREQ(g[4], r.support) << r.index;
  }
}

TEST_F(CountryTableTest, LookUpsByIndexAndByID) {
  CountrySourceData* t = CountrySourceData::sharedSourceData();
  EXPECT_EQ(t, CountrySourceData::sharedSourceData());
  EXPECT_EQ(t->count(), 246);
  EXPECT_EQ(*t->getCountryCodeByCountryID("1_1"), "1");
  EXPECT_EQ(*t->getCountryNameByCountryID("1_1"), "Canada");
  EXPECT_EQ(*t->getCountryNameByCountryID(USCountryCode), "United States of America");
  EXPECT_EQ(t->getCountryCodeByCountryID("9999"), nullptr);
  EXPECT_EQ(t->getCountryCodeByCountryID(VZCountryCode), nullptr);
  EXPECT_EQ(*t->getCountryIndexByCountryID("44"), 220);
  EXPECT_EQ(t->getCountryIndexByCountryID("x"), std::nullopt);
  EXPECT_EQ(*t->getCountryNameByIndex(227), "Vatican City State");
  EXPECT_EQ(*t->getCountryIDByIndex(227), "39");  // Italy is 39_1
  EXPECT_EQ(t->getCountryNameByIndex(246), nullptr);
  EXPECT_EQ(t->getCountryNameByIndex(uint32_t(-1)), nullptr);
  EXPECT_EQ(CountrySourceData::getDefaultCountryFormat(), std::string(30, '#'));

  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"1_1;44;xyz", "1;44;xyz"}, {"", ""}, {"599_4", "5999"}, {";", ";"}};
  for (const Case& c : cases) {
    const std::string in = c.in;
    EXPECT_EQ(ConvertIDToCode(&in), std::optional<std::string>(c.out)) << c.in;
  }
  EXPECT_EQ(ConvertIDToCode(nullptr), std::nullopt);
}

TEST_F(CountryTableTest, FlagsAreCutOffTheMainThreadAndAnnouncedOnIt) {
  CountrySourceData::setHideRealFlagCountryList("44;1_1");
  CountrySourceData* t = CountrySourceData::sharedSourceData();
  EXPECT_FALSE(t->isReady());
  EXPECT_EQ(t->getCountryImageByCountryID("xyz"), nullptr);  // not even the generic flag yet
  EXPECT_EQ(t->getDefaultCountryImage(), nullptr);
  EXPECT_EQ(t->getCountryImageByIndex(0), nullptr);

  const std::thread::id announced = WaitForFlags(t);
  ASSERT_TRUE(t->isReady());
  EXPECT_EQ(announced, std::this_thread::get_id());
  EXPECT_NE(t->cut_thread_id(), std::this_thread::get_id());
  EXPECT_NE(t->cut_thread_id(), std::thread::id());

  auto flag = t->getCountryImageByIndex(5);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->size(), (platform::gfx::Size{3, 3}));  // one point lower than the stored 3 x 4
  EXPECT_EQ(flag->pixels().PixelAt(1, 1), FlagColour(5));
  // The services past the last flag share the generic one.
  EXPECT_EQ(t->getCountryImageByIndex(240)->pixels().PixelAt(1, 1), FlagColour(235));
  EXPECT_EQ(t->getCountryImageByCountryID("xyz")->pixels().PixelAt(1, 1), FlagColour(235));
  EXPECT_EQ(t->getDefaultCountryImage()->pixels().PixelAt(0, 0), FlagColour(235));
  // Hidden flags are the resource's.
  EXPECT_TRUE(t->isFlagNeedToHideForCountryIndex(38));
  EXPECT_FALSE(t->isFlagNeedToHideForCountryIndex(221));
  auto canada = t->getCountryImageByCountryID("1_1");
  EXPECT_EQ(canada->size(), (platform::gfx::Size{5, 5}));
  EXPECT_EQ(canada->pixels().PixelAt(2, 2), kHidden);
  EXPECT_EQ(t->getCountryImageByCountryID("1")->pixels().PixelAt(1, 1), FlagColour(221));
  EXPECT_EQ(t->getHideCountryFlagImage()->size(), (platform::gfx::Size{5, 6}));
}

TEST_F(CountryTableTest, AMissingStripStillMakesTheTableReady) {
  CountrySourceData::SetResourceFolder(folder_ + "/nowhere");
  CountrySourceData* t = CountrySourceData::sharedSourceData();
  WaitForFlags(t);
  EXPECT_TRUE(t->isReady());
  auto flag = t->getImageByIndex(0);
  ASSERT_NE(flag, nullptr);
  EXPECT_FALSE(flag->IsValid());
}

TEST_F(CountryTableTest, TheBuiltPicturesGiveEveryRowAFlag) {
  const char* app = std::getenv("QVX_APP_DIR");
  if (!app) GTEST_SKIP() << "no application folder";
  CountrySourceData::SetResourceFolder(std::string(app) + "/widgetkit.resources");
  CountrySourceData* t = CountrySourceData::sharedSourceData();
  WaitForFlags(t);
  ASSERT_TRUE(t->isReady());
  auto first = t->getImageByIndex(0), generic = t->getDefaultCountryImage();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), (platform::gfx::Size{16, 10}));
  EXPECT_EQ(first->pixels().PixelAt(8, 5).a, 255);
  EXPECT_NE(first->pixels().PixelAt(8, 5), generic->pixels().PixelAt(8, 5));
}

TEST(CountrySplitTest, AnImageIsCutIntoEqualParts) {
  platform::gfx::Image strip(6, 2);
  for (int x = 0; x < 6; ++x) strip.SetPixel(x, 0, Pixel{uint8_t(x), 0, 0, 255});
  auto parts = CountrySourceData::splitNSImageToNCopy_Count(platform::ui::ViewImage::FromImage(strip), 3);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[2]->size(), (platform::gfx::Size{2, 2}));
  EXPECT_EQ((*parts)[2]->pixels().PixelAt(1, 0).r, 5);
  EXPECT_FALSE(CountrySourceData::splitNSImageToNCopy_Count(nullptr, 3));
}

}  // namespace
