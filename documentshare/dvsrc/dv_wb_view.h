// The page view: the one view that shows the focus page of the active
// document at the document's zoom and the page's turn, with its
// annotations and the laser pointer. The viewer application owns it and
// attaches the documents; documents tell it of every change through
// OnDocNotify; the module facade hands it the screen context and client
// rectangle before each OnPaint.
//
// The view never talks to the UI itself: every request (client rectangle,
// canvas frame, scrolling, refresh, zoom read-out, laser pointer) goes
// through the viewer application. The zoom state lives in the documents'
// zoom contexts; the view mirrors the active document's zoom into the
// process zoom at every layout and paint. Units: page sizes and scroll
// origins twips; client rectangle, canvas, page origin and buffers pixels.
//
// Painting draws into one off-screen bitmap shared by every page view
// (top-left origin, y down), then copies it to the screen turned by the
// page's rotation. A page with a cached snapshot, unturned and not the
// quick-start document, is repainted from the snapshot without drawing
// its shapes. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_board_view.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/point.h"

class CDvApp;
class CDvZoomContext;
class CPDDocument;
class CPDAnimContext;
class CPDWbPage;
class CPDIDObject;

// A 16-bit point as the UI's scroll requests take it (v = y, h = x), laid
// out as the UI records' Point.
struct DvScrollPoint {
  int16_t v;
  int16_t h;
};

// What the annotation tools reach the surface they draw on through, and
// hand a finished drawing to. In the base every operation does nothing.
class CDvDrawingContext : public CPDObject {
 public:
  virtual void* SetCapture(void* object) { return object; }
  virtual void* ReleaseCapture(void* object) { return object; }
  virtual GraphicContext* PrepareHDC(GraphicContext* gc) { return gc; }
  virtual CPDIDObject* OnDrawFinish(CPDIDObject* object) { return object; }
  virtual void OnDrawCancel() {}
  virtual int OnInvalidateRect(Rect rect, int flag) {
    (void)rect;
    return flag;
  }
};

class CDvWbView : public CPDView, public PDBoardView {
 public:
  // The drawing context handed to annotation tools: the view and the
  // document the drawing belongs to.
  class CDvWbViewContext : public CDvDrawingContext {
   public:
    explicit CDvWbViewContext(CDvWbView* view) : m_pView(view) {}
    int OnCommand(int command, unsigned long param) override;
    CPDIDObject* OnDrawFinish(CPDIDObject* object) override;
    void OnDrawCancel() override {}
    int OnInvalidateRect(Rect rect, int flag) override;
    virtual CDvWbView* GetView() const { return m_pView; }
    virtual CPDDocument* GetDoc() const { return m_pDoc; }
    virtual void SetDoc(CPDDocument* doc) { m_pDoc = doc; }

   private:
    CDvWbView* m_pView;
    CPDDocument* m_pDoc = nullptr;
  };

  explicit CDvWbView(CDvApp* app = nullptr);
  ~CDvWbView() override;

  // ---- virtual operations, in slot order after CPDView's ----------------
  int OnCommand(int command, unsigned long param) override;
  int HandleCommand(int command, unsigned long param) override;
  int OnDocNotify(unsigned long code, unsigned long param) override;
  virtual long GetViewPagePos();
  virtual void SetCanvas() {}
  virtual int HandleKeyPress() { return 0; }
  virtual void DontBeTarget();
  using CPDObject::Draw;
  virtual void Draw(void* context);
  virtual GraphicContext* CreateViewDC();
  virtual void DrawTandorBitmap() {}
  virtual void DrawSlideTransition() {}
  virtual unsigned long CreateSnapShot();
  virtual void DrawAnnotation(void* context);
  virtual CPDWbPage* GetFocusPage();
  virtual void DrawSnapShot(void* context);
  virtual long OnAnimationAction(unsigned char action, unsigned long p1, unsigned long p2);
  virtual void OnTick();
  // For a view timer tick just run: true when the next ticks would find
  // nothing to do (no page effect running, no replayed event waiting, no
  // laser pointer to send), and the timer may sleep until woken.
  bool TimerMaySleep();
  virtual void PaintOutsidePageBackground(void* context);
  virtual long OnAnimEventReceive(unsigned long page, unsigned char event, const void* data,
                                  unsigned long length);
  virtual void OnFocusPageChanged(unsigned long param);
  virtual void OnCurrentPageChanged(unsigned long param);
  virtual void OnPreFocusPageChanged();
  virtual void OnPreCurrentPageChanged() {}
  // Commands the view takes and does nothing with: the fore colour (an
  // RGB word), the font and slide-sort dialogs, session control, the tool
  // image and the command states.
  void SetCurrentForeColor(unsigned long /*colour*/) {}
  void ChooseFont() {}
  void SlideSort() {}
  void SessionControl() {}
  void UpdateCurrentToolImage() {}
  void UpdateCmdUI() {}
  virtual void OnFocusPageZoomChanged(CPDWbPage* page);
  virtual void OnObjectCreate(void* record);
  virtual void OnObjectDelete(void* record);
  virtual void OnClearDrawing(long page);
  virtual void OnNewDocument(unsigned long docId);
  virtual void OnNewPage(void* record);
  virtual void OnSlideSortNotify(void* record);
  virtual void OnSyncViewportNotify(void* record);
  virtual void OnSessionCtrlNotify(void* context);
  virtual void OnDocUpdated(unsigned long param);
  virtual void OnZoomContextChanged();
  // The animation time line's timer requests: no timer is started here,
  // the ticks come from the UI's view timer (message 10), which a request
  // wakes when it sleeps. Both answer 0.
  virtual unsigned long CreateTimer(unsigned long id, unsigned long interval, void* data);
  virtual unsigned long DeleteTimer(unsigned long id);

