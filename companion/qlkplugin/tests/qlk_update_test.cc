#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkplugin/qlk_gpc.h"
#include "companion/qlkplugin/qlk_installer.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"

namespace fs = std::filesystem;

namespace {

void WriteBundle(const std::string& path, const std::string& version) {
  WriteText(path + "/Contents/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>com.example.x</string>"
            "<key>CFBundleVersion</key><string>" +
                version + "</string></dict></plist>\n");
}

std::string Item(const std::string& name, const std::string& version, int packSize = 10) {
  return name + ";" + name + ".7z;;" + version + ";0;" + std::to_string(packSize) + ";;;;;;sha256;";
}

class QlkUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    docshow_ = std::make_unique<QLKDocshow>(QLKValue::Dictionary{{"gpcproductversion", "1"}});
    ASSERT_TRUE(docshow_->installPath().has_value());
    folder = *docshow_->installPath();
  }
  // Which of the items (by file name) the check wants downloaded.
  std::vector<std::string> Check(const std::vector<std::string>& items, bool backward) {
    QLKGpcSection section("[S]");
    for (const auto& attrs : items) {
      auto item = std::make_shared<QLKGpcFileItem>();
      EXPECT_TRUE(item->parse(attrs, nullptr)) << attrs;
      section.items().push_back(item);
    }
    section.setInstallPath(folder);
    const bool any = section.checkItemsNeedUpdate(backward);
    std::vector<std::string> names;
    uint64_t total = 0;
    for (const auto& i : section.downloadItems()) {
      names.push_back(i->fileName());
      total += i->packSize();
    }
    EXPECT_EQ(any, !names.empty());
    EXPECT_EQ(section.downloadSize(), total);
    return names;
  }
  bool Needs(const std::string& attrs, bool backward) { return Check({attrs}, backward).size() == 1; }

  PluginTestEnv env;
  std::unique_ptr<QLKDocshow> docshow_;
  std::string folder;
};

TEST_F(QlkUpdateTest, BundleVersionsInExactAndBackwardCompatibleModes) {
  struct Case {
    const char* installed;  // null: nothing installed
    const char* manifest;
    bool exact;       // download in exact mode
    bool backward;    // download in backward-compatible mode
  } cases[] = {
      {"2.0", "2,0", false, false},
      {"2.0.1", "2,0", true, true},
      {"1.0.0.4", "1,0,0,4", false, false},
      {"1.0.0.5", "1,0,0,4", true, false},  // installed newer
      {"1.0.0.3", "1,0,0,4", true, true},
      {"1 .0.0.4", "1.0.0.4", false, false},  // exact mode drops spaces
      {nullptr, "1.0", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installed ? c.installed : "none") + " vs " + c.manifest);
    fs::remove_all(folder + "/P.app");
    if (c.installed) WriteBundle(folder + "/P.app", c.installed);
    EXPECT_EQ(Needs(Item("P.app", c.manifest), false), c.exact);
    EXPECT_EQ(Needs(Item("P.app", c.manifest), true), c.backward);
  }
  // Every bundle-like kind reads Contents/Info.plist.
  for (const char* name : {"B.bundle", "F.framework", "I.pkg", "S.osax"}) {
    WriteBundle(folder + "/" + name, "3.1");
    EXPECT_FALSE(Needs(Item(name, "3,1"), false)) << name;
  }
  // An installed package without a readable version is fetched again.
  fs::create_directories(folder + "/J.pkg");
  EXPECT_TRUE(Needs(Item("J.pkg", "1"), false));
  EXPECT_TRUE(env.Logged("2 Need download: J.pkg      remote: 1, local:      "));
  EXPECT_TRUE(env.Logged("2 Need download: P.app      remote: 1.0, local: NA     "));
  EXPECT_TRUE(env.Logged("2 checkItemsNeedUpdate, isBackwardCompatible: 1"));
}

