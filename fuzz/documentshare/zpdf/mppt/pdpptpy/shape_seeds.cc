// Writes the round-shape and arrow fuzz target's seed corpus.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "fuzz/documentshare/zpdf/mppt/pdpptpy/shape_fuzz_input.h"

namespace {

using pdpptpyfuzz::ShapeWriter;

bool Save(const std::string& dir, const std::string& name, const ShapeWriter& w) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(w.bytes().data(), 1, w.bytes().size(), f) == w.bytes().size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  bool ok = true;
  // Every member with ordinary values, then with values from the edges.
  for (uint8_t m = 0; m < 31; ++m) {
    ok &= Save(dir, "plain_" + std::to_string(m),
               ShapeWriter(m, uint8_t(m % 2 != 0 ? 32 : 0), 200, 100, 3).Value(0.25f).Value(0.5f).Value(0.7f));
    ok &= Save(dir, "edge_" + std::to_string(m),
               ShapeWriter(m, 1 | 4 | 64, -300, 0, 8).Value(nan).Value(-inf).Value(1e30f).Value(-0.2f).Value(135)
                   .Value(0.3333f).Value(1e9f).Value(-7));
  }
  // Ribbons near the values where their pieces meet or vanish, a scroll on
  // a reference size.
  ok &= Save(dir, "ribbon_meet", ShapeWriter(23, 32, 1000, 400, 2).Value(0.375f).Value(0.8f));
  ok &= Save(dir, "curved_flat", ShapeWriter(25, 0, 1000, 400, 3).Value(0.374815f).Value(0.75f).Value(0.25f));
  ok &= Save(dir, "curved_narrow", ShapeWriter(26, 32, 1000, 400, 3).Value(0.4999f).Value(0.5f).Value(0.75f));
  ok &= Save(dir, "scroll_reference", ShapeWriter(27, 128 | 32, 2000, 500, 1).Value(0.1f).Halves(1000, 500));
  // Rectangles for the round members: face or outer ring, and inner figures.
  ok &= Save(dir, "rings", ShapeWriter(1, 0, 200, 200, 0).Halves(0, 0).Halves(200, 200).Halves(50, 50)
                               .Halves(150, 150));
  ok &= Save(dir, "brackets", ShapeWriter(7, 2, 200, 200, 0).Value(0).Value(0).Value(0));
  return ok ? 0 : 1;
}