  // ---- application, screen and client ------------------------------------
  void SetApp(CDvApp* app) { CPDView::SetApp(app); }
  // The screen is borrowed: a paint's context for that paint, or the UI's
  // focus-lock context while the lock is held; none in between.
  void SetScreenPtr(platform::gfx::Context* context) {
    m_pScreen = context;
    m_bScreenFromFocusLock = false;
  }
  platform::gfx::Context* GetScreenPtr() const { return m_pScreen; }
  // Outside a paint, the focus lock's context becomes the screen until
  // EndFocusScreen; a paint under way keeps its own.
  void BeginFocusScreen(platform::gfx::Context* context) {
    if (m_pScreen != nullptr || context == nullptr) return;
    m_pScreen = context;
    m_bScreenFromFocusLock = true;
  }
  void EndFocusScreen() {
    if (!m_bScreenFromFocusLock) return;
    m_pScreen = nullptr;
    m_bScreenFromFocusLock = false;
  }
  void SetClientRect(Rect rect) { m_rcClient = rect; }
  // The page-view rectangle from the viewer application; untouched without
  // one or without rect.
  void GetClientRect(Rect* rect);
  Rect CalcLocalFrameRect() const;

  // ---- pages and origin ---------------------------------------------------
  CPDWbPage* GetViewPage() { return GetFocusPage(); }
  long GetViewOrgX();
  long GetViewOrgY();
  void SetViewOrgX(long v);
  void SetViewOrgY(long v);
  void InvalidateSnapShot();
  // Recomputes the canvas and scrolls to the document's origin.
  void InvalidateClient();
  // Where the centred page sits in the client (pixels); also the degree.
  platform::gfx::Point GetPageOrigin(int& degree);
  platform::gfx::Point GetStoredPageOrigin() const { return m_pageOrigin; }
  // (0, 0, width - 2, height - 2) of the focus page in pixels; rect is
  // untouched without a focus page.
  void GetFocusPageRect(Rect* rect);

  // ---- zoom -----------------------------------------------------------------
  // The stack keeps copies; pushing allows duplicates.
  void PushZoomContext(const CDvZoomContext& context);
  // Gives nothing: ZoomBack leaves every zoom as it is.
  std::unique_ptr<CDvZoomContext> PopZoomContext();
  void ClearZoomStack();
  void ZoomBack();
  size_t GetZoomStackSize() const { return m_zoomStack.size(); }
  // request: {document id (u32), fit mode (i32)}.
  struct LayoutRequest {
    uint32_t docId;
    int32_t fitMode;
  };
  void OnLayoutPage(const LayoutRequest* request);
  void QsOnLayoutPage(CPDDocument* doc, int flag);
  // Twip points from the zoom tools.
  void OnToolZoom(tagPDPoint p1, tagPDPoint p2, int flag);
  void OnZoomAtPoint(tagPDPoint p, bool zoomIn);
  // Tells the other views of the master document the viewport (10017).
  struct ViewportRecord {
    int32_t page;
    int32_t fitMode;
    int32_t orgX;
    int32_t orgY;
    double zoom;
  };
  void SyncViewport(unsigned long ignored);
  void Synchronize();

  // ---- painting ---------------------------------------------------------------
  void OnPaint(int flag);
  void EnableDraw() { m_bDrawDisabled = 0; }
  void DisableDraw() { m_bDrawDisabled = 1; }
  bool IsDrawDisabled() const { return m_bDrawDisabled != 0; }
  int CreateGworldBuffer(int w, int h, int recreate);
  static platform::gfx::BitmapContext* GetGworldBuffer() { return m_pGwBuffer.get(); }
  // Frees the shared page buffer (tests and shutdown).
  static void FreeGworldBuffer() { m_pGwBuffer.reset(); }
  int CreateSnapShotBuffer(int w, int h, int recreate);
  platform::gfx::BitmapContext* GetSnapShotBuffer() const { return m_pSnapShotBuffer.get(); }
  void SetPreviousPageSnapShot();
  void ReleasePreviousPageSnapShot();
  unsigned long GetPreviousPageSnapShot() const { return m_hPreviousSnapShot; }
  void SetIsSwitchPage(int flag) { m_bSwitchPage = flag; }
  int GetIsSwitchPage() const { return m_bSwitchPage; }
  // A switch still to be shown happened this long ago (the recorded turn's
  // play time): its transition counts from then.
  void DateSwitch(platform::Duration ago);
  // The page shown now, drawn afresh, is the page the next switch leaves:
  // a replayed turn leaves a page this view may never have painted. False
  // when it cannot be drawn.
  bool HoldPageForSwitch();
  // Plays the focus page's replayed animation events on the view timer's
  // ticks as they came (its last one and the time between the last two).
  bool PlayDatedAnimEvents(CPDWbPage* page) const;
  void DrawLaserPointer(GraphicContext* gc);
  void DrawRealBackground(Rect& rect);

