// A private folder standing in for the engine library's own: the scripted
// codec bundle is copied in under the names the loader asks for, and the
// library's image path points into it. A probe handle on the copied decoder
// bundle keeps its code mapped, so its call log can be read after the
// loader let go of it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "outside/cadex/svc_codec_api.h"
#include "platform/base/bundle.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/common/vlx_module.h"

namespace vlx_test {

// The scripted bundle's own controls, on a handle of its own.
class FakeCodec {
 public:
  explicit FakeCodec(const std::string& bundlePath) : bundle_(platform::Bundle::Open(bundlePath)) {
    if (bundle_ == nullptr || !bundle_->Load()) ADD_FAILURE() << "no fake codec at " << bundlePath;
  }
  std::string Log() {
    auto log = bundle_ ? bundle_->GetFunctionAs<const char* (*)()>("QvxFakeCodecLog") : nullptr;
    return log != nullptr ? log() : "";
  }
  void Script(const char* key, int32_t value) {
    if (bundle_) bundle_->GetFunctionAs<void (*)(const char*, int32_t)>("QvxFakeCodecSet")(key, value);
  }
  // What the fake encoder's encode and pause operations write next.
  void SetEncoderOutput(const FrameBSInfo* info) {
    if (bundle_) bundle_->GetFunctionAs<void (*)(const FrameBSInfo*)>("QvxFakeEncoderSetOutput")(info);
  }

 private:
  std::unique_ptr<platform::Bundle> bundle_;
};

class CodecFolder {
 public:
  CodecFolder() {
    std::string pattern = ::testing::TempDir() + "vlxcodecs.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    root_ = pattern;
    VlxResetDecodeModuleForTesting();
    SetImage(root_ + "/libvlxclientorvik.so");
  }
  ~CodecFolder() {
    VlxResetDecodeModuleForTesting();
    vlx_set_module_image_for_testing(nullptr);
    probe_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::string& Root() const { return root_; }
  void SetImage(const std::string& image) { vlx_set_module_image_for_testing(image.c_str()); }

  // Copies the built fake (vlxfakecodec or a variant) to folder/as.
  void Install(const std::string& fake, const std::string& as, const std::string& folder = "") {
    const std::string into = folder.empty() ? root_ : folder;
    std::filesystem::create_directories(into);
    std::filesystem::copy(std::string(VLX_FAKE_CODECS) + "/" + fake + ".bundle", into + "/" + as,
                          std::filesystem::copy_options::recursive);
  }

  // Copies a bundle of the application folder to folder/as.
  void InstallBuilt(const std::string& name, const std::string& as) {
    std::filesystem::copy(std::string(VLX_APP_BUNDLES) + "/" + name + ".bundle", root_ + "/" + as,
                          std::filesystem::copy_options::recursive);
  }

  // Opens the installed decoder bundle before the loader does.
  void Probe(const std::string& bundlePath) { probe_ = std::make_unique<FakeCodec>(bundlePath); }
  std::string Log() { return probe_->Log(); }
  void Script(const char* key, int32_t value) { probe_->Script(key, value); }
  void SetEncoderOutput(const FrameBSInfo* info) { probe_->SetEncoderOutput(info); }

 private:
  std::string root_;
  std::unique_ptr<FakeCodec> probe_;
};

}  // namespace vlx_test
