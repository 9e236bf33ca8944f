/*
 * Redirects the data folder and resets the plug-in's global state around a test, then undoes both.
 * The environment variable belongs to the whole process, so two of these objects must not overlap
 * in different threads.
 */
#include "gpc/plugin/tests/test_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "gpc/common/gpc_deployment.h"
#include "gpc/plugin/gpc_trace_catcher.h"
#include "gpc/plugin/np_browser.h"
#include "gpc/plugin/parameter_file.h"
#include "platform/base/paths.h"

GpcTestFolders::GpcTestFolders() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gpc_test_XXXXXX").string();
  // mkdtemp replaces the six X in place, so the string must be writable and afterwards holds the
  // real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  root_ = pattern;
  if (const char* old = getenv("XDG_DATA_HOME")) {
    // Tells a variable that was set but empty from one that was not set; the destructor restores
    // the first and unsets the second.
    had_data_home_ = true;
    old_data_home_ = old;
  }
  setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
  // Follows the change of the variable, here and in the destructor, so that paths are worked out
  // from the new value.
  platform::paths::ResetForTesting();
  ResetGpcDeploymentForTesting();
  ResetGpcBrowserForTesting();
  GPCTraceCatcher::ResetForTesting();
  SetGpcClockForTesting({});
}

GpcTestFolders::~GpcTestFolders() {
  GPCTraceCatcher::ResetForTesting();
  ResetGpcDeploymentForTesting();
  ResetGpcBrowserForTesting();
  SetGpcClockForTesting({});
  if (had_data_home_)
    setenv("XDG_DATA_HOME", old_data_home_.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  platform::paths::ResetForTesting();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string GpcTestFolders::ProductFolder(const std::string& version) const {
  return GpcProductFolder(version);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
