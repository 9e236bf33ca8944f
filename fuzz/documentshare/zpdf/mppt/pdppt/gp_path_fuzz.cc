// Random outlines (points and type bytes) through the path conversion,
// both arrowhead walkers and the old freeform flattening (the type bytes as
// segment types).
#include <cmath>
#include <cstdlib>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform_polyline.h"

#include "documentshare/zpdf/mppt/GdiplusRender/gp_path.h"
#include "fuzz/documentshare/zpdf/mppt/pdppt/gp_path_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gppathfuzz::Input in;
  if (!gppathfuzz::Decode(data, size, in) || in.points.size() > 4096) return 0;
  pd_geometric::Path outline(in.points.data(), in.types.data(), static_cast<long>(in.points.size()), nullptr,
                             pd_geometric::PathFillNormal, pd_geometric::PathStrokeNormal);
  const GdiplusRender::GpPath gp(outline);
  const platform::gfx::Rect box = gp.path().BoundingBox();
  (void)gp.path().Contains({box.min_x() + box.width() / 2, box.min_y() + box.height() / 2});
  const GdiplusRender::CGPath begin = GdiplusRender::MakeLineBeginCapPath(&outline, in.line);
  const auto end = GdiplusRender::MakeLineEndCapPath(&outline, in.line);
  for (const GdiplusRender::CGPath* p : {&begin, static_cast<const GdiplusRender::CGPath*>(end.get())}) {
    if (p == nullptr) continue;
    for (const auto& e : p->elements())
      for (const auto& q : e.p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) std::abort();
  }
  std::vector<tagPOINT> pts;
  std::vector<int> types;
  // Each curve can flatten into many thousands of points; a few curves do.
  for (size_t i = 0; i < in.points.size() && i < 64; ++i) {
    pts.push_back(tagPOINT{in.points[i].x, in.points[i].y});
    types.push_back(in.types[i] % 3);
  }
  int count = 0;
  tagPOINT* flat = nullptr;
  if (GdiplusRender::FreeFormToPolyline(static_cast<int>(pts.size()), pts.data(), types.data(), &count, &flat))
    PDFreeMem(flat);
  return 0;
}
