#include "widgetkit/country_menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/preferences.h"
#include "platform/base/run_loop.h"
#include "platform/base/tests/scratch_env.h"
#include "platform/gfx/fixed_text_measurer.h"

namespace {

class CountryMenuTest : public platform::testing::ScratchEnvTest {
 protected:
  void SetUp() override {
    ScratchEnvTest::SetUp();
    CountrySourceData::ResetForTesting();
    CountrySourceData::SetResourceFolder(root_ + "/none");
    CountryMenu::SetPreferencesId("com.qvx.widgettest");
  }
  void TearDown() override {
    CountrySourceData::ResetForTesting();
    ScratchEnvTest::TearDown();
  }
  static std::vector<std::string> Keys(const CountryMenu& m, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) {
      const CountryMenuItem* e = m.entry(i);
      out.push_back(!e ? "-" : e->key ? *e->key : "#");
    }
    return out;
  }
  static void Store(int id, const std::vector<std::string>& ids) {
    ASSERT_TRUE(platform::Preferences("com.qvx.widgettest").SetStringArray("RecentlyUsedLocations_" + std::to_string(id), ids));
  }
  static std::vector<std::string> Stored(int id) {
    return platform::Preferences("com.qvx.widgettest")
        .GetStringArray("RecentlyUsedLocations_" + std::to_string(id))
        .value_or(std::vector<std::string>{"(none)"});
  }
};

TEST_F(CountryMenuTest, TheRecentListKeepsFiveAndPersists) {
  CountryMenu m(2);
  m.initMenuItems();
  EXPECT_FALSE(m.hasRecentlyLocations());
  EXPECT_EQ(m.menu().item(0).title, "All locations");
  EXPECT_EQ(m.count(), 1 + 246);

  m.setItemSelectedByCountryID("33");
  // The header, the choice, a separator, then the rest as before.
  EXPECT_EQ(Keys(m, 0, 4), (std::vector<std::string>{"#", "33", "-", "#"}));
  EXPECT_EQ(m.menu().item(0).title, "Recently used locations");
  EXPECT_FALSE(m.menu().IsItemEnabled(0));
  EXPECT_EQ(m.menu().item(3).title, "All locations");
  EXPECT_EQ(Stored(2), (std::vector<std::string>{"33"}));

  for (const char* id : {"44", "49", "81", "86", "91"}) m.setItemSelectedByCountryID(id);
  EXPECT_EQ(m.recently_used(), (std::vector<std::string>{"91", "86", "81", "49", "44"}));
  EXPECT_EQ(Keys(m, 0, 8), (std::vector<std::string>{"#", "91", "86", "81", "49", "44", "-", "#"}));

  m.setItemSelectedByCountryID("81");  // third: moves to the front, once
  EXPECT_EQ(Keys(m, 0, 8), (std::vector<std::string>{"#", "81", "91", "86", "49", "44", "-", "#"}));
  EXPECT_EQ(Stored(2), (std::vector<std::string>{"81", "91", "86", "49", "44"}));
  EXPECT_EQ(m.count(), 1 + 5 + 1 + 1 + 246);

  CountryMenu again(2);
  again.initMenuItems();
  EXPECT_TRUE(again.hasRecentlyLocations());
  EXPECT_EQ(Keys(again, 0, 8), (std::vector<std::string>{"#", "81", "91", "86", "49", "44", "-", "#"}));
  CountryMenu other_use(4);  // each use keeps its own list
  other_use.initMenuItems();
  EXPECT_FALSE(other_use.hasRecentlyLocations());
}

TEST_F(CountryMenuTest, AStoredListOfEightShowsFiveOrSixWithInternalCalls) {
  Store(1, {"33", "44", "49", "xx", "81", "86", "91", "999"});
  CountryMenu plain(1);
  plain.initMenuItems();
  EXPECT_EQ(Keys(plain, 0, 8), (std::vector<std::string>{"#", "33", "44", "49", "81", "86", "-", "#"}));
  CountryMenu internal(1);
  const std::string filter = "all";
  internal.initMenuItemsWithAppValueID_flitrationString_isInternalCall_withName(1, &filter, true, nullptr);
  // "xx" is no country and is not counted; "999" would be the seventh.
  EXPECT_EQ(Keys(internal, 0, 10), (std::vector<std::string>{"#", "33", "44", "49", "81", "86", "91", "-", "#", "999"}));
  EXPECT_EQ(internal.entry(9)->name, "Internal");
}

