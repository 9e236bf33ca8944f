#include "gpc/pluginext/casl_helper.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/scoped_env.h"
#include "platform/ui/modal.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

class CaslHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "casl_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    config_.emplace("XDG_CONFIG_HOME", (dir_ / "config").c_str());
    platform::paths::ResetForTesting();
    ui::ResetAlertsForTesting();
  }
  void TearDown() override {
    ui::ResetAlertsForTesting();
    platform::paths::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    config_.reset();
    fs::remove_all(dir_);
  }
  std::string PrefFile() const { return (dir_ / "config" / "qvxplayer" / CaslHelper::kPreferenceFileName).string(); }
  void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The titles of the windows shown so far.
  static std::vector<std::string> Shown() {
    std::vector<std::string> titles;
    for (const auto& a : ui::ShownAlertsForTesting()) titles.push_back(a.title);
    return titles;
  }
  static void Press(int button) { ui::ScriptAlertForTesting(ui::ScriptedAlertStep{{button, false}, platform::Duration(0), nullptr}); }

  fs::path dir_;
  std::optional<ScopedEnv> config_;
};

std::string XmlPlist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

constexpr const char* kAgreement = "Service Agreement";
constexpr const char* kDecline = "Decline the Service Agreement";

}  // namespace

TEST_F(CaslHelperTest, RegionIsTheLocaleTerritory) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    bool canada;
  } cases[] = {
      {"en_CA.UTF-8", nullptr, nullptr, true},
      {"fr_CA", nullptr, nullptr, true},
      {"fr_CA@euro", nullptr, nullptr, true},
      {"en_US.UTF-8", nullptr, "en_CA.UTF-8", false},  // LC_ALL wins
      {"ca_ES.UTF-8", nullptr, nullptr, false},          // Catalan is no region
      {"C", nullptr, nullptr, false},
      {"", "en_CA.UTF-8", "en_US.UTF-8", true},          // empty counts as unset
      {nullptr, nullptr, "en_CA.UTF-8", true},
      {nullptr, nullptr, "en_CAN", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
    EXPECT_EQ(CaslHelper::isCanadaRegion(), c.canada)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST_F(CaslHelperTest, OutsideCanadaNothingIsShownWhateverTheFlag) {
  ScopedEnv all("LC_ALL", "en_US.UTF-8");
  for (const char* body : {"", "<dict><key>casl_accepted_flag</key><false/></dict>"}) {
    if (*body) Write(PrefFile(), XmlPlist(body));
    CaslHelper helper;
    EXPECT_FALSE(helper.checkAndShowAlert());
    EXPECT_TRUE(Shown().empty());
  }
}

TEST_F(CaslHelperTest, AcceptStoresTheFlagInThePreferencesFolderAndIsNotAskedAgain) {
  ScopedEnv all("LC_ALL", "en_CA.UTF-8");
  {
    CaslHelper helper;
    Press(1);
    EXPECT_FALSE(helper.checkAndShowAlert());
    EXPECT_EQ(Shown(), std::vector<std::string>{kAgreement});
    EXPECT_FALSE(helper.alertWindow()->IsVisible());
    EXPECT_EQ(helper.preferencePath(), PrefFile());
  }
  // Written as a dictionary holding the boolean, and nothing left beside it.
  {
    std::ifstream in(PrefFile(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<key>casl_accepted_flag</key>"), std::string::npos) << text;
    EXPECT_NE(text.find("<true/>"), std::string::npos) << text;
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(fs::path(PrefFile()).parent_path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u);
  }
  CaslHelper again;
  EXPECT_FALSE(again.checkAndShowAlert());
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(CaslHelperTest, StoredFlagReadsOnlyATrueNumberInADictionary) {
  // A binary property list written by hand: {"casl_accepted_flag": true}.
  const std::string binaryTrue = std::string("bplist00", 8) +
      std::string("\xD1\x01\x02", 3) +                                   // dict, key 1, value 2
      std::string("\x5F\x10\x12", 3) + "casl_accepted_flag" +            // ASCII string, 18 bytes
      std::string("\x09", 1) +                                           // true
      std::string("\x08\x0B\x20", 3) +                                   // offsets
      std::string("\x00\x00\x00\x00\x00\x00\x01\x01", 8) +               // offset and ref sizes
      std::string("\x00\x00\x00\x00\x00\x00\x00\x03", 8) +               // objects
      std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8) +               // top object
      std::string("\x00\x00\x00\x00\x00\x00\x00\x21", 8);                // offset table at 33
  struct Case {
    std::string bytes;
    bool accepted;
  } cases[] = {
      {XmlPlist("<dict><key>casl_accepted_flag</key><true/></dict>"), true},
      {XmlPlist("<dict><key>casl_accepted_flag</key><integer>1</integer></dict>"), true},
      {XmlPlist("<dict><key>casl_accepted_flag</key><real>0.5</real></dict>"), true},
      {binaryTrue, true},
      {XmlPlist("<dict><key>casl_accepted_flag</key><false/></dict>"), false},
      {XmlPlist("<dict><key>casl_accepted_flag</key><integer>0</integer></dict>"), false},
      {XmlPlist("<dict><key>casl_accepted_flag</key><string>YES</string></dict>"), false},
      {XmlPlist("<dict><key>casl_accepted</key><true/></dict>"), false},
      {XmlPlist("<array><true/></array>"), false},
      {"casl_accepted_flag = true", false},
      {"", false},
  };
  CaslHelper helper;
  for (const Case& c : cases) {
    Write(PrefFile(), c.bytes);
    EXPECT_EQ(helper.getAcceptedFlag(), c.accepted) << c.bytes;
  }
  fs::remove(PrefFile());
  fs::create_directories(PrefFile());
  EXPECT_FALSE(helper.getAcceptedFlag());
}

TEST_F(CaslHelperTest, NonNumberFlagStillAsksAndAcceptReplacesTheFile) {
  ScopedEnv all("LC_ALL", "fr_CA.UTF-8");
  Write(PrefFile(), XmlPlist("<dict><key>casl_accepted_flag</key><string>true</string><key>other</key><true/></dict>"));
  CaslHelper helper;
  Press(1);
  EXPECT_FALSE(helper.checkAndShowAlert());
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_TRUE(helper.getAcceptedFlag());
  std::ifstream in(PrefFile());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("other"), std::string::npos);
}

TEST_F(CaslHelperTest, CancelThenCancelDeclinesAndStoresNothing) {
  ScopedEnv all("LC_ALL", "en_CA.UTF-8");
  CaslHelper helper;
  Press(2);
  Press(2);
  EXPECT_TRUE(helper.checkAndShowAlert());
  EXPECT_EQ(Shown(), (std::vector<std::string>{kAgreement, kDecline}));
  EXPECT_FALSE(helper.alertWindow()->IsVisible());
  EXPECT_FALSE(helper.declineWindow()->IsVisible());
  EXPECT_FALSE(fs::exists(PrefFile()));
}

TEST_F(CaslHelperTest, BackReturnsToTheAgreementUntilAcceptOrASecondCancel) {
  ScopedEnv all("LC_ALL", "en_CA.UTF-8");
  {
    CaslHelper helper;
    for (int b : {2, 1, 2, 1, 1}) Press(b);  // Cancel, Back, Cancel, Back, Accept
    EXPECT_FALSE(helper.checkAndShowAlert());
    EXPECT_EQ(Shown(), (std::vector<std::string>{kAgreement, kDecline, kAgreement, kDecline, kAgreement}));
    EXPECT_TRUE(helper.getAcceptedFlag());
  }
  ASSERT_TRUE(CaslHelper().removeAcceptedFlag());
  ui::ResetAlertsForTesting();
  CaslHelper helper;
  for (int b : {2, 1, 2, 2}) Press(b);  // Cancel, Back, Cancel, Cancel
  EXPECT_TRUE(helper.checkAndShowAlert());
  EXPECT_EQ(Shown(), (std::vector<std::string>{kAgreement, kDecline, kAgreement, kDecline}));
  EXPECT_FALSE(helper.getAcceptedFlag());
}

TEST_F(CaslHelperTest, CloseBoxActsAsCancelOfItsWindow) {
  ScopedEnv all("LC_ALL", "en_CA.UTF-8");
  CaslHelper helper;
  auto closeBox = [](ui::Window* w) {
    ui::ScriptAlertForTesting(ui::ScriptedAlertStep{{1, false}, platform::Duration(0), [w] { w->BackendCloseRequested(); }});
  };
  // The agreement's close box leads to the decline window, not a decline;
  // Back there returns; the decline window's close box then declines.
  closeBox(helper.alertWindow());
  Press(1);
  closeBox(helper.alertWindow());
  closeBox(helper.declineWindow());
  EXPECT_TRUE(helper.checkAndShowAlert());
  EXPECT_EQ(Shown(), (std::vector<std::string>{kAgreement, kDecline, kAgreement, kDecline}));
  EXPECT_FALSE(fs::exists(PrefFile()));
  EXPECT_TRUE(helper.windowShouldClose(helper.alertWindow()));
}

TEST_F(CaslHelperTest, WindowsAreModalPanelsWithTheirButtons) {
  CaslHelper english;
  EXPECT_EQ(english.alertWindow()->level(), ui::WindowLevelForKey(ui::kModalPanelWindowLevelKey));
  EXPECT_EQ(english.declineWindow()->level(), ui::WindowLevelForKey(ui::kModalPanelWindowLevelKey));
  EXPECT_EQ(english.acceptButton()->title(), "Accept");
  EXPECT_EQ(english.backButton()->title(), "Back");
  EXPECT_EQ(english.declineCancelButton()->title(), "Cancel");
  CaslHelper french(std::string("French"));
  EXPECT_EQ(french.acceptButton()->title(), "Accepter");
  CaslHelper unknown(std::string("Klingon"));  // no such windows: English
  EXPECT_EQ(unknown.alertWindow()->title(), kAgreement);
  EXPECT_EQ(CaslHelper::formatKeyName(), "casl_accepted_flag");
}

TEST_F(CaslHelperTest, RemoveAcceptedFlag) {
  CaslHelper helper;
  EXPECT_TRUE(helper.removeAcceptedFlag());  // absent
  helper.setAcceptedFlag();
  ASSERT_TRUE(helper.getAcceptedFlag());
  EXPECT_TRUE(helper.removeAcceptedFlag());
  EXPECT_FALSE(fs::exists(PrefFile()));
  // A scratch path a test names is used instead of the preferences folder.
  helper.setPreferencePathForTesting((dir_ / "elsewhere.plist").string());
  helper.setAcceptedFlag();
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere.plist"));
  EXPECT_FALSE(fs::exists(PrefFile()));
}
