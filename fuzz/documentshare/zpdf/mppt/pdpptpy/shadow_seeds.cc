// Writes the shadow fuzz target's seed corpus.
#include <cstdio>
#include <string>

#include "fuzz/documentshare/zpdf/mppt/pdpptpy/shadow_fuzz_input.h"

namespace {

using pdpptpyfuzz::Writer;

bool Save(const std::string& dir, const char* name, const Writer& w) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(w.bytes().data(), 1, w.bytes().size(), f) == w.bytes().size();
  return std::fclose(f) == 0 && ok;
}

Writer& Square(Writer&& w) { return w.Point(100, 100).Point(100, 180).Point(200, 180).Point(200, 100); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  bool ok = true;
  // A plain offset shadow of a solid square.
  ok &= Save(dir, "offset", Square(Writer(1, 16, 16, 0, 0, 0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0, 1, -2, 0)));
  // A double shadow of a patterned square with the outline variant, turned.
  ok &= Save(dir, "double", Square(Writer(17, 10, -10, 60, 1, 0, 0, 0, 0, 100, 100, 0, 0, 0, 1, 5, 1, -2, 500)));
  // A perspective shadow with a point far below the base line.
  ok &= Save(dir, "perspective", Square(Writer(11, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100, 0, 0, 0, 2, 0, 1, -2, 0))
                                     .Point(150, 600));
  // An outer effect shadow, scaled and skewed, and an inner one.
  ok &= Save(dir, "outer", Square(Writer(255, 0, 0, 0, 2, '0', 6, 12, 785, 120, 80, 200, 0, 128, 0, 0, 1, -2, 0)));
  ok &= Save(dir, "inner", Square(Writer(255, 0, 0, 0, 2, '1', 4, 12, 3000, 100, 100, 0, 100, 64, 0, 0, 3, -2, 0)));
  // Large coordinates with a 3-D effect and a mirror shadow.
  ok &= Save(dir, "wide", Square(Writer(20, 400, 400, 0, 8 | 16, 0, 0, 0, 0, 100, 100, 0, 0, 0, 6, 0, 1, -2, 0)));
  return ok ? 0 : 1;
}
