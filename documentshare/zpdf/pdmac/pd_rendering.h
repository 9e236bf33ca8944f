// The renderer of the graphics records: vectors with pens, dashes and
// matrices, graphics paths and regions, brushes (solid, hatch, texture,
// linear and path gradients) and images, drawn on the platform context of
// the target's GraphicContext.
//
// Record units: 15 make one target unit at zoom 1 and view-extent factor 1;
// CPDDrawing scales the context once at construction and restores it when
// destroyed, and every figure keeps its own changes inside a saved state.
// The graphics records reach it through CPDRendering once
// PDInstallGraphicsRenderer has run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_brush2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/graphics/pd_pen2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_vector.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdmac/pd_outline.h"
#include "platform/gfx/context.h"
#include "platform/gfx/paint.h"
#include "platform/gfx/retained.h"

class CPDDrawing {
 public:
  // target: the drawing handle (a holder whose first member is the
  // GraphicContext pointer); may be null. page: where the brushes' bitmaps
  // and transforms are looked up (the document's current page for null).
  explicit CPDDrawing(void* target, CPDWbPage* page = nullptr);
  virtual ~CPDDrawing();
  CPDDrawing(const CPDDrawing&) = delete;
  CPDDrawing& operator=(const CPDDrawing&) = delete;

  platform::gfx::Context* GetContext() const { return m_pContext; }
  // The interpolation quality set by the mode records (0 default, 2 low,
  // 3 high, 4 medium).
  int GetInterpolationQuality() const { return m_nInterpolation; }

  // Kind 1: anti-aliasing on unless the value is 3; kind 4: interpolation
  // quality. 0 without a value, else 1.
  unsigned char SetDrawingMode(unsigned char kind, void* value);
  // Concatenates the matrix onto the context's transform. 0 when the
  // result would be singular or not finite: nothing can be drawn under it.
  unsigned char SetTransform(const CPDMatrix* matrix);
  // Paints the current path: with the brush, then stroked with the pen;
  // the brush's answer.
  unsigned char FillStrokePath(const CPDPen2* pen, const CPDBrush2* brush);
  void CreateGdipPen(const CPDPen2* pen);
  // Paints the current path with the brush (nothing for null or a type
  // outside 0 to 4); 0 when a path gradient's fan could not be drawn.
  int CreateGdipBrush(const CPDBrush2* brush);
  void CreateGdiHatchBrush(const CPDHatchBrush* brush);
  void CreateGdipTextureBrush(const CPDTextureBrush* brush);
  void CreateGdipLinearGradientBrush(const CPDLinearGradientBrush* brush);
  // 0 when a fan's bitmap cannot be made (also for a boundary box below one
  // unit), else 1.
  int CreateGdipPathGradientBrush(const CPDPathGradientBrush* brush);

  unsigned char DrawArc(const CPDArc2* arc, const CPDPen2* pen, const CPDMatrix* matrix);
  unsigned char DrawBezier(const CPDBezier* bezier, const CPDPen2* pen, const CPDMatrix* matrix);
  unsigned char DrawBeziers(const CPDBeziers* beziers, const CPDPen2* pen,
                            const CPDMatrix* matrix);
  unsigned char DrawClosedCurve(const CPDClosedCurve* curve, const CPDPen2* pen,
                                const CPDBrush2* brush, const CPDMatrix* matrix);
  unsigned char DrawCurve(const CPDCurve* curve, const CPDPen2* pen, const CPDMatrix* matrix);
  unsigned char DrawEllipse(const CPDEllipse* ellipse, const CPDPen2* pen, const CPDBrush2* brush,
                            const CPDMatrix* matrix);
  unsigned char DrawLine(const CPDLine* line, const CPDPen2* pen, const CPDMatrix* matrix);
  unsigned char DrawLines(const CPDLines* lines, const CPDPen2* pen, const CPDMatrix* matrix);
  unsigned char PreDrawPath(const CPDGraphicsPath* path, const CPDPen2* pen,
                            const CPDBrush2* brush, const CPDMatrix* matrix);
  unsigned char DrawPath(const CPDGraphicsPath* path, const CPDPen2* pen, const CPDBrush2* brush,
                         const CPDMatrix* matrix);
  unsigned char DrawPie(const CPDPie* pie, const CPDPen2* pen, const CPDBrush2* brush,
                        const CPDMatrix* matrix);
  unsigned char DrawPolygon(const CPDPolygon* polygon, const CPDPen2* pen,
                            const CPDBrush2* brush, const CPDMatrix* matrix);
  unsigned char DrawRect(const CPDRect* rect, const CPDPen2* pen, const CPDBrush2* brush,
                         const CPDMatrix* matrix);
  unsigned char DrawRects(const CPDRects* rects, const CPDPen2* pen, const CPDBrush2* brush,
                          const CPDMatrix* matrix);

