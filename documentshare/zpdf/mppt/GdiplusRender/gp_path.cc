/*
 * Walks lists of points and type bytes to build drawable outlines, and makes arrowheads for the
 * ends of open figures. The low part of a type byte gives the kind (1 line, 3 curve, 5 ellipse, 6
 * arc) and the high four bits mark where a figure starts or closes. The constructor and the
 * end-arrow walker rebuild each figure as a path, while the start-arrow walker needs just the
 * first points. Curves, ellipses and arcs use several points, so a walker that consumes them moves
 * its index to the last one before it looks at the closing flag.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_path.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/include/hmf/kq/pd_log.h"

namespace GdiplusRender {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

using pd_geometric::kPointKindMask;
using pd_geometric::PointFlagClose;
using pd_geometric::PointFlagNewFigure;

// The whole high half is compared, so a byte with some further bit set there does not match.
bool Starts(unsigned char t) { return (t & 0xF0) == PointFlagNewFigure; }
bool Closes(unsigned char t) { return (t & 0xF0) == PointFlagClose; }

CGPoint F(const pd_geometric::Point& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// The arc given by two box corners and the (start, sweep) point.
struct Arc {
  CGPoint centre;
  double w, h, a0, a1;
  bool negative;
  CGPoint At(double a) const { return {centre.x + w / 2 * std::cos(a), centre.y + h / 2 * std::sin(a)}; }
  // The radius is half the width and h / w squeezes the height, so the width must not be zero;
  // callers test it first.
  void AddTo(CGPath& path) const { path.AddArc(centre, w / 2, h / w, a0, a1); }
};

// Corners (0, 0) and (200, 100) with the third point (180, 90) give centre (100, 50), a start
// angle of pi and an end angle of 1.5 pi. The third point holds degrees, and a negative sweep runs
// the other way round.
Arc ArcOf(const pd_geometric::Point& p, const pd_geometric::Point& q, const pd_geometric::Point& r) {
  Arc a;
  a.w = std::fabs(static_cast<double>(q.x) - p.x);
  a.h = std::fabs(static_cast<double>(q.y) - p.y);
  a.centre = {(static_cast<double>(p.x) + q.x) / 2, (static_cast<double>(p.y) + q.y) / 2};
  a.a0 = r.x / 180.0 * kPi;
  a.a1 = a.a0 + r.y / 180.0 * kPi;
  a.negative = r.y < 0;
  return a;
}

float Degree(CGPoint from, CGPoint to) {
  const tagGemIntPoint a{static_cast<int32_t>(from.x), static_cast<int32_t>(from.y)};
  const tagGemIntPoint b{static_cast<int32_t>(to.x), static_cast<int32_t>(to.y)};
  return CalculateDegree(&a, &b);
}

// A line point: a figure's first point also moves there.
void AddLinePoint(std::optional<CGPath>& fig, const pd_geometric::Point& p, bool first) {
  if (!fig) return;
  // The first point is both moved to and drawn to, so the figure's first element holds its
  // starting point, which MakeLineEndCapPath reads back.
  if (first) fig->MoveTo(F(p));
  fig->LineTo(F(p));
}

// A curve from point i with its two followers; answers the index of the
// curve's last point (i itself when the followers are missing).
size_t AddCurve(std::optional<CGPath>& fig, const pd_geometric::Point* pts, size_t n, size_t i) {
  // Index 0 is refused because a curve needs a point before it to start from. With n = 7 and i =
  // 1, points 1 to 3 are used and 3 is returned, so the caller's loop goes on at 4.
  if (i == 0 || i + 2 >= n) return i;
  if (fig) fig->CurveTo(F(pts[i]), F(pts[i + 1]), F(pts[i + 2]));
  return i + 2;
}

// The points and types of a walker's outline; false when there are none.
struct Points {
  size_t n = 0;
  const pd_geometric::Point* pts = nullptr;
  const unsigned char* types = nullptr;
};
bool PointsOf(const pd_geometric::Path* path, Points& out) {
  if (path == nullptr || !path->Valid()) return false;
  out = {path->GetPointCount(), path->GetPathPoints(), path->GetPathTypes()};
  return out.pts != nullptr && out.types != nullptr;
}

}  // namespace

GpPath::GpPath(pd_geometric::Path& path)
    : fillType_(path.Valid() ? path.GetPathFillType() : pd_geometric::PathFillNormal),
      strokeType_(path.Valid() ? path.GetPathStrokeType() : pd_geometric::PathStrokeNormal) {
  // An invalid path leaves an empty outline with normal fill and stroke types.
  if (!path.Valid()) return;
  const size_t n = path.GetPointCount();
  const pd_geometric::Point* pts = path.GetPathPoints();
  const unsigned char* types = path.GetPathTypes();
  if (n < 2 || pts == nullptr || types == nullptr) return;
  // The figure under construction. It is empty after a close, and points that follow without a
  // starting flag are then skipped.
  std::optional<CGPath> fig;
  for (size_t i = 0; i < n; ++i) {
    const bool starts = Starts(types[i]);
    if (starts) {
      if (fig) path_.Append(*fig);
      fig.emplace();
    } else if (i == 0 && !fig) {
      fig.emplace();
    }
    switch (types[i] & kPointKindMask) {
      case 1:
        AddLinePoint(fig, pts[i], i == 0 || starts);
        break;
      case 3:
        // The index now stands on the curve's last point, whose byte is the one tested for the
        // closing flag below.
        i = AddCurve(fig, pts, n, i);
        break;
      case 5:
        if (i + 1 < n) {
          const pd_geometric::Point& a = pts[i];
          const pd_geometric::Point& b = pts[i + 1];
          // The corners may come in any order: (80, 10) and (20, 50) give a box at (20, 10), 60
          // wide and 40 high.
          const double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
          const double r = std::max(a.x, b.x), btm = std::max(a.y, b.y);
          if (fig) fig->AddEllipseInRect(platform::gfx::Rect(l, t, r - l, btm - t));
          i += 1;
        }
        break;
      case 6:
        if (i + 2 < n) {
          const Arc arc = ArcOf(pts[i], pts[i + 1], pts[i + 2]);
          const long w = static_cast<long>(arc.w), h = static_cast<long>(arc.h);
          // A flat arc is logged and left out, which also keeps AddTo from dividing by a zero
          // width.
          if (w == 0 || h == 0) {
            PDLog::DebugError(L"GpPath::GpPath(pd_geometric::Path& path) nHeight = %d, nWidth = %d",
                              static_cast<int>(h), static_cast<int>(w));
            break;
          }
          if (fig) arc.AddTo(*fig);
          i += 2;
        }
        break;
      default:
        break;
    }
    if (Closes(types[i]) && fig) {
      fig->Close();
      path_.Append(*fig);
      fig.reset();
    }
  }
  // The last figure, if left open, has not been appended yet.
  if (fig) path_.Append(*fig);
}

// For each figure, S is its starting point and N the point that gives the direction. The head is
// made as soon as both are known, but is held in cap until the next figure starts or the list
// ends, because a later closing flag can still cancel it.
CGPath MakeLineBeginCapPath(const pd_geometric::Path* path, const tagPDPptLineFormat& lineIn) {
  CGPath result;
  Points o;
  if (!PointsOf(path, o)) return result;
  const tagPDPptLineFormat line = lineIn;
  const size_t n = o.n;
  const pd_geometric::Point* pts = o.pts;
  const unsigned char* types = o.types;
  std::unique_ptr<CGPath> cap;
  bool haveS = false, haveN = false;
  CGPoint S, N;
  float d = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool starts = Starts(types[i]);
    if (starts && cap) {
      result.Append(*cap);
      cap.reset();
      haveS = haveN = false;
    }
    const unsigned kind = types[i] & kPointKindMask;
    switch (kind) {
      case 1:
        if (i == 0 || starts) {
          S = F(pts[i]);
          // Later line points do not replace N: for (0, 0), (10, 0), (10, 10) the direction comes
          // from (10, 0).
          haveS = true;
        } else if (!haveN) {
          N = F(pts[i]);
          haveN = true;
        }
        break;
      case 3:
        if ((i == 0 || starts) && i + 1 < n) {
          S = F(pts[i]);
          // The point after the start is the curve's first control point here, and so gives the
          // direction at the start.
          N = F(pts[i + 1]);
          haveS = haveN = true;
        }
        break;
      case 5:
        haveS = haveN = false;
        break;
      case 6:
        if ((i == 0 || starts) && i + 2 < n) {
          const Arc arc = ArcOf(pts[i], pts[i + 1], pts[i + 2]);
          if (arc.w != 0) {
            // Both points are the same here, so no angle can be measured between them. It comes
            // from the tangent instead: a forward arc starting at angle 0 leaves towards pi/2, and
            // its head points back along -pi/2.
            S = N = arc.At(arc.a0);
            haveS = haveN = true;
            d = static_cast<float>(arc.negative ? arc.a0 + kHalfPi : arc.a0 - kHalfPi);
          }
        }
        break;
      default:
        break;
    }
    if (!cap && haveS && haveN) {
      // Measured from N to S, so that it points out of the figure; an arc has already set its own
      // angle.
      if (kind != 6) d = Degree(N, S);
      CGPoint stop = S;
      cap = CreateLineCapPath(line, S, d, true, stop, 1);
    }
    if (Closes(types[i])) {
      // A closed figure has no ends, so a head already made for it is dropped.
      haveS = haveN = false;
      cap.reset();
    }
  }
  if (cap) result.Append(*cap);
  return result;
}

// Rebuilds each figure to learn where it ends, then aims the head along its last stretch.
std::unique_ptr<CGPath> MakeLineEndCapPath(const pd_geometric::Path* path, const tagPDPptLineFormat& lineIn) {
  Points o;
  if (!PointsOf(path, o)) return nullptr;
  const tagPDPptLineFormat line = lineIn;
  const size_t n = o.n;
  const pd_geometric::Point* pts = o.pts;
  const unsigned char* types = o.types;
  std::unique_ptr<CGPath> result;
  std::optional<CGPath> fig;
  std::optional<CGPoint> prev;  // the point before the figure's last line point
  float d = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool starts = Starts(types[i]);
    if ((i == 0 || starts) && !fig) {
      fig.emplace();
      prev.reset();
    }
    const unsigned kind = types[i] & kPointKindMask;
    switch (kind) {
      case 1:
        // Taken before the new point is added. For (0, 0), (10, 0), (10, 10), prev is (10, 0) when
        // the figure ends at (10, 10).
        if (fig && !fig->IsEmpty()) prev = fig->CurrentPoint();
        AddLinePoint(fig, pts[i], i == 0 || starts);
        break;
      case 3:
        i = AddCurve(fig, pts, n, i);
        break;
      case 5:
        // An ellipse has no ends. With fig empty, no head is made until another figure starts.
        fig.reset();
        break;
      case 6:
        if (i + 2 < n) {
          const Arc arc = ArcOf(pts[i], pts[i + 1], pts[i + 2]);
          if (arc.w == 0) {
            fig.reset();
          } else if (fig) {
            arc.AddTo(*fig);
            // A forward arc that ends at pi/2 is then heading along pi, a quarter turn further on.
            d = static_cast<float>(arc.negative ? arc.a1 - kHalfPi : arc.a1 + kHalfPi);
          }
          i += 2;
        }
        break;
      default:
        break;
    }
    if (Closes(types[i])) fig.reset();
    // Tested after the index has passed over a curve's or arc's extra points, so types[i + 1] is
    // the next real entry.
    const bool ends = i + 1 >= n || Starts(types[i + 1]);
    if (fig && ends) {
      if (fig->HasCurrentPoint()) {
        const CGPoint e = fig->CurrentPoint();
        if (kind != 6) {
          // A figure without a line point after its first has no previous
          // point of its own: take its first point.
          const CGPoint from = prev ? *prev : fig->elements().front().p[0];
          d = Degree(from, e);
        }
        CGPoint stop = e;
        if (auto cap = CreateLineCapPath(line, e, d, false, stop, 1)) {
          // Created with the first head, so a null result means that no figure got one.
          if (!result) result = std::make_unique<CGPath>();
          result->Append(*cap);
        }
      }
      fig.reset();
    }
  }
  return result;
}

}  // namespace GdiplusRender
