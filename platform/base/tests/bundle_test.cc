/*
 * Checks the Bundle class against a real bundle made by the build and against fake ones written
 * into the scratch folder. The real one exercises lookup, loading, calling and unloading of code,
 * and the fakes cover damaged or unusual Info.plist files. Loaded bundles are also found through a
 * registry that outlives a single Bundle object, so the fixture resets it after each test. An ELF
 * reader here looks at the library file itself, to confirm what it exports without relying on the
 * class under test.
 */
#include "platform/base/bundle.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "platform/base/tests/scratch_env.h"

namespace platform {
namespace {

// Must equal the identifier in the built bundle's own Info.plist. With a mismatch, the checks that
// expect FindLoaded to give null would pass without proving anything.
constexpr const char* kIdentifier = "com.qvx.tests.basetest";
const std::string kBundle = std::string(QVX_TEST_BUNDLE_DIR) + "/basetest.bundle";

using AddFn = int (*)(int, int);
using NameFn = const char* (*)();

// A file that cannot be opened gives an empty string, not an error, and DynamicSymbols then
// returns an empty set.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names defined in a 64-bit ELF object's dynamic symbol table.
std::set<std::string> DynamicSymbols(const std::string& path) {
  const std::string data = ReadAll(path);
  std::set<std::string> names;
  if (data.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr eh;
  // Headers and symbols are copied out with memcpy because their offsets in the string need not
  // suit the alignment of the ELF structs.
  std::memcpy(&eh, data.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return names;
  // Reads section header i. One that is out of range or cut off comes back all zero: its type is
  // then not SHT_DYNSYM, and as a string table its size of 0 makes the name check below reject
  // every symbol.
  auto section = [&](size_t i) {
    Elf64_Shdr sh{};
    const size_t off = eh.e_shoff + i * sizeof(Elf64_Shdr);
    if (i < eh.e_shnum && off + sizeof sh <= data.size()) std::memcpy(&sh, data.data() + off, sizeof sh);
    return sh;
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sh = section(i);
    if (sh.sh_type != SHT_DYNSYM || sh.sh_offset + sh.sh_size > data.size()) continue;
    const Elf64_Shdr strtab = section(sh.sh_link);
    // Only whole entries are read. With 24-byte symbols and a section of 60 bytes, offsets 0 and
    // 24 are taken, and 48 is not because 48 + 24 exceeds 60.
    for (size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, data.data() + sh.sh_offset + off, sizeof sym);
      // SHN_UNDEF marks names the library imports from elsewhere, which must not count as its
      // exports.
      if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strtab.sh_size) continue;
      const size_t at = strtab.sh_offset + sym.st_name;
      if (at >= data.size()) continue;
      // The name runs to its NUL byte; std::string keeps one after its data, so even an
      // unterminated table ends the read there.
      names.insert(std::string(data.c_str() + at));
    }
  }
  return names;
}

class BundleTest : public platform::testing::ScratchEnvTest {
 protected:
  void TearDown() override {
    // A bundle that FindLoaded adopted belongs to the registry, not to a test's local variable, so
    // without this reset it would still be found by the next test. The locals of the test body are
    // already destroyed when this runs.
    Bundle::ResetRegistryForTesting();
    ScratchEnvTest::TearDown();
  }

  // A bundle folder of our own making in the scratch folder.
  std::string MakeFakeBundle(const std::string& name, const std::string& info_plist) {
    const std::string dir = root_ + "/" + name + ".bundle";
    std::filesystem::create_directories(dir + "/Resources");
    // An empty info_plist means no Info.plist at all, not an empty one. The temporary stream
    // closes at the end of the statement, so the file is complete before Bundle::Open reads it.
    if (!info_plist.empty()) std::ofstream(dir + "/Info.plist") << info_plist;
    return dir;
  }

  // The extra text goes inside the dict after the identifier, so it must consist of whole key and
  // value pairs.
  static std::string InfoPlist(const std::string& extra) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.qvx.tests.fake</string>)" +
           extra + "</dict></plist>";
  }
};

TEST_F(BundleTest, InfoAndResources) {
  auto bundle = Bundle::Open(kBundle);
  ASSERT_NE(bundle, nullptr);
  EXPECT_FALSE(bundle->IsLoaded());
  // Path is expected with symbolic links resolved, so comparing with kBundle as written could fail
  // in a build folder reached through a link.
  EXPECT_EQ(bundle->Path(), std::filesystem::canonical(kBundle).string());
  EXPECT_EQ(bundle->ExecutablePath(), bundle->Path() + "/basetest.so");
  EXPECT_EQ(bundle->Identifier(), kIdentifier);
  EXPECT_EQ(bundle->Version(), "2.5.1");
  EXPECT_EQ(bundle->InfoValue("CFBundleName"), "basetest");
  EXPECT_FALSE(bundle->InfoValue("NoSuchKey"));

  EXPECT_EQ(bundle->ResourcesFolder(), bundle->Path() + "/Resources");
  const std::string greeting = bundle->ResourcePath("greeting.txt");
  ASSERT_EQ(greeting, bundle->Path() + "/Resources/greeting.txt");
  EXPECT_EQ(ReadAll(greeting), "hello from the resources\n");
  // Two of these lead out of Resources to the bundle's Info.plist, which does exist:
  // "x/../../Info.plist" steps into x, back to Resources, then up to the bundle. They must be
  // refused for where they lead, not for being missing.
  for (const char* bad : {"missing.txt", "", "../Info.plist", "x/../../Info.plist", "/etc/passwd"}) {
    EXPECT_EQ(bundle->ResourcePath(bad), "") << bad;
  }
}