  // The outline of one region unit, of a whole region record; null for
  // none.
  std::unique_ptr<PDOutline> CreateGdipRegion(const CPDRegionUnit* unit);
  std::unique_ptr<PDOutline> CreateGdipRegion2(const CPDRegion2* region);
  unsigned char FillRegion(const CPDRegion2* region, const CPDBrush2* brush,
                           const CPDMatrix* matrix);
  // Clip records leave the clip as it is: set and reset answer 1,
  // translate 0.
  unsigned char SetClip(unsigned char mode, const CPDRegion2* region, const CPDMatrix* matrix);
  unsigned char ResetClip();
  unsigned char TranslateClip(const tagPDPoint& offset, const CPDMatrix* matrix);

  unsigned char DrawImage(const CPDBitmap2* bitmap, const tagPDPoint& upperLeft,
                          const tagPDPoint& upperRight, const tagPDPoint& lowerLeft,
                          const tagPDPoint& sourcePosition, const tagPDSize& sourceSize,
                          const CPDMatrix* matrix);

  // The current path: what the figure being drawn has built.
  PDOutline& CurrentPath() { return m_path; }

 private:
  // Begins a figure: saves the state, empties the path and applies the
  // matrix; false (state restored) when nothing can be drawn.
  bool BeginFigure(const CPDMatrix* matrix);
  void EndFigure();
  // Clips the context to the current path unless it is empty.
  void ClipToCurrentPath();
  void FillCurrentPath();

  void* m_pTarget = nullptr;
  CPDWbPage* m_pPage = nullptr;
  platform::gfx::Context* m_pContext = nullptr;
  PDOutline m_path;
  int m_nInterpolation = 0;
};

// The platform image of the first picture in the bitmap record's bytes;
// empty when there is none or nothing decodes.
platform::gfx::RetainedImage CreateGdipImage(const CPDBitmap2* bitmap);
// The interpolation quality of a mode value (0 default, 2 low, 3 high,
// 4 medium).
int GetInterpolationMode(unsigned char value);
// The dash lengths of a preset dash style for a pen width w (style 0: a
// solid line, an empty list); false for styles that leave the dash as it is.
bool PenDashLengths(unsigned char style, int width, std::vector<double>& lengths);
void SetPenDashStyle(platform::gfx::Context* context, unsigned char phase, unsigned char style,
                     int width);
void SetPenDashByArray(platform::gfx::Context* context, unsigned char phase,
                       const float* lengths, int count, int width);

// Graphics paths: the record's outline added to the path (Part of
// CPDDrawing's figures and of the regions). 0 when there is no point data
// or the point array cannot be made, else 1.
int CreateGdipGraphicsPath(PDOutline& path, const CPDMatrix* matrix,
                           const CPDGraphicsPath* record);
// Splits the points into subpaths at every type byte 0 and adds each; 1 on
// success, 0 for empty input or when a subpath fails.
int ParseFreeformPath(PDOutline& path, const CPDMatrix* matrix,
                      const platform::gfx::Point* points, const unsigned char* types,
                      unsigned long n);
// One subpath: 1, or 0 when a Bezier point starts it or lacks two points
// after it (what came before stays).
int constructGraphicsPath(PDOutline& path, const std::vector<platform::gfx::Point>& points,
                          const CPDMatrix* matrix, const std::vector<unsigned int>& types);

// The path-gradient fan: the triangles from the centre to each boundary
// edge drawn into an off-screen bitmap (reduced so that its longer side
// stays near 1000 pixels) and drawn into the boundary's box. 0 when the
// bitmap cannot be made.
int CreateRectanglePathFill(platform::gfx::Context* target, platform::gfx::Point centre,
                            platform::gfx::Point* points, int count,
                            const platform::gfx::Gradient& gradient);
// The reduction of a fan bitmap for a box of w by h units: 1 up to 1000,
// else the longer side over 1000, truncated.
int PathFillDivisor(double w, double h);

// The hatch pattern number of a hatch style, 0 for none.
unsigned char GdipHatchStyle(unsigned char style);

// Sends the graphics records' drawing to this renderer (null target
// handles included).
void PDInstallGraphicsRenderer();
