// The drawing calls of the document records and the graphics records'
// renderer. The drawing layer below installs what paints them (the drawing
// front and the graphics drawing); with nothing installed each call is kept
// by a recording context, which is what tests and fuzzing read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/gceng/pd_rop.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

class CPDDoc;
class CPDPen;
class CPDBrush;
class CPDBitmap;
class CPDRegion;
class CPDWbPage;
class CPDVector;
class CPDPen2;
class CPDBrush2;
class CPDMatrix;
class CPDRegion2;
class CPDBitmap2;
struct tagPDPoint;
struct tagPDSize;

// The text output's current-position state, in device pixels, kept across
// runs: the start of the last run drawn in current-position mode ((-1, -1)
// until one is) and the position the font space moves there. A page resets
// both before it is drawn.
extern tagPDPoint g_RP;
extern tagPDPoint g_CP;

// What paints the graphics records once a drawing layer is installed (see
// PDSetGraphicsDrawing); the answers are the renderer's.
class PDGraphicsDrawing {
 public:
  virtual ~PDGraphicsDrawing() = default;
  virtual unsigned char DrawVector(const CPDVector* vector, const CPDPen2* pen,
                                   const CPDBrush2* brush, const CPDMatrix* transform) = 0;
  virtual unsigned char DrawRegion(unsigned char action, const CPDRegion2* region,
                                   const CPDBrush2* brush, const CPDMatrix* transform) = 0;
  virtual unsigned char DrawClip(unsigned char action, const CPDRegion2* region,
                                 const tagPDPoint& offset, const CPDMatrix* transform) = 0;
  virtual unsigned char SetDrawingMode(unsigned char kind, void* value) = 0;
  virtual unsigned char DrawImage(const CPDBitmap2* bitmap, const CPDMatrix* transform,
                                  const tagPDPoint& upperLeft, const tagPDPoint& upperRight,
                                  const tagPDPoint& lowerLeft, const tagPDPoint& srcPosition,
                                  const tagPDSize& srcSize) = 0;
};

// Makes the drawing of one renderer: target is the drawing handle (a
// pointer to a holder whose first member is the GraphicContext pointer).
using PDGraphicsDrawingMaker = std::unique_ptr<PDGraphicsDrawing> (*)(void* target,
                                                                      CPDWbPage* page);
// Null goes back to recording.
void PDSetGraphicsDrawing(PDGraphicsDrawingMaker maker);

class CPDRendering {
 public:
  CPDRendering() = default;
  // A renderer for one draw of the page: over the installed drawing layer
  // when there is one, else recording into the handle's GraphicContext.
  CPDRendering(void* target, CPDWbPage* page);
  virtual ~CPDRendering() = default;
  CPDRendering(const CPDRendering&) = delete;
  CPDRendering& operator=(const CPDRendering&) = delete;
  void* GetGC() const { return m_pGC; }
  void SetGC(void* gc) { m_pGC = gc; }

  // The renderer of the graphics records: over the installed graphics
  // drawing, else each call is recorded into the graphic context as it was
  // made. The answers are the drawing layer's: false without a context, and
  // false for what it would not draw (no vector, neither pen nor brush; a region without a
  // brush or of an action other than 0; a clip action above 7 or a set
  // without its region; no mode value; no bitmap).
  bool DrawVector(const CPDVector* vector, const CPDPen2* pen, const CPDBrush2* brush,
                  const CPDMatrix* transform, CPDWbPage* page);
  bool DrawRegion(unsigned char action, const CPDRegion2* region, const CPDBrush2* brush,
                  const CPDMatrix* transform);
  bool DrawClip(unsigned char action, const CPDRegion2* region, const tagPDPoint& offset,
                const CPDMatrix* transform);
  // Kind 1 turns anti-aliasing on unless the value byte is 3.
  bool SetDrawingMode(unsigned char kind, void* value);
  bool DrawImage(const CPDBitmap2* bitmap, const CPDMatrix* transform, const tagPDPoint& upperLeft,
                 const tagPDPoint& upperRight, const tagPDPoint& lowerLeft,
                 const tagPDPoint& srcPosition, const tagPDSize& srcSize);

  CPDWbPage* GetPage() const { return m_pPage; }

 private:
  void* m_pGC = nullptr;
  CPDWbPage* m_pPage = nullptr;
  std::unique_ptr<PDGraphicsDrawing> m_pDrawing;
};

