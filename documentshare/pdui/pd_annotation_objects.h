// Finished gestures in view coordinates, one class per annotation kind,
// each with its type code. They belong to the tool manager's interface;
// the tools hand plain records to the engine instead. Live objects are
// never hit or measured; only the stroke kinds draw.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/context.h"
#include "platform/gfx/point.h"
#include "documentshare/pdui/pd_ui_types.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"  // RGBColor

// Base of the finished objects. Draw and GetObjectType must be supplied by a subclass, while
// HitTest and GetBound have defaults: the default GetBound leaves the caller's Rect as it was, so
// its contents mean nothing unless the caller filled them. The virtual destructor lets an object
// be deleted through this base.
class CAnnotationObject {
 public:
  virtual ~CAnnotationObject() = default;
  virtual void Draw(platform::gfx::Context* context, float zoom) = 0;
  virtual bool HitTest(int, int) { return false; }
  virtual void GetBound(Rect*) {}
  virtual int GetObjectType() = 0;

 protected:
  // Round caps, the colour at alpha 0.8; nothing for fewer than 2 points.
  void DrawForMultiPointLine(platform::gfx::Context* context, float zoom, const platform::gfx::Point* points,
                             int count, RGBColor colour, int width);
};

// The pen (1), highlighter (2) and polyline (2): they own their points.
class CMultiPointObject : public CAnnotationObject {
 public:
  // The 16-bit count limits one object to 65535 points.
  CMultiPointObject(const platform::gfx::Point* points, uint16_t count, RGBColor colour);
  uint16_t PointCount() const { return m_nCount; }

 protected:
  // The array carries no length of its own, so m_nCount must match its size; change the two
  // together. The unique_ptr also means these objects can't be copied.
  std::unique_ptr<platform::gfx::Point[]> m_pPoints;
  uint16_t m_nCount = 0;
  RGBColor m_colour;
};

// Inherits the points, count and colour unchanged and adds just its own drawing and type code.
class CPenObject : public CMultiPointObject {
 public:
  using CMultiPointObject::CMultiPointObject;
  void Draw(platform::gfx::Context* context, float zoom) override;
  int GetObjectType() override { return 1; }
};

class CHighLightObject : public CMultiPointObject {
 public:
  using CMultiPointObject::CMultiPointObject;
  void Draw(platform::gfx::Context* context, float zoom) override;
  // The same code as CPolylineObject, so GetObjectType can't tell the two apart.
  int GetObjectType() override { return 2; }
};

class CPolylineObject : public CMultiPointObject {
 public:
  using CMultiPointObject::CMultiPointObject;
  void Draw(platform::gfx::Context* context, float zoom) override;
  int GetObjectType() override { return 2; }
};

// Two points and a colour (and a width for the lines); they draw nothing.
class CTwoPointObject : public CAnnotationObject {
 public:
  // The width falls back to 0 for the shapes that have none, such as the ellipse and the
  // rectangle; the line kinds pass theirs.
  CTwoPointObject(platform::gfx::Point first, platform::gfx::Point second, RGBColor colour, uint16_t width = 0)
      : m_first(first), m_second(second), m_colour(colour), m_nWidth(width) {}
  void Draw(platform::gfx::Context*, float) override {}

 protected:
  // Stored in the order given, not sorted into corners, so for the lines m_first stays the start
  // and m_second the end.
  platform::gfx::Point m_first, m_second;
  RGBColor m_colour;
  uint16_t m_nWidth;
};

class CLineObject : public CTwoPointObject {
 public:
  CLineObject(platform::gfx::Point start, platform::gfx::Point end, RGBColor colour, uint16_t width)
      : CTwoPointObject(start, end, colour, width) {}
  // Type codes are a separate series from the tool ids used by the tools: a line is 3 here, but
  // the line tool's id is 4, which here means an ellipse. Don't pass one where the other is
  // expected.
  int GetObjectType() override { return 3; }
};

class CEllipseObject : public CTwoPointObject {
 public:
  CEllipseObject(platform::gfx::Point a, platform::gfx::Point b, RGBColor colour) : CTwoPointObject(a, b, colour) {}
  // The ellipse comes before the rectangle in this series; among the tool ids it is the other way
  // round, 7 for the rectangle and 8 for the ellipse.
  int GetObjectType() override { return 4; }
};

class CRectObject : public CTwoPointObject {
 public:
  CRectObject(platform::gfx::Point a, platform::gfx::Point b, RGBColor colour) : CTwoPointObject(a, b, colour) {}
  int GetObjectType() override { return 5; }
};

class CArrowLineObject : public CTwoPointObject {
 public:
  CArrowLineObject(platform::gfx::Point start, platform::gfx::Point end, RGBColor colour, uint16_t width)
      : CTwoPointObject(start, end, colour, width) {}
  int GetObjectType() override { return 6; }
  bool CalcArrowPoints(platform::gfx::Point, platform::gfx::Point, platform::gfx::Point*, double, double) {
    return true;
  }
};

class CDoubleArrowLineObject : public CTwoPointObject {
 public:
  CDoubleArrowLineObject(platform::gfx::Point start, platform::gfx::Point end, RGBColor colour, uint16_t width)
      : CTwoPointObject(start, end, colour, width) {}
  int GetObjectType() override { return 7; }
  bool CalcArrowPoints(platform::gfx::Point, platform::gfx::Point, platform::gfx::Point*, double, double) {
    return true;
  }
};

class CCheckMarkObject : public CTwoPointObject {
 public:
  CCheckMarkObject(platform::gfx::Point a, platform::gfx::Point b, RGBColor colour) : CTwoPointObject(a, b, colour) {}
  int GetObjectType() override { return 8; }
  void CalcCheckMarkPoints(platform::gfx::Point, platform::gfx::Point, platform::gfx::Point*) {}
};

class CXMarkObject : public CTwoPointObject {
 public:
  CXMarkObject(platform::gfx::Point a, platform::gfx::Point b, RGBColor colour) : CTwoPointObject(a, b, colour) {}
  // 10 although the class stands before the pointer, whose code is 9; the codes don't follow the
  // order of declaration.
  int GetObjectType() override { return 10; }
};

// Keeps none of what it is made with.
class CPointerObject : public CAnnotationObject {
 public:
  CPointerObject(int, int, RGBColor, const uint16_t*, int) {}
  void Draw(platform::gfx::Context*, float) override {}
  int GetObjectType() override { return 9; }
  void CalcPointerSize(long&, long&, long&, long&) {}
};
