/*
 * Does the arithmetic behind arrowheads, check marks, line hit tests, ellipse and arc points, and
 * logical or device lengths. The vector helpers build on each other: HitTestLine and ArrowPoints
 * turn points into vectors, and Distance combines the dot product, subtraction and magnitude.
 * LPSize and DPSize go through the context's point conversions, and the standard-context and
 * figure calls are handed to PDOS. Nothing here keeps state of its own.
 */
#include "documentshare/pdcommon/pd_graphics.h"

#include <algorithm>
#include <cmath>

#include "documentshare/include/hmf/kq/pd_os.h"
#include "platform/gfx/bitmap_context.h"

double sqr(double x) { return x * x; }

void PDGraphics::Point2Vector(const tagPOINT& from, const tagPOINT& to, tagDVVECTOR2D& out) {
  out.x = double(to.x) - from.x;
  out.y = double(to.y) - from.y;
}

void PDGraphics::Copy(const tagPOINT& source, tagPOINT& destination) {
  destination.x = source.x;
  destination.y = source.y;
}

double PDGraphics::DotProduct(const tagDVVECTOR2D* a, const tagDVVECTOR2D* b) {
  return a == nullptr || b == nullptr ? 0 : a->x * b->x + a->y * b->y;
}

double PDGraphics::VectorSquared(const tagDVVECTOR2D* v) {
  return v == nullptr ? 0 : sqr(v->x) + sqr(v->y);
}

double PDGraphics::VectorMagnitude(const tagDVVECTOR2D* v) { return std::sqrt(VectorSquared(v)); }

tagDVVECTOR2D* PDGraphics::SubtractVectors(const tagDVVECTOR2D* a, const tagDVVECTOR2D* b,
                                           tagDVVECTOR2D* out) {
  if (a == nullptr || b == nullptr || out == nullptr) return nullptr;
  out->x = a->x - b->x;
  out->y = a->y - b->y;
  return out;
}

double PDGraphics::Distance(const tagDVVECTOR2D& v, const tagDVVECTOR2D& u) {
  // t is how far along u the foot of v lies. For v = (5, 3) and u = (10, 0), t is 50 / 100 = 0.5,
  // the part along u is (5, 0), and the rest, (0, 3), has length 3. A zero u makes t 0 / 0.
  const double t = DotProduct(&v, &u) / DotProduct(&u, &u);
  const tagDVVECTOR2D along{u.x * t, u.y * t};
  tagDVVECTOR2D across{};
  SubtractVectors(&v, &along, &across);
  return VectorMagnitude(&across);
}

bool PDGraphics::HitTestLine(tagPOINT a, tagPOINT b, tagPOINT p, int tolerance) {
  const double t = tolerance;
  // Distance measures to the endless line through a and b, so this grown box is what limits hits
  // to the segment. The tolerance is a double, which keeps the bounds from overflowing.
  if (p.x < std::min(a.x, b.x) - t || p.x > std::max(a.x, b.x) + t ||
      p.y < std::min(a.y, b.y) - t || p.y > std::max(a.y, b.y) + t)
    return false;
  tagDVVECTOR2D v{}, u{};
  Point2Vector(a, p, v);
  Point2Vector(a, b, u);
  const double d = Distance(v, u);
  return d >= -t && d <= t;  // false for a not-a-number distance
}