TEST_F(BundleTest, CallsExportsAndHidesEverythingElse) {
  auto bundle = Bundle::Open(kBundle);
  ASSERT_NE(bundle, nullptr);
  auto add = bundle->GetFunctionAs<AddFn>("BaseTestAdd");  // loads on demand
  ASSERT_NE(add, nullptr) << bundle->LastError();
  EXPECT_TRUE(bundle->IsLoaded());
  EXPECT_EQ(add(2, 3), 5);
  auto name = bundle->GetFunctionAs<NameFn>("BaseTestName");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name(), "basetest");

  EXPECT_EQ(bundle->GetFunction("BaseTestHidden"), nullptr);
  EXPECT_NE(bundle->LastError().find("BaseTestHidden"), std::string::npos) << bundle->LastError();
  EXPECT_EQ(bundle->GetFunction("NoSuchFunction"), nullptr);
  // A plain dlsym on a library handle also searches the libraries it depends on and would find
  // strlen, so null here shows that Bundle narrows the search to its own code.
  EXPECT_EQ(bundle->GetFunction("strlen"), nullptr);  // a dependency's, not the bundle's
  EXPECT_EQ(bundle->GetFunction(""), nullptr);
  // RTLD_LOCAL: nothing of the bundle joins the global namespace.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "BaseTestAdd"), nullptr);

  // The two names that must be present also prove the table was read; with an empty set the check
  // for the hidden name would pass by itself.
  const auto symbols = DynamicSymbols(bundle->ExecutablePath());
  EXPECT_TRUE(symbols.count("BaseTestAdd"));
  EXPECT_TRUE(symbols.count("BaseTestName"));
  EXPECT_FALSE(symbols.count("BaseTestHidden"));
}

TEST_F(BundleTest, OpenNamedInFolder) {
  // The name works with or without its suffix. Each bundle is destroyed at the end of its round,
  // so the second round opens and loads afresh.
  for (const char* name : {"basetest", "basetest.bundle"}) {
    auto bundle = Bundle::OpenNamed(QVX_TEST_BUNDLE_DIR, name);
    ASSERT_NE(bundle, nullptr) << name;
    EXPECT_EQ(bundle->Identifier(), kIdentifier);
    EXPECT_TRUE(bundle->Load()) << bundle->LastError();
  }
  for (const char* name : {"nosuch", "", "..", "../testbundles/basetest"}) {
    EXPECT_EQ(Bundle::OpenNamed(QVX_TEST_BUNDLE_DIR, name), nullptr) << name;
  }
  EXPECT_EQ(Bundle::OpenNamed("", "basetest"), nullptr);
}

TEST_F(BundleTest, FindLoadedFollowsLoadAndUnload) {
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);
  auto bundle = Bundle::Open(kBundle);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);  // opened, not loaded
  ASSERT_TRUE(bundle->Load());
  // The very object the test holds is expected, not a second Bundle for the same folder.
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), bundle.get());
  EXPECT_EQ(Bundle::FindLoaded("com.qvx.tests.other"), nullptr);

  bundle->Unload();
  EXPECT_FALSE(bundle->IsLoaded());
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);

  ASSERT_NE(bundle->GetFunction("BaseTestAdd"), nullptr);  // loads again
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), bundle.get());
  // Destroying a bundle while it is loaded must also take it out of the lookup, or FindLoaded
  // would hand out a pointer to a dead object.
  bundle.reset();
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);
}

// Here the code is mapped by dlopen directly, with no Bundle involved, and FindLoaded has to
// recognise it by identifier and make a Bundle that the registry keeps.
TEST_F(BundleTest, FindLoadedAdoptsABundleLoadedElsewhere) {
  const std::string so = std::filesystem::canonical(kBundle).string() + "/basetest.so";
  void* raw = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);  // as another module's copy would
  ASSERT_NE(raw, nullptr) << dlerror();
  Bundle* found = Bundle::FindLoaded(kIdentifier);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->IsLoaded());
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), found);
  auto add = found->GetFunctionAs<AddFn>("BaseTestAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(40, 2), 42);
  // The loader counts references. This drops the test's own, and the call on the next line works
  // only because the registry's Bundle holds another.
  dlclose(raw);
  EXPECT_EQ(found->GetFunctionAs<AddFn>("BaseTestAdd")(1, 1), 2);  // still held by the registry

  Bundle::ResetRegistryForTesting();
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);
}

