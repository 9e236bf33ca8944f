// Seeds: settings files written by the framework's own settings class.
#include <filesystem>
#include <string>

#include "companion/plugwaitpane/fuzzy_window_config.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  {
    FuzzyWindowConfig c(dir + "/empty.plist");
  }
  FuzzyWindowConfig c(dir + "/full.plist");
  c.setObject(FuzzyConfigObject::Real(1.25), "TANDOR_ANIMATION_DELAY_TIME");
  c.setObject(FuzzyConfigObject::Real(36.5), "TANDOR_TOTAL_JOIN_MEETING_TIME");
  c.setObject(FuzzyConfigObject::Unsigned(3), "TANDOR_TOTAL_JOIN_MEETING_COUNT");
  c.setObject(FuzzyConfigObject::String("0f1e2d3c"), "T33_33_1_2");
  return 0;
}
