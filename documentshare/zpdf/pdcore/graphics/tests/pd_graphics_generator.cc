/*
 * Builds graphics records by feeding random values to their setters, and checks finished records
 * for run-length paths whose coordinates are too wide for that form. Small helpers draw numbers,
 * points and floats, part builders combine them, and RandomRecord picks one of the record
 * builders. Apart from DrawingPath, which seeds its own generator, the builders share the Rng
 * passed by reference, so adding, dropping or moving a draw shifts the values that follow it for a
 * given seed. Parts travel as raw owning pointers: one that is built but not handed to a setter
 * has to be deleted on the spot.
 */
#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_generator.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace pdgraphicsgen {

namespace {

// Gives 0 to n - 1. For n of 0 it returns 0 without drawing, which avoids a modulo by zero and
// leaves the generator's state untouched.
uint32_t Below(Rng& rng, uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng() % n); }
// Below gives 0 to 99, so 0 percent never succeeds and 100 always does; either way one number is
// drawn.
bool Chance(Rng& rng, uint32_t percent) { return Below(rng, 100) < percent; }
unsigned char Byte(Rng& rng) { return static_cast<unsigned char>(rng()); }

// Coordinates of varied magnitude: mostly small, sometimes large.
int32_t Coord(Rng& rng, bool sixteenBits) {
  // The five cases are equally likely. The first four give -8 to 7, -128 to 127, -2000 to 1999 and
  // the full signed 16-bit range, so the flag matters only in the last, where the wide form takes
  // any 32-bit value.
  switch (Below(rng, 5)) {
    case 0: return static_cast<int32_t>(Below(rng, 16)) - 8;
    case 1: return static_cast<int32_t>(Below(rng, 256)) - 128;
    case 2: return static_cast<int32_t>(Below(rng, 4000)) - 2000;
    case 3: return static_cast<int32_t>(Below(rng, 65536)) - 32768;
    default:
      return sixteenBits ? static_cast<int32_t>(Below(rng, 65536)) - 32768
                         : static_cast<int32_t>(rng());
  }
}

unsigned char PointType(Rng& rng) {
  // The first four entries are the common ones: 80% of draws pick among them alone and the rest
  // pick among all eleven, so they make up about 80 + 20 * 4/11 = 87% of the result. Reordering
  // the table changes which types are common. The sizeof equals the entry count because the
  // entries are single bytes.
  static const unsigned char kTypes[] = {0, 1, 3, 0x81, 0x83, 0x13, 0x23, 0x33, 0x07, 0x41, 0xA1};
  return Chance(rng, 80) ? kTypes[Below(rng, 4)] : kTypes[Below(rng, sizeof kTypes)];
}

std::vector<tagPDPoint> Points(Rng& rng, uint32_t n, bool sixteenBits) {
  std::vector<tagPDPoint> pts(n);
  // The walk's current position. The first point either steps from this start or jumps away from
  // it. Braced values are evaluated left to right, so x is drawn before y.
  tagPDPoint at{Coord(rng, sixteenBits), Coord(rng, sixteenBits)};
  for (auto& p : pts) {
    // A step moves each axis by -4 to 4 and then clamps to signed 16 bits, even when wide
    // coordinates were asked for. From x = 1000000 a step of 3 therefore lands on 32767, and
    // values beyond 16 bits appear only at points that jumped.
    if (Chance(rng, 60)) {
      // A small step keeps runs of equal flags.
      at.x = std::clamp<int32_t>(at.x + static_cast<int32_t>(Below(rng, 9)) - 4, -32768, 32767);
      at.y = std::clamp<int32_t>(at.y + static_cast<int32_t>(Below(rng, 9)) - 4, -32768, 32767);
    } else {
      at = {Coord(rng, sixteenBits), Coord(rng, sixteenBits)};
    }
    p = at;
  }
  return pts;
}

tagPDRect Rect(Rng& rng) {
  // The last two values add 0 to 4999 to the first two, so the rectangle is never inverted but can
  // have no width or height. They can pass the 16-bit limit: 32767 + 4999 = 37766.
  const int32_t l = Coord(rng, true), t = Coord(rng, true);
  return {l, t, l + static_cast<int32_t>(Below(rng, 5000)), t + static_cast<int32_t>(Below(rng, 5000))};
}

std::unique_ptr<CPDRects> Rects(Rng& rng) {
  auto r = std::make_unique<CPDRects>();
  std::vector<tagPDRect> list(Below(rng, 6));
  for (auto& x : list) x = Rect(rng);
  // Sometimes a count without its rectangles.
  r->SetRects(static_cast<unsigned long>(list.size()), Chance(rng, 85) ? list.data() : nullptr);
  return r;
}

