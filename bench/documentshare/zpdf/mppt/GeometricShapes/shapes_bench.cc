// Building every preset shape on a 200 x 100 box with its usual adjust
// values, against cloning the same finished paths. The goal: building
// stays within 8 times the clone. Allocations (operator new) per shape
// are reported as a counter.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_factory.h"

namespace {

// Replaces the program's global operator new with a counting one, so that each benchmark can
// report the difference between two readings as allocations per shape. Codes() tries each type
// below 256 and keeps those whose path really gets made. Both benchmarks then walk that same list,
// which makes their times per item comparable. One times MakeShape and Make together; the other
// builds its shapes beforehand and times only Clone over their paths.
std::atomic<long> allocations{0};

}  // namespace

// The default array form of new forwards here, so array allocations count too. Relaxed order is
// enough because only the total matters.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would then be thrown as bad_alloc; asking for one byte avoids
  // that.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory from operator new above comes from malloc, so both forms of delete have to hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using pd_geometric::GeometricProperty;
using pd_geometric::Path;
using pd_geometric::Point;
using pd_geometric::Rect;

class Generator : public pd_geometric::PathGenerator {
 public:
  bool MakeArcPoints(const Rect&, float, float, Point*&, unsigned char*&) override { return false; }
  bool MakeEllipsePoints(const Rect&, Point*&, unsigned char*&) override { return false; }
  bool GetPointInEllipseByAnlge(Rect& box, float, Point& point) override {
    // The angle is ignored: the answer is the middle of the right edge, (200, 50) for the box used
    // here, at no trigonometric cost.
    point = Point(box.left + box.width, box.top + box.height / 2);
    return true;
  }
};

struct Code {
  unsigned long type;
  std::vector<float> adjust;
};

// Every code that draws, with values in its usual range.
const std::vector<Code>& Codes() {
  // Built once, on the first call. Both benchmarks fetch the list before they first read the
  // allocation counter, so this probing stays out of their figures.
  static const std::vector<Code> codes = [] {
    std::vector<Code> out;
    const std::vector<float> fractions = {0.25f, 0.25f, 0.3f, 0.8f, 0.125f};
    for (unsigned long type = 0; type < 256; ++type) {
      std::vector<float> adjust = fractions;
      if (type == 60) adjust = {0.125f, 11.42319f, 204.57681f, 108.0f, 0.125f};
      // Lists differ in length (three values here, four for 109 to 124, otherwise five), so the
      // count passed on is taken from adjust.size().
      if (type == 20 || type == 25 || type == 224 || type == 225) adjust = {2.7f, 0.9f, 0.25f};
      if (type >= 109 && type <= 124) adjust = {-0.25f, 1.5f, 0.0f, 0.5f};
      Generator gen;
      pd_geometric::ShapeFactory factory;
      const GeometricProperty p(Rect(0, 0, 200, 100), Point(100, 50), adjust.data(),
                                static_cast<uint32_t>(adjust.size()));
      auto shape = factory.MakeShape(type, p);
      if (shape == nullptr) continue;
      shape->SetPathGenerator(&gen);
      // Only types that gave a shape and a finished path get in, which is why the benchmarks use
      // MakeShape's result without a null check.
      if (shape->Make()) out.push_back({type, adjust});
    }
    return out;
  }();
  return codes;
}

void BM_BuildShapes(benchmark::State& state) {
  const auto& codes = Codes();
  Generator gen;
  pd_geometric::ShapeFactory factory;
  const long before = allocations.load();
  size_t shapes = 0;
  for (auto _ : state) {
    for (const Code& c : codes) {
      const GeometricProperty p(Rect(0, 0, 200, 100), Point(100, 50), c.adjust.data(),
                                static_cast<uint32_t>(c.adjust.size()));
      auto shape = factory.MakeShape(c.type, p);
      shape->SetPathGenerator(&gen);
      benchmark::DoNotOptimize(shape->Make());
      ++shapes;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(shapes));
  state.counters["allocs_per_shape"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(shapes == 0 ? 1 : shapes);
}
BENCHMARK(BM_BuildShapes);

void BM_CloneFinishedPaths(benchmark::State& state) {
  const auto& codes = Codes();
  Generator gen;
  pd_geometric::ShapeFactory factory;
  std::vector<std::unique_ptr<pd_geometric::Shape>> built;
  std::vector<std::vector<float>> values;
  values.reserve(codes.size());
  for (const Code& c : codes) {
    values.push_back(c.adjust);
    const GeometricProperty p(Rect(0, 0, 200, 100), Point(100, 50), values.back().data(),
                              static_cast<uint32_t>(values.back().size()));
    built.push_back(factory.MakeShape(c.type, p));
    built.back()->SetPathGenerator(&gen);
    built.back()->Make();
  }
  // Read after all shapes are built, so only what Clone allocates is counted.
  const long before = allocations.load();
  size_t shapes = 0;
  for (auto _ : state) {
    for (const auto& shape : built) {
      for (size_t i = 0; i < shape->GetPathCount(); ++i) {
        std::unique_ptr<Path> copy = shape->GetPath(static_cast<long>(i))->Clone();
        benchmark::DoNotOptimize(copy->GetPathPoints());
      }
      // Counted per shape, not per path, so a shape with several paths is still one item, as in
      // BM_BuildShapes.
      ++shapes;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(shapes));
  state.counters["allocs_per_shape"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(shapes == 0 ? 1 : shapes);
}
BENCHMARK(BM_CloneFinishedPaths);

}  // namespace

BENCHMARK_MAIN();