bool PDGraphics::ArrowPoints(tagPOINT& tail, tagPOINT& head, tagPOINT* out, double length,
                             double halfWidth) {
  tagDVVECTOR2D line{};
  Point2Vector(tail, head, line);
  const double d = VectorMagnitude(&line);
  // The minimum length also keeps d out of the divisions below as zero, and out is left untouched
  // on failure.
  if (out == nullptr || d < 3) return false;
  length = std::min(length, d / 2);
  // (bx, by) is the arrow's base, length back from the head, and (cx, cy) lies halfWidth from it
  // towards the head. Turning that short offset a quarter turn each way gives the wings. From (0,
  // 0) to (100, 0) with length 10 and halfWidth 4, the base is (90, 0), c is (94, 0) and the wings
  // are (90, 4) and (90, -4).
  const auto bx = static_cast<int32_t>(std::trunc(head.x + (tail.x - head.x) * length / d));
  const auto by = static_cast<int32_t>(std::trunc(head.y + (tail.y - head.y) * length / d));
  const auto cx = static_cast<int32_t>(std::trunc(bx + (head.x - bx) * halfWidth / length + 0.5));
  const auto cy = static_cast<int32_t>(std::trunc(by + (head.y - by) * halfWidth / length + 0.5));
  out[1] = {static_cast<int32_t>(std::trunc(bx + (head.x - bx) * 1.1 + 0.5)),
            static_cast<int32_t>(std::trunc(by + (head.y - by) * 1.1 + 0.5))};
  out[0] = {bx - (cy - by), by + (cx - bx)};
  out[2] = {bx + (cy - by), by - (cx - bx)};
  return true;
}

void PDGraphics::CheckMarkPoints(tagPOINT& a, tagPOINT& b, tagPOINT* out) {
  // The mark starts two thirds of the way from a.y to b.y, dips to the middle at b.y and ends at
  // b.x, a.y.
  out[0] = {a.x, static_cast<int32_t>(std::trunc(a.y + (b.y - a.y) * 2.0 / 3.0))};
  out[1] = {(a.x + b.x) / 2, b.y};
  out[2] = {b.x, a.y};
}

int PDGraphics::MMtoPX(tagPOINT* points, int count) {
  // Integer division drops the remainder towards zero, so -26 becomes -1 and PXtoMM brings back
  // only -25.
  for (int i = 0; points != nullptr && i < count; ++i) points[i].x /= 25, points[i].y /= 25;
  return 1;
}

int PDGraphics::PXtoMM(tagPOINT* points, int count) {
  for (int i = 0; points != nullptr && i < count; ++i) points[i].x *= 25, points[i].y *= 25;
  return 1;
}

namespace {

int LengthOf(const tagPOINT (&p)[2], int horizontal) {
  // Subtracting in 64 bits avoids overflow between far-apart ends, and the result is capped at
  // INT32_MAX.
  const int64_t d = horizontal != 0 ? int64_t(p[1].x) - p[0].x : int64_t(p[1].y) - p[0].y;
  return static_cast<int>(std::min<int64_t>(d < 0 ? -d : d, INT32_MAX));
}

}  // namespace

int PDGraphics::LPSize(GraphicContext* gc, int value, int horizontal) {
  tagPOINT p[2] = {{0, 0}, {value, value}};
  if (DPtoLP(gc, p, 2) == 0) return 0;
  return LengthOf(p, horizontal);
}

int PDGraphics::DPSize(GraphicContext* gc, int value, int horizontal) {
  tagPOINT p[2] = {{0, 0}, {value, value}};
  if (LPtoDP(gc, p, 2) == 0) return 0;
  return LengthOf(p, horizontal);
}

GraphicContext* PDGraphics::CreateStdDC() {
  PDOS::CreateStdDC();
  return nullptr;
}

GraphicContext* PDGraphics::ReleaseStdDC(GraphicContext* gc) {
  PDOS::DeleteStdDC(gc);
  return gc;
}

int PDGraphics::SetStdDC(GraphicContext* gc) { return PDOS::SetStdDC(gc) ? 1 : 0; }
void PDGraphics::InitGraphics() { PDOS::InitGraphics(); }
void PDGraphics::CleanupGraphics() { PDOS::CleanupGraphics(); }
void* PDGraphics::DesktopWnd() { return PDOS::DesktopWnd(); }

int PDGraphics::PolyDraw(GraphicContext* gc, tagPOINT* points, unsigned char* types, int count) {
  if (points == nullptr || types == nullptr) return count;
  for (int i = 0; i < count; ++i) {
    // last is the final entry the operation consumes. A Bezier takes three entries, so its close
    // bit is read from the third one and the walk resumes after it.
    int last = i;
    switch (types[i] & 0xFE) {
      case 2: PDOS::LineTo(gc, points[i].x, points[i].y); break;
      case 4:
        // Three points; a run cut short by the end of the list stops.
        if (count - i < 3) return count;
        PDOS::PolyBezierTo(gc, points + i, 3);
        last = i + 2;
        break;
      case 6: PDOS::MoveToEx(gc, points[i].x, points[i].y, nullptr); break;
      default: break;
    }
    if (types[last] & 1) PDOS::CloseFigure(gc);
    i = last;
  }
  return count;
}

