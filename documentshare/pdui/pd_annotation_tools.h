// The page view's annotation tools: the manager that owns the active tool
// and routes the page canvas's mouse messages to it, the palette and the
// shared text size, and every tool. Tools never change the document: a
// finished gesture becomes a record handed to the engine through the
// bundle (OnAnnoObjectCreate), or a notification (OnAnnoControlNotify).
// Coordinates are the canvas's pixels, top left, y down. Main thread only.
//
// What OnAnnoObjectCreate(tool, a, b, c) carries, each valid for the call:
//   4-10  a: tagPDAnnotShape
//   11,12 a: tagPDAnnotStroke, b: its points (platform::gfx::Point[count])
//   3     a: tagPDAnnotText, b: the text, c: the font family (std::string*,
//         UTF-8)
//   1     a: tagPDPointer
//
// Mouse message codes: 0 down, 1 up, 2 dragged, 3 moved (only while mouse
// moves are accepted), 4 double click, 5 the page view was refreshed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "documentshare/pdui/pd_ui_types.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/view.h"

class CAnnotationObject;
class CPdCanvasView;

// The annotation palette, by colour index.
extern const tagPDColor gColorPattle[16];
// The text size in points at zoom 100 %.
extern int32_t g_fRestoreSize;
// The font manager's selected font (process-wide).
const platform::gfx::Font& PDSelectedFont();
void PDSetSelectedFont(const platform::gfx::Font& font);
// The font's PostScript-style name: family without spaces, then "-Bold",
// "-Italic" or "-BoldItalic".
std::string PDFontPostScriptName(const platform::gfx::Font& font);
// Size 20, "Times New Roman" 20 selected.
void PDResetAnnotationToolsForTesting();

// Tool kinds.
enum : int { kPDToolKindBase = 0, kPDToolKindDraw = 2, kPDToolKindControl = 3 };

class CPDAnnotationContext {
 public:
  virtual ~CPDAnnotationContext() = default;
  virtual void OnAnnotationObjectCreated(CAnnotationObject* object) = 0;
  virtual void OnAnnotationObjectDeleted(platform::gfx::Point point) = 0;
  virtual void OnRectInvalidated(platform::gfx::Rect rect) = 0;
  // Which tool is current (the Shift constraint depends on it).
  virtual MACPDToolType GetCurrentToolID() const = 0;

  unsigned short GetColorIndex() const { return m_nColorIndex; }
  // Ignored past the palette's 16 entries.
  void SetColorIndex(int index) {
    if (index >= 0 && index < 16) m_nColorIndex = static_cast<unsigned short>(index);
  }
  MACPDAnnotOn GetAnnotOn() const { return m_nAnnotOn; }
  void SetModifierFlags(unsigned flags) { m_nModifierFlags = flags; }
  unsigned GetModifierFlags() const { return m_nModifierFlags; }
  tagPDColor CurrentColor() const { return gColorPattle[m_nColorIndex]; }

 protected:
  unsigned m_nModifierFlags = 0;
  unsigned short m_nColorIndex = 0;
  MACPDAnnotOn m_nAnnotOn = 0;
};

class CPDAnnotationTool {
 public:
  CPDAnnotationTool() = default;
  virtual ~CPDAnnotationTool() = default;
  CPDAnnotationTool(const CPDAnnotationTool&) = delete;
  CPDAnnotationTool& operator=(const CPDAnnotationTool&) = delete;

  virtual int GetToolKind() const { return kPDToolKindBase; }
  virtual int OnMessage(unsigned long code, long x, long y, unsigned char flags);
  // Between the attached view and the feedback overlay, which covers the
  // view's window; unchanged without a view.
  virtual platform::gfx::Point ConvertToFeedbackPoint(platform::gfx::Point p);
  virtual platform::gfx::Point ConvertFromFeedbackPoint(platform::gfx::Point p);

  void SetAnnotationContext(CPDAnnotationContext* context) { m_pContext = context; }
  void SetAttachedView(platform::ui::View* view) { m_pView = view; }

 protected:
  void SetCursorID(unsigned long) {}

  CPDAnnotationContext* m_pContext = nullptr;
  platform::ui::View* m_pView = nullptr;
};

class CPDAnnotationControlTool : public CPDAnnotationTool {
 public:
  int GetToolKind() const override { return kPDToolKindControl; }
};

