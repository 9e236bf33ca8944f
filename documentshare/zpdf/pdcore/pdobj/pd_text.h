// A text run (type 5): one string at one position in one font and colour.
// The characters live in a string object and the font in a font
// descriptor, both named by id and resolved on the page when first needed;
// the run may carry one advance width per character. The run keeps the
// geometry the layout and animation code ask of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"

class CPDDocument;
class CPDFillFormat;
class CPDParagraph;
class CPDShape;
class CPDShapeGroup;
class CPDTextUnit;
class CPDWbPage;
struct tagPDAnimObject;

struct tagPDText {
  int32_t x = 0;
  int32_t y = 0;
  tagPDColor backColor{};
  tagPDColor foreColor{};
  uint8_t byOptions = 0;   // 0x40: per-character advances
  int16_t nOptionValue = 0;
  uint32_t dwCount = 0;
  uint32_t dwStringID = 0;
  uint32_t dwFontDescriptorID = 0;
  uint32_t dwFontID = 0;
  uint8_t byTextFlags = 0;  // 0x08: vertical
  uint8_t byUsageID = 0;
};

// The average colour of a texture fill drawn as a picture, which the emboss
// of a run on it takes. The shape kinds install it, as they link the
// renderer that draws one; without it the run's back colour stands in.
using PDTextureColorFn = bool (*)(CPDFillFormat* fill, CPDDocument* doc, CPDWbPage* page, tagPDColor* colour);
void PDSetTextureColorHook(PDTextureColorFn fn);

constexpr uint8_t kPDTextHasAdvances = 0x40;
constexpr uint8_t kPDTextVertical = 0x08;