// A miss is remembered until an object is loaded or unloaded; it must never
// hide a bundle that arrives afterwards, by either way of loading.
TEST_F(BundleTest, ARememberedMissDoesNotHideALaterLoad) {
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);
  // Asked twice so that the second call can be answered from the remembered miss.
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);
  EXPECT_EQ(Bundle::FindLoaded("com.qvx.tests.other"), nullptr);

  const std::string so = std::filesystem::canonical(kBundle).string() + "/basetest.so";
  void* raw = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(raw, nullptr) << dlerror();
  Bundle* found = Bundle::FindLoaded(kIdentifier);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Bundle::FindLoaded("com.qvx.tests.other"), nullptr);
  // Both holds, the registry's and the raw handle's, have to go before the library is unmapped and
  // the next lookup can miss.
  Bundle::ResetRegistryForTesting();
  dlclose(raw);
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);

  auto bundle = Bundle::Open(kBundle);
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(bundle->Load());
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), bundle.get());
  bundle->Unload();
  // This miss is the one that the dlopen below has to overturn.
  EXPECT_EQ(Bundle::FindLoaded(kIdentifier), nullptr);
  // Loaded elsewhere while it was missed: the same object, mapped again.
  raw = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(raw, nullptr) << dlerror();
  EXPECT_NE(Bundle::FindLoaded(kIdentifier), nullptr);
  Bundle::ResetRegistryForTesting();
  dlclose(raw);
}

TEST_F(BundleTest, BrokenBundlesAreErrorsNotCrashes) {
  EXPECT_EQ(Bundle::Open(root_ + "/nothing.bundle"), nullptr);
  EXPECT_EQ(Bundle::Open(""), nullptr);
  // Failures come at two stages. Without a readable Info.plist whose top level is a dict, Open
  // itself gives null; with one, Open succeeds and trouble with the code shows only in Load and
  // LastError.
  EXPECT_EQ(Bundle::Open(MakeFakeBundle("noinfo", "")), nullptr);
  EXPECT_EQ(Bundle::Open(MakeFakeBundle("badinfo", "<plist><dict><key>x")), nullptr);
  EXPECT_EQ(Bundle::Open(MakeFakeBundle("arrayinfo", "<plist version=\"1.0\"><array/></plist>")), nullptr);
  std::ofstream(root_ + "/file.bundle") << "x";
  EXPECT_EQ(Bundle::Open(root_ + "/file.bundle"), nullptr);

  auto nocode = Bundle::Open(MakeFakeBundle("nocode", InfoPlist("")));
  ASSERT_NE(nocode, nullptr);
  EXPECT_EQ(nocode->Identifier(), "com.qvx.tests.fake");
  EXPECT_EQ(nocode->Version(), "");
  EXPECT_FALSE(nocode->Load());
  EXPECT_NE(nocode->LastError().find("nocode.so"), std::string::npos) << nocode->LastError();
  // GetFunction loads on demand, so it meets the same missing file and returns null.
  EXPECT_EQ(nocode->GetFunction("BaseTestAdd"), nullptr);
  EXPECT_FALSE(nocode->IsLoaded());

  std::ofstream(root_ + "/notelf.bundle/notelf.so");
  auto notelf = Bundle::Open(MakeFakeBundle("notelf", InfoPlist("")));
  ASSERT_NE(notelf, nullptr);
  EXPECT_FALSE(notelf->Load());
  EXPECT_FALSE(notelf->LastError().empty());

  // The executable must be a file of the bundle folder itself.
  auto escape = Bundle::Open(
      MakeFakeBundle("escape", InfoPlist("<key>CFBundleExecutable</key><string>../basetest.so</string>")));
  // A bad executable name does not stop Open: the information stays readable, while ExecutablePath
  // is empty and Load names the offending key.
  ASSERT_NE(escape, nullptr);
  EXPECT_EQ(escape->ExecutablePath(), "");
  EXPECT_FALSE(escape->Load());
  EXPECT_NE(escape->LastError().find("CFBundleExecutable"), std::string::npos);
}

TEST_F(BundleTest, ExecutableNamedByInfoPlist) {
  const std::string dir = MakeFakeBundle(
      "renamed", InfoPlist("<key>CFBundleExecutable</key><string>code.so</string>"
                           "<key>CFBundleShortVersionString</key><string>9.1</string>"
                           "<key>Build</key><integer>17</integer><key>Beta</key><true/>"));
  // The default name would be renamed.so, so loading works only if CFBundleExecutable is followed.
  std::filesystem::copy_file(kBundle + "/basetest.so", dir + "/code.so");
  auto bundle = Bundle::Open(dir);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->Version(), "9.1");
  // Values that are not strings come back as text: the integer 17 as "17" and the true element as
  // "true".
  EXPECT_EQ(bundle->InfoValue("Build"), "17");
  EXPECT_EQ(bundle->InfoValue("Beta"), "true");
  auto add = bundle->GetFunctionAs<AddFn>("BaseTestAdd");
  ASSERT_NE(add, nullptr) << bundle->LastError();
  EXPECT_EQ(add(1, 2), 3);
  // The identifier comes from the Info.plist beside the code: the same library as in basetest is
  // found here under the fake's identifier.
  EXPECT_EQ(Bundle::FindLoaded("com.qvx.tests.fake"), bundle.get());
}

}  // namespace
}  // namespace platform
