/*
 * Parses a marked point list into sub-path records once, at construction, then paints those
 * records as fill, outline and shadow. The constructor works on its own copy of the points:
 * MakeLineCap adds the arrowheads and may pull line ends back, and ParseFreeform then reads the
 * adjusted points, so the two must run in that order. Both append to m_records, which puts the
 * heads ahead of the outline. Fill, Stroke and Shadow walk that shared list, and a record's stroke
 * and fill types choose how it is painted. The bounding box found while parsing is the box handed
 * to the fills.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform.h"

#include <algorithm>
#include <cmath>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_line_cap.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shadow.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace GdiplusRender {

namespace {

CGContext* ContextOf(const tagShapeDrawingProperty& p) { return p.gc != nullptr ? p.gc->GetCurrentGC() : nullptr; }

bool Same(const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; }

float Direction(const tagPOINT& from, const tagPOINT& to) {
  const tagGemIntPoint a{from.x, from.y}, b{to.x, to.y};
  return CalculateDegree(&a, &b);
}


}  // namespace

CFreeform::CFreeform(tagShapeDrawingProperty& property, unsigned long count, const tagPOINT* points,
                     const long* marks)
    : CShape(property, nullptr) {
  // Without points, no records are made and the bounds stay zero, so the painting methods find
  // nothing to walk.
  if (points == nullptr || count == 0) return;
  std::vector<tagPOINT> copy(points, points + count);
  MakeLineCap(property, count, copy.data());
  ParseFreeform(count, copy.data(), marks);
}

int CFreeform::MakeLineCap(tagShapeDrawingProperty& property, unsigned long count, tagPOINT* points) {
  if (count == 0 || points == nullptr) return 0;
  const tagPDPptLineFormat& line = property.line;
  const bool noFill = property.fill.kind == kPptNone;
  const int tipOnEnd = noFill ? 1 : 0;
  auto add = [&](size_t anchorAt, size_t neighbourAt, bool begin, int32_t style) {
    // Held by value, because the loop below overwrites entries of points while still comparing
    // against the old anchor.
    const tagPOINT anchor = points[anchorAt];
    const CGPoint at{double(anchor.x), double(anchor.y)};
    CGPoint stop = at;
    std::unique_ptr<CGPath> head =
        CreateLineCapPath(line, at, Direction(points[neighbourAt], anchor), begin, stop, tipOnEnd);
    // Style 3 is stored with stroke type 4, an open head that is stroked; the other styles get
    // type 3, filled in the line's colour. Fill type 0 keeps Fill away from both.
    if (head) m_records.push_back({std::move(*head), style == 3 ? 4 : 3, 0, 0});
    // An unfilled line is shortened to where the head says it should stop. All entries equal to
    // the old end move together, so repeated points still coincide.
    if (noFill && (stop.x != at.x || stop.y != at.y)) {
      const tagPOINT moved{Truncated(stop.x), Truncated(stop.y)};
      for (unsigned long i = 0; i < count; ++i)
        if (Same(points[i], anchor)) points[i] = moved;
    }
  };
  if (line.startArrowStyle >= 2 && line.startArrowStyle <= 6 && count >= 2) {
    // Repeats of the first point give no direction, so the search steps over them. For A A A A A B
    // C A it stops at B, index 5.
    size_t n = 1;
    while (n + 2 < count && Same(points[n], points[0])) ++n;
    add(0, n, true, line.startArrowStyle);
  }
  if (line.endArrowStyle >= 2 && line.endArrowStyle <= 6 && count >= 2) {
    // Trailing entries equal to the first point are passed over, then repeats of the end itself.
    // In A A A A A B C A the end is C and its neighbour B.
    size_t a = count - 1;
    while (a > 1 && Same(points[a], points[0])) --a;
    size_t n = a - 1;
    while (n > 0 && Same(points[n], points[a])) --n;
    add(a, n, false, line.endArrowStyle);
  }
  return 1;
}

// Mark 1 is a curve point, 2 a start and 6 a close; other marks count as line points.
int GetPathPointType(long mark) {
  switch (mark) {
    case 1: return 3;
    case 2: return 0;
    case 6: return 0x80;
    default: return 1;
  }
}

int constructGraphicsPath(const std::vector<CGPoint>& points, const std::vector<int>& types,
                          std::vector<tagXmlPath>& records) {
  const size_t n = points.size();
  // Fewer than two points make no outline. That is a success, so a lone start point does not spoil
  // its block.
  if (n < 2) return 1;
  CGPath path;
  bool open = false;
  for (size_t i = 0; i < n; ++i) {
    size_t decides = i;
    switch (types[i] & 0x0F) {
      case 3:
        // A curve needs a point before it and three of its own. Returning 0 leaves earlier
        // sub-paths in records; ParseFreeform discards them.
        if (i == 0 || i + 2 >= n) return 0;
        if (!open) open = true;
        path.CurveTo(points[i], points[i + 1], points[i + 2]);
        // The curve's last point carries the close bit, so that entry is tested below, and i skips
        // the two points already used.
        decides = i + 2;
        i += 2;
        break;
      case 1:
        if (!open) {
          open = true;
          path.MoveTo(points[i]);
        }
        path.LineTo(points[i]);
        break;
      case 0:
        open = true;
        path.MoveTo(points[i]);
        break;
      default: break;
    }
    if (open && (types[decides] & 0xF0) == 0x80) {
      path.Close();
      records.push_back({std::move(path), 0, 0, 0});
      // The old path was moved into the record, so a fresh one is needed before more points
      // arrive. With open false, a following line point begins with its own MoveTo.
      path = CGPath();
      open = false;
    }
  }
  if (open) records.push_back({std::move(path), 0, 0, 0});
  return 1;
}

int ParseFreeformPath(const tagPOINT* points, const long* marks, unsigned long count,
                      std::vector<tagXmlPath>& records) {
  if (points == nullptr || marks == nullptr || count == 0) return 0;
  std::vector<CGPoint> gathered;
  std::vector<int> types;
  for (unsigned long i = 0; i < count; ++i) {
    int type = GetPathPointType(marks[i]);
    // A closing mark takes the kind of the point before it: after a line it becomes 0x81, and
    // marks 1, 1, 6 become 3, 3, 0x83, a curve that closes.
    if (type == 0x80 && !types.empty()) type |= types.back();
    // A new start first turns the points gathered so far into sub-paths, then the lists begin
    // again with the start point.
    if (type == 0) {
      if (!constructGraphicsPath(gathered, types, records)) return 0;
      gathered.clear();
      types.clear();
    }
    types.push_back(type);
    gathered.push_back({double(points[i].x), double(points[i].y)});
  }
  return constructGraphicsPath(gathered, types, records);
}

int CFreeform::ParseFreeform(unsigned long count, const tagPOINT* points, const long* marks) {
  if (points == nullptr || marks == nullptr || count == 0) return 0;
  bool open = false;
  unsigned long h = 0;
  for (unsigned long i = 0; i < count; ++i) {
    // A further 7 before any 8 restarts the block from there, and a block that never meets its 8
    // adds nothing.
    if (marks[i] == 7) {
      h = i;
      open = true;
    } else if (marks[i] == 8 && open) {
      open = false;
      std::vector<tagXmlPath> block;
      // The block's points start after its four header entries; a block
      // whose end mark comes less than five entries on has none.
      const bool ok = i >= h + 5 && ParseFreeformPath(points + h + 4, marks + h + 4, i - h - 4, block) != 0;
      // One bad block empties the whole shape, arrowheads included, and the early return leaves
      // the bounds at zero.
      if (!ok) {
        m_records.clear();
        return 0;
      }
      for (tagXmlPath& r : block) {
        r.strokeType = static_cast<int32_t>(marks[h + 1]);
        r.flag = static_cast<uint8_t>(marks[h + 2]);
        r.fillType = static_cast<int32_t>(marks[h + 3]);
        m_records.push_back(std::move(r));
      }
    }
  }
  // Records alike in stroke type, flag and fill type become one path, so they are painted in one
  // call instead of one over another. An arrowhead of type 3 beside a block of type 1 is enough to
  // prevent the merge.
  if (m_records.size() >= 2) {
    const tagXmlPath& first = m_records.front();
    bool same = true;
    for (const tagXmlPath& r : m_records)
      same = same && r.strokeType == first.strokeType && r.flag == first.flag && r.fillType == first.fillType;
    if (same) {
      for (size_t i = 1; i < m_records.size(); ++i) m_records[0].path.Append(m_records[i].path);
      m_records.resize(1);
    }
  }
  // The bounds cover the whole list, header and end entries included, after any line ends were
  // pulled back.
  std::vector<tagGemIntPoint> all(count);
  for (unsigned long i = 0; i < count; ++i) all[i] = {points[i].x, points[i].y};
  tagGemIntPoint o{}, s{};
  MiniBoundBox(all.data(), static_cast<int>(std::min<unsigned long>(count, INT32_MAX)), &o, &s);
  m_boundOrigin = {o.x, o.y};
  m_boundSize = {s.x, s.y};
  return 1;
}

int CFreeform::fillPath(const tagXmlPath& record) {
  tagShapeDrawingProperty& p = GetShapeDrawingProperty();
  return GdiplusFillPath(p.gc, m_boundOrigin, m_boundSize, p.fill, p.rotation, p.centre,
                         static_cast<unsigned char>(p.flipH), static_cast<unsigned char>(p.flipV), record.path);
}

int CFreeform::Fill() {
  for (const tagXmlPath& r : m_records)
    if (r.fillType != 0 && !r.path.IsEmpty()) fillPath(r);
  return 1;
}

int CFreeform::strokePath(const tagXmlPath& record) {
  tagShapeDrawingProperty& p = GetShapeDrawingProperty();
  const tagPDPptLineFormat& line = p.line;
  // Type 0 paints nothing, 3 fills the path in the line's colour, 4 strokes an open head and 2
  // strokes without arrowheads. Other values stroke with the line format unchanged.
  switch (record.strokeType) {
    case 0: return 1;
    case 3:
      return GdiplusFillPath(p.gc, m_boundOrigin, m_boundSize, SolidFillFormat(line.color, line.transparency), p.rotation,
                             p.centre, static_cast<unsigned char>(p.flipH), static_cast<unsigned char>(p.flipV),
                             record.path);
    case 4: {
      CGContext* ctx = ContextOf(p);
      return ctx != nullptr ? StrokeOpenArrowhead(*ctx, record.path, line, p) : 1;
    }
    case 2: {
      // The line belongs to the shape's shared property, so the arrow styles are cleared on a
      // copy.
      tagPDPptLineFormat copy = line;
      copy.startArrowStyle = copy.endArrowStyle = kPptNone;
      return GdiplusDrawPath(p.gc, record.path, copy, p.rotation, p.centre, p.flipH, p.flipV);
    }
    default: return GdiplusDrawPath(p.gc, record.path, line, p.rotation, p.centre, p.flipH, p.flipV);
  }
}

int CFreeform::Stroke() {
  for (const tagXmlPath& r : m_records) strokePath(r);
  return 1;
}

int CFreeform::Shadow() {
  tagShapeDrawingProperty& p = GetShapeDrawingProperty();
  // A preset shadow is drawn record by record and replaces the other kinds.
  if (HasPrstShadow(p.shadow)) {
    for (const tagXmlPath& r : m_records)
      if (!r.path.IsEmpty())
        RenderPrstShadow(p.gc, p.position, p.size, p.fill, p.line, p.shadow, p.rotation, p.centre,
                         static_cast<unsigned char>(p.flipH), static_cast<unsigned char>(p.flipV), &r.path);
    return 1;
  }
  fillShadow();
  // fillShadow does nothing for an unfilled shape, so its outer shadow is cast by the outline
  // instead.
  if (!HasFill(p.fill) && HasOuterShadow(p.shadow)) strokeShadow();
  return 1;
}

int CFreeform::fillShadow() {
  tagShapeDrawingProperty& p = GetShapeDrawingProperty();
  CGContext* ctx = ContextOf(p);
  if (!HasFill(p.fill)) return 1;
  if (ctx == nullptr) return 0;
  const auto flipH = static_cast<unsigned char>(p.flipH), flipV = static_cast<unsigned char>(p.flipV);
  // The shadow outlines are gathered and filled once, so a translucent shadow does not darken
  // where records overlap. If one outline cannot be made, nothing is painted.
  CGPath region;
  for (const tagXmlPath& r : m_records) {
    std::optional<CGPath> outline =
        GetShadowPath(r.path, p.shadow.xml, p.position, p.size, p.rotation, p.centre, flipH, flipV);
    if (!outline) return 0;
    region.Append(*outline);
  }
  SavedState saved(*ctx);
  ctx->SetAntialias(true);
  if (!SetSolidFillColor(*ctx, p.shadow.xml.color, p.shadow.xml.transparency)) return 1;
  // An inner shadow must stay inside the shape, so the placed outlines become the clip before the
  // shadow region is added as the path to fill.
  if (HasInnerShadow(p.shadow)) {
    CGPath placed;
    for (const tagXmlPath& r : m_records) {
      CGPath one;
      TransformPath(r.path, p.centre, p.rotation, flipH, flipV, one);
      placed.Append(one);
    }
    placed.AddTo(*ctx);
    ctx->ClipToPath();
  }
  region.AddTo(*ctx);
  ctx->FillPath();
  return 1;
}

int CFreeform::strokeShadow() {
  tagShapeDrawingProperty& p = GetShapeDrawingProperty();
  CGContext* ctx = ContextOf(p);
  if (!HasStroke(p.line)) return 1;
  if (ctx == nullptr) return 0;
  const auto flipH = static_cast<unsigned char>(p.flipH), flipV = static_cast<unsigned char>(p.flipV);
  tagPDPptLineFormat copy = p.line;
  // One pen alpha is worked out from both the shadow's and the line's transparency and used for
  // all records.
  const unsigned char alpha = ShadowPenAlpha(p.shadow.xml.transparency, p.line.transparency);
  for (const tagXmlPath& r : m_records) {
    if (r.strokeType == 0 || r.path.IsEmpty()) continue;
    if (r.strokeType == 2) copy.startArrowStyle = copy.endArrowStyle = kPptNone;
    std::optional<CGPath> outline =
        GetShadowPath(r.path, p.shadow.xml, p.position, p.size, p.rotation, p.centre, flipH, flipV);
    // Shadows of earlier records are already drawn by now; unlike fillShadow, this loop paints as
    // it goes.
    if (!outline) return 0;
    SavedState saved(*ctx);
    ctx->SetAntialias(true);
    outline->AddTo(*ctx);
    CPDGdiplusObjFactory::createGdiplusPen(ctx, p.shadow.xml.color, alpha, copy);
  }
  return 1;
}

}  // namespace GdiplusRender
