#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_generator.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace pdgraphicsgen {

namespace {

uint32_t Below(Rng& rng, uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng() % n); }
bool Chance(Rng& rng, uint32_t percent) { return Below(rng, 100) < percent; }
unsigned char Byte(Rng& rng) { return static_cast<unsigned char>(rng()); }

// Coordinates of varied magnitude: mostly small, sometimes large.
int32_t Coord(Rng& rng, bool sixteenBits) {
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
  static const unsigned char kTypes[] = {0, 1, 3, 0x81, 0x83, 0x13, 0x23, 0x33, 0x07, 0x41, 0xA1};
  return Chance(rng, 80) ? kTypes[Below(rng, 4)] : kTypes[Below(rng, sizeof kTypes)];
}

std::vector<tagPDPoint> Points(Rng& rng, uint32_t n, bool sixteenBits) {
  std::vector<tagPDPoint> pts(n);
  tagPDPoint at{Coord(rng, sixteenBits), Coord(rng, sixteenBits)};
  for (auto& p : pts) {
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
  std::vector<tagPDPoint> pts = Points(rng, Below(rng, 8), false);
  for (auto& p : pts) {
    p.x /= 128;  // deltas of the compact forms stay within 29 bits
    p.y /= 128;
  }
  list.SetPoints(static_cast<unsigned long>(pts.size()), Chance(rng, 85) ? pts.data() : nullptr);
}

float Float(Rng& rng) {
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
      v->SetOffset(Below(rng, 10));
      v->SetSegmentsNum(Below(rng, 10));
      v->SetTension(Float(rng));
      FillPoints(rng, *v);
      return v;
    }
    case CPDVector::kEllipse:
    case CPDVector::kRect: {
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
    case CPDVector::kText: return new CPDText();
    default: return nullptr;
  }
}

void SetVectorValue(CPDVector& v, unsigned char kind, CPDObject* value) {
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
    default: delete value; break;
  }
}

bool Exact(const CPDPathData* data) {
  if (data == nullptr || data->GetPoints() == nullptr) return true;
  for (uint32_t i = 0; i < data->GetPointsCount(); ++i) {
    const tagPDPoint& p = data->GetPoints()[i];
    if (p.x < -32768 || p.x > 32767 || p.y < -32768 || p.y > 32767) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<CPDPathData> RandomPathData(Rng& rng, bool runLength, uint32_t maxPoints) {
  auto data = std::make_unique<CPDPathData>();
  const int steps = 1 + static_cast<int>(Below(rng, 3));
  for (int s = 0; s < steps; ++s) {
    const uint32_t n = Below(rng, maxPoints + 1);
    std::vector<tagPDPoint> pts = Points(rng, n, runLength);
    std::vector<unsigned char> types(n);
    for (auto& t : types) t = PointType(rng);
    // Now and then a count without one array or both.
    const uint32_t pick = Below(rng, 10);
    data->SetPoints(n, pick == 0 ? nullptr : pts.data(), pick == 1 ? nullptr : types.data());
  }
  data->SetEncodingMethod(runLength ? 1 : static_cast<unsigned char>(Below(rng, 3) == 0 ? 2 : 0));
  return data;
}

std::unique_ptr<CPDGraphicsPath> RandomGraphicsPath(Rng& rng) {
  auto path = std::make_unique<CPDGraphicsPath>();
  path->SetFillMode(Byte(rng));
  path->SetEncodingMethod(Byte(rng));
  if (Chance(rng, 85)) {
    path->SetPathData(RandomPathData(rng, path->GetEncodingMethod() == 1).release());
  }
  if (Chance(rng, 10)) path->SetPathData(nullptr);
  return path;
}

std::unique_ptr<CPDRegionUnit> RandomRegionUnit(Rng& rng) {
  static const unsigned char kTypes[] = {0, 1, 2, 3, 9};
  auto unit = std::make_unique<CPDRegionUnit>(static_cast<char>(kTypes[Below(rng, 5)]));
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
  if (Chance(rng, 90)) m->SetMatrix({Float(rng), Float(rng), Float(rng), Float(rng), Float(rng), Float(rng)});
  return m;
}

std::unique_ptr<CPDRegion2> RandomRegion(Rng& rng) {
  auto r = std::make_unique<CPDRegion2>();
  const uint32_t n = Below(rng, 6);
  for (uint32_t i = 0; i < n; ++i) {
    r->AddUnit(Chance(rng, 90) ? RandomRegionUnit(rng).release() : nullptr,
               static_cast<unsigned char>(Below(rng, 7)));
  }
  return r;
}

std::unique_ptr<CPDBitmap2> RandomBitmap(Rng& rng) {
  auto b = std::make_unique<CPDBitmap2>();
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
        if (Chance(rng, 50)) {
          b->SetColorTableExisting();
        } else {
          b->SetColorTableAExisting();
        }
        break;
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
    const unsigned char kind = static_cast<unsigned char>(Chance(rng, 85) ? Below(rng, 14) : Below(rng, 40));
    switch (Below(rng, 5)) {
      case 0: v->SetType(kind); break;
      default: SetVectorValue(*v, kind, VectorValue(rng, kind)); break;
    }
  }
  return v;
}

std::unique_ptr<CPDIDObject> RandomRecord(Rng& rng) {
  switch (Below(rng, 4)) {
    case 0: return RandomMatrix(rng);
    case 1: return RandomRegion(rng);
    case 2: return RandomBitmap(rng);
    default: return RandomVector(rng);
  }
}

std::unique_ptr<CPDPathData> DrawingPath(uint32_t count, uint32_t seed) {
  Rng rng(seed);
  std::vector<tagPDPoint> pts(count);
  std::vector<unsigned char> types(count);
  tagPDPoint at{0, 0};
  for (uint32_t i = 0; i < count; ++i) {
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
    at.x = std::clamp<int32_t>(at.x, -32768, 32767);
    at.y = std::clamp<int32_t>(at.y, -32768, 32767);
    pts[i] = at;
    types[i] = i == 0 || r >= 95 ? 0 : (i % 50 == 49 ? 0x81 : r < 20 ? 3 : 1);
  }
  auto data = std::make_unique<CPDPathData>();
  data->SetPoints(count, pts.data(), types.data());
  return data;
}

bool RunLengthPathExact(const CPDGraphicsPath& path) {
  return path.GetEncodingMethod() != 1 || Exact(path.GetPathData());
}

bool RunLengthPathsExact(const CPDIDObject& record) {
  if (auto* v = dynamic_cast<const CPDVector*>(&record)) {
    return v->GetPath() == nullptr || RunLengthPathExact(*v->GetPath());
  }
  if (auto* r = dynamic_cast<const CPDRegion2*>(&record)) {
    for (uint32_t i = 0; i < r->GetUnitCount(); ++i) {
      const CPDGraphicsPath* p = r->GetRegionUnitAt(i)->GetPath();
      if (p != nullptr && !RunLengthPathExact(*p)) return false;
    }
  }
  return true;
}

}  // namespace pdgraphicsgen
