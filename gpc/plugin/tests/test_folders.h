// A private Application Support folder for each test: XDG_DATA_HOME points
// into a fresh temporary folder that goes away with the test, and the
// plug-in's process-wide state starts from its defaults.
#pragma once

#include <string>

class GpcTestFolders {
 public:
  GpcTestFolders();
  ~GpcTestFolders();
  const std::string& root() const { return root_; }
  // Where the parameter file of this product version lands.
  std::string ProductFolder(const std::string& version) const;

 private:
  std::string root_;
  std::string old_data_home_;
  bool had_data_home_ = false;
};

std::string ReadWholeFile(const std::string& path);