template <class List>
void FillPoints(Rng& rng, List& list) {
  // Draws 0 to 7 points from the wide range. The template serves the line, curve and polygon
  // classes alike, as it needs nothing from them but SetPoints with a count and an array.
  std::vector<tagPDPoint> pts = Points(rng, Below(rng, 8), false);
  // Dividing any 32-bit value by 128 leaves at most 16777216 in magnitude, so two neighbours
  // differ by at most 33554432, far below the 268435456 that 29 signed bits reach. Division
  // truncates toward zero, so coordinates between -127 and 127 all become 0 and runs of equal
  // points are common.
  for (auto& p : pts) {
    p.x /= 128;  // deltas of the compact forms stay within 29 bits
    p.y /= 128;
  }
  list.SetPoints(static_cast<unsigned long>(pts.size()), Chance(rng, 85) ? pts.data() : nullptr);
}

float Float(Rng& rng) {
  // Negative zero equals zero in a comparison but has different bits, so it shows whether a value
  // is kept bit for bit. Case 3 reinterprets any 32 bits and can give NaN, infinity or a
  // subnormal. The default, two draws in six, spans about -1428.6 to 1428.4, mostly fractions that
  // binary cannot hold exactly.
  switch (Below(rng, 6)) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return 1.0f;
    case 3: return std::bit_cast<float>(static_cast<uint32_t>(rng()));
    default: return static_cast<float>(static_cast<int32_t>(Below(rng, 20000)) - 10000) / 7.0f;
  }
}

tagPDArc2 Arc(Rng& rng) { return {Rect(rng), Float(rng), Float(rng)}; }

// A value of a geometry kind, or null.
CPDObject* VectorValue(Rng& rng, unsigned char kind) {
  // Null comes back for one draw in ten and for kinds the switch doesn't know. Otherwise the
  // caller owns the object, and its class is the one SetVectorValue casts to for the same kind;
  // the two switches have to be changed together.
  if (Chance(rng, 10)) return nullptr;
  switch (kind) {
    case CPDVector::kArc: {
      auto* v = new CPDArc2();
      v->SetArc(Arc(rng));
      return v;
    }
    case CPDVector::kBezier: {
      auto* v = new CPDBezier();
      tagPDBezier2 b{};
      for (auto& p : b.points) p = {Coord(rng, true), Coord(rng, true)};
      v->SetBezier(b);
      return v;
    }
    case CPDVector::kBeziers:
    case CPDVector::kLines: {
      // Both classes are filled through a CPDLines pointer, so one branch serves the two kinds.
      CPDLines* v = kind == CPDVector::kLines ? new CPDLines() : new CPDBeziers();
      FillPoints(rng, *v);
      return v;
    }
    case CPDVector::kClosedCurve: {
      auto* v = new CPDClosedCurve();
      v->SetFillMode(Byte(rng));
      v->SetTension(Float(rng));
      FillPoints(rng, *v);
      return v;
    }
    case CPDVector::kCurve: {
      auto* v = new CPDCurve();
      // Offset and segment count run from 0 to 9 independently of the 0 to 7 points added below,
      // so they can name points the curve doesn't have.
      v->SetOffset(Below(rng, 10));
      v->SetSegmentsNum(Below(rng, 10));
      v->SetTension(Float(rng));
      FillPoints(rng, *v);
      return v;
    }
    case CPDVector::kEllipse:
    case CPDVector::kRect: {
      // The pointer has the type CPDRect for both kinds, which lets a single SetRect call fill the
      // ellipse too.
      CPDRect* v = kind == CPDVector::kRect ? new CPDRect() : new CPDEllipse();
      v->SetRect(Rect(rng));
      return v;
    }
    case CPDVector::kLine: {
      auto* v = new CPDLine();
      v->SetLine({Coord(rng, true), Coord(rng, true), Coord(rng, true), Coord(rng, true)});
      return v;
    }
    case CPDVector::kPath: return RandomGraphicsPath(rng).release();
    case CPDVector::kPie: {
      auto* v = new CPDPie();
      v->SetPie(Arc(rng));
      return v;
    }
    case CPDVector::kPolygon: {
      auto* v = new CPDPolygon();
      v->SetFillMode(Byte(rng));
      FillPoints(rng, *v);
      return v;
    }
    case CPDVector::kRects: return Rects(rng).release();
    // No setter is called, so a text value stays as its constructor leaves it.
    case CPDVector::kText: return new CPDText();
    default: return nullptr;
  }
}