class CPDAnnotationDrawTool : public CPDAnnotationTool {
 public:
  int GetToolKind() const override { return kPDToolKindDraw; }
  virtual void SetPenColor(tagPDColor color) { m_penColor = color; }
  virtual void Draw() {}
  virtual void DrawFeedback() {}
  virtual void OnCreateObject() = 0;
  tagPDColor PenColor() const { return m_penColor; }

 protected:
  tagPDColor m_penColor{0, 0, 0};
  bool m_bDrawing = false;
};

// The overlay the two-point tools draw their outlines into: a transparent
// view over the whole window that takes no mouse events. It lays itself
// over the window of the view it is made for, on top of everything.
class CPDFeedBackWindow : public platform::ui::View {
 public:
  explicit CPDFeedBackWindow(platform::ui::View* over);
  ~CPDFeedBackWindow() override;

  // The overlay's own drawing context (cleared by the caller); null when
  // there is no window to lay it over.
  platform::gfx::Context* GetFeedbackDrawContext();
  // Shows what was drawn.
  void ReleaseFeedbackDrawContext();
  int ScreenWidth() const { return m_pBitmap ? m_pBitmap->width() : 0; }
  int ScreenHeight() const { return m_pBitmap ? m_pBitmap->height() : 0; }
  // What the overlay shows now, for tests.
  const platform::gfx::BitmapContext* Bitmap() const { return m_pBitmap.get(); }

  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  platform::ui::View* HitTest(platform::gfx::Point) override { return nullptr; }

 private:
  std::unique_ptr<platform::gfx::BitmapContext> m_pBitmap;
  platform::gfx::Context* m_cgContext = nullptr;
};

// Fixed-scale twip and pixel conversion (0.5262 pixels to 15 twips).
platform::gfx::Point CGConvertTwipToPixel(long x, long y);
platform::gfx::Point CGConvertPixelToTwip(long x, long y);

class CPD2PointDrawingTool : public CPDAnnotationDrawTool {
 public:
  CPD2PointDrawingTool();
  ~CPD2PointDrawingTool() override;
  int OnMessage(unsigned long code, long x, long y, unsigned char flags) override;
  void DrawFeedback() override;
  virtual void ClearFeedback();

  platform::gfx::Context* GetFeedbackDrawContext();
  void ReleaseFeedbackDrawContext();
  void UpdateDrawContextClip();
  void RestoreDrawContext(platform::gfx::Context* context);

  platform::gfx::Point StartPoint() const { return m_ptStart; }
  platform::gfx::Point EndPoint() const { return m_ptEnd; }
  CPDFeedBackWindow* FeedbackWindow() const { return m_pFeedbackWindow.get(); }

 protected:
  // The figure between p and q (screen points); the frame around it is
  // the base's.
  virtual void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) = 0;
  // The line tool draws (and so clears) even when the points coincide.
  virtual bool FeedbackWhenPointsCoincide() const { return false; }
  void ApplyShiftConstraint(float x, float y);
  void ClipToViewOnScreen(platform::gfx::Context& context);
  // Sends the two-point record for tool `id`; ordered: the rectangle
  // corners sorted.
  void SendRecord(MACPDToolType id, unsigned char kind, bool ordered, bool evenWhenPointsCoincide);

  platform::gfx::Point m_ptStart{0, 0};
  platform::gfx::Point m_ptEnd{0, 0};
  std::unique_ptr<CPDFeedBackWindow> m_pFeedbackWindow;
  platform::gfx::Context* m_pFeedbackContext = nullptr;
  int32_t m_nScreenWidth = 0;
  int32_t m_nScreenHeight = 0;
};

class CPDLineTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
  bool FeedbackWhenPointsCoincide() const override { return true; }
};

class CPDArrowLineTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;
  // The head at `to`: wings out[0] and out[2], tip out[1]; false when the
  // points coincide. The head is at most half the line long.
  static bool CalcArrowPoints(platform::gfx::Point from, platform::gfx::Point to, platform::gfx::Point out[3],
                              double length, double halfWidth);

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
};

class CPDDoubleArrowLineTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;
  static bool CalcArrowPoints(platform::gfx::Point from, platform::gfx::Point to, platform::gfx::Point out[3],
                              double length, double halfWidth) {
    return CPDArrowLineTool::CalcArrowPoints(from, to, out, length, halfWidth);
  }

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
};

class CPDRectangleTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
};

class CPDEllipseTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
};

class CPDCheckMarkTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;
  // A tick from the left two thirds down, to the bottom middle, up to the
  // top right corner.
  static void CalcCheckMarkPoints(platform::gfx::Point topLeft, platform::gfx::Point bottomRight,
                                  platform::gfx::Point out[3]);

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
};

class CPDXMarkTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
};

// Zoom in (15) and out (16): a dragged rectangle, or a click for one step.
class CPDZoomInTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
};

class CPDZoomOutTool : public CPD2PointDrawingTool {
 public:
  void OnCreateObject() override;

 protected:
  void DrawFigure(platform::gfx::Context& context, platform::gfx::Point p, platform::gfx::Point q) override;
};

class CPDMultiPointDrawingTool : public CPDAnnotationDrawTool {
 public:
  static constexpr uint16_t kMaxPoints = 5000;
  int OnMessage(unsigned long code, long x, long y, unsigned char flags) override;
  uint16_t PointCount() const { return m_nPointCount; }
  const platform::gfx::Point& PointAt(uint16_t i) const { return m_points[i]; }

 protected:
  // The newest segment, straight onto the attached view.
  void DrawNewestSegment(double alpha, double width, bool fillAndStroke);

  std::array<platform::gfx::Point, kMaxPoints> m_points{};
  uint16_t m_nPointCount = 0;
};

class CPDPenTool : public CPDMultiPointDrawingTool {
 public:
  void DrawFeedback() override;
  void OnCreateObject() override;
};

class CPDHilightTool : public CPDMultiPointDrawingTool {
 public:
  void DrawFeedback() override;
  void OnCreateObject() override;
};

class CPDPolylineTool : public CPDMultiPointDrawingTool {
 public:
  void DrawFeedback() override {}
  void OnCreateObject() override {}
};

class CPDEraserTool : public CPDAnnotationControlTool {
 public:
  int OnMessage(unsigned long code, long x, long y, unsigned char flags) override;
  int OnMouseDown(int x, int y);
  void OnDeleteObject();

 private:
  platform::gfx::Point m_ptClick{0, 0};
};

// The text entry the text tool lays over the page: plain, editable text in
// the typing font; a click inside is a new click on the page view, and
// losing the focus clicks the page view at (0, 0), which commits.
class CPDTextToolView : public platform::ui::StyledTextView {
 public:
  explicit CPDTextToolView(const platform::gfx::Rect& frame);
  bool AcceptsFirstResponder() const override { return true; }
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool ResignFirstResponder() override;

  const platform::gfx::Font& Font() const { return m_font; }
  void SetFont(const platform::gfx::Font& font);
  void SetTextColor(const platform::gfx::Color& color);
  // Typing attributes for the text to come.
  void SetTypingAttributes(const platform::gfx::Font& font, const platform::gfx::Color& color);
  std::string String() const { return TextUtf8(); }
  void Empty();

 private:
  platform::gfx::Font m_font;
  platform::gfx::Color m_color;
};

class CPDTextTool : public CPDAnnotationDrawTool {
 public:
  CPDTextTool();
  ~CPDTextTool() override;
  int OnMessage(unsigned long code, long x, long y, unsigned char flags) override;
  void SetPenColor(tagPDColor color) override;
  void OnCreateObject() override;
  virtual int OnLButtonDown(int x, int y);
  virtual void OnKillFocus() {}
  void ResetTool();
  void UpdateFont(const platform::gfx::Font* font);
  void NotifyZoomChange();

  CPDTextToolView* TextView() const { return m_pTextView.get(); }
  platform::gfx::Point TextPosition() const {
    return {static_cast<double>(m_nTextX), static_cast<double>(m_nTextY)};
  }

 private:
  void MakeTextView();
  void RemoveTextView();

  std::unique_ptr<CPDTextToolView> m_pTextView;
  int32_t m_nTextX = 0;
  int32_t m_nTextY = 0;
};

class CPDPointerTool : public CPDAnnotationDrawTool {
 public:
  int OnMessage(unsigned long code, long x, long y, unsigned char flags) override;
  int OnMouseDown(int x, int y);
  void OnCreateObject() override;

 private:
  platform::gfx::Point m_ptClick{0, 0};
};

class CPDLaserPointerTool : public CPDAnnotationControlTool {
 public:
  int OnMessage(unsigned long code, long x, long y, unsigned char flags) override;
  int OnMouseMoved(int x, int y);
};