TEST_F(CountryMenuTest, FiltersAndTextMessageUse) {
  for (const char* all : {"all", "All;33", "xALLx"}) {
    CountryMenu m(1);
    const std::string f = all;
    m.initMenuItemsWithAppValueID_flitrationString(1, &f);
    EXPECT_EQ(m.count(), 247) << all;
  }
  const std::string f = "33;1;999";
  CountryMenu plain(1);
  plain.initMenuItemsWithAppValueID_flitrationString(1, &f);
  EXPECT_EQ(Keys(plain, 0, plain.count()), (std::vector<std::string>{"#", "33", "1", "999"}));
  EXPECT_EQ(plain.entry(3)->name, "999");
  const std::string& title = plain.menu().item(3).title;
  EXPECT_EQ(title.substr(title.size() - 4), "+999");
  CountryMenu internal(1);
  const std::string name = "Office";
  internal.initMenuItemsWithAppValueID_flitrationString_isInternalCall_withName(1, &f, true, &name);
  EXPECT_EQ(Keys(internal, 0, internal.count()), (std::vector<std::string>{"#", "999", "33", "1"}));
  EXPECT_EQ(internal.entry(1)->name, "Office");

  CountryMenu sms(3);
  sms.initMenuItemsWithAppValueID_flitrationString_isInternalCall_withName(3, nullptr, true, nullptr);
  EXPECT_EQ(sms.count(), 1 + 93);  // no internal entry, only text-message countries
  for (int i = 1; i < sms.count(); ++i)
    EXPECT_EQ(*CountrySourceData::sharedSourceData()->getCountrySupportByCountryID(*sms.entry(i)->key),
              "kSMSPhoneAllSupport");
}

TEST_F(CountryMenuTest, TitlesCutLongNamesAndAlignTheCodes) {
  platform::gfx::FixedTextMeasurer fixed;  // 6.5 points a character at 13
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  bool tip = true;
  const std::string t = CountryMenu::getMenuTitleByCountryName_countryCode_shouldShowToolTip("France", "33", &tip);
  EXPECT_FALSE(tip);
  EXPECT_EQ(t.substr(0, 6), "France");
  EXPECT_EQ(t.substr(t.size() - 4), "\t+33");
  EXPECT_GE(fixed.Width(t.substr(0, t.size() - 3), {"", 13}), 195);
  const std::string long_name = "International Telecommunications Public Correspondence Service (ITPCS) trial";
  const std::string cut = CountryMenu::getMenuTitleByCountryName_countryCode_shouldShowToolTip(long_name, "991", &tip);
  EXPECT_TRUE(tip);
  EXPECT_EQ(cut, long_name.substr(0, 27) + "...+991");  // 27 characters are 175.5 points
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
  EXPECT_EQ(CountryMenu::fourCharactersCountryCodeString().substr(0, 16), ";1684;1264;1268;");
  EXPECT_NE(CountryMenu::fourCharactersCountryCodeString().find(";5999;"), std::string::npos);
}

TEST_F(CountryMenuTest, ThePopUpButtonStartsOnTheUnitedStatesOrTheLastChoice) {
  CountryPopupButton b(platform::gfx::Rect(0, 0, 200, 24), 5);
  EXPECT_EQ(b.getSelectedItemCountryID(), std::optional<std::string>("1"));
  EXPECT_EQ(b.getSelectedItemCountryCode(), std::optional<std::string>("1"));
  EXPECT_EQ(b.getSelectedItemCountryFormat(), std::optional<std::string>("(###) ###-####"));
  EXPECT_TRUE(b.isCountryCodeInList("44"));
  EXPECT_FALSE(b.isCountryCodeInList("9999"));
  b.setItemSelectedByCountryCode("44");
  int actions = 0;
  b.action = [&](platform::ui::Control&) { ++actions; };
  b.addToRecentlyUsedList();
  EXPECT_EQ(actions, 1);  // the remembered choice is shown as chosen
  EXPECT_EQ(b.selected_index(), 1);
  EXPECT_EQ(Stored(5), (std::vector<std::string>{"44"}));
  CountryPopupButton next(platform::gfx::Rect(0, 0, 200, 24), 5);
  EXPECT_EQ(next.getSelectedItemCountryID(), std::optional<std::string>("44"));
}

TEST_F(CountryMenuTest, FlagsReachAMenuBuiltBeforeTheyWereCut) {
  CountryPopupButton b(platform::gfx::Rect(0, 0, 200, 24), 6);
  CountryMenu* m = b.countryMenu();
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(CountrySourceData::sharedSourceData()->isReady());
  EXPECT_EQ(m->menu().item(1).image, nullptr);
  platform::ScopedObserver stop(platform::NotificationCenter::Default(), kImageReadyNotification,
                                [](const platform::Notification&) { platform::RunLoop::Current().Stop(); });
  platform::ScopedTimer guard(platform::RunLoop::Current(), std::chrono::seconds(30), {},
                              [] { platform::RunLoop::Current().Stop(); });
  platform::RunLoop::Current().Run();
  ASSERT_TRUE(CountrySourceData::sharedSourceData()->isReady());
  EXPECT_NE(m->menu().item(1).image, nullptr);
  EXPECT_EQ(m->menu().item(0).image, nullptr);  // the header has none
}

}  // namespace