void SetVectorValue(CPDVector& v, unsigned char kind, CPDObject* value) {
  // The casts are unchecked and hold only because the value was made for this same kind. A null
  // value still reaches the setter of its kind, which exercises setting a part to null.
  switch (kind) {
    case CPDVector::kArc: v.SetArc(static_cast<CPDArc2*>(value)); break;
    case CPDVector::kBezier: v.SetBezier(static_cast<CPDBezier*>(value)); break;
    case CPDVector::kBeziers: v.SetBeziers(static_cast<CPDBeziers*>(value)); break;
    case CPDVector::kClosedCurve: v.SetClosedCurve(static_cast<CPDClosedCurve*>(value)); break;
    case CPDVector::kCurve: v.SetCurve(static_cast<CPDCurve*>(value)); break;
    case CPDVector::kEllipse: v.SetEllipse(static_cast<CPDEllipse*>(value)); break;
    case CPDVector::kLine: v.SetLine(static_cast<CPDLine*>(value)); break;
    case CPDVector::kLines: v.SetLines(static_cast<CPDLines*>(value)); break;
    case CPDVector::kPath: v.SetPath(static_cast<CPDGraphicsPath*>(value)); break;
    case CPDVector::kPie: v.SetPie(static_cast<CPDPie*>(value)); break;
    case CPDVector::kPolygon: v.SetPolygon(static_cast<CPDPolygon*>(value)); break;
    case CPDVector::kRect: v.SetRect(static_cast<CPDRect*>(value)); break;
    case CPDVector::kRects: v.SetRects(static_cast<CPDRects*>(value)); break;
    case CPDVector::kText: v.SetText(static_cast<CPDText*>(value)); break;
    // No setter takes the value here, so it is freed to keep the ownership rule. For kinds unknown
    // to VectorValue it is null, and deleting null does nothing.
    default: delete value; break;
  }
}