GraphicContext* PDGraphics::MemoryDC() {
  // The caller must delete the result; with the ownership flag at 1 and no device, its destructor
  // frees the bitmap too.
  return new GraphicContext(new platform::gfx::BitmapContext(1, 1), PDFloatRect{0, 0, 1, 1}, 1);
}

bool PDGraphics::DoWeUseOurSizeImage(int width, int height, int otherWidth, int otherHeight) {
  const int64_t first = int64_t(width) * height, second = int64_t(otherWidth) * otherHeight;
  // A second area over three times the first always gives false: against 10 x 10, 400 fails and
  // 300 passes. Once the first area reaches 307200 (640 x 480), the second must also be below
  // three quarters of it.
  if (second > 3 * first) return false;
  if (first < 307200) return true;
  return 4 * second < 3 * first;
}

int CalIntPointofLineAndEllipse(Rect box, tagPOINT p, tagPOINT* out) {
  const float cx = (box.left + box.right) / 2.0f, cy = (box.top + box.bottom) / 2.0f;
  const float a = std::fabs(float(box.right - box.left)) / 2, b = std::fabs(float(box.bottom - box.top)) / 2;
  float dx, dy;
  // A point straight above or below the centre would make the slope's divisor zero, so it is
  // handled apart.
  if (p.x == static_cast<int32_t>(cx)) {
    dx = 0, dy = p.y <= cy ? -b : b;
  } else if (p.y == static_cast<int32_t>(cy)) {
    dy = 0, dx = p.x <= cx ? -a : a;
  } else {
    const float k = (p.y - cy) / (p.x - cx);
    // This puts dy = k * dx into the ellipse equation and solves for dx. The root is positive, so
    // the sign comes from the side p is on.
    dx = std::sqrt(a * a * b * b / (b * b + a * a * k * k));
    if (p.x <= cx) dx = -dx;
    dy = k * dx;
  }
  if (out == nullptr) return 1;
  // Points right of or below the centre move in by one, which keeps the far edge inside the box:
  // an edge at 200 gives 199.
  out->x = static_cast<int32_t>(std::trunc(cx + dx + 0.5f)) - (dx > 0 ? 1 : 0);
  out->y = static_cast<int32_t>(std::trunc(cy + dy + 0.5f)) - (dy > 0 ? 1 : 0);
  return 1;
}

namespace {

tagPOINT ArcPoint(tagPOINT centre, unsigned long radius, float degrees) {
  const auto r = static_cast<float>(degrees * 3.141592653589793 / 180);
  return {static_cast<int32_t>(std::trunc(centre.x + double(radius) * std::cos(r))),
          static_cast<int32_t>(std::trunc(centre.y + double(radius) * std::sin(r)))};
}

}  // namespace

int CalAngleArcStartAndEndPoint(tagPOINT centre, unsigned long radius, float start, float sweep,
                                tagPOINT* first, tagPOINT* last) {
  // Angles are in degrees and sweep is relative to start. Either output may be null.
  if (first != nullptr) *first = ArcPoint(centre, radius, start);
  if (last != nullptr) *last = ArcPoint(centre, radius, start + sweep);
  return 1;
}

int CalAngleArcBoundRectangle(tagPOINT centre, unsigned long radius, Rect* box) {
  if (box == nullptr) return 1;
  // The radius is made signed first, because subtracting an unsigned long would turn negative
  // edges into huge values. The edges are stored in 16 bits, so centre plus or minus radius has to
  // fit there.
  const auto r = static_cast<long>(radius);
  box->left = static_cast<int16_t>(centre.x - r), box->top = static_cast<int16_t>(centre.y - r);
  box->right = static_cast<int16_t>(centre.x + r), box->bottom = static_cast<int16_t>(centre.y + r);
  return 1;
}
