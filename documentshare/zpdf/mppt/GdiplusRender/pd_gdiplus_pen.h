// Pens and brushes. A pen strokes a shape's line at once into the current
// path: width (at least 1), colour and alpha or an opaque 8 x 8 preset
// pattern tiled on device pixels, join, and dashes in multiples of the
// truncated width; no line cap is set and no arrowheads are drawn. The
// brushes (gp_brush.cc, gradients in gp_gradient_brush.cc) fill it.
#pragma once

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "platform/gfx/context.h"
#include "platform/gfx/path.h"

using CGContext = platform::gfx::Context;

// Dash styles beyond the document's own byte.
constexpr unsigned long kPptDash128 = 128;

namespace GdiplusRender {
using CGPath = platform::gfx::Path;
}

// Pens and brushes paint at once into the context's current path and
// answer a result; there are no pen or brush objects.
class CPDGdiplusObjFactory {
 public:
  // 1 when stroked; 0 when a patterned line's cell cannot be built. A
  // patterned line (dash style -2) is coloured by the line's own colours.
  static int createGdiplusPen(CGContext* ctx, unsigned long colour, unsigned char alpha,
                              const tagPDPptLineFormat& line);

  // Fills the current path (the placed outline) by the fill's kind; the box,
  // rotation, centre and unplaced outline place gradients and pictures.
  // What the kind's painter answers; 0 for kinds without one.
  static int createGdiplusBrush(CGContext* ctx, tagPOINT position, tagSIZE size, const tagPDPptFillFormat& fill,
                                float angle, const tagPOINT& centre, const GdiplusRender::CGPath* path);
  static int createSolidBrush(CGContext* ctx, const tagPDPptColorFill& fill);
  static int createPatternBrush(CGContext* ctx, const tagPDPptPatternFill& fill);
  static int createPatternExBrush(CGContext* ctx, const tagPDPptPatternFillEx& fill);
  static int createHatchBrush(CGContext* ctx, const tagPDPptHatchFill& fill, float amount);
  // Classic texture (tile) and picture (stretch) fills: 0 without data.
  static int createTextureBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                const tagPOINT& centre, const tagPDPptPicture& picture, bool tile);
  static int createTextureExBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                  const tagPOINT& centre, const tagPDPptTextureFillEx& fill);
  static int createPictureExBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                  const tagPOINT& centre, const tagPDPptPictureFillEx& fill);
  // 0 without picture data or when nothing decodes, else 1.
  static int createXmlTextureBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                   const tagPOINT& centre, const tagPDPptXMLPicFill& fill);
  // Gradients.
  static int createGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                 const tagPOINT& centre, const tagPDPptGradientFill& fill,
                                 const GdiplusRender::CGPath* path);
  static int createGradientExBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                   const tagPOINT& centre, const tagPDPptGradientFillEx& fill,
                                   const GdiplusRender::CGPath* path);
  static int createXmlGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                    const tagPOINT& centre, const tagPDPptXMLGradFill& fill,
                                    const GdiplusRender::CGPath* path, int flag);
  // Fills the current path with the preset pattern in two colours, tiled
  // on device pixels; false (nothing filled) when the cell cannot be built.
  static bool CreatePattern(CGContext* ctx, unsigned long patternIndex, unsigned long foreColour,
                            unsigned long backColour);
};

// An 8 x 8 pattern cell (red, green, blue, ignored) as an opaque image, row
// 0 at the top.
platform::gfx::RetainedImage PatternCellImage(const unsigned char* block);

// False, leaving the dash, for a null context or an unknown style.
bool GdiplusSetPenDashStyle(CGContext* ctx, unsigned long dashStyle, unsigned long unit);
// 2 round, 1 bevel, anything else mitre; 1.
int SetLineJoinStyle(CGContext* ctx, int joinStyle);