bool Exact(const CPDPathData* data) {
  // A path can carry a count without points, so the array is tested before the loop trusts the
  // count. With nothing to check, the answer is true.
  if (data == nullptr || data->GetPoints() == nullptr) return true;
  for (uint32_t i = 0; i < data->GetPointsCount(); ++i) {
    const tagPDPoint& p = data->GetPoints()[i];
    // Both ends of the signed 16-bit range are allowed: 32767 passes and 32768 fails.
    if (p.x < -32768 || p.x > 32767 || p.y < -32768 || p.y > 32767) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<CPDPathData> RandomPathData(Rng& rng, bool runLength, uint32_t maxPoints) {
  auto data = std::make_unique<CPDPathData>();
  // One to three rounds of SetPoints hit the same object, so later calls meet whatever the earlier
  // ones left, including a count with a missing array.
  const int steps = 1 + static_cast<int>(Below(rng, 3));
  for (int s = 0; s < steps; ++s) {
    const uint32_t n = Below(rng, maxPoints + 1);
    std::vector<tagPDPoint> pts = Points(rng, n, runLength);
    std::vector<unsigned char> types(n);
    for (auto& t : types) t = PointType(rng);
    // Now and then a count without one array or both.
    const uint32_t pick = Below(rng, 10);
    // A single draw settles both arguments: 0 withholds the points, 1 withholds the types, and the
    // other eight values in ten pass both.
    data->SetPoints(n, pick == 0 ? nullptr : pts.data(), pick == 1 ? nullptr : types.data());
  }
  // Method 1 is set only when the points were drawn within 16 bits. Otherwise the method is 2
  // about one time in three, and 0 the rest.
  data->SetEncodingMethod(runLength ? 1 : static_cast<unsigned char>(Below(rng, 3) == 0 ? 2 : 0));
  return data;
}

std::unique_ptr<CPDGraphicsPath> RandomGraphicsPath(Rng& rng) {
  auto path = std::make_unique<CPDGraphicsPath>();
  path->SetFillMode(Byte(rng));
  // The method is set before the path data because the data's coordinate range depends on it. As
  // it is a plain random byte, the run-length value 1 comes up about once in 256 paths.
  path->SetEncodingMethod(Byte(rng));
  if (Chance(rng, 85)) {
    path->SetPathData(RandomPathData(rng, path->GetEncodingMethod() == 1).release());
  }
  // Setting null afterwards covers both dropping path data that was just set and setting null
  // where there was none.
  if (Chance(rng, 10)) path->SetPathData(nullptr);
  return path;
}

std::unique_ptr<CPDRegionUnit> RandomRegionUnit(Rng& rng) {
  static const unsigned char kTypes[] = {0, 1, 2, 3, 9};
  auto unit = std::make_unique<CPDRegionUnit>(static_cast<char>(kTypes[Below(rng, 5)]));
  // Up to three further setter calls follow the constructor. The type is drawn apart from the
  // parts, so a unit can end with a type that doesn't match the rectangles or path it was given.
  const int steps = static_cast<int>(Below(rng, 4));
  for (int s = 0; s < steps; ++s) {
    switch (Below(rng, 4)) {
      case 0: unit->SetRects(Chance(rng, 80) ? Rects(rng).release() : nullptr); break;
      case 1: unit->SetPath(Chance(rng, 80) ? RandomGraphicsPath(rng).release() : nullptr); break;
      default: unit->SetType(kTypes[Below(rng, 5)]); break;
    }
  }
  return unit;
}

std::unique_ptr<CPDMatrix> RandomMatrix(Rng& rng) {
  auto m = std::make_unique<CPDMatrix>();
  // One matrix in ten keeps the values its constructor gave it.
  if (Chance(rng, 90)) m->SetMatrix({Float(rng), Float(rng), Float(rng), Float(rng), Float(rng), Float(rng)});
  return m;
}

std::unique_ptr<CPDRegion2> RandomRegion(Rng& rng) {
  auto r = std::make_unique<CPDRegion2>();
  const uint32_t n = Below(rng, 6);
  for (uint32_t i = 0; i < n; ++i) {
    // One unit in ten is passed as null, together with a second argument from 0 to 6.
    r->AddUnit(Chance(rng, 90) ? RandomRegionUnit(rng).release() : nullptr,
               static_cast<unsigned char>(Below(rng, 7)));
  }
  return r;
}

std::unique_ptr<CPDBitmap2> RandomBitmap(Rng& rng) {
  auto b = std::make_unique<CPDBitmap2>();
  // Zero to nine setter calls in random order, repeats allowed. Size, stride, raw size and pixel
  // bits are drawn without regard to each other, so they need not describe a consistent image.
  const int steps = static_cast<int>(Below(rng, 10));
  for (int s = 0; s < steps; ++s) {
    switch (Below(rng, 12)) {
      case 0: b->SetIsMemoryBitmap(Byte(rng) & 1); break;
      case 1: b->SetCompression(Chance(rng, 50) ? 0 : Byte(rng)); break;
      case 2: b->SetType(Chance(rng, 50) ? 0 : Byte(rng)); break;
      case 3: b->SetSize({Coord(rng, true), Coord(rng, true)}); break;
      case 4: b->SetPixelFormat(Byte(rng)); break;
      case 5: b->SetStride(rng()); break;
      case 6: b->SetRawBitsSize(rng()); break;
      case 7: {
        static const tagPDColor kColors[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
        auto* t = Chance(rng, 80) ? new CPDColorTable() : nullptr;
        // The count is 0 to 4 and must not exceed the four entries of kColors, or SetColors would
        // be given a count longer than its array. The same bound applies to the alpha table below.
        if (t != nullptr) t->SetColors(static_cast<unsigned char>(Below(rng, 5)), kColors);
        b->SetColortable(t);
        break;
      }
      case 8: {
        static const tagPDColorAlpha kColors[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
        auto* t = Chance(rng, 80) ? new CPDColorTableA() : nullptr;
        if (t != nullptr) t->SetColors(static_cast<unsigned char>(Below(rng, 5)), kColors);
        b->SetColortableA(t);
        break;
      }
      case 9:
        // Calls one of the two setters that take no table, whether or not a table was set before.
        if (Chance(rng, 50)) {
          b->SetColorTableExisting();
        } else {
          b->SetColorTableAExisting();
        }
        break;
      // Takes two of the twelve draws, so pixel bits are set more often than any other single
      // property. Their length is 0 to 299 bytes, and in 15% of cases the length is passed without
      // the bytes.
      default: {
        std::vector<unsigned char> bits(Below(rng, 300));
        for (auto& x : bits) x = Byte(rng);
        b->SetBits(static_cast<unsigned long>(bits.size()), Chance(rng, 85) ? bits.data() : nullptr);
        break;
      }
    }
  }
  return b;
}

std::unique_ptr<CPDVector> RandomVector(Rng& rng) {
  auto v = std::make_unique<CPDVector>();
  const int steps = static_cast<int>(Below(rng, 4));
  for (int s = 0; s < steps; ++s) {
    // The 14 equals the number of kinds VectorValue can build. The other 15% of draws range up to
    // 39 and so also reach values without a case, for which nothing is built.
    const unsigned char kind = static_cast<unsigned char>(Chance(rng, 85) ? Below(rng, 14) : Below(rng, 40));
    // One step in five changes the type alone and leaves values set earlier untouched, so the type
    // can name a value that was never set.
    switch (Below(rng, 5)) {
      case 0: v->SetType(kind); break;
      default: SetVectorValue(*v, kind, VectorValue(rng, kind)); break;
    }
  }
  return v;
}

namespace {

tagPDColorAlpha Color(Rng& rng) { return {Byte(rng), Byte(rng), Byte(rng), Byte(rng)}; }
tagPDPoint Point(Rng& rng) { return {Coord(rng, true), Coord(rng, true)}; }

// An id: none, a small one, or any value.
uint32_t Id(Rng& rng) {
  // Half of the ids are 0 to 49, so separate records often name the same one.
  switch (Below(rng, 4)) {
    case 0: return 0xFFFFFFFF;
    case 1: return rng();
    default: return Below(rng, 50);
  }
}

// Counted arrays: a count with both arrays, one of them, or none.
template <class Record, class A>
void FillPair(Rng& rng, Record& r, void (Record::*count)(uint32_t), void (Record::*first)(const A*),
              A (*makeA)(Rng&)) {
  // Both arrays get exactly n entries. Their setters take a bare pointer, so the count, which is
  // set first, is the only length the record has for them.
  const uint32_t n = Below(rng, 6);
  std::vector<A> a(n);
  std::vector<float> b(n);
  for (auto& x : a) x = makeA(rng);
  for (auto& x : b) x = Float(rng);
  (r.*count)(n);
  // The two draws are independent: both arrays are set in about 72% of cases, exactly one in about
  // 26%, and neither in about 2%.
  if (Chance(rng, 85)) (r.*first)(a.data());
  if (Chance(rng, 85)) r.SetBlendPositions(b.data());
}

CPDInterpColors* InterpColors(Rng& rng) {
  auto* c = new CPDInterpColors();
  FillPair(rng, *c, &CPDInterpColors::SetCount, &CPDInterpColors::SetColors, &Color);
  return c;
}

CPDFactorsBlend* FactorsBlend(Rng& rng) {
  auto* f = new CPDFactorsBlend();
  FillPair(rng, *f, &CPDFactorsBlend::SetBlendCount, &CPDFactorsBlend::SetBlendFactors, &Float);
  return f;
}

CPDScaleColors* ScaleColors(Rng& rng) {
  auto* s = new CPDScaleColors();
  s->SetXScaleFactors(Float(rng));
  s->SetYScaleFactors(Float(rng));
  return s;
}

// The gradients' shared setters in random order, parts sometimes null.
void GradientSteps(Rng& rng, CPDGradientBrushBase& g) {
  // Up to seven calls, so setters repeat and override each other in varying order. Two of the nine
  // draws go to the inner switch, which calls one of three setters that take no part, whether or
  // not the part was set.
  const int steps = static_cast<int>(Below(rng, 8));
  for (int s = 0; s < steps; ++s) {
    switch (Below(rng, 9)) {
      case 0: g.SetInterpColors(Chance(rng, 80) ? InterpColors(rng) : nullptr); break;
      case 1: g.SetBellShapeBlend(Chance(rng, 80) ? ScaleColors(rng) : nullptr); break;
      case 2: g.SetTriangularShapeBlend(Chance(rng, 80) ? ScaleColors(rng) : nullptr); break;
      case 3: g.SetFactorsBlend(Chance(rng, 80) ? FactorsBlend(rng) : nullptr); break;
      case 4: g.SetGammaCorrection(Byte(rng) & 1); break;
      case 5: g.SetTransformID(Id(rng)); break;
      case 6: g.SetInterpColorsExisting(); break;
      default:
        switch (Below(rng, 3)) {
          case 0: g.SetBellShapeBlendExisting(); break;
          case 1: g.SetTriangularShapeBlendExisting(); break;
          default: g.SetFactorsBlendExisting(); break;
        }
        break;
    }
  }
}

// The owner is the brush this gradient will be set on. The caller holds that brush on the heap, so
// the pointer stays the same when the brush is later returned.
CPDPathGradientBrush* PathGradient(Rng& rng, CPDBrush2* owner) {
  auto* g = new CPDPathGradientBrush(owner);
  g->SetWrapMode(Byte(rng));
  g->SetCenterPoint(Point(rng));
  g->SetCenterColor(Color(rng));
  std::vector<tagPDColorAlpha> around(Below(rng, 5));
  for (auto& c : around) c = Color(rng);
  // Zero to four colours; in 15% of cases their count is passed without the array.
  g->SetSurroundColors(static_cast<uint32_t>(around.size()), Chance(rng, 85) ? around.data() : nullptr);
  if (Chance(rng, 85)) g->SetPath(RandomGraphicsPath(rng).release());
  if (Chance(rng, 40)) g->SetScaleColors(Chance(rng, 80) ? ScaleColors(rng) : nullptr);
  // Comes after the optional SetScaleColors, so it can follow a real part, a null one or none.
  if (Chance(rng, 10)) g->SetScaleColorsExisting();
  GradientSteps(rng, *g);
  return g;
}

CPDLinearGradientBrush* LinearGradient(Rng& rng, CPDBrush2* owner) {
  auto* g = new CPDLinearGradientBrush(owner);
  g->SetWrapMode(Byte(rng));
  g->SetStartPoint(Point(rng));
  g->SetEndPoint(Point(rng));
  g->SetStartColor(Color(rng));
  g->SetEndColor(Color(rng));
  GradientSteps(rng, *g);
  return g;
}

CPDArrowCap* ArrowCap(Rng& rng) {
  auto* a = new CPDArrowCap();
  a->SetFillState(Byte(rng));
  a->SetWidth(Coord(rng, true));
  a->SetHeight(Coord(rng, true));
  a->SetMiddleInset(Coord(rng, true));
  return a;
}

CPDCustomLineCap* CustomCap(Rng& rng) {
  auto* c = new CPDCustomLineCap();
  c->SetJoinStyle(Byte(rng));
  c->SetStartCapStyle(Byte(rng));
  c->SetEndCapStyle(Byte(rng));
  c->SetWidthStyle(Float(rng));
  // Three outcomes are wanted: a real arrow in 51% of caps (60% of 85%), an explicit null in 9%,
  // and no call at all in 40%.
  if (Chance(rng, 60)) c->SetArrowCap(Chance(rng, 85) ? ArrowCap(rng) : nullptr);
  if (Chance(rng, 50)) {
    auto* p = new CPDPathCap();
    p->SetBaseCap(Byte(rng));
    p->SetInset(Coord(rng, true));
    if (Chance(rng, 85)) p->SetFillOrStrokePath(RandomGraphicsPath(rng).release(), Byte(rng) & 1);
    // When the cap is withheld, the comma expression frees it and then yields null, so it is
    // neither leaked nor handed over. The brush and pen builders below use the same form.
    c->SetPathCap(Chance(rng, 85) ? p : (delete p, nullptr));
  }
  if (Chance(rng, 10)) c->SetPathCapExisting();
  return c;
}

template <class List>
List* FloatList(Rng& rng, void (List::*set)(uint32_t, const float*)) {
  // List is deduced from the member pointer, so passing CPDCustomDash::SetPatterns is enough to
  // choose the class. The caller owns the result.
  auto* l = new List();
  std::vector<float> v(Below(rng, 6));
  for (auto& x : v) x = Float(rng);
  (l->*set)(static_cast<uint32_t>(v.size()), Chance(rng, 85) ? v.data() : nullptr);
  return l;
}

}  // namespace

std::unique_ptr<CPDBrush2> RandomBrush(Rng& rng) {
  auto b = std::make_unique<CPDBrush2>();
  // At least one step, so a brush has had at least one setter called; with more, a later kind is
  // set over an earlier one.
  const int steps = 1 + static_cast<int>(Below(rng, 3));
  for (int s = 0; s < steps; ++s) {
    switch (Below(rng, 7)) {
      case 0: b->SetColor(Color(rng)); break;
      case 1: {
        auto* h = new CPDHatchBrush();
        h->SetStyle(Byte(rng));
        h->SetForeColor(Color(rng));
        h->SetBackColor(Color(rng));
        b->SetHatchBrush(Chance(rng, 85) ? h : (delete h, nullptr));
        break;
      }
      case 2: {
        auto* t = new CPDTextureBrush(b.get());
        t->SetWrapMode(Byte(rng));
        t->SetBitmapID(Id(rng));
        t->SetTransformID(Id(rng));
        b->SetTextureBrush(Chance(rng, 85) ? t : (delete t, nullptr));
        break;
      }
      case 3: b->SetPathGradientBrush(Chance(rng, 90) ? PathGradient(rng, b.get()) : nullptr); break;
      case 4: b->SetLinearGradientBrush(Chance(rng, 90) ? LinearGradient(rng, b.get()) : nullptr); break;
      // Changes the type without touching the parts, so it can disagree with the brush set before.
      // 70% of the draws stay within 0 to 4 and the rest can be any byte.
      case 5: b->SetType(static_cast<unsigned char>(Chance(rng, 70) ? Below(rng, 5) : Byte(rng))); break;
      default: b->SetColor(Color(rng)); break;
    }
  }
  return b;
}

std::unique_ptr<CPDPen2> RandomPen(Rng& rng) {
  auto p = std::make_unique<CPDPen2>();
  const int steps = static_cast<int>(Below(rng, 10));
  for (int s = 0; s < steps; ++s) {
    switch (Below(rng, 11)) {
      case 0: p->SetStyle(static_cast<unsigned char>(Chance(rng, 70) ? Below(rng, 6) : Byte(rng))); break;
      case 1: p->SetJoinStyle(Byte(rng)); break;
      case 2: p->SetAlignment(Byte(rng)); break;
      case 3: p->SetWidth(Coord(rng, true)); break;
      case 4: p->SetMeterLimit(Float(rng)); break;
      case 5: p->SetColor(Color(rng)); break;
      case 6: p->SetBrushID(Id(rng)); break;
      case 7: p->SetTransformID(Id(rng)); break;
      case 8: {
        auto* cap = new CPDLineCap();
        // Drawing 255 separately makes it come up in about half of the caps; a plain byte would
        // give it once in 256. The styles are drawn independently of the custom caps below.
        cap->SetStartCapStyle(Chance(rng, 50) ? 255 : Byte(rng));
        cap->SetEndCapStyle(Chance(rng, 50) ? 255 : Byte(rng));
        if (Chance(rng, 80)) cap->SetStartCustomCap(CustomCap(rng));
        if (Chance(rng, 50)) cap->SetEndCustomCap(Chance(rng, 85) ? CustomCap(rng) : nullptr);
        p->SetLineCap(Chance(rng, 85) ? cap : (delete cap, nullptr));
        break;
      }
      case 9: {
        auto* dash = new CPDDash();
        dash->SetDashStyle(Byte(rng));
        dash->SetCapStyle(Byte(rng));
        dash->SetDashOffset(Coord(rng, true));
        if (Chance(rng, 60)) {
          dash->SetCustomDash(Chance(rng, 85) ? FloatList(rng, &CPDCustomDash::SetPatterns) : nullptr);
        }
        p->SetLineDash(Chance(rng, 85) ? dash : (delete dash, nullptr));
        break;
      }
      default:
        // The two calls that take no part are made only in this branch, one time in five each, so
        // they can come before or after the real line cap or dash is set.
        p->SetLineCompound(Chance(rng, 85) ? FloatList(rng, &CPDCompound::SetCompounds) : nullptr);
        if (Chance(rng, 20)) p->SetLineCapExisting();
        if (Chance(rng, 20)) p->SetDashExisting();
        break;
    }
  }
  return p;
}

// Setters guarded by Chance are skipped at times, leaving that field as the constructor made it,
// while the unguarded ones always run.
std::unique_ptr<CPDIDObject> RandomDrawingRecord(Rng& rng) {
  switch (Below(rng, 5)) {
    case 0: {
      auto r = std::make_unique<CPDVectorDraw>();
      r->SetVectorID(Id(rng));
      if (Chance(rng, 60)) r->SetPenID(Id(rng));
      if (Chance(rng, 60)) r->SetBrushID(Id(rng));
      if (Chance(rng, 40)) r->SetTransformID(Id(rng));
      return r;
    }
    case 1: {
      auto r = std::make_unique<CPDRegionDraw2>();
      r->SetRegionID(Id(rng));
      r->SetBrushID(Id(rng));
      r->SetAction(static_cast<unsigned char>(Chance(rng, 60) ? 0 : Byte(rng)));
      if (Chance(rng, 40)) r->SetTransformID(Id(rng));
      return r;
    }
    case 2: {
      auto r = std::make_unique<CPDClipDraw>();
      r->SetAction(Byte(rng));
      if (Chance(rng, 50)) r->SetOffset(Point(rng));
      if (Chance(rng, 50)) r->SetRegionID(Id(rng));
      if (Chance(rng, 40)) r->SetTransformID(Id(rng));
      return r;
    }
    case 3: {
      auto r = std::make_unique<CPDGraphicsMode>();
      switch (Below(rng, 4)) {
        case 0: r->SetRenderingOrigin(Point(rng)); break;
        case 1: r->SetClearClolr(Color(rng)); break;
        case 2: {
          // Built from the raw struct, not through a setter: the leading byte is random while the
          // value filled in is the origin, so the two need not belong together. The record made
          // above is freed when r is replaced.
          tagPDGraphicsMode m{Byte(rng), {}};
          m.value.origin = Point(rng);
          r = std::make_unique<CPDGraphicsMode>(m);
          break;
        }
        default: r->SetInterpolationMode(Byte(rng)); break;
      }
      return r;
    }
    default: {
      auto r = std::make_unique<CPDBitmapDraw>();
      // The three destination corners are drawn separately, so they rarely form an upright
      // rectangle.
      r->SetDstUpperLeftPosition(Point(rng));
      r->SetDstUpperRightPosition(Point(rng));
      r->SetDstLowerLeftPosition(Point(rng));
      r->SetSrcPosition(Point(rng));
      r->SetSrcSize({Coord(rng, true), Coord(rng, true)});
      r->SetBitmapID(Id(rng));
      r->SetRawSrcPosition(Point(rng));
      r->SetRawSrcSize({Coord(rng, true), Coord(rng, true)});
      r->SetRawBitmapID(Id(rng));
      if (Chance(rng, 50)) r->SetTransformID(Id(rng));
      return r;
    }
  }
}

std::unique_ptr<CPDIDObject> RandomRecord(Rng& rng) {
  // Drawing records share one draw in seven and are then split five ways, so each of those classes
  // comes up about once in 35 records.
  switch (Below(rng, 7)) {
    case 0: return RandomMatrix(rng);
    case 1: return RandomRegion(rng);
    case 2: return RandomBitmap(rng);
    case 3: return RandomVector(rng);
    case 4: return RandomBrush(rng);
    case 5: return RandomPen(rng);
    default: return RandomDrawingRecord(rng);
  }
}

std::unique_ptr<CPDPathData> DrawingPath(uint32_t count, uint32_t seed) {
  Rng rng(seed);
  std::vector<tagPDPoint> pts(count);
  std::vector<unsigned char> types(count);
  tagPDPoint at{0, 0};
  for (uint32_t i = 0; i < count; ++i) {
    // One draw settles both the movement and the type. Below 70 each axis moves by up to 4, below
    // 95 by up to 100, and the remaining 5% jump to a position within 20000 by 15000.
    const uint32_t r = Below(rng, 100);
    if (r < 70) {
      at.x += static_cast<int32_t>(Below(rng, 9)) - 4;
      at.y += static_cast<int32_t>(Below(rng, 9)) - 4;
    } else if (r < 95) {
      at.x += static_cast<int32_t>(Below(rng, 201)) - 100;
      at.y += static_cast<int32_t>(Below(rng, 201)) - 100;
    } else {
      at = {static_cast<int32_t>(Below(rng, 20000)), static_cast<int32_t>(Below(rng, 15000))};
    }
    // Jumps already lie within 16 bits, but a long run of steps can drift past the limit, so the
    // position is held there before the next step builds on it.
    at.x = std::clamp<int32_t>(at.x, -32768, 32767);
    at.y = std::clamp<int32_t>(at.y, -32768, 32767);
    pts[i] = at;
    // The tests apply in order. The first point and all jumps get 0, then every fiftieth point
    // gets 0x81, and of the others a draw below 20 gives 3 and the rest 1. At index 49 a draw of
    // 12 gives 0x81, not 3, while a draw of 97 gives 0.
    types[i] = i == 0 || r >= 95 ? 0 : (i % 50 == 49 ? 0x81 : r < 20 ? 3 : 1);
  }
  auto data = std::make_unique<CPDPathData>();
  data->SetPoints(count, pts.data(), types.data());
  return data;
}

bool RunLengthPathExact(const CPDGraphicsPath& path) {
  // Paths with any other method pass without their points being read.
  return path.GetEncodingMethod() != 1 || Exact(path.GetPathData());
}

bool RunLengthPathsExact(const CPDIDObject& record) {
  // Each cast looks for one record class that can hold a path and checks the places where that
  // class keeps it. Records of other classes, such as matrices and bitmaps, fall through to true.
  if (auto* v = dynamic_cast<const CPDVector*>(&record)) {
    return v->GetPath() == nullptr || RunLengthPathExact(*v->GetPath());
  }
  if (auto* b = dynamic_cast<const CPDBrush2*>(&record)) {
    const CPDPathGradientBrush* g = b->GetPathGradientBrush();
    return g == nullptr || g->GetPath() == nullptr || RunLengthPathExact(*g->GetPath());
  }
  if (auto* p = dynamic_cast<const CPDPen2*>(&record)) {
    const CPDLineCap* cap = p->GetLineCap();
    if (cap == nullptr) return true;
    // Either cap may be null, so each level down to the path is tested before it is followed. One
    // inexact path is enough to fail the pen.
    for (const CPDCustomLineCap* c : {cap->GetStartCustomCap(), cap->GetEndCustomCap()}) {
      // GetPathCap needs this argument; its value plays no part in the check.
      unsigned char fill = 0;
      const CPDPathCap* pc = c != nullptr ? c->GetPathCap(fill) : nullptr;
      if (pc != nullptr && pc->GetFillOrStrokePath() != nullptr && !RunLengthPathExact(*pc->GetFillOrStrokePath())) {
        return false;
      }
    }
    return true;
  }
  if (auto* r = dynamic_cast<const CPDRegion2*>(&record)) {
    // Stops at the first inexact unit. A region without units, or with only exact paths, reaches
    // the shared return below.
    for (uint32_t i = 0; i < r->GetUnitCount(); ++i) {
      const CPDGraphicsPath* p = r->GetRegionUnitAt(i)->GetPath();
      if (p != nullptr && !RunLengthPathExact(*p)) return false;
    }
  }
  return true;
}

}  // namespace pdgraphicsgen
