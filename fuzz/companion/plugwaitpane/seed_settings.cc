// Seeds: settings and last-position files written by the framework's own
// settings class.
#include <filesystem>
#include <string>

#include "companion/plugwaitpane/fuzzy_window_config.h"

// Makes three property lists through FuzzyWindowConfig: one with no key set, one with animation
// and join-meeting settings, and one with a window rectangle. The folder is created first if it is
// not there.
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
  // A last-position dictionary, written by the same writer.
  FuzzyWindowConfig p(dir + "/position.plist");
  // The four numbers are stored in different kinds, real, string and unsigned, so that the seed
  // leads the reader through each of them.
  p.setObject(FuzzyConfigObject::Real(100), "TANDOR_APP_EXIT_WINDOW_RECT_X");
  p.setObject(FuzzyConfigObject::String("200"), "TANDOR_APP_EXIT_WINDOW_RECT_Y");
  p.setObject(FuzzyConfigObject::Unsigned(800), "TANDOR_APP_EXIT_WINDOW_RECT_Width");
  p.setObject(FuzzyConfigObject::Real(600.5), "TANDOR_APP_EXIT_WINDOW_RECT_Height");
  return 0;
}