class CPDText : public CPDIDObject {
 public:
  CPDText();
  ~CPDText() override;
  CPDText(const CPDText&) = delete;
  CPDText& operator=(const CPDText&) = delete;
  static unsigned short GetType() { return 5; }

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return m_nDeltaSize + 52; }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;

  // The body of both forms. Reading refuses advances not all in the
  // record; writing writes advances only when it holds one per character.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  const tagPDText& GetPDTextStru() const { return m_rec; }
  // Copies the record, sets the type and clears the cached rectangles.
  void SetPDTextStru(const tagPDText& rec);
  // A copy of size bytes of 32-bit advances; null or 0 removes them.
  void SetPDTextExtraData(const unsigned char* bytes, unsigned long size);
  const int32_t* GetDeltaBuffer() const { return m_pDelta; }
  uint32_t GetDeltaBufferSize() const { return m_nDeltaSize; }
  void SetFontID(unsigned long id) { m_rec.dwFontID = static_cast<uint32_t>(id); }

  // References, resolved on the given page or the document's current one.
  CPDStringObject* GetStringObject(CPDWbPage* page = nullptr);
  const wchar_t* GetString();
  // Takes ownership.
  void SetStringObject(CPDStringObject* string);
  CPDFontDescriptor* GetFontDescriptor(CPDWbPage* page = nullptr);
  CPDFontDescriptor* GetFontDescriptorOrg(CPDWbPage* page = nullptr);
  // Borrowed; current and shared.
  void SetFontDescriptor(CPDFontDescriptor* desc);
  CPDParagraph* GetParagraph() const { return m_pParagraph; }
  void SetParagraph(CPDParagraph* paragraph) { m_pParagraph = paragraph; }
  void SetTextUnit(CPDTextUnit* unit) { m_pTextUnit = unit; }
  // True while the run holds a private copy of its descriptor.
  bool OwnsFontDescriptor() const { return m_bOwnsDesc; }

  // Font changes act on a private copy of a shared descriptor.
  void ResetFontName(unsigned long nameID);
  int ResetFontName(const PDUTF16String& name);
  void ResetFontCharSet(unsigned char charSet);
  void ResetFontWeight(unsigned short weight);
  void ResetFontStyle(unsigned char bits, unsigned char mask);
  // Changes the current descriptor in place, shared or not.
  void ResetFontSize(tagPDSize size);
  unsigned long GetFontName();
  unsigned short GetFontWeight();
  unsigned char GetFontStyle(unsigned char mask);
  void RestoreFontDescriptor();

  // The caller owns the copies.
  CPDText* Clone();
  CPDText* Clone(unsigned long first, unsigned long last);

  void Hide() { m_byHidden = 1; }
  void UnHide() { m_byHidden = 0; }
  bool IsHidden() const { return m_byHidden != 0; }
  void Dim(tagPDColor color);
  void UnDim();
  bool IsDimed() const { return m_byDimmed != 0; }
  void SetVisibility(unsigned char v) { m_byVisibility = v; }
  unsigned char GetVisibility() const { return m_byVisibility; }

  void SetTagName(const wchar_t* name, short length, unsigned short tagIndex, CPDDocument* doc);
  const wchar_t* GetTagName() const { return m_strTagName.empty() ? nullptr : m_strTagName.c_str(); }
  unsigned short GetTagIndex() const { return m_wTagIndex; }
  bool CompareTagName(const wchar_t* name) const;
  bool GetAlignFlag() const;
  void SetFirstCharIndex(unsigned short index) { m_wFirstCharIndex = index; }
  unsigned short GetFirstCharIndex() const { return m_wFirstCharIndex; }
  // Replaces the characters by length (at most 32767) characters of text.
  bool SetString(const wchar_t* text, short length);
  void AdjustPositionForReplaceText(tagPDPoint offset);
  void ResetTextLocation(tagPDPoint location);
  void InializationText();

  // Drawing. A run alone on a page draws its text plainly; a run of a
  // paragraph draws its font shadow and its emboss passes or its text.
  using CPDIDObject::Draw;
  void Draw(void* gc, CPDWbPage* page) override;
  // count characters from first, at the point given or at the location
  // moved along the line by the width of the characters before first.
  void Draw(void* gc, const tagPDPoint* at, unsigned long first, unsigned long count, CPDWbPage* page);
  // The animated drawing: crude draws the run as it was before any
  // animation (DrawCrude), else a visible run in its current state.
  void DrawXP(void* gc, unsigned char crude, tagPDAnimObject* anim, CPDWbPage* page);
  void DrawCrude(void* gc, tagPDAnimObject* anim, CPDWbPage* page);
  void DrawXP(void* gc, tagPDAnimObject* anim, CPDWbPage* page);
  // Only the shadows and the emboss passes, on a context in twips.
  void Shadow(void* gc, tagPDAnimObject* anim, CPDWbPage* page);
  // The layers: each answers whether it is drawn, with its position and
  // colour. transparency starts at the caller's value (100).
  bool GetShapeShadow(void* gc, CPDShape* shape, const tagPDPoint* at, tagPDPoint* shadowAt, tagPDColor* colour,
                      unsigned char& transparency, CPDWbPage* page);
  bool GetFontShadow(void* gc, CPDShape* shape, const tagPDPoint* at, tagPDPoint* shadowAt, tagPDColor* colour,
                     tagPDColor back, CPDWbPage* page);
  bool GetFontShadowXML(void* gc, CPDShape* shape, const tagPDPoint* at, tagPDPoint* shadowAt,
                        tagPDColor* colour, tagPDColor back, CPDWbPage* page);
  bool GetFontEmboss(void* gc, CPDShape* shape, const tagPDPoint* at, tagPDPoint* lightAt, tagPDPoint* darkAt,
                     tagPDColor* colour, CPDWbPage* page);
  // A shadow colour lightened by a transparency in percent.
  static tagPDColor LightenByTransparency(tagPDColor colour, unsigned char transparency);

  // Paragraph hooks without effect here.
  int ReplaceText(unsigned short*, unsigned long, CPDDocument*, short, CPDWbPage*) { return 0; }
  int NewStringObjectOfNewLine(unsigned short*, unsigned short, int, CPDDocument*) { return 0; }
  int GetLinkPositionChanged(CPDDocument*, int&, unsigned char) { return 0; }
  // The lines of a teleconference text and the link over a link tag's
  // place are the viewer's services, and this system has neither: no
  // lines, no link, unless a test puts its own service in. Each line goes
  // into lines as a zero-terminated wchar_t array made with new[], which
  // the caller deletes; the answer is the number of lines added.
  int GetTelphoneText(const wchar_t* text, unsigned char charSet, CPDArrayBase<void*, 16>* lines, unsigned char flags);
  int CreateLinkText(CPDDocument* doc, tagPDSize size, tagPDPoint at, const wchar_t* text);
  using LineService = std::function<int(const wchar_t* text, unsigned char charSet, CPDArrayBase<void*, 16>* lines,
                                        unsigned char flags)>;
  using LinkService =
      std::function<int(CPDText& text, CPDDocument* doc, tagPDSize size, tagPDPoint at, const wchar_t* label)>;
  // Empty functions put back the system's (none).
  static void SetTextServicesForTesting(LineService lines, LinkService link);
  // Traces the text as an error; makes no link.
  int CreateTPLinkText(CPDDocument* doc, tagPDSize size, tagPDPoint at, const wchar_t* text);

  // Layout. Widths of the first n characters of the run's text.
  long GetTextExtent(const wchar_t* text, unsigned long n, CPDWbPage* page = nullptr);
  // Advances from the system text layout, one per character.
  void ResetDeltaData();
  tagPDRect GetTextRect();
  tagPDRect GetBoundRect();
  tagPDSize GetOrgSize(CPDWbPage* page = nullptr);
  void SaveProperties(CPDWbPage* page, unsigned char keepColor);
  void RestoreProperties();
  bool GetSavedPropertiesFlagForCentQs() const { return m_bySaved != 0; }
  void SetSavedPropertiesFlagForCentQs(unsigned char v) { m_bySaved = v; }
  tagPDColor GetOrgColorOfPDText() const { return m_initColor; }
  void SetOrgColorOfPDText(tagPDColor colour) { m_initColor = colour; }
  // The animatable state; the first call captures it.
  short GetOrgRotation(CPDWbPage* page = nullptr) {
    SaveIfNeeded(page);
    return m_nOrgRotation;
  }
  short GetCurRotation(CPDWbPage* page = nullptr) {
    SaveIfNeeded(page);
    return m_nCurRotation;
  }
  tagPDPoint GetOrgRotationCenter() {
    SaveIfNeeded(nullptr);
    return m_orgCentre;
  }
  tagPDPoint GetCurRotationCenter() {
    SaveIfNeeded(nullptr);
    return m_curCentre;
  }
  tagPDPoint GetOrgPosition(CPDWbPage* page = nullptr) {
    SaveIfNeeded(page);
    return m_orgPos;
  }
  tagPDSize GetFontSize() const { return m_curSize; }
  tagPDPoint GetOrgCentroid();
  // Rectangles for animation: the state grown by a tenth on each side (and
  // the italic slant), the error margins, and turned by the rotation.
  tagPDRect GetCurDrawingRectXP(tagPDAnimObject* anim);
  tagPDRect GetOrgDrawingRectXP(tagPDAnimObject* anim);
  tagPDRect GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim);
  // Turns the point about the current rotation centre by the current
  // rotation.
  void AdjustPosition(tagPDPoint& point, tagPDAnimObject* anim);
  // Places the run at its saved location moved by (dx, dy), zoomed about
  // the centre when one is given.
  void ResetTextLocation(long dx, long dy, float zx, float zy, const tagPDPoint* centre);
  // Restore: back to the initial colour; else the fore colour's grey.
  void OnGrayScale(unsigned char restore);
  static tagPDColor GrayScaleColor(tagPDColor colour);
  void InflateByError(tagPDRect* rect) const;
  // Joins the rectangle moved by the shape's offset shadow.
  void InflateByShadowFormat(tagPDRect* rect);
  static void InflateByRotation(tagPDRect* rect, short angle, const tagPDPoint& centre);

  // The frame of the run's shape group for the animated object; zeros
  // without paragraph, text box, shape or group.
  tagPDPoint GetOrgRefPosition(tagPDAnimObject* anim);
  tagPDPoint GetCurRefPosition(tagPDAnimObject* anim);
  tagPDSize GetOrgRefSize(tagPDAnimObject* anim);
  tagPDSize GetCurRefSize(tagPDAnimObject* anim);
  short GetOrgRefRotation(tagPDAnimObject* anim);
  short GetCurRefRotation(tagPDAnimObject* anim);
  // The centre the animated object turns and scales about.
  tagPDPoint CalcOrgAnimCenter(tagPDAnimObject* anim);
  tagPDPoint CalcCurAnimCenter(tagPDAnimObject* anim);
  // Animation hooks: the run follows its group's frame (the numbers
  // themselves are not used).
  void Offset(long dx, long dy, tagPDAnimObject* anim);
  void Scale(float sx, float sy, tagPDAnimObject* anim);
  void Rotate(long angle, tagPDAnimObject* anim);
  void ResetFontSize(float sx, float sy, tagPDAnimObject* anim);
  // The current state from the frame: moved, scaled about the animation
  // centre and turned; AdjustLocation2 scales about the frame's position.
  void AdjustLocation(tagPDAnimObject* anim);
  void AdjustLocation2(tagPDAnimObject* anim);
  tagPDPoint GetCurPosition() const { return m_curPos; }

  void SaveTextLocation() { m_saved = {m_rec.x, m_rec.y}; }
  void RestoreTextLocation();
  void AdjustZoomRatio(float zx, float zy) { SetFactor(zx, zy); }
  void SetFactor(double zx, double zy) {
    m_dZoomX = zx;
    m_dZoomY = zy;
  }
  double GetZoomX() const { return m_dZoomX; }
  double GetZoomY() const { return m_dZoomY; }
  void ResetColor(tagPDColor c) { m_rec.foreColor = c; }
  tagPDColor GetCurColor() const { return m_rec.foreColor; }

 private:
  CPDWbPage* PageFor(CPDWbPage* page) const;
  void SaveIfNeeded(CPDWbPage* page) {
    if (m_bySaved == 0) SaveProperties(page, 0);
  }
  // Drops borrowed references once any object was deleted since they were
  // found; they are looked up again by id.
  void Revalidate();
  // After deleting an object of its own: still valid when it was before.
  void NoteOwnDeletion(bool wasValid);
  CPDFontDescriptor* Lookup(CPDWbPage* page);
  unsigned char Version() const;
  bool ReadBody(CPDArchive& ar, unsigned char version);
  bool WriteBody(CPDArchive& ar, unsigned char version);
  // The current descriptor, made private when it is the shared one.
  CPDFontDescriptor* WritableDescriptor();
  unsigned char SizeWidth() const;
  bool IsVertical() const { return (m_rec.byTextFlags & kPDTextVertical) != 0; }
  bool UsesAdvances() const { return (m_rec.byOptions & kPDTextHasAdvances) != 0 && m_pDelta != nullptr; }
  long SumAdvances(unsigned long n) const;
  const wchar_t* FaceNameOf(CPDFontDescriptor* desc, CPDWbPage* page);
  void ClearCaches() {
    m_textRect = {};
    m_boundRect = {};
  }
  void ReleaseString();
  PDTextParameter Parameters(CPDFontDescriptor* desc);
  // The layers of a paragraph's run: the font shadow, then the emboss
  // passes or (when asked for) the plain text.
  enum : unsigned {
    kFontShadowLayer = 1,
    kPlainLayer = 2,
    kShapeShadowLayer = 4,
    // The text's own shadow moved with the shape's (the shadow pass).
    kCombinedShadowLayer = 8,
    kCurrentLayers = kFontShadowLayer | kPlainLayer,
    kAllLayers = kShapeShadowLayer | kFontShadowLayer | kPlainLayer,
    kShadowPassLayers = kShapeShadowLayer | kCombinedShadowLayer,
  };
  void DrawLayers(void* gc, const tagPDPoint& at, const tagPDPoint& centre, const PDTextParameter& p,
                  CPDShape* shape, unsigned char mode, CPDWbPage* page, unsigned layers);
  CPDShape* ShapeOf() const;
  CPDShapeGroup* GroupOf() const;
  // The common part of both placements; scaleStep does step 3.
  template <class ScaleStep>
  void Place(tagPDAnimObject* anim, ScaleStep scaleStep);
  // The current extents from the zoom ratios, kept positive.
  void ZoomCurrentSize();
  // Draws the layers with the descriptor's escapement set to escapement,
  // put back afterwards.
  void DrawTurned(void* gc, CPDFontDescriptor* desc, int16_t escapement, const tagPDPoint& at,
                  const tagPDPoint& centre, const PDTextParameter& p, CPDShape* shape, CPDWbPage* page,
                  unsigned layers);
  CPDFontDescriptor* LayerDescriptor() { return m_pDrawDesc != nullptr ? m_pDrawDesc : GetFontDescriptor(nullptr); }
  tagPDRect DrawingRect(const tagPDPoint& pos, const tagPDSize& size, bool italic);
  void FreeDelta();
  bool WriteForm(CPDArchive& ar, bool early, unsigned char version);

  tagPDText m_rec;
  int32_t* m_pDelta = nullptr;
  uint32_t m_nDeltaSize = 0;  // bytes
  CPDFontDescriptor* m_pFontDesc = nullptr;
  CPDFontDescriptor* m_pFontDescOrg = nullptr;
  CPDFontDescriptor* m_pDrawDesc = nullptr;  // the descriptor being drawn, for the layers
  bool m_bOwnsDesc = false;
  CPDStringObject* m_pString = nullptr;
  CPDParagraph* m_pParagraph = nullptr;
  CPDTextUnit* m_pTextUnit = nullptr;
  unsigned long long m_nRemovals = 0;
  tagPDRect m_boundRect{};
  tagPDRect m_textRect{};
  tagPDPoint m_saved{};
  tagPDPoint m_orgPos{}, m_curPos{};
  tagPDSize m_orgSize{}, m_curSize{};
  tagPDSize m_sizeCache{};
  int16_t m_nOrgRotation = 0, m_nCurRotation = 0;
  tagPDPoint m_orgCentre{}, m_curCentre{};
  double m_dZoomX = 1.0, m_dZoomY = 1.0;
  tagPDColor m_initColor{};
  uint8_t m_bySaved = 0;
  tagPDColor m_dimColor{};
  tagPDColor m_embossColor{};
  bool m_bEmbossKnown = false;
  uint8_t m_byDimmed = 0;
  uint8_t m_byHidden = 0;
  uint8_t m_byVisibility = 1;
  uint8_t m_byOwnsString = 0;
  std::wstring m_strTagName;
  unsigned short m_wFirstCharIndex = 0;
  unsigned short m_wTagIndex = 0;
};

void RegisterTextObjects();
