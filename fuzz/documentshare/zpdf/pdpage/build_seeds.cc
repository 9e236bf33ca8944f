// Seeds of the build fuzz target, written with its own encoder: presses
// through every build and back, replayed commands of each type, delayed
// builds on the timer, automatic playing and mouse moves over the groups.
#include <cstdio>
#include <string>

#include "fuzz/documentshare/zpdf/pdpage/build_fuzz_support.h"

namespace {

using pdbuildfuzz::Step;

void Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  using namespace pdbuildfuzz;
  // Space (0x20 = 0x1E + 2) five times, then page up (0x21 = 0x1E + 3) five times.
  std::vector<Step> keys;
  for (int i = 0; i < 5; ++i) keys.push_back({kKey, 0, 0, 2});
  for (int i = 0; i < 5; ++i) keys.push_back({kKey, 0, 0, 3});
  Save(dir, "keys", Encode(0x00, keys));
  Save(dir, "keys_delayed", Encode(0x0E, keys));
  std::vector<Step> actions;
  for (uint8_t type : {5, 5, 6, 7, 8, 1, 2, 6, 9}) actions.push_back({kAction, static_cast<uint8_t>(type == 9 ? 200 : 1), 1, type});
  Save(dir, "actions", Encode(0x20, actions));
  Save(dir, "timer", Encode(0x0F, {{kTick, 0, 0, 3}, {kTick, 0, 0, 5}, {kTick, 0, 0, 7}, {kTick, 0, 0, 9},
                                   {kBack, 0, 0, 1}, {kBack, 0, 0, 0}}));
  Save(dir, "auto", Encode(0x02, {{kAuto, 0, 0, 1}, {kTick, 0, 0, 41}, {kTick, 0, 0, 41}, {kAuto, 0, 0, 0}}));
  Save(dir, "mouse", Encode(0x00, {{kMouse, 0, 0, 4}, {kMouse, 1, 1, 4}, {kMouse, 1, 1, 4}, {kMouse, 9, 7, 4},
                                   {kMouse, 1, 1, 1}}));
  return 0;
}