  // ---- commands and input -------------------------------------------------
  bool HandleChangeDisplay(unsigned long command);
  // Always 0; handled says whether someone took the message.
  int DefMessageHandler(unsigned long message, unsigned long param, void* data, bool& handled);
  void OnPickObject(const tagPDPoint* point);
  void SetCurPointerType(uint16_t type) { m_wPointerType = type; }
  uint16_t GetCurrentPointerType() const { return m_wPointerType; }
  CDvWbViewContext& GetDrawingContext() { return m_oContext; }
  // The per-process tick counter of the laser send (tests).
  static void ResetForTesting();

  // ---- laser pointer ---------------------------------------------------------
  void HandleLaserPointer(int x, int y);
  void SendLaserPointer(int x, int y, int status);
  void SetLaserPointerDocAndPage(unsigned long docId, unsigned long page) {
    m_dwLaserDoc = static_cast<uint32_t>(docId);
    m_dwLaserPage = static_cast<uint32_t>(page);
  }
  void DrawLaserPointer(int x, int y, int check);
  void PanLaserPointer(int x, int y);
  void InitSectorValue();
  void GetLaserCell(int& column, int& row) const {
    column = m_nLaserColumn;
    row = m_nLaserRow;
  }
  tagPDPoint GetLastLaserSent() const { return m_lastLaserSent; }
  tagPDPoint GetLastLaserDrawn() const { return m_lastLaserDrawn; }

 private:
  CPDDocument* MasterDocument() const;
  bool IsCentered() const;
  bool IsInfoDoc(CPDDocument* doc) const;
  bool IsQsDoc(CPDDocument* doc) const;
  // The master document's zoom (0.5 with no view page) into the process zoom.
  void MirrorZoom(CPDDocument* doc);
  // Switches fit off, saves the zoom, sets and announces zoom.
  void SetFreeZoom(CPDDocument* doc, double zoom, bool clearStack);
  void RefreshBothViews();
  int NotifyHandled(unsigned long code, unsigned long param);
  // The paint's two paths.
  void PaintFast(CPDDocument* doc, CPDWbPage* page, int bw, int bh, int w, int h);
  // While the page's slide transition is under way: its frame so far.
  void PaintTransition(CPDWbPage* page, int bw, int bh, int w, int h, int degree);
  void PaintFull(CPDDocument* doc, CPDWbPage* page, GraphicContext& screen, int bw, int bh, int w, int h,
                 int degree);
  void SendDocumentSnapshot(const platform::gfx::RetainedImage& picture, int bw, int bh, int w, int h,
                            int degree, bool turn);
  static void DrawPicture(platform::gfx::Context& into, const platform::gfx::RetainedImage& picture, int bw,
                          int bh);

  CDvWbViewContext m_oContext;
  std::vector<std::unique_ptr<CDvZoomContext>> m_zoomStack;
  unsigned long m_hPreviousSnapShot = 0;
  // The page picture the last full paint kept, when it was found opaque
  // over the whole buffer: a repaint from it needs no page drawn under it.
  // Not held: the picture goes when the page lets it go.
  std::weak_ptr<const platform::gfx::RetainedImage::Impl> m_opaqueKept;
  // When the switch was announced (main run loop's clock): the transition
  // counts from then, not from the first paint.
  platform::Duration m_switchAnnounced{0};
  int m_bSwitchPage = 0;
  int m_nLaserColumn = -1, m_nLaserRow = -1;
  uint32_t m_dwLaserDoc = 0xFFFFFFFFu, m_dwLaserPage = 0xFFFFFFFFu;
  tagPDPoint m_lastLaserSent{-1, -1};
  std::optional<uint32_t> m_lastTimerTick;
  uint32_t m_timerPeriod = 0;
  bool m_bTimerSlept = false;  // the next tick's gap is no period
  tagPDPoint m_lastLaserDrawn{-1, -1};
  uint16_t m_wPointerType = 0;
  std::unique_ptr<platform::gfx::BitmapContext> m_pSnapShotBuffer;
  Rect m_rcClient{0, 0, 0, 0};
  platform::gfx::Point m_pageOrigin{0, 0};
  platform::gfx::Context* m_pScreen = nullptr;
  bool m_bScreenFromFocusLock = false;
  int m_bDrawDisabled = 0;

  static inline std::unique_ptr<platform::gfx::BitmapContext> m_pGwBuffer;
};
