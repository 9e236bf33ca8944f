// Region fills of the older autoshape painter: the fill dispatcher and the
// simple fills (solid, pattern, texture, picture), the region builders and
// shape fills, the XML gradient fills and the picture fills.
//
// Regions are paths in device units; the caller has added the region to the
// context's current path and saved the graphics state before a region
// painter runs. Pixel buffers handed in are 4 bytes a pixel in the order
// red, green, blue, then a byte that is not read, rows from the top.
// Results are 1 for success (also with nothing to draw) and 0 for a
// refusal. The painters set the process-wide current context, so they run
// on the page's drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "platform/gfx/point.h"

class GraphicContext;
struct PDMutablePath;
struct tagPDImage;

namespace platform::gfx {
class Image;
}

namespace pdpptwin {

// ---- dispatcher and simple fills -----------------------------------------

// Paints the inside of the region by the fill kind. Kinds 1 to 7 get the box
// normalised (and its rotated bounds past 0.01 radians), kinds 9 to 14 the
// box as given with the angle.
int FillWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                      float angle, tagPOINT centre, tagPDPptFillFormat* fill, tagPOINT* points,
                      unsigned long pointCount, unsigned char flag1, unsigned char flag2);

int SolidWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                       tagPDPptColorFill* fill);
int PatternWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                         tagPDPptPatternFill* fill);
int GradientWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                          float angle, tagPOINT centre, tagPDPptGradientFill* fill, tagPOINT* points,
                          unsigned long pointCount);
int TextureWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                         tagPDPptPicture* picture);
int PictureWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                         tagPDPptPicture* picture);
int HatchWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                       tagPDPptHatchFill* fill);
int PatternWindowsRegionEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                           float angle, tagPOINT centre, tagPDPptPatternFillEx* fill);
int TextureWindowsRegionEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                           float angle, tagPOINT centre, tagPDPptTextureFillEx* fill);
int PictureWindowsRegionEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                           float angle, tagPOINT centre, tagPDPptPictureFillEx* fill);
int GradientXmlWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                             float angle, tagPOINT centre, tagPDPptXMLGradFill* fill, tagPOINT* points,
                             unsigned long pointCount, unsigned char flag1, unsigned char flag2);
int PictureXmlWindowsRegion(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                            float angle, tagPOINT centre, tagPDPptXMLPicFill* fill, tagPOINT* points,
                            unsigned long pointCount);

// Draws size.cx x size.cy pixels into the box at origin. 0 for no pixels or
// fewer bytes than the box's pixels need; 1 otherwise (nothing drawn above
// Image::kMaxPixels).
int PDBitmap32Draw(GraphicContext* gc, tagPOINT origin, tagSIZE size, const unsigned char* pixels,
                   long byteCount);

// The dispatcher reports each painter it reaches, with the box it hands on.
using FillTrace = std::function<void(const char* painter, tagPOINT origin, tagSIZE size)>;
void SetFillTraceForTesting(FillTrace trace);

// ---- region builders and shape fills -------------------------------------

// Each returns a new path (delete) in device units, or null. The caller's
// points and centre are left as they are.
PDMutablePath* CreatePDPolygonRgn(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                                  long mode, float angle, const tagPOINT* centre);
PDMutablePath* CreatePolygonRegion(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                                   tagPOINT origin, tagSIZE size, const tagPDPptFillFormat* fill,
                                   float angle, const tagPOINT* centre);
PDMutablePath* CreatePDRectRgn(GraphicContext* gc, Rect rect, float angle, const tagPOINT* centre);
PDMutablePath* CreatePDRoundRectRgn(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                                    unsigned long ellipseHeight, float angle, const tagPOINT* centre);
PDMutablePath* CreatePDEllipticRgn(GraphicContext* gc, Rect rect, float angle, const tagPOINT* centre,
                                   int direction);
PDMutablePath* CreatePDChordRgn(GraphicContext* gc, Rect rect, tagPOINT start, tagPOINT end, float angle,
                                const tagPOINT* centre);
PDMutablePath* CreatePDPieRgn(GraphicContext* gc, Rect rect, float startAngle, float endAngle, float angle,
                              const tagPOINT* centre);

int FillWindowsPolygon(GraphicContext* gc, const tagPOINT* points, unsigned long count, tagPOINT origin,
                       tagSIZE size, tagPDPptFillFormat* fill, float angle, const tagPOINT* centre,
                       unsigned char flag1, unsigned char flag2);
int FillWindowsRectangle(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size,
                         tagPDPptFillFormat* fill, float angle, const tagPOINT* centre, unsigned char flag1,
                         unsigned char flag2);
int FillWindowsRoundRect(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                         unsigned long ellipseHeight, tagPOINT origin, tagSIZE size,
                         tagPDPptFillFormat* fill, float angle, const tagPOINT* centre, unsigned char flag1,
                         unsigned char flag2);
int FillWindowsEllipse(GraphicContext* gc, Rect rect, tagPOINT origin, tagSIZE size,
                       tagPDPptFillFormat* fill, float angle, const tagPOINT* centre, unsigned char flag1,
                       unsigned char flag2);
int FillWindowsArc(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                   tagSIZE size, tagPDPptFillFormat* fill, float angle, const tagPOINT* centre,
                   int direction, unsigned char flag1, unsigned char flag2);
int FillWindowsPies(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                    tagSIZE size, tagPDPptFillFormat* fill, float angle, const tagPOINT* centre,
                    int direction, unsigned char flag1, unsigned char flag2);
int FillWindowsChords(GraphicContext* gc, Rect rect, float startAngle, float endAngle, tagPOINT origin,
                      tagSIZE size, tagPDPptFillFormat* fill, float angle, const tagPOINT* centre,
                      unsigned char flag1, unsigned char flag2);

