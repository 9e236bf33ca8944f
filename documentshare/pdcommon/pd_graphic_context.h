// The drawing context every drawing routine of the document engine receives:
// a platform drawing context with the rectangle it covers, the unit of its
// logical coordinates, whether it owns its bitmap context, pen size and
// pixel pattern for patterned strokes, a clip path and the last error.
// Exactly one context at a time is the process-wide current one.
#pragma once

#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "platform/gfx/context.h"
#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"

// A path built of figures of points, owned by whoever holds it (regions and
// clips).
struct PDMutablePath {
  struct Figure {
    std::vector<platform::gfx::Point> points;
    bool closed = false;
  };
  std::vector<Figure> figures;
};

// Rectangle in device pixels, single precision as the layer keeps it.
struct PDFloatRect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct PDFloatSize {
  float width = 0, height = 0;
};

class GraphicContext {
 public:
  // 0: logical coordinates are twips; 1: device pixels.
  enum : short { kMapTwips = 0, kMapPixels = 1 };

  // Empty: its creator stores a context and rectangle later, and owns
  // nothing unless it says so (SetOwnsBitmap).
  GraphicContext();
  // device: the window's graphics device, kept for its owner.
  GraphicContext(platform::gfx::Context* context, void* device, short ownsBitmap);
  GraphicContext(platform::gfx::Context* context, PDFloatRect rect, short ownsBitmap);
  // Frees an owned bitmap context (once) and the clip path, and leaves no
  // current context, whichever was current.
  ~GraphicContext();

  GraphicContext(const GraphicContext&) = delete;
  GraphicContext& operator=(const GraphicContext&) = delete;

  // Makes this the current context when it holds a drawing context.
  void SetCurrentGC();
  // This context's own drawing context.
  platform::gfx::Context* GetCurrentGC() const { return m_pContext; }
  // Stores a drawing context; a context this one owned is freed first.
  void SetContext(platform::gfx::Context* context);
  void SetOwnsBitmap(short owns) { m_nOwnsBitmap = owns; }
  short GetOwnsBitmap() const { return m_nOwnsBitmap; }
  void* GetDevice() const { return m_pDevice; }

  PDFloatRect GetRect() const { return m_rect; }
  void SetRect(PDFloatRect rect) { m_rect = rect; }

  short GetMapMode() const { return m_nMapMode; }
  void SetMapMode(short mode) { m_nMapMode = mode; }

  void SetPenAndPixPat(PDFloatSize penSize, void* pattern, unsigned long flags);
  PDFloatSize GetPenSize() const { return m_penSize; }
  void* GetPixPat() const { return m_pPixPat; }
  unsigned long GetPatternFlags() const { return m_nPatternFlags; }

  // Takes ownership of path (may be null), freeing the one held.
  void SetClipRgn(std::unique_ptr<PDMutablePath> path);
  const PDMutablePath* GetClipRgn() const { return m_pClip.get(); }

  // Graphics states saved by clip records and not yet restored.
  int GetClipSaveCount() const { return m_nClipSaves; }
  void SetClipSaveCount(int count) { m_nClipSaves = count; }

  // Stores the code here and as the process-wide last error.
  void SetError(short code);
  short GetError() const { return m_nError; }

 private:
  void ReleaseOwnedContext();

  platform::gfx::Context* m_pContext = nullptr;
  PDFloatRect m_rect;
  void* m_pDevice = nullptr;
  short m_nMapMode = kMapTwips;
  short m_nOwnsBitmap = 0;
  PDFloatSize m_penSize{1.0f, 1.0f};
  void* m_pPixPat = nullptr;
  unsigned long m_nPatternFlags = 0;
  std::unique_ptr<PDMutablePath> m_pClip;
  short m_nError = 0;
  int m_nClipSaves = 0;
};

// The process-wide current context and last error (the viewer's, until the
// viewer exists).
void DvSetCurrentGC(GraphicContext* gc);
GraphicContext* DvGetCurrentGC();
void DvSetLastError(short code);
short DvGetLastError();

// Logical to device units on the current context: in twips (map mode 0)
// value / 15 x the process zoom, rounded half away from zero; in pixels
// unchanged; unchanged with no current context.
// The viewer's zoom (1 = 100 %) and view-extent factors: the zoom for every
// twip conversion here, both for the graphics-record renderer when it
// starts; 1 until set.
void DvSetZoomFactor(double zoom);
double DvGetZoomFactor();
void DvSetViewExtFactor(double x, double y);
void DvGetViewExtFactor(double& x, double& y);
long LPtoDP(long value);
long ConvertTwipToPixel(long value);
// A point from twips to pixels: x / 15 * zoom * view-extent factor + 0.5,
// truncated toward zero; zoom 0 means the process zoom. Unchanged when the
// current graphic context maps in pixels.
tagPOINT ConvertTwipToPixel(long x, long y, double zoom);
// The same for points on a given context, in place: twips to pixels (or
// back, x 15 / zoom, truncated) in map mode 0, unchanged in other map
// modes or with no context. 1.
int LPtoDP(const GraphicContext* gc, tagPOINT* points, int count);
int DPtoLP(const GraphicContext* gc, tagPOINT* points, int count);
