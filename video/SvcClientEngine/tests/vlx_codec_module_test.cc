/*
 * Checks how the decoder and processing bundles are found, loaded, shared between users and let
 * go. Each test builds a CodecFolder, installs fakes under the names the loader looks for, calls
 * InitDecodeModule and then queries the modules it published. Init and Uninit work on a
 * process-wide user count, so the calls have to balance or be reset by the folder's destructor.
 * Trace lines and the fake's call log serve as evidence of what happened inside.
 */
#include "video/SvcClientEngine/vlx_codec_module.h"

#include <gtest/gtest.h>

#include <string>

#include "outside/cadex/svc_codec_api.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

using vlx_test::CodecFolder;
using vlx_test::TraceLines;

std::string Info(const std::string& text) { return "VLX Info: " + text; }

TEST(VlxCodecModuleTest, WithoutTheDecoderBundleInitStillCountsAUser) {
  CodecFolder folder;
  folder.Install("vlxfakecodec", "cadexvp.bundle");
  TraceLines trace;
  // Init reports success although one bundle is absent. The module object exists and knows its
  // name, but its entry lookups give null, so callers have to check QueryMethod rather than Init's
  // result.
  EXPECT_EQ(InitDecodeModule(), 0);
  ASSERT_NE(VlxGetDecodeModule(), nullptr);
  EXPECT_EQ(VlxGetDecodeModule()->QueryMethod("CreateSVCDecoder"), nullptr);
  EXPECT_STREQ(VlxGetDecodeModule()->QueryModuleName(), "cadexdec.bundle");
  EXPECT_NE(VlxGetVPModule()->QueryMethod("CreateVpInterface"), nullptr);
  EXPECT_EQ(VlxGetVHDController(), nullptr);
  EXPECT_EQ(trace.Starting(Info("CVlxModule::LoadModule " + folder.Root() + "/cadexdec.bundle, handle is 0")).size(),
            1u);
  // The user was counted: one Uninit ends it.
  EXPECT_EQ(UninitDecodeModule(), 0);
  EXPECT_EQ(VlxGetDecodeModule(), nullptr);
  EXPECT_EQ(VlxGetVPModule(), nullptr);
}

TEST(VlxCodecModuleTest, TwoInitsAndOneUninitKeepBothModules) {
  CodecFolder folder;
  folder.Install("vlxfakecodec", "cadexdec.bundle");
  folder.Install("vlxfakecodec", "cadexvp.bundle");
  ASSERT_EQ(InitDecodeModule(), 0);
  IVlxModule* decoder = VlxGetDecodeModule();
  ASSERT_EQ(InitDecodeModule(), 0);
  // The second Init only adds a user; the same pointer shows that the module was not built again.
  EXPECT_EQ(VlxGetDecodeModule(), decoder) << "made once";
  EXPECT_EQ(UninitDecodeModule(), 0);
  ASSERT_NE(VlxGetDecodeModule(), nullptr);
  EXPECT_NE(VlxGetDecodeModule()->QueryMethod("CreateSVCDecoder"), nullptr);
  EXPECT_NE(VlxGetVPModule()->QueryMethod("DestroyVpInterface"), nullptr);
  EXPECT_EQ(VlxGetVPModule()->QueryMethod("NoSuchEntry"), nullptr);
  EXPECT_EQ(UninitDecodeModule(), 0);
  EXPECT_EQ(VlxGetDecodeModule(), nullptr);
  EXPECT_EQ(VlxGetVPModule(), nullptr);
}

