// Graphics paths and regions as outlines, and filling a region record.
#include <new>

#include "documentshare/zpdf/pdmac/pd_rendering.h"

using platform::gfx::Point;

namespace {

// Lines and curves need a current point, as on the platform's paths.
bool HasCurrentPoint(const PDOutline& path) { return !path.empty(); }

}  // namespace

int constructGraphicsPath(PDOutline& path, const std::vector<Point>& points, const CPDMatrix*,
                          const std::vector<unsigned int>& types) {
  if (points.size() < 2) return 1;
  const size_t n = std::min(points.size(), types.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned int t = types[i];
    const Point p = points[i];
    switch (t & 0x0F) {
      case 3:
        // A Bezier point needs a point before it and two after it.
        if (i == 0 || i + 2 >= n) return 0;
        if (HasCurrentPoint(path)) path.CurveTo(p, points[i + 1], points[i + 2]);
        t = types[i + 2];
        i += 2;
        break;
      case 1:
        if (HasCurrentPoint(path)) path.LineTo(p);
        break;
      case 0:
        path.MoveTo(p);
        break;
      default:
        break;
    }
    if (((t >> 4) & 0x0F) == 8) {
      if (HasCurrentPoint(path)) path.Close();
      return 1;
    }
  }
  return 1;
}

int ParseFreeformPath(PDOutline& path, const CPDMatrix* matrix, const Point* points,
                      const unsigned char* types, unsigned long n) {
  if (points == nullptr || types == nullptr || n == 0) return 0;
  std::vector<Point> subPoints;
  std::vector<unsigned int> subTypes;
  for (unsigned long k = 0; k < n; ++k) {
    if (types[k] == 0 && !subPoints.empty()) {
      if (constructGraphicsPath(path, subPoints, matrix, subTypes) == 0) return 0;
      subPoints.clear();
      subTypes.clear();
    }
    subPoints.push_back(points[k]);
    subTypes.push_back(types[k]);
  }
  return constructGraphicsPath(path, subPoints, matrix, subTypes);
}

int CreateGdipGraphicsPath(PDOutline& path, const CPDMatrix* matrix,
                           const CPDGraphicsPath* record) {
  const CPDPathData* data = record != nullptr ? record->GetPathData() : nullptr;
  if (data == nullptr || data->GetPoints() == nullptr || data->GetTypes() == nullptr) return 0;
  const unsigned long n = data->GetPointsCount();
  const unsigned char* types = data->GetTypes();
  std::vector<Point> points;
  try {
    points.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const tagPDPoint* src = data->GetPoints();
  for (unsigned long i = 0; i < n; ++i) {
    points[i] = Point{static_cast<double>(src[i].x), static_cast<double>(src[i].y)};
  }
  // Nested freeforms: the points from four after an opening byte 7 up to
  // the closing byte 8, on their own; the walk ends at the first that fails
  // (also a closing byte with no points before it).
  uint16_t open = 0;
  for (unsigned long i = 0; i < n; ++i) {
    if (types[i] == 7) {
      open = static_cast<uint16_t>(i);
    } else if (types[i] == 8) {
      const long first = long{open} + 4;
      const long count = static_cast<long>(i) - first;
      if (count <= 0 ||
          ParseFreeformPath(path, matrix, points.data() + first, types + first,
                            static_cast<unsigned long>(count)) == 0) {
        break;
      }
    }
  }
  // Then the whole record.
  ParseFreeformPath(path, matrix, points.data(), types, n);
  return 1;
}

namespace {

void AddRectOf(PDOutline& path, const tagPDRect& r) {
  path.AddRect(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
}

void Append(PDOutline& to, const PDOutline& from) {
  for (const PDOutline::Element& e : from.elements()) {
    switch (e.op) {
      case PDOutline::Op::kMove: to.MoveTo(e.p[0]); break;
      case PDOutline::Op::kLine: to.LineTo(e.p[0]); break;
      case PDOutline::Op::kCurve: to.CurveTo(e.p[0], e.p[1], e.p[2]); break;
      case PDOutline::Op::kClose: to.Close(); break;
    }
  }
}

}  // namespace

std::unique_ptr<PDOutline> CPDDrawing::CreateGdipRegion(const CPDRegionUnit* unit) {
  if (unit == nullptr) return nullptr;
  if (unit->GetType() == 2) {
    const CPDRects* rects = unit->GetRects();
    if (rects == nullptr) return nullptr;
    auto path = std::make_unique<PDOutline>();
    // Every rectangle the unit holds, however many.
    const tagPDRect* r = rects->GetRects();
    const unsigned long n = r != nullptr ? rects->GetRectsNum() : 0;
    for (unsigned long i = 0; i < n; ++i) AddRectOf(*path, r[i]);
    if (!path->empty()) path->Close();
    return path;
  }
  if (unit->GetType() == 3) {
    auto path = std::make_unique<PDOutline>();
    CreateGdipGraphicsPath(*path, nullptr, unit->GetPath());
    if (!path->empty()) path->Close();
    return path;
  }
  return nullptr;
}

std::unique_ptr<PDOutline> CPDDrawing::CreateGdipRegion2(const CPDRegion2* region) {
  if (region == nullptr) return nullptr;
  std::unique_ptr<PDOutline> outline;
  // A counter as wide as the count, so a long list ends.
  const uint32_t count = region->GetUnitCount();
  for (uint32_t i = 0; i < count; ++i) {
    CPDRegionUnit* unit = nullptr;
    unsigned char mode = 0;
    if (!region->GetUnit(i, unit, mode) || unit == nullptr) continue;
    if (mode == 0 || mode == 1) {
      outline = CreateGdipRegion(unit);
    } else if (mode == 2 || mode == 3) {
      // Appended to what there is; intersection, exclusion and
      // complement leave the outline as it is.
      if (!outline) continue;
      if (unit->GetType() == 3) {
        PDOutline part;
        CreateGdipGraphicsPath(part, nullptr, unit->GetPath());
        Append(*outline, part);
      } else if (unit->GetType() == 2) {
        // Only the first rectangle, as the records were drawn.
        const CPDRects* rects = unit->GetRects();
        if (rects != nullptr && rects->GetRects() != nullptr && rects->GetRectsNum() > 0) {
          AddRectOf(*outline, rects->GetRects()[0]);
        }
      }
    }
  }
  return outline;
}

unsigned char CPDDrawing::FillRegion(const CPDRegion2* region, const CPDBrush2* brush,
                                     const CPDMatrix* matrix) {
  std::unique_ptr<PDOutline> outline = CreateGdipRegion2(region);
  if (!outline || m_pContext == nullptr) return 1;
  if (!BeginFigure(matrix)) return 1;
  m_path = *outline;
  m_pContext->Save();
  const int result = CreateGdipBrush(brush);
  m_pContext->Restore();
  EndFigure();
  return static_cast<unsigned char>(result);
}