TEST_F(QlkUpdateTest, LibraryLinkStates) {
  const std::string link = folder + "/libx.dylib";
  WriteText(folder + "/libx-1.0.dylib", "old");
  ASSERT_EQ(symlink("libx-1.0.dylib", link.c_str()), 0);
  EXPECT_FALSE(Needs(Item("libx.dylib", "1,0"), false));
  EXPECT_TRUE(Needs(Item("libx.dylib", "1.1"), false));
  EXPECT_TRUE(env.Logged("2 Need download: libx.dylib      remote: 1.1, local: 1.0     "));
  EXPECT_TRUE(Needs(Item("libx.dylib", "1.1"), true));
  EXPECT_FALSE(Needs(Item("libx.dylib", "0.9"), true));  // installed newer
  EXPECT_TRUE(Needs(Item("libx.dylib", "0.9"), false));

  // An absolute link counts as well.
  fs::remove(link);
  ASSERT_EQ(symlink((folder + "/libx-1.0.dylib").c_str(), link.c_str()), 0);
  EXPECT_FALSE(Needs(Item("libx.dylib", "1.0"), false));

  struct Case {
    const char* what;
    std::string reason;
  } cases[] = {
      {"plain", "Dylib file is not a symbolic link when checking dylib update. Update it"},
      {"dangling",
       "Symbolic link point to a non-exists file when checking dylib update. Update it. " + folder + "/libx-0.1.dylib"},
      {"missing", "Symbolic link file not exists when checking dylib update. Update it. " + link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(link);
    if (std::string(c.what) == "plain") WriteText(link, "lib");
    if (std::string(c.what) == "dangling") {
      ASSERT_EQ(symlink("libx-0.1.dylib", link.c_str()), 0);
    }
    EXPECT_TRUE(Needs(Item("libx.dylib", "1.0"), false));
    EXPECT_TRUE(env.Logged("2 Need download: libx.dylib      remote: 1.0, local: NA     " + c.reason));
  }
}

TEST_F(QlkUpdateTest, UnsupportedKindIsDownloadedAndSizesAddUp) {
  env.Save("LC_ALL", "en_US.UTF-8");
  WriteBundle(folder + "/Q.bundle", "5");
  const std::vector<std::string> need =
      Check({Item("tool.zip", "1", 1000), Item("Q.bundle", "5", 7), Item("R.bundle", "1", 2500)}, false);
  EXPECT_EQ(need, (std::vector<std::string>{"tool.zip", "R.bundle"}));
  EXPECT_TRUE(env.Logged("8 File type not supported: tool.zip"));
  EXPECT_TRUE(env.Logged("2 Need download: tool.zip      remote: 1, local: NA     File type not supported"));
  EXPECT_TRUE(env.Logged("2 Total download size: 3,500 Byte"));
}

struct Outcome {
  int completes = 0;
  std::vector<TNDRError> errors;
};

TEST_F(QlkUpdateTest, ActiveSectionFromTheParameters) {
  struct Case {
    QLKValue::Dictionary params;
    const char* message;
  } cases[] = {
      {{{"gpcproductversion", "1"}},
       "Can not get section name when updateActiveSectionWithCompleteHandler. Probably missing docshow param: "
       "gpcactiveinisection"},
      {{{"gpcproductversion", "1"}, {"gpcactiveinisection", "Playback"}},
       "Can not get active section. Probably param value incorrect for key gpcactiveinisection: Playback"},
  };
  for (const Case& c : cases) {
    QLKGpc gpc;
    ASSERT_TRUE(gpc.parseGpcIni("[Tandor]\nFile1=\"" + Item("P.app", "1") + "\"\n", nullptr));
    gpc.setDocshow(std::make_unique<QLKDocshow>(c.params));
    Outcome o;
    gpc.updateActiveSectionWithCompleteHandler([&o] { ++o.completes; }, [&o](const TNDRError& e) { o.errors.push_back(e); },
                                               nullptr);
    EXPECT_EQ(o.completes, 0);
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.errors[0].domain, QLKParamErrorDomain);
    EXPECT_EQ(o.errors[0].code, 3);
    EXPECT_EQ(o.errors[0].localizedDescription, c.message);
    EXPECT_TRUE(gpc.installer().executingDownloads().empty());
  }

  // Everything current: complete before the call returns.
  WriteBundle(folder + "/P.app", "1");
  QLKGpc gpc;
  ASSERT_TRUE(gpc.parseGpcIni("[Tandor]\nFile1=\"" + Item("P.app", "1") + "\"\n", nullptr));
  gpc.setDocshow(std::make_unique<QLKDocshow>(
      QLKValue::Dictionary{{"gpcproductversion", "1"}, {"gpcactiveinisection", "Tandor"}}));
  Outcome o;
  gpc.updateActiveSectionWithCompleteHandler([&o] { ++o.completes; }, [&o](const TNDRError& e) { o.errors.push_back(e); },
                                             nullptr);
  EXPECT_EQ(o.completes, 1);
  EXPECT_TRUE(o.errors.empty());
  EXPECT_TRUE(env.Logged("2 Don't need any update"));
  EXPECT_EQ(gpc.sections().at("[Tandor]")->installPath(), folder);
}

TEST_F(QlkUpdateTest, ComparisonModeByMainComponent) {
  struct Case {
    const char* component;
    bool backward;
  } cases[] = {{"QVXPFW.bundle", true}, {"x/qvxpfw.bundle;y", true}, {"qvxpfw", false}, {"", false}};
  for (const Case& c : cases) {
    QLKGpc gpc;
    gpc.setDocshow(std::make_unique<QLKDocshow>(
        QLKValue::Dictionary{{"gpcproductversion", "1"}, {"gpccomponentname", c.component}}));
    EXPECT_EQ(gpc.isBackwardCompatibleWhenUpdate(), c.backward) << c.component;
  }
}

}  // namespace
