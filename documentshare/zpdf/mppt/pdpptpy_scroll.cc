// Waves: a band whose upper and lower edges are sine waves, built in the
// frame's own coordinates and flipped about the centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

namespace pdpptwin {
namespace {

int32_t R(double v) {
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool PresetShadow(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
bool Fills(const tagPDPptFillFormat* f) { return f != nullptr && f->kind != kPptNone && f->kind != 5; }
bool Strokes(const tagPDPptLineFormat* l) {
  return l != nullptr && (l->dashStyle != kPptNone || l->pattern != kPptNone);
}

int Wave(GraphicContext* gc, const float* adjust, double turn, float rotation, tagPOINT centre, tagPOINT origin,
         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
         tagPDPptShadowFormat* shadow) {
  if (adjust == nullptr) return 0;
  const float a0 = adjust[0], a1 = adjust[1];
  const int32_t L = origin.x, T = origin.y, w = size.cx, h = size.cy;
  const int32_t e = R((double(a1) - 0.5) * 2 * w);
  const int32_t g = R(a0 * static_cast<float>(h));
  const int64_t drop = int64_t(h) - 2 * int64_t(g);
  const int32_t xs = a1 <= 0.5f ? Sat(int64_t(L) - e) : L;
  const int32_t xe = a1 <= 0.5f ? Sat(int64_t(L) + w) : Sat(int64_t(L) + w - e);
  const int32_t yb = Sat(int64_t(T) + g);
  if (xs == xe) return 1;  // an edge of no width: nothing to see
  tagGemIntPoint* raw = nullptr;
  int n = 0;
  if (SinToFloatPolyline(g, 0, turn, xs, yb, xe, yb, 1, &raw, &n, 0) == 0 || raw == nullptr || n <= 0) {
    std::free(raw);
    return 0;
  }
  std::vector<tagPOINT> pts(reinterpret_cast<const tagPOINT*>(raw), reinterpret_cast<const tagPOINT*>(raw) + n);
  std::free(raw);
  for (int i = n - 1; i >= 0; --i) pts.push_back({Sat(int64_t(pts[i].x) + e), Sat(pts[i].y + drop)});
  pts.push_back(pts.front());
  const tagGemIntPoint c{centre.x, centre.y};
  MirrorPoints2(reinterpret_cast<tagGemIntPoint*>(pts.data()), int(pts.size()), &c, flipH != 0 ? 1 : 0,
                flipV != 0 ? 1 : 0);
  if (PresetShadow(shadow))
    ShadowWindowsPolygon(gc, pts.data(), pts.size(), origin, size, fill, line, shadow, rotation, &centre);
  if (Fills(fill))
    FillWindowsPolygon(gc, pts.data(), pts.size(), origin, size, fill, rotation, &centre,
                       static_cast<unsigned char>(flipH), static_cast<unsigned char>(flipV));
  if (Strokes(line)) StrokeWindowsPolyline(gc, pts.data(), pts.size(), line, rotation, &centre);
  return 1;
}

}  // namespace

int WindowsPlayWave(GraphicContext* gc, unsigned char, const float* adjust, float rotation, tagPOINT centre,
                    tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                    tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  return Wave(gc, adjust, 360, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}
int WindowsPlayDoubleWave(GraphicContext* gc, unsigned char, const float* adjust, float rotation, tagPOINT centre,
                          tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                          tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  return Wave(gc, adjust, 720, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}

}  // namespace pdpptwin
