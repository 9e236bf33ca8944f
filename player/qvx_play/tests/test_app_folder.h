// A private application folder for one test: it becomes the folder the
// launcher takes as its own, with its own preferences and data folders, and
// holds the player framework and the parameter file the test puts there.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Bundle;
}

class TestAppFolder {
 public:
  TestAppFolder();
  ~TestAppFolder();
  TestAppFolder(const TestAppFolder&) = delete;
  TestAppFolder& operator=(const TestAppFolder&) = delete;

  const std::string& path() const { return path_; }
  const std::string& scratch() const { return scratch_; }
  // Puts a recording framework ("complete", "no_delete", "no_cert") here as
  // qvxpfw.bundle and keeps its code loaded, so its log outlives the
  // launcher's unload.
  void InstallRecordingFramework(const std::string& variant);
  // Puts the real stand-in from the built application folder here.
  void InstallStandInFramework();
  // The recording framework's calls since the last take, one per entry.
  std::vector<std::string> TakeLog();

  void WriteParameterFile(std::string_view contents);
  void RemoveParameterFile();
  // A file in the scratch folder, for documents.
  std::string WriteScratchFile(const std::string& name, std::string_view contents);

 private:
  std::string scratch_;  // temporary root
  std::string path_;     // scratch_/app
  std::unique_ptr<platform::Bundle> recorder_;
};

void WriteFile(const std::string& path, std::string_view contents);
