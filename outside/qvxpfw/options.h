// How the player framework is told how to play: the launcher hands it only
// the document path, so its options come from environment variables of its
// own, declared in one table (docs/running.md lists the same):
//   QVXPFW_HEADLESS=1           no window on screen; play as fast as the run
//                               loop allows and quit at the end
//   QVXPFW_SNAPSHOTS=10,60,1.5  play times in seconds at which the window is
//                               written as PNG
//   QVXPFW_OUTPUT=dir           where the PNG files go (default ".")
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvxpfw {

struct Options {
  bool headless = false;
  std::vector<uint32_t> snapshot_times_ms;
  std::string output_folder = ".";

  using Lookup = std::function<const char*(const char* name)>;
  // False with error set for a value it cannot read; unset variables keep
  // the defaults.
  static bool Parse(const Lookup& lookup, Options& out, std::string* error);
  static bool FromEnvironment(Options& out, std::string* error);
  // "NAME  description" lines, one per option.
  static std::string Help();
};

}  // namespace qvxpfw
