// What the document engine traces, read back through the utility layer's
// stand-in trace bundle, which writes each trace as "level|module|text".
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "documentshare/kqutil/tests/test_folder.h"
#include "outside/playercontract/trace_front_testing.h"

class PDTraceCapture {
 public:
  // appDir: the application folder holding the stand-in bundle.
  explicit PDTraceCapture(const std::string& appDir) {
    if (m_folder.path().empty()) return;
    m_file = m_folder.path() + "/traces.txt";
    m_bound = setenv("KQUTIL_TRACE_FILE", m_file.c_str(), 1) == 0 && tndtra_rebind_for_testing(appDir);
  }
  ~PDTraceCapture() {
    tndtra_unbind_for_testing();
    unsetenv("KQUTIL_TRACE_FILE");
  }
  PDTraceCapture(const PDTraceCapture&) = delete;
  PDTraceCapture& operator=(const PDTraceCapture&) = delete;

  bool Bound() const { return m_bound; }
  // The traces since the last call.
  std::string Take() {
    std::ifstream in(m_file);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(m_file.c_str());
    return text.str();
  }

 private:
  kqutil_test::TestFolder m_folder;
  std::string m_file;
  bool m_bound = false;
};
