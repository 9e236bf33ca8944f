// Writes the geometry fuzz target's seed corpus in its input layout.
#include <cstdio>
#include <string>

#include "fuzz/documentshare/image/geometry_input.h"

namespace {

using geometry_fuzz::Writer;

void Save(const std::string& dir, const char* name, const Writer& w) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return;
  std::fwrite(w.bytes().data(), 1, w.bytes().size(), f);
  std::fclose(f);
}

// T has to be named at the call, since nested braces do not let it be deduced, and it sets the
// width of each coordinate: int16_t makes a point of 4 bytes, double one of 16. Points must follow
// EndParams, which cuts or pads whatever stands after the operation byte to 32 bytes.
template <class T>
void Points(Writer& w, std::initializer_list<std::pair<T, T>> pts) {
  for (auto [x, y] : pts) {
    w.Put(x);
    w.Put(y);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  {
    // A chain of two segments and a partial tail, chord 8.
    Writer w(geometry_fuzz::kBezierChain);
    w.Put<uint32_t>(8).Put<int32_t>(100).Put<int32_t>(100).Put<uint32_t>(1).Put<float>(0.5f).EndParams();
    // Two cubics that share an end take seven points, so the eighth is the partial tail.
    Points<int16_t>(w, {{0, 0}, {0, 800}, {800, 800}, {800, 0}, {1600, 0}, {1600, 800}, {2400, 800}, {2400, 1600}});
    Save(dir, "bezier_chain", w);
  }
  {
    Writer w(geometry_fuzz::kOneCubic);
    w.Put<int32_t>(0).EndParams();
    Points<int32_t>(w, {{0, 0}, {0, 300}, {300, 300}, {300, 0}});
    Save(dir, "one_cubic", w);
  }
  {
    Writer w(geometry_fuzz::kFlatten);
    w.Put<uint32_t>(0).Put<float>(0.1f).EndParams();
    Points<double>(w, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    Save(dir, "flatten_cubic", w);
  }
  {
    Writer w(geometry_fuzz::kFit);
    w.Put<float>(4.0f).Put<uint32_t>(0).EndParams();
    Points<int16_t>(w, {{0, 0}, {10, 3}, {20, 8}, {30, 15}, {40, 24}, {50, 35}, {60, 48}, {70, 35}, {80, 24}});
    Save(dir, "fit", w);
  }
  {
    Writer w(geometry_fuzz::kParallel);
    w.Put<float>(10.0f).EndParams();
    // The repeated {100, 0} gives a segment of length zero, and the last point closes the outline
    // on the first.
    Points<int32_t>(w, {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    Save(dir, "parallel", w);
  }
  {
    Writer w(geometry_fuzz::kShadow);
    // Five words here and three below fill all eight parameters, so EndParams adds nothing.
    w.Put<uint32_t>(4u << 8).Put<float>(0.5f).Put<float>(1.5f).Put<float>(0.1f).Put<float>(0.0002f);
    w.Put<int32_t>(100).Put<float>(0.785f).Put<float>(0.3f).EndParams();
    Points<int32_t>(w, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Save(dir, "shadow", w);
  }
  {
    Writer w(geometry_fuzz::kArcs);
    // Two 16-bit halves share one word: 200 | (100u << 16) is 0x006400C8.
    w.Put<uint32_t>(0).Put<uint32_t>(0).Put<uint32_t>(200 | (100u << 16)).Put<float>(30.0f).Put<float>(300.0f);
    w.Put<uint32_t>(1).Put<uint32_t>(200 | (50u << 16)).Put<uint32_t>(100 | (0u << 16)).EndParams();
    // The block ends at byte 33, so this value starts where the other seeds put their points.
    w.Put<uint16_t>(12);
    Save(dir, "arcs", w);
  }
  return 0;
}