// One drawing call as the drawing layer received it.
struct PDDrawCall {
  enum Op { Path, Pattern, Bitmap, Region, Clip, Vector, Region2, Clip2, Mode, Image, Text };
  Op op = Path;
  short mapMode = 0;          // the context's map mode during the call
  // The call's plain numbers, in argument order (a text call: position,
  // centre, mode, count, transparency, the escapement in effect, then the
  // advances handed on).
  std::vector<long> values;
  tagPDColor back{}, fore{};
  unsigned char rop = 0;
  const CPDPen* pen = nullptr;
  const CPDBitmap* bitmap = nullptr;
  const CPDRegion* region = nullptr;
  bool noRegion = false;      // the explicit no-region marker
  // The brush as it was during the call (temporary brushes die after it).
  bool hasBrush = false;
  unsigned long brushId = 0;
  unsigned char brushStyle = 0;
  tagPDColor brushColor{};
  uint32_t brushLiteral = 0;  // a literal colour handed on instead of a brush
  std::vector<int32_t> points;  // x, y pairs
  std::vector<unsigned char> types;
  const CPDWbPage* page = nullptr;
  // The graphics records' calls: what they handed on, null for missing.
  const CPDVector* vector = nullptr;
  const CPDPen2* pen2 = nullptr;
  const CPDBrush2* brush2 = nullptr;
  const CPDMatrix* transform = nullptr;
  const CPDRegion2* region2 = nullptr;
  const CPDBitmap2* bitmap2 = nullptr;
  bool hasValue = false;  // a mode call came with its value
  std::wstring text;      // a text call's characters
};

// With no drawing front installed, the drawing calls of the document records
// are kept by a recording platform context: a GraphicContext over one of
// these collects them; over any other context they draw nothing.
class PDDrawRecorder : public platform::gfx::RecordingContext {
 public:
  std::vector<PDDrawCall> calls;
  bool antiAlias = false;  // set by the graphics records' mode calls
};

// Splits a path's mode byte.
inline void DetachMode(unsigned char mode, unsigned char& high, unsigned char& bits01,
                       unsigned char& bits23) {
  high = static_cast<unsigned char>(mode >> 4);
  bits01 = mode & 0x03;
  bits23 = static_cast<unsigned char>((mode >> 2) & 0x03);
}

// The drawing calls of the document records (context: a GraphicContext).
// They go to the installed drawing front; with none installed they are kept
// by a recording context as above and each returns 1. DrawPath takes either a brush or a literal colour
// (0xFE000000 + colour); DrawClip takes a region or the no-region marker.
int DrawPath(void* gc, unsigned char kind, unsigned short count, const unsigned char* types,
             const tagPDPoint* points, unsigned char paint, unsigned char settingA,
             unsigned char settingB, tagPDColor back, tagPDColor fore, unsigned char rop,
             const CPDPen* pen, const CPDBrush* brush, uint32_t brushLiteral, CPDWbPage* page);
int DrawPattern(void* gc, const tagPDPoint& origin, const tagPDSize& size, tagPDColor back,
                tagPDColor fore, unsigned char rop, const CPDBrush* brush, CPDWbPage* page);
int DrawBitmap(void* gc, const tagPDPoint& dest, const tagPDPoint& src, const tagPDSize& destSize,
               const tagPDSize& srcSize, tagPDColor back, tagPDColor fore, unsigned char rop,
               const CPDBrush* brush, const CPDBitmap* bitmap, CPDWbPage* page);
int DrawRegion(void* gc, unsigned char action, short outlineWidth, short outlineHeight,
               tagPDColor back, tagPDColor fore, unsigned char rop, const CPDBrush* brush,
               const CPDRegion* region, CPDWbPage* page);
int DrawClip(void* gc, unsigned char mode, const CPDRegion* region, bool noRegion, CPDWbPage* page);

class CPDFontDescriptor;

// What a text run hands the drawing layer for each pass.
struct PDTextParameter {
  unsigned char byOptions = 0;
  int32_t nOptionValue = 0;
  uint32_t dwCount = 0;
  unsigned char byTextFlags = 0;   // 0x08 vertical
  const wchar_t* pText = nullptr;  // dwCount characters, not terminated
  CPDFontDescriptor* pFontDesc = nullptr;
  const int32_t* pDelta = nullptr;  // dwCount advances or null
  double dZoomX = 1.0;
  double dZoomY = 1.0;
  unsigned char byTransparency = 0;  // percent, shape shadows only
};

// One text pass at origin, turned about centre by the descriptor's
// escapement; mode 0 for text in shapes, 1 for runs alone on a page.
int DrawPDText(void* gc, const tagPDPoint& origin, const tagPDPoint& centre, tagPDColor back,
               tagPDColor text, const PDTextParameter& parameter, unsigned char mode, CPDWbPage* page);

// The drawing front the records' calls go to (every entry set; a null text
// entry leaves text calls recorded); null uninstalls it.
struct PDDrawFront {
  decltype(&DrawPath) path;
  decltype(&DrawPattern) pattern;
  decltype(&DrawBitmap) bitmap;
  decltype(&DrawRegion) region;
  decltype(&DrawClip) clip;
  decltype(&DrawPDText) text = nullptr;
};
void PDSetDrawFront(const PDDrawFront* front);
