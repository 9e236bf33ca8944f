// Writes the custom-dash fuzz target's seed corpus.
#include <cstdio>
#include <string>

#include "fuzz/documentshare/zpdf/mppt/pdpptln/dash_line_fuzz_input.h"

namespace {

using pdpptlnfuzz::Writer;

bool Save(const std::string& dir, const char* name, const Writer& w) {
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
  // Two groups of dashes on a straight line.
  ok &= Save(dir, "groups", Writer(false, {-2, 0, 0, -2, 0, 0}, {2, 10, 1, 30, 5}).Point(0, 0).Point(200, 0));
  // Second-only mode around a closed triangle.
  ok &= Save(dir, "closed", Writer(true, {-2, 0, 0, -2, 0, 0}, {0, 4, 0, 9, 3})
                                .Point(0, 0).Point(60, 0).Point(30, 50));
  // Negative gap and short lengths with extended arrowheads at both ends.
  ok &= Save(dir, "negative_gap", Writer(false, {7, 1, 10, 10, 0, 20}, {1, -3, 1, 0, -40})
                                      .Point(0, 0).Point(0, 0).Point(80, 40).Point(10, 90));
  // A single point.
  ok &= Save(dir, "one_point", Writer(false, {12, 0, 10, 18, 1, 10}, {3, 6, 2, 2, 1}).Point(5, 5));
  return ok ? 0 : 1;
}