// Drags the page within the view; a double click zooms in there.
class CPDPanTool : public CPDAnnotationControlTool {
 public:
  int OnMessage(unsigned long code, long x, long y, unsigned char flags) override;
  int OnMouseDown(int x, int y);
  int OnMouseDrag(int x, int y);
  int OnMouseDblClick(int x, int y);

 private:
  platform::gfx::Point m_ptGrab{0, 0};
};

// The page scroll origin a pan drag asks for: the grab point moved to
// (x, y), deltas cut to 16 bits.
Point PDPanScrollPoint(Point origin, platform::gfx::Point grab, long x, long y);

// Draws the laser-pointer picture centred at a view point into its own
// overlay (no tool uses it: the page view draws the pointer).
class CPDLocalLaserPointer {
 public:
  void InitWithView(platform::ui::View* view);
  void OnDrawLaserPointer(int x, int y);
  CPDFeedBackWindow* FeedbackWindow() const { return m_feedbackWindow.get(); }

 private:
  std::optional<platform::gfx::Image> m_plaserImage;
  platform::ui::View* m_pAttachedView = nullptr;
  std::unique_ptr<CPDFeedBackWindow> m_feedbackWindow;
};

class CPDAnnotationManage : public CPDAnnotationContext {
 public:
  CPDAnnotationManage();
  ~CPDAnnotationManage() override;

  void InitToolManage(platform::ui::View* view, char* ownerText, unsigned long capacity, MACPDToolType toolId,
                      unsigned short colourIndex);
  void OnSetCurrentTool(int toolId);
  int OnMessage(unsigned long code, long x, long y, unsigned char flags);
  void OnSetAnnotationColor(int index);
  void OnSetAnnotOn(MACPDAnnotOn mode) { m_nAnnotOn = mode; }
  void OnChangedFont(const platform::gfx::Font* font);
  void ResetTextTool();
  void ResetCurrentTool();
  void RestoreCurrentTool();
  void OnCreateObjectSelf();
  void NotifyZoomChange();
  MACPDToolType GetCurrentToolID() const override { return m_nCurrentToolID; }

  // Whether the page view's mouse moves reach the tool (the laser's).
  bool AcceptsMouseMovedEvents() const { return m_bAcceptsMouseMoved; }
  CPDAnnotationTool* CurrentTool() const { return m_pCurrentTool.get(); }
  // Makes `tool` current as it is (no view, context or colour given).
  void SetCurrentToolForTesting(std::unique_ptr<CPDAnnotationTool> tool) { m_pCurrentTool = std::move(tool); }
  platform::ui::View* AttachedView() const { return m_pView; }

  // Kept for the interface; they do nothing.
  void OnAnnotationObjectCreated(CAnnotationObject*) override {}
  void OnAnnotationObjectDeleted(platform::gfx::Point) override {}
  void OnRectInvalidated(platform::gfx::Rect) override {}
  void UpdateDrawContextClip() {}
  void OnUpdateClearMenu(void*) {}
  void RedrawAll(platform::gfx::Context*) {}
  void OnMyObjectExsistChanged(unsigned char) {}
  void OnAllObjectExsistChanged(unsigned char) {}
  void OnReceiveReplyAnnotation(unsigned long, unsigned long, unsigned char, unsigned long, unsigned long,
                                unsigned long) {}
  unsigned char SendAnnotationObject(CAnnotationObject*) { return 255; }
  unsigned char SendDelAnnotation(unsigned char, Point) { return 255; }
  void OnClearAllAnnotation() { SendDelAnnotation(3, Point{}); }
  void OnClearMyPointer() { SendDelAnnotation(4, Point{}); }
  void OnClearAllPointer() { SendDelAnnotation(5, Point{}); }
  void OnClearMynnotation() { SendDelAnnotation(6, Point{}); }

 private:
  CPdCanvasView* Canvas() const;
  void ClearCursor();

  unsigned long m_nOwnerTextCapacity = 0;
  char* m_pOwnerText = nullptr;
  platform::ui::View* m_pView = nullptr;
  std::unique_ptr<CPDAnnotationTool> m_pCurrentTool;
  MACPDToolType m_nCurrentToolID = -1;
  bool m_bToolSaved = false;
  MACPDToolType m_nSavedToolID = -1;
  bool m_bAcceptsMouseMoved = false;
};

// The tool an id makes, its cursor picture and hot spot; null for ids
// that make none.
struct PDToolCursor {
  const char* image;
  platform::gfx::Point hotSpot;
};
const PDToolCursor* PDCursorForTool(MACPDToolType id);