TEST(VlxCodecModuleTest, TheVHDControllerComesFromTheDecoderBundle) {
  CodecFolder folder;
  folder.Install("vlxfakecodec", "cadexdec.bundle");
  folder.Install("vlxfakecodec", "cadexvp.bundle");
  folder.Probe(folder.Root() + "/cadexdec.bundle");
  TraceLines trace;
  ASSERT_EQ(InitDecodeModule(), 0);
  EXPECT_NE(VlxGetVHDController(), nullptr);
  ASSERT_EQ(InitDecodeModule(), 0);  // asks again on every call
  EXPECT_EQ(folder.Log(), "CreateSVCVHDController 0\nCreateSVCVHDController 0\n");
  // Ends one of two users, yet the controller is already gone afterwards, unlike the modules,
  // which last until the final Uninit. The remaining user is left to the folder's destructor,
  // which resets the module.
  ASSERT_EQ(UninitDecodeModule(), 0);
  EXPECT_EQ(VlxGetVHDController(), nullptr);
  EXPECT_EQ(folder.Log(), "CreateSVCVHDController 0\nCreateSVCVHDController 0\nDestroySVCVHDController\n");

  std::vector<std::string> lines;
  for (auto& [level, line] : trace.Lines()) {
    EXPECT_EQ(level, 2u) << line;
    // Drops the loader's own lines. The "CVlxModule  Init" lines have two spaces instead of "::"
    // and so stay.
    if (line.rfind("VLX Info: CVlxModule::", 0) != 0) lines.push_back(line);
  }
  const std::string hyphens(32, '-');
  // Three lines for each of the two Init calls and one for the destroy: 3 + 3 + 1 = 7.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], Info("CVlxModule  Init decode Module g_pDecodeModule is0, g_pVPModule is 0x0"));
  EXPECT_EQ(lines[1], Info(hyphens + "create VHD DLL handle\n"));
  EXPECT_EQ(lines[2], Info(hyphens + "create VHDController successfully\n"));
  // Only the start can be compared, as the line goes on with a pointer value.
  EXPECT_EQ(lines[3].rfind(Info("CVlxModule  Init decode Module g_pDecodeModule is"), 0), 0u);
  EXPECT_NE(lines[3], lines[0]) << "the second call names the module made by the first";
  EXPECT_EQ(lines[6], Info(hyphens + "destroy VHDController successfully\n"));
}

TEST(VlxCodecModuleTest, AFailedOrMissingControllerIsOnlyNotTraced) {
  CodecFolder folder;
  folder.Install("vlxfakecodec", "cadexdec.bundle");
  folder.Install("vlxfakecodec", "cadexvp.bundle");
  folder.Probe(folder.Root() + "/cadexdec.bundle");
  // Set before Init, because the controller is requested during that call.
  folder.Script("CreateSVCVHDController", 3);
  TraceLines trace;
  EXPECT_EQ(InitDecodeModule(), 0);
  EXPECT_TRUE(trace.Starting(Info(std::string(32, '-') + "create VHDController")).empty());
  EXPECT_EQ(UninitDecodeModule(), 0);

  // A second folder while the first still lives: its constructor resets the module and points the
  // image path at its own root.
  CodecFolder bare;
  bare.Install("vlxfakecodec_novhd", "cadexdec.bundle");
  bare.Install("vlxfakecodec_novhd", "cadexvp.bundle");
  TraceLines quiet;
  EXPECT_EQ(InitDecodeModule(), 0);
  EXPECT_EQ(VlxGetVHDController(), nullptr);
  EXPECT_NE(VlxGetDecodeModule()->QueryMethod("CreateSVCDecoder"), nullptr);
  // The attempt is traced even when the bundle lacks the entry; with no controller made, no
  // destroy line follows.
  EXPECT_EQ(quiet.Starting(Info(std::string(32, '-') + "create VHD DLL handle")).size(), 1u);
  EXPECT_EQ(UninitDecodeModule(), 0);
  EXPECT_TRUE(quiet.Starting(Info(std::string(32, '-') + "destroy")).empty());
}

// A library file with an extension looks in its own folder; a framework's
// binary (no extension) four components up, beside the framework folder.
TEST(VlxCodecModuleTest, BothFolderRules) {
  struct Rule {
    const char* image;
    const char* bundles;
  };
  // In the second row, dropping vlxclientorvik, A, Versions and vlxclientorvik.framework leaves
  // /Frameworks.
  const Rule rules[] = {
      {"/lib/libvlxclientorvik.dylib", "/lib"},
      {"/Frameworks/vlxclientorvik.framework/Versions/A/vlxclientorvik", "/Frameworks"},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.image);
    CodecFolder folder;
    const std::string into = folder.Root() + rule.bundles;
    folder.Install("vlxfakecodec", "cadexdec.bundle", into);
    folder.Install("vlxfakecodec", "cadexvp.bundle", into);
    // Replaces the path the constructor set, and has to come before Init, which loads from the
    // folder derived from it.
    folder.SetImage(folder.Root() + rule.image);
    TraceLines trace;
    ASSERT_EQ(InitDecodeModule(), 0);
    EXPECT_NE(VlxGetDecodeModule()->QueryMethod("CreateSVCDecoder"), nullptr);
    EXPECT_NE(VlxGetVPModule()->QueryMethod("CreateVpInterface"), nullptr);
    EXPECT_EQ(trace.Starting(Info("CVlxModule::LoadModule " + into + "/cadexvp.bundle, handle is ")).size(), 1u);
    EXPECT_EQ(UninitDecodeModule(), 0);
  }
}

}  // namespace
