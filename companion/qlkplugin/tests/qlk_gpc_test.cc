/*
 * Tests the reading of a manifest and the checks on the packages it names. QLKGpc splits the text
 * into sections keyed by their bracketed header, and each File line becomes a QLKGpcFileItem made
 * from thirteen attributes parted by semicolons. An item is parsed first and given its package
 * bytes with setData; its digest and signature can then be checked and the package unpacked. A
 * malformed line ends the reading with an error, whereas a bad item is dropped and the reading
 * goes on.
 */
#include "companion/qlkplugin/qlk_gpc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"

namespace fs = std::filesystem;

namespace {

// attributes: name;pack;target;version;fileSize;packSize;action;update;fail;os;hash;algorithm;signature
const char kLine[] = "File1=\"libx.dylib;mac/libx.7z;T;2,1,0,3;1200;  34x;A;U;F;-5;ab12;sha256;c2ln\"";

TEST(QlkGpcManifest, ReadsSectionsItemsAndAttributes) {
  PluginTestEnv env;
  QLKGpc gpc;
  // Line ends are mixed on purpose: the first section uses CR LF, the second LF, and the last line
  // has none. A carriage return left over would show in the section's key.
  const std::string text = std::string("[Playback]\r\nCount=1\r\n") + kLine + "\r\n\r\n[Tandor]\nFile1=\"a.app;a.7z;;1;;;;;;;;;\"";
  TNDRError error;
  ASSERT_TRUE(gpc.parseGpcIni(text, &error)) << error.localizedDescription;
  ASSERT_EQ(gpc.sections().size(), 2u);
  auto& playback = gpc.sections().at("[Playback]");
  EXPECT_EQ(playback->sectionName(), "[Playback]");
  EXPECT_EQ(playback->count(), 1u);
  ASSERT_EQ(playback->items().size(), 1u);
  const QLKGpcFileItem& item = *playback->items()[0];
  EXPECT_EQ(item.fileName(), "libx.dylib");
  EXPECT_EQ(item.itemType(), QLKGpcFileItem::kDylib);
  EXPECT_EQ(item.packName(), "mac/libx.7z");
  EXPECT_EQ(item.target(), "T");
  // The manifest writes versions with commas, "2,1,0,3"; the item gives them back with dots.
  EXPECT_EQ(item.version(), "2.1.0.3");
  EXPECT_EQ(item.fileSize(), 1200u);
  // Read from "  34x": leading blanks are skipped and reading stops at the first character that is
  // no digit.
  EXPECT_EQ(item.packSize(), 34u);
  EXPECT_EQ(item.action(), "A");
  EXPECT_EQ(item.updateCtl(), "U");
  EXPECT_EQ(item.failCtl(), "F");
  // The manifest says -5. A negative number becomes 0 and does not wrap round to a huge unsigned
  // one.
  EXPECT_EQ(item.osVersion(), 0u);
  EXPECT_EQ(item.hashValue(), "ab12");
  EXPECT_EQ(item.algorithm(), "sha256");
  EXPECT_EQ(item.signature(), "c2ln");
  // The version goes in before the ending, so several versions of a library can lie side by side.
  EXPECT_EQ(item.dylibFullName(), "libx-2.1.0.3.dylib");
  ASSERT_EQ(gpc.sections().at("[Tandor]")->items().size(), 1u);
  // An empty size attribute reads as 0 and does not spoil the item.
  EXPECT_EQ(gpc.sections().at("[Tandor]")->items()[0]->fileSize(), 0u);

  // A later header of the same name starts that section afresh.
  ASSERT_TRUE(gpc.parseGpcIni("[Playback]\n", &error));
  EXPECT_TRUE(gpc.sections().at("[Playback]")->items().empty());
  EXPECT_EQ(gpc.sections().size(), 2u);
}

TEST(QlkGpcManifest, FailuresOfTheWholeText) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Empty or null string passed to parseGpcIni:error:"},
      {"File1=\"a.app;a.7z;;1;;;;;;;;;\"\nCount=1\n", nullptr},  // no header
      {"[S]\nCount 1\n", "Gpc ini content incorrect ('=' expected): Count 1"},
      {"[S]\nFile1 \"a\"\n", "Gpc ini content incorrect: File1 \"a\""},
      {"[S]\nFile1=\"\n", "Gpc ini content incorrect: File1=\""},
      {"[S]\nFile1=\"x\n", "Gpc ini content incorrect: File1=\"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PluginTestEnv env;
    QLKGpc gpc;
    TNDRError error;
    EXPECT_FALSE(gpc.parseGpcIni(std::string(c.text), &error));
    EXPECT_EQ(error.domain, QLKCommonPluginErrorDomain);
    EXPECT_EQ(error.code, 1);
    // Without a message of its own the case expects the general one, which repeats the whole text:
    // its lines are well formed, but with no header above them they yield no section.
    EXPECT_EQ(error.localizedDescription, c.message ? c.message : std::string("No expected result after passing: ") + c.text);
  }
  PluginTestEnv env;
  QLKGpc gpc;
  TNDRError error;
  EXPECT_FALSE(gpc.parseGpcIni(std::nullopt, &error));
  // The error pointer may be null; the result alone then tells of the failure.
  EXPECT_FALSE(gpc.parseGpcIni(std::nullopt, nullptr));
  // What was read before the failing line stays.
  EXPECT_FALSE(gpc.parseGpcIni("[A]\n[B]\nCount\n[C]\n", &error));
  EXPECT_EQ(gpc.sections().size(), 2u);
}

