// Free-drawn outlines: a marked point list parsed once into sub-paths
// (blocks opened by mark 7 with their stroke type, flag and fill type,
// closed by mark 8), with arrowheads at the two ends of the whole list,
// painted through the shape painter's order.
#pragma once

#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"

namespace GdiplusRender {

struct tagXmlPath {
  CGPath path;
  int32_t strokeType = 0;
  uint8_t flag = 0;
  int32_t fillType = 0;
};

class CFreeform : public CShape {
 public:
  // count points and marks, read during the call. With none the freeform
  // stays empty and draws nothing.
  CFreeform(tagShapeDrawingProperty& property, unsigned long count, const tagPOINT* points, const long* marks);
  ~CFreeform() override { Clear(); }

  int Fill() override;
  int Stroke() override;
  int Shadow() override;
  virtual int MakeShape() { return 1; }

  const std::vector<tagXmlPath>& GetRecords() const { return m_records; }
  void Clear() { m_records.clear(); }

  // Construction steps, on the caller's copy of the points.
  int MakeLineCap(tagShapeDrawingProperty& property, unsigned long count, tagPOINT* points);
  int ParseFreeform(unsigned long count, const tagPOINT* points, const long* marks);

 private:
  int fillPath(const tagXmlPath& record);
  int strokePath(const tagXmlPath& record);
  int fillShadow();
  int strokeShadow();

  std::vector<tagXmlPath> m_records;
  tagPOINT m_boundOrigin{};
  tagSIZE m_boundSize{};
};

// Path point types: 0 start, 1 line, 3 curve; 0x80 closes after the point.
int GetPathPointType(long mark);
// The sub-paths of one block's points and marks, appended to records; 0
// when the block has no points or a curve lacks its points.
int ParseFreeformPath(const tagPOINT* points, const long* marks, unsigned long count,
                      std::vector<tagXmlPath>& records);
int constructGraphicsPath(const std::vector<CGPoint>& points, const std::vector<int>& types,
                          std::vector<tagXmlPath>& records);

}  // namespace GdiplusRender