// ---- XML gradient fills --------------------------------------------------

// Stops as colour components (4 floats each, channels / 256, alpha 1 -
// transparency) and locations (position / 100), PDAllocMem. False for no
// fill or no stops.
bool GenerateColorAndPositionArr(const tagPDPptXMLGradFill* fill, float** components, float** locations,
                                 unsigned long& count);
// Stops first..last by location, ascending (Reverse: descending), each with
// its four components.
void QuickSort(float* locations, float* components, size_t first, size_t last);
void ReverseQuickSort(float* locations, float* components, size_t first, size_t last);
void QuickSortF(float* values, size_t first, size_t last);
// Percents to fractions with end stops 0 and 1 added where missing.
bool AdjustPositionInfo(const tagPDPptXMLGradFill* fill, const float* percents, unsigned long count,
                        float** out, unsigned long& outCount, unsigned char reverse);
// 0 bottom right, 1 bottom left, 2 centre, 3 top right, 4 top left, 5 custom.
int GetFillDirection(tagPOINT origin, tagSIZE size, const tagPDPptXMLGradFill* fill, const tagPOINT* points,
                     unsigned long pointCount);
void CalCircleRect(tagPOINT origin, tagSIZE size, const tagPDPptXMLGradFill* fill, const tagPOINT* points,
                   unsigned long pointCount, Rect& circle);
// The focus point; direction 5 gives the centre of the inset focus rectangle.
void CalRctangleCenter(tagPOINT origin, tagSIZE size, const tagPDPptXMLGradFill* fill, const tagPOINT* points,
                       unsigned long pointCount, tagPOINT& focus);
struct FloatPoint {
  float x = 0, y = 0;
};
struct FloatBox {
  float x = 0, y = 0, width = 0, height = 0;
};
void GetLinearGardientPoint(FloatBox box, float degrees, FloatPoint& start, FloatPoint& end);

bool GradientLinearFill(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                        float rotation, tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT* points,
                        unsigned long pointCount, unsigned char flag1, unsigned char flag2);
bool GradientRadialFill(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                        float rotation, tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT* points,
                        unsigned long pointCount, unsigned char flag1, unsigned char flag2);
bool GradientRectangularFill(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                             float rotation, tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT* points,
                             unsigned long pointCount, unsigned char flag1, unsigned char flag2);
bool GradientPathFill(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                      float rotation, tagPOINT center, tagPDPptXMLGradFill* fill, tagPOINT* points,
                      unsigned long pointCount, unsigned char flag1, unsigned char flag2);
// The extended gradient of a Windows region: nothing is drawn; 1.
inline int GradientExWindowsRegion(GraphicContext*, PDMutablePath*, tagPOINT, tagSIZE, tagPDPptGradientFillEx*) {
  return 1;
}
// Rectangle and path gradients report each triangle they shade.
using TriangleTrace = std::function<void(platform::gfx::Point a, platform::gfx::Point b, platform::gfx::Point c)>;
void SetTriangleTraceForTesting(TriangleTrace trace);

// ---- picture fills -------------------------------------------------------

struct tagPDPptPictureParam {
  int32_t colorType;  // 1 kept, 2 grey, 3 black and white, 4 washout
  float brightness;   // 0.5 unchanged
  float contrast;     // 0.5 unchanged
  uint32_t color;
  float transparency;
  uint32_t rotateWithShape;
  float offsetX, extentX, offsetY, extentY;
};

enum EffectType : int { effectBlackWhite = 0, effectGrayscale = 1, effectDuotone = 2, effectLevels = 3 };

// Decodes picture bytes of kind 55 (JPEG), 56 (PNG) or 57 (GIF, the frame
// the tick count selects from startTicks); nothing for other kinds, for
// bytes that do not decode and for pictures above Image::kMaxPixels.
bool DecodePptPicture(const tagPDPptPicture& picture, uint32_t startTicks, platform::gfx::Image* out);

int FillPicture(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                tagPOINT center, tagPDPptXMLPicFill* fill);
// The XML picture fill's colour work, in two stages. The effect and the
// brightness shift (a brightness with a contrast above 50 percent) change
// the picture's own pixels; answers whether the shift ran. With the matrix,
// the colour matrix below follows in the same pass.
bool ApplyPictureFillEffects(const tagPDPptXMLPicFill& fill, platform::gfx::Image* picture, bool withMatrix = false);
// The colour matrix the picture is then drawn through: each colour channel
// v in 0..1 becomes scale x v + offset, clamped to 0..1.
struct PDPictureColourMatrix {
  float scale = 1, offset = 0;
};
PDPictureColourMatrix PictureFillColourMatrix(const tagPDPptXMLPicFill& fill, bool shifted);
void ApplyPictureColourMatrix(const PDPictureColourMatrix& matrix, platform::gfx::Image* picture);
// Changes bytes 0 to 2 of every pixel of the buffer the image describes
// (rows padded to 32 bits). Levels take a signed offset in color1.
struct PDBitmapInfo {
  uint32_t width = 0, height = 0, bitsPerPixel = 32;
};
bool ProcessBitmap(const PDBitmapInfo* image, unsigned char* pixels, EffectType effect,
                   unsigned long color1, unsigned long color2);
int FillSolidPicture(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float angle,
                     tagPOINT center, tagPDPptPicture* picture, tagPDPptPictureParam* param);
int FillTransparentPicture(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                           float angle, tagPOINT center, tagPDPptPicture* picture, tagPDPptPictureParam* param);
int PictureWindowsRegionSO(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                           tagPDPptPictureFillEx* fill);
int DoTransparencyFill(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                       const tagPDImage* image, float transparency);
int MatchingFillColors(const unsigned long* colors, unsigned long** out, long count, long newCount);

}  // namespace pdpptwin
