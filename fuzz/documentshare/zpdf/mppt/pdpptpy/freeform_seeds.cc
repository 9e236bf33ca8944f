// Writes the freeform fuzz target's seed corpus.
#include <cstdio>
#include <string>

#include "fuzz/documentshare/zpdf/mppt/pdpptpy/freeform_fuzz_input.h"

namespace {

using pdpptpyfuzz::FreeformWriter;

bool Save(const std::string& dir, const char* name, const FreeformWriter& w) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(w.bytes().data(), 1, w.bytes().size(), f) == w.bytes().size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  bool ok = true;
  // Two filled squares, the first not stroked.
  ok &= Save(dir, "two_squares", FreeformWriter(0)
                                     .Sub(0, 1, {{2, {0, 0}}, {0, {50, 0}}, {0, {50, 50}}, {0, {0, 50}}})
                                     .Sub(1, 1, {{2, {80, 80}}, {0, {130, 80}}, {0, {130, 130}}, {6, {80, 130}}}));
  // Curves, skipped types and two pieces, with an outer effect shadow.
  ok &= Save(dir, "curves", FreeformWriter(1).Sub(1, 1, {{2, {0, 0}}, {1, {30, -40}}, {1, {70, -40}}, {1, {100, 0}},
                                                          {3, {0, 0}}, {2, {0, 60}}, {0, {100, 60}}, {1, {50, 120}}}));
  // A sub-path without a move-to, an inner shadow and a header cut short.
  ok &= Save(dir, "no_move", FreeformWriter(2)
                                 .Sub(1, 1, {{0, {0, 0}}, {0, {40, 0}}, {0, {40, 40}}})
                                 .Entry(7).Entry(1).Entry(8));
  // An unfilled freeform with a 3-D effect.
  ok &= Save(dir, "three_d", FreeformWriter(4 | 8).Sub(1, 0, {{2, {0, 0}}, {0, {10, 10}}}));
  return ok ? 0 : 1;
}
