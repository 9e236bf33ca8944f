// Shapes with their own painting: the oval callout, whose brush box takes
// in its tip, and the curved arrows, painted from overlapping outlines of
// which one is shaded darker and some are clipped.
#pragma once

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"

namespace GdiplusRender {

class Transformable {
 public:
  virtual ~Transformable() = default;
  virtual int Transform() { return 1; }
};

class COvalCallout : public CShape {
 public:
  COvalCallout(tagShapeDrawingProperty& property, const pd_geometric::Shape* shape) : CShape(property, shape) {}
  // The box around the shape's rectangle and the callout tip; the path's
  // own box when the property has fewer than two adjust values.
  int GetPathBoundRect(tagPOINT& origin, tagSIZE& size, const GpPath& path) override;
};

class CCurvedRightArrow : public CShape, public Transformable {
 public:
  CCurvedRightArrow(tagShapeDrawingProperty& property, const pd_geometric::Shape* shape);
  // 0 with fewer than two outlines, else 1.
  int Fill() override;
  int Stroke() override;
  int Shadow() override;
  // Null when the shape has no such outline.
  virtual const CGPath* GetUpPath() const { return Outline(0); }
  virtual const CGPath* GetLowPath() const { return Outline(1); }
  virtual const CGPath* GetClipPath() const { return Outline(2); }

 protected:
  // The shape's outlines in its own order (arrowhead entries left out).
  const CGPath* Outline(size_t index) const;
  size_t OutlineCount() const { return m_outlines.size(); }
  // Saves nothing: clips the context to the placed path (to nothing for
  // none).
  void ClipTo(CGContext& ctx, const CGPath* path) const;
  void FillWithShapeFill(const CGPath& path);

 private:
  std::vector<const GpPath*> m_outlines;
};

class CCurvedLeftArrow : public CCurvedRightArrow {
 public:
  CCurvedLeftArrow(tagShapeDrawingProperty& property, const pd_geometric::Shape* shape)
      : CCurvedRightArrow(property, shape) {}
  // 0 with fewer than two outlines, else 1.
  int Fill() override;
  int FillLowPath();
  int FillUpPath();
  const CGPath* GetUpPath() const override { return Outline(1); }
  const CGPath* GetLowPath() const override { return Outline(0); }
  const CGPath* GetClipPath() const override { return Outline(3); }
};

}  // namespace GdiplusRender
