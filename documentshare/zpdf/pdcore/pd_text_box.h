// The text frame of a shape: its insets, four style bytes and the ordered
// ids of its paragraphs, which are resolved into the page's paragraph
// objects once the shape links itself to the box.
//
// Body, both forms: four insets (i16), four style bytes, the paragraph
// count (u16) and count x u32 ids. The header's size field is 1 byte wide
// below 32 paragraphs, 2 below 5000, 4 from there on. A count larger than
// the ids held is written as the number held.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_format_io.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class CPDShape;
class CPDParagraph;
struct tagPDTextAnimation;

struct tagPDTextBox {
  int16_t leftInset, topInset, rightInset, bottomInset;  // twips
  unsigned char style[4];
  uint16_t paragraphCount;
};

// A drawing mask of the animation state; the bits are owned.
struct tagPDDrawingMask {
  unsigned char* bits;
  int32_t width, height;
};

class CPDTextBox : public CPDBodyRecord<CPDTextBox> {
  friend class CPDBodyRecord<CPDTextBox>;

 public:
  static constexpr unsigned short kType = 90;

  CPDTextBox() { SetObjectType(kType); }
  ~CPDTextBox() override;
  CPDTextBox(const CPDTextBox&) = delete;
  CPDTextBox& operator=(const CPDTextBox&) = delete;

  void SetPDTextBoxStru(const tagPDTextBox& rec) { m_rec = rec; }
  const tagPDTextBox& GetPDTextBoxStru() const { return m_rec; }
  unsigned short GetParagraphCount() const { return m_rec.paragraphCount; }

  // Takes a PDAllocMem buffer of size bytes of paragraph ids.
  void SetExtraData(unsigned char* buffer, long size);
  const unsigned char* GetParagraphData() const { return m_pParagraphIds; }
  long GetParagraphDataSize() const { return m_nParagraphIdSize; }

  // Links the shape once and resolves the paragraphs on the document's
  // current page; later calls change nothing.
  void SetShape(CPDShape* shape);
  // The same for drawing another page: ids resolve on that page.
  void SetPrintingShape(CPDShape* shape, CPDWbPage* page);
  CPDShape* GetShape() const { return m_pShape; }
  void InitializeParagraph();
  const std::vector<CPDParagraph*>& GetParagraphs() const { return m_aParagraph; }
  void ClearAnimInfo();

  // Stand-ins until the text frame's layout and build steps are written
  // (pd_text_box_standins.cc): dim and hide keep flags only, and each
  // paragraph counts as one build part and one child step.
  void Dim(tagPDColor colour);
  void UnDim();
  void Hide();
  void UnHide();
  bool IsDimed() const { return m_bDimmed != 0; }
  bool IsHidden() const { return m_bHidden != 0; }
  bool BuildAnimInfo();
  unsigned long GetAnimatingSteps(const tagPDTextAnimation& animation);
  unsigned long GetAnimatingChildSteps(CPDShape* shape, unsigned long step, const tagPDTextAnimation& animation);
  void SetTagName(const wchar_t* name, const wchar_t* text, CPDDocument* doc);
  // The layout's rectangles: the whole box, and the part being built;
  // the stand-in keeps the one it is given.
  tagPDRect GetDisplayBoundRect() const { return m_rcDisplay; }
  tagPDRect GetCurrentDisplayBoundRect() const { return m_rcDisplay; }
  void SetDisplayBoundRect(const tagPDRect& rect) { m_rcDisplay = rect; }
  // Draws the paragraphs; the stand-in counts its calls.
  using CPDObject::Draw;
  void Draw(void* context, CPDWbPage* page) override {
    (void)context;
    (void)page;
    ++m_nDrawCalls;
  }
  int GetDrawCount() const { return m_nDrawCalls; }

  unsigned long GetSerializeSize() override { return 32 + 4ul * m_rec.paragraphCount; }

  // Fails, keeping the ids held, when the count claims more ids than the
  // record holds.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  // Ids written: the record's count, at most what the buffer holds.
  unsigned short WrittenCount() const;
  unsigned char SizeWidth() const;
  void ResolveParagraphs(CPDWbPage* lookupPage, CPDWbPage* tellPage);

  tagPDTextBox m_rec{};
  unsigned char* m_pParagraphIds = nullptr;
  long m_nParagraphIdSize = 0;
  std::vector<CPDParagraph*> m_aParagraph;  // not owned
  unsigned char m_bBuilt = 0;
  std::vector<uint32_t> m_aCurStepParagraphs;
  CPDShape* m_pShape = nullptr;

  // Layout and animation state, used by the layout and the animation code.
  tagPDRect m_rcDisplay{};
  uint32_t m_nWordCount = 0, m_nCharCount = 0;
  unsigned char m_bDimmed = 0, m_bHidden = 0;
  unsigned char m_bCustomLocation = 0;
  int32_t m_nAnchorMode = 0;
  int32_t m_nOffsetX = 0, m_nOffsetY = 0;
  float m_fScaleX = 1.0f, m_fScaleY = 1.0f;
  tagPDRect m_rcRaw{};
  tagPDColor m_clrTransparency{};
  unsigned char m_byAnimStatus = 0;
  tagPDDrawingMask m_oMask{};
  float m_fOpacity = 1.0f;
  int16_t m_nSkewX = 0, m_nSkewY = 0;
  tagPDPoint m_ptOrgPosition{}, m_ptOrgAnimCenter{};
  tagPDSize m_szOrgSize{};
  tagPDPoint m_ptOrgRefPosition{}, m_ptCurRefPosition{};
  tagPDSize m_szOrgRefSize{}, m_szCurRefSize{};
  int16_t m_nOrgRefRotation = 0, m_nOrgAnimCenterRotation = 0, m_nCurRefRotation = 0;
  unsigned char m_bPropertiesSaved = 0;
  int m_nDrawCalls = 0;
};
