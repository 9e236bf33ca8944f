// Seeds for the shape fuzz target: every type code from both factories on
// a 200 x 100 box with usual adjust values, and a few far-off and
// degenerate boxes; written into the folder given as the argument.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/documentshare/zpdf/mppt/GeometricShapes/shapes_fuzz_input.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  bool ok = true;
  int n = 0;
  auto save = [&](const shapefuzz::Build& b) {
    ok &= Save(dir + "/seed" + std::to_string(n++), shapefuzz::Encode(b));
  };
  for (int code = 0; code < 226; ++code) {
    for (uint8_t factory : {0, 1}) {
      shapefuzz::Build b;
      b.code = uint8_t(code);
      b.factory = factory;
      b.rect = pd_geometric::Rect(0, 0, 200, 100);
      b.center = pd_geometric::Point(100, 50);
      b.adjust = {0.25f, 0.25f, 0.3f, 0.8f, 0.125f};
      save(b);
    }
  }
  for (int code : {18, 19, 20, 60, 99, 100, 106, 107, 113}) {
    shapefuzz::Build far;
    far.code = uint8_t(code);
    far.factory = 1;
    far.rect = pd_geometric::Rect(40000, -70000, 300, 1);
    far.center = pd_geometric::Point(40150, -69999);
    far.adjust = {0.5f, 1.0f, -1.0f};
    save(far);
    shapefuzz::Build bare = far;
    bare.adjust.clear();
    bare.adjustCount = shapefuzz::kNoArray;
    save(bare);
  }
  return ok ? 0 : 1;
}