TEST(QlkGpcManifest, BadItemIsDroppedWithItsErrorAndReadingGoesOn) {
  // The first row has 11 semicolons and so 12 attributes, the second 13 and so 14. In the others
  // the file name must be one plain name, while the pack name may have folders but no empty, "."
  // or ".." part, no leading slash and no backslash.
  struct Case {
    const char* attributes;
    const char* message;  // after the common head
  } cases[] = {
      {"a.app;a.7z;;1;;;;;;;;", "Format incorrect when parse gpc ini line. Attributes count: 12, expect: 13. Line: "},
      {"a.app;a.7z;;1;;;;;;;;;;", "Format incorrect when parse gpc ini line. Attributes count: 14, expect: 13. Line: "},
      {"../evil.app;a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
      {"sub/a.app;a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
      {"..;a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
      {";a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
      {"a.app;../a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
      {"a.app;/abs/a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
      {"a.app;x/./a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
      {"a.app;x\\a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
      {"a.app;x//a.7z;;1;;;;;;;;;", "File or pack name not allowed in gpc ini line. Line: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    PluginTestEnv env;
    QLKGpc gpc;
    TNDRError error;
    const std::string text = std::string("[P]\nFile1=\"") + c.attributes + "\"\nFile2=\"b.bundle;b.7z;;1;;;;;;;;;\"\n";
    // True although an item was dropped, with the error filled in all the same. A caller must go
    // by the result, since a filled error does not mean that the parse failed.
    ASSERT_TRUE(gpc.parseGpcIni(text, &error));
    // The good File2 after the bad File1 shows that reading went on past it.
    ASSERT_EQ(gpc.sections().at("[P]")->items().size(), 1u);
    EXPECT_EQ(gpc.sections().at("[P]")->items()[0]->fileName(), "b.bundle");
    EXPECT_EQ(error.domain, QLKCommonPluginErrorDomain);
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.localizedDescription, std::string(c.message) + c.attributes);
  }
  QLKGpcFileItem item;
  TNDRError error;
  EXPECT_FALSE(item.parse(std::nullopt, &error));
  EXPECT_EQ(error.localizedDescription, "Data null or empty when parse gpc ini line. Line: (null)");
  // Folders are allowed in the pack name, unlike in the file name.
  EXPECT_TRUE(item.parse(std::string("deep.bundle;a/b/c.7z;;1;;;;;;;;;"), &error));
}

TEST(QlkGpcManifest, LinesThatAreNoneOfTheKindsAreLoggedAndSkipped) {
  PluginTestEnv env;
  QLKGpc gpc;
  TNDRError error;
  ASSERT_TRUE(gpc.parseGpcIni("Count=4\n[S]\n  File1=\"a.app;a.7z;;1;;;;;;;;;\"\n;comment\n\n", &error));
  // Count=4 stands before any header, so it belongs to no section and [S] keeps its 0.
  EXPECT_EQ(gpc.sections().at("[S]")->count(), 0u);
  EXPECT_TRUE(gpc.sections().at("[S]")->items().empty());
  EXPECT_TRUE(env.Logged("4 Gpc ini line not started with 'File' or '[' or 'Count': ;comment"));
  // The two are the comment and the indented File1, as a keyword has to begin in the first column.
  // The early Count and the empty lines are not logged.
  EXPECT_EQ(env.CountStartingWith("4 Gpc ini line not started"), 2);
}

// Kind 0 means no known ending. The dot is part of the ending, so "app" alone has none, and
// "a.app.zip" shows that an ending in the middle does not count.
TEST(QlkGpcFileItem, KindsByCaseSensitiveEnding) {
  struct Case {
    const char* name;
    int32_t kind;
  } cases[] = {{"P.app", 1},       {"Q.bundle", 2}, {"R.framework", 3}, {"libs.dylib", 4}, {"i.pkg", 5},
               {"s.osax", 6},      {"Tool.App", 0}, {"x.DYLIB", 0},     {"app", 0},        {"a.app.zip", 0}};
  for (const Case& c : cases) {
    QLKGpcFileItem item;
    ASSERT_TRUE(item.parse(std::string(c.name) + ";p.7z;;1;;;;;;;;;", nullptr));
    EXPECT_EQ(item.itemType(), c.kind) << c.name;
    EXPECT_EQ(item.getFileItemType(), c.kind) << c.name;
  }
}

TEST(QlkGpcFileItem, VersionedLibraryNames) {
  PluginTestEnv env;
  EXPECT_EQ(QLKGpcFileItem::versionFromDylibFileName("libfoo-1.2.3.dylib"), "1.2.3");
  // The version starts after the last '-', so a version that itself contains one is cut short:
  // "1-2" gives "2".
  EXPECT_EQ(QLKGpcFileItem::versionFromDylibFileName("libx-1-2.dylib"), "2");
  EXPECT_EQ(QLKGpcFileItem::versionFromDylibFileName("libx.dylib"), std::nullopt);
  EXPECT_TRUE(env.Logged("4 No '-' in file name when getting versionFromDylibFileName: libx.dylib"));
  EXPECT_EQ(QLKGpcFileItem::versionFromDylibFileName("libx-1.so"), std::nullopt);
  EXPECT_TRUE(env.Logged("4 No suffix of .dylib when getting versionFromDylibFileName: libx-1.so"));
  QLKGpcFileItem item;
  ASSERT_TRUE(item.parse(std::string("Q.bundle;p.7z;;1;;;;;;;;;"), nullptr));
  // A name without the .dylib ending has no place for the version, so there is no result instead
  // of an altered name.
  EXPECT_EQ(item.dylibFullName(), std::nullopt);
  EXPECT_TRUE(env.Logged("4 No suffix of .dylib when getting dylibFullName: Q.bundle"));
}

// Digests are compared as text: the right digest in capitals fails, because the computed one is in
// small letters. An algorithm that is not supported and a missing expected digest fail too, with
// the same code 3 but texts of their own.
TEST(QlkGpcFileItem, DigestCheck) {
  const std::string abc256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  struct Case {
    std::string hash;
    const char* algorithm;
    const char* message;  // null: passes
  } cases[] = {
      {abc256, "sha256", nullptr},
      {"a9993e364706816aba3e25717850c26c9cd0d89d", "sha1", nullptr},
      {"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", "sha256",
       "Verify hash failed. Hash value not expected."},
      {abc256, "sha512", "Hash from data failed. Can not get hashed string."},
      {"", "sha256", "No expected hash value for gpc file item."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash);
    QLKGpcFileItem item;
    ASSERT_TRUE(item.parse("a.app;a.7z;;1;;;;;;;" + c.hash + ";" + c.algorithm + ";", nullptr));
    // The bytes being checked are those handed over here, "abc"; the two digests that pass are its
    // SHA-256 and SHA-1.
    item.setData({'a', 'b', 'c'});
    TNDRError error;
    EXPECT_EQ(item.verifyHash(&error), c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(error.domain, QLKSecurityErrorDomain);
      EXPECT_EQ(error.code, 3);
      EXPECT_EQ(error.localizedDescription, c.message);
    }
  }
}

TEST(QlkGpcFileItem, SignatureWithoutAKeyIsCode4) {
  // With and without a signature the result is the same, so the missing key is reported ahead of
  // anything about the signature.
  for (const char* signature : {"", "c2ln"}) {
    QLKGpcFileItem item;
    ASSERT_TRUE(item.parse(std::string("a.app;a.7z;;1;;;;;;;ab;sha1;") + signature, nullptr));
    TNDRError error;
    EXPECT_FALSE(item.verifySignatureWithRSA(nullptr, &error));
    EXPECT_EQ(error.domain, QLKSecurityErrorDomain);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.localizedDescription, "Public key (RSA) is NULL, probably certification empty or invalid.");
  }
}

TEST(QlkGpcFileItem, UnpackWriteFailureGivesTheFileSystemsError) {
  PluginTestEnv env;
  QLKGpcFileItem item;
  ASSERT_TRUE(item.parse(std::string("a.app;sub/a.7z;;1;;;;;;;ab;sha1;"), nullptr));
  // These bytes are no archive, but that does not come up: writing them to disk is the earlier
  // step and already fails.
  item.setData({1, 2, 3});
  TNDRError error;
  // The folder does not exist, so the archive cannot be written.
  EXPECT_FALSE(item.unpackAndWriteToFileWithDirectory(env.root + "/missing", &error));
  EXPECT_EQ(error.domain, QLKCommonErrorDomain);
  EXPECT_EQ(error.code, 0);
  // The pack name was "sub/a.7z" and the path in the message ends in "/missing/a.7z": the archive
  // is written under its last name part, directly in the given folder.
  EXPECT_NE(error.localizedDescription.find(env.root + "/missing/a.7z"), std::string::npos)
      << error.localizedDescription;
}

}  // namespace
