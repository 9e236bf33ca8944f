#include "player/qvx_play/tests/test_app_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/bundle.h"
#include "platform/base/paths.h"
#include "player/qvx_play/qvx_page_parameters.h"

namespace fs = std::filesystem;

void WriteFile(const std::string& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

TestAppFolder::TestAppFolder() {
  std::string tmpl = (fs::temp_directory_path() / "qvx_play_test_XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  scratch_ = tmpl;
  path_ = scratch_ + "/app";
  fs::create_directories(path_);
  fs::create_directories(scratch_ + "/config");
  fs::create_directories(scratch_ + "/data");
  setenv("XDG_CONFIG_HOME", (scratch_ + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch_ + "/data").c_str(), 1);
  platform::paths::SetApplicationFolderForTesting(path_);
}

TestAppFolder::~TestAppFolder() {
  recorder_.reset();
  platform::paths::SetApplicationFolderForTesting("");
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

void TestAppFolder::InstallRecordingFramework(const std::string& variant) {
  const std::string target =
      std::string(QVX_PLAY_TEST_BUNDLE_DIR) + "/qvxpfw_rec_" + variant + ".bundle";
  fs::create_directory_symlink(target, path_ + "/qvxpfw.bundle");
  recorder_ = platform::Bundle::Open(path_ + "/qvxpfw.bundle");
  if (!recorder_ || !recorder_->Load()) throw std::runtime_error("cannot load " + target);
  TakeLog();
}

void TestAppFolder::InstallStandInFramework() {
  const char* app = getenv("QVX_APP_DIR");
  if (app == nullptr) throw std::runtime_error("QVX_APP_DIR is not set");
  fs::create_directory_symlink(std::string(app) + "/qvxpfw.bundle", path_ + "/qvxpfw.bundle");
}

std::vector<std::string> TestAppFolder::TakeLog() {
  using TakeLogFunction = const char* (*)();
  auto take = recorder_ ? recorder_->GetFunctionAs<TakeLogFunction>("TestFramework_TakeLog") : nullptr;
  if (take == nullptr) throw std::runtime_error("no recording framework");
  std::vector<std::string> lines;
  std::istringstream in(take());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void TestAppFolder::WriteParameterFile(std::string_view contents) {
  WriteFile(path_ + "/" + kQVXParameterFileName, contents);
}

void TestAppFolder::RemoveParameterFile() {
  fs::remove(path_ + "/" + kQVXParameterFileName);
}

std::string TestAppFolder::WriteScratchFile(const std::string& name, std::string_view contents) {
  const std::string p = scratch_ + "/" + name;
  WriteFile(p, contents);
  return p;
}
