// The viewer application's services that a page uses to draw itself, play
// builds and transitions and move between pages. The viewer installs them;
// the page reaches them only through PDGetViewer(), and with none installed
// every service answers "nothing", so a page without a viewer draws nothing
// off-screen and moves nowhere.
//
// Contexts are GraphicContext objects the viewer creates and the page hands
// back to it (ReleaseGC) or deletes (DeleteGC); images are the drawing
// layer's handles (pd_gceng.h), released by their receiver.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

class CPDDocument;

// The page view rectangle the UI reports (16-bit fields, in this order).
struct tagPDViewRect16 {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
};

class PDViewer {
 public:
  virtual ~PDViewer() = default;

  // The newer design line: shared content centred, pages drawn through the
  // cached page image.
  virtual bool IsSupportShareContentCentered() { return false; }
  virtual bool IsInfoDoc(CPDDocument* /*document*/) { return false; }
  virtual void* GetWbView() { return nullptr; }

  // Contexts on the page view (view type 1) and off-screen ones the size
  // of the focus page, zero-filled. Null when none can be made.
  virtual GraphicContext* CreateGC(void* /*view*/) { return nullptr; }
  virtual GraphicContext* CreateMemoryGC(void* /*view*/) { return nullptr; }
  virtual void PrepareGC(void* /*view*/, GraphicContext* /*gc*/) {}
  // Destroys the context.
  virtual void ReleaseGC(void* /*view*/, GraphicContext* gc) { delete gc; }

  // The page view renders its page into a new image (0 when it cannot).
  virtual unsigned long CreateSnapShot(void* /*view*/) { return 0; }
  virtual void DrawAnnotation(void* /*view*/, GraphicContext* /*gc*/) {}
  virtual void PaintOutsidePageBackground(void* /*view*/, GraphicContext* /*gc*/) {}

  // UI message 6086: a drawing context over the cached page image (null
  // without a UI). UI message 6087: the image back, as an image handle the
  // caller releases (0 for none).
  virtual platform::gfx::Context* WbCacheImageLock(GraphicContext* /*gc*/) { return nullptr; }
  virtual unsigned long WbCacheImageUnlock(GraphicContext* /*gc*/) { return 0; }

  // UI messages 6014 and 6015: drawing focus on the page view, around
  // every copy to its screen; false when it cannot be locked.
  virtual bool WbViewLockFocus() { return false; }
  virtual void WbViewUnLockFocus() {}
  // The drawing target the page view's screen contexts draw into now.
  virtual platform::gfx::Context* GetScreenPtr(void* /*view*/) { return nullptr; }

  // Snapshots of animated frames sent to the meeting. SendPDSnapshot
  // receives the image and releases it.
  virtual void SetSnapshotCaptureAction(int /*action*/) {}
  virtual bool ShouldSendSnapshot() { return false; }
  virtual void SendPDSnapshot(unsigned long image);
  virtual bool IsQsDoc(CPDDocument* /*document*/) { return false; }

  // UI message 6002.
  virtual tagPDViewRect16 GetWbViewRect() { return {}; }
  virtual PDFloatSize GetWbCanvasFrameSize() { return {}; }
  // The page view's page origin (device pixels) and focus page rectangle.
  virtual tagPDPoint GetPageOrigin() { return {0, 0}; }
  virtual tagPDRect GetFocusPageRect() { return {0, 0, 0, 0}; }

  // Viewer commands 10105, 10106, 10108 / 10201; false without a document.
  virtual bool AsyncNextPage(CPDDocument* document) { return document != nullptr; }
  virtual bool AsyncPreviousPage(CPDDocument* document) { return document != nullptr; }
  virtual bool AsyncSwitchPage(CPDDocument* document, long /*index*/) { return document != nullptr; }
  // Ending the show is asked for and changes nothing.
  virtual bool AsyncEndShow(CPDDocument* document) { return document != nullptr; }
  // So is switching documents: both values are handed over as they came.
  virtual void AsyncSwitchDoc(long /*first*/, long /*second*/) {}
  virtual void AdjustAdvanceRemaining(CPDDocument* /*document*/, unsigned long /*value*/) {}

  // A view point in pixels to page twips at the viewer's zoom.
  virtual tagPDPoint ConvertPixelToTwip(long x, long y);

  // Draws a picture of the viewer's resources into a rectangle (pixels).
  virtual void DrawPng(platform::gfx::Context* /*context*/, const char* /*name*/,
                       const PDFloatRect& /*rect*/) {}
};

// The installed viewer (not owned); null for none.
void PDSetViewer(PDViewer* viewer);
PDViewer* PDGetViewer();
