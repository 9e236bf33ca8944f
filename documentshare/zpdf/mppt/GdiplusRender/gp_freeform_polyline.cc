/*
 * Walks the typed point list once and grows a vector of vertices, copying line points and
 * replacing runs of curve points by flattened cubics that start at the point before them. The
 * output parameters are written only after the copy into a PDAllocMem block has succeeded, so a
 * failed call leaves them untouched.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform_polyline.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/include/hmf/kq/pd_mem.h"

namespace GdiplusRender {

namespace {

// Appends the flattened cubic, without its first point.
bool AppendCurve(const tagPOINT& a, const tagPOINT& b, const tagPOINT& c, const tagPOINT& d,
                 std::vector<tagPOINT>& out) {
  const tagPOINT control[4] = {a, b, c, d};
  int n = 0;
  tagGemIntPoint* flat = BezierToPolyline2(control, 4, &n, 0);
  if (flat == nullptr) return false;
  // Starts at 1 because the curve's start, the point before it in the list, has already been put
  // into out by the caller.
  for (int k = 1; k < n; ++k) out.push_back(tagPOINT{flat[k].x, flat[k].y});
  std::free(flat);
  return true;
}

}  // namespace

bool FreeFormToPolyline(int count, const tagPOINT* points, const int* types, int* outCount, tagPOINT** outPoints) {
  if (count <= 0 || points == nullptr || types == nullptr || outCount == nullptr || outPoints == nullptr)
    return false;
  const size_t n = static_cast<size_t>(count);
  std::vector<tagPOINT> out{points[0]};
  for (size_t i = 1; i < n; ++i) {
    if (types[i] == 0) {
      out.push_back(points[i]);
    } else if (i + 2 < n) {
      if (types[i + 1] == 1 && types[i + 2] == 1) {
        if (!AppendCurve(points[i - 1], points[i], points[i + 1], points[i + 2], out)) return false;
        i += 2;
      } else if (types[i + 1] == 1) {
        if (!AppendCurve(points[i - 1], points[i], points[i + 1], points[i + 2], out)) return false;
        // Steps over one point only: the curve's end at i + 2 is not typed 1, so the next pass
        // handles it by its own type.
        i += 1;
      } else {
        out.push_back(points[i]);
      }
    } else if (i + 2 == n && types[i + 1] == 1) {
      // The outline closes on a curve back to its first point.
      if (!AppendCurve(points[i - 1], points[i], points[i + 1], points[0], out)) return false;
      i += 1;
    } else {
      out.push_back(points[i]);
    }
  }
  // outCount is an int, so a longer list is refused before anything is allocated.
  if (out.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  auto* result = static_cast<tagPOINT*>(PDAllocMem(out.size() * sizeof(tagPOINT)));
  if (result == nullptr) return false;
  std::memcpy(result, out.data(), out.size() * sizeof(tagPOINT));
  *outPoints = result;
  *outCount = static_cast<int>(out.size());
  return true;
}

}  // namespace GdiplusRender
