// Geometry and unit helpers of the drawing layer: arrowheads and check
// marks, segment hit tests, 2-D vectors, millimetre scaling, the memory
// context and an image-size decision; ellipse and angle-arc geometry.
#pragma once

#include <cstdint>

#include "documentshare/pdcommon/pd_graphic_context.h"

#include "documentshare/include/hmf/kq/pd_rect.h"
struct tagDVVECTOR2D {
  double x;
  double y;
};

double sqr(double x);

class PDGraphics {
 public:
  static void Point2Vector(const tagPOINT& from, const tagPOINT& to, tagDVVECTOR2D& out);
  static void Copy(const tagPOINT& source, tagPOINT& destination);
  static double DotProduct(const tagDVVECTOR2D* a, const tagDVVECTOR2D* b);
  static double VectorSquared(const tagDVVECTOR2D* v);
  static double VectorMagnitude(const tagDVVECTOR2D* v);
  static tagDVVECTOR2D* SubtractVectors(const tagDVVECTOR2D* a, const tagDVVECTOR2D* b,
                                        tagDVVECTOR2D* out);
  // Length of v's part at right angles to u (not a number for u = 0).
  static double Distance(const tagDVVECTOR2D& v, const tagDVVECTOR2D& u);
  // p within tolerance of the segment a-b (never for a = b).
  static bool HitTestLine(tagPOINT a, tagPOINT b, tagPOINT p, int tolerance);

  // out[0], out[2]: the wings, out[1]: the tip, 10 % beyond head. False
  // for ends less than 3 apart.
  static bool ArrowPoints(tagPOINT& tail, tagPOINT& head, tagPOINT* out, double length,
                          double halfWidth);
  static void CheckMarkPoints(tagPOINT& a, tagPOINT& b, tagPOINT* out);

  // Logical length of a device length (LPSize) and device length of a
  // logical one (DPSize) on the context: |x| when horizontal, else |y|.
  static int LPSize(GraphicContext* gc, int value, int horizontal);
  static int DPSize(GraphicContext* gc, int value, int horizontal);
  static int MMtoPX(tagPOINT* points, int count);
  static int PXtoMM(tagPOINT* points, int count);
  // A context over a 1 x 1 bitmap that it owns.
  static GraphicContext* MemoryDC();
  // No standard context exists on this platform: these do nothing.
  static GraphicContext* CreateStdDC();
  static GraphicContext* ReleaseStdDC(GraphicContext* gc);
  static int SetStdDC(GraphicContext* gc);
  static void InitGraphics();
  static void CleanupGraphics();
  static void* DesktopWnd();
  // Walks a poly-draw list (by type & 0xFE: 2 line-to, 4 Bezier-to of three
  // points, 6 move-to; bit 0 closes the figure) and returns count. The
  // figure operations draw nothing on this platform.
  static int PolyDraw(GraphicContext* gc, tagPOINT* points, unsigned char* types, int count);
  static bool DoWeUseOurSizeImage(int width, int height, int otherWidth, int otherHeight);
};

int CalIntPointofLineAndEllipse(Rect box, tagPOINT p, tagPOINT* out);
int CalAngleArcStartAndEndPoint(tagPOINT centre, unsigned long radius, float start, float sweep,
                                tagPOINT* first, tagPOINT* last);
int CalAngleArcBoundRectangle(tagPOINT centre, unsigned long radius, Rect* box);
