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
#include <functional>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_location.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDShape;
class CPDShapeGroup;
class CPDParagraph;
struct tagPDAnimObject;
struct tagPDTextAnimation;

struct tagPDTextBox {
  int16_t leftInset, topInset, rightInset, bottomInset;  // twips
  unsigned char style[4];
  uint16_t paragraphCount;
};

// Lets shape groups reach text boxes' animatable state (done when the
// format objects are registered), unless another side is in force.
void PDInstallTextBoxAnimOps();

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

  // Layout (pd_text_box_layout.cc). Every run keeps its stored place: the
  // box unites its paragraphs' bounds (turned by the shape's rotation and
  // widened by its shadow), moves and scales runs for one drawing, and
  // draws its paragraphs in order.
  tagPDRect GetDisplayBoundRect();
  void SetDisplayBoundRect();
  // The union of the paragraph bounds before rotation and shadow.
  tagPDRect GetRawBoundRect() const { return m_rcRaw; }
  void InflateDisplayBoundRect(tagPDRect* rect);
  tagPDRect GetWordBoundRectAt(long word);
  tagPDRect GetCharacterBoundRectAt(long character);
  tagPDRect GetParagraphBoundRectAt(long paragraph, unsigned char reverse);
  tagPDRect GetWordBoundRectAtParagraph(long paragraph, long word, unsigned char reverse);
  tagPDRect GetCharacterBoundRectAtParagraph(long paragraph, long character, unsigned char reverse);
  long GetWordCount();
  long GetCharacterCount();
  long GetWordCountAtParagraph(long paragraph);
  long GetCharacterCountAtParagraph(long paragraph);
  void SaveTextLocation();
  void RestoreTextLocation();
  void ResetTextLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre);
  void AdjustCurTextBoxLocation(unsigned char pending, long anchor, long dx, long dy, float sx, float sy);
  void AdjustPositionForReplaceText(tagPDPoint offset);
  const tagPDLocationRequest& GetCustomLocation() const { return m_custom; }
  void AdjustCurParagraphLocation(long paragraph, unsigned char reverse, unsigned char pending, long anchor,
                                  long dx, long dy, float sx, float sy);
  void AdjustCurWordLocation(long paragraph, long word, unsigned char reverse, unsigned char pending, long anchor,
                             long dx, long dy, float sx, float sy);
  void AdjustCurCharaterLocation(long paragraph, long character, unsigned char reverse, unsigned char pending,
                                 long anchor, long dx, long dy, float sx, float sy);
  using CPDObject::Draw;
  // Draw, Shadow and DrawXP take what shapes and groups hand on, the
  // handle to the drawing context (a GraphicContext**); the text box
  // gives its paragraphs and runs the context itself, as do the parts
  // drawn below (DrawWholeTextBox ... DrawCurAnimChar).
  void Draw(void* handle, CPDWbPage* page) override;
  void DrawWholeTextBox(void* context, CPDWbPage* page);
  void DrawCustomTextBox(void* context);
  void DrawParagraphAt(void* context, long paragraph, unsigned char reverse);
  void DrawWordAt(void* context, long word);
  void DrawCharacterAt(void* context, long character);
  void DrawWordAtParagraph(void* context, long paragraph, long word, unsigned char reverse);
  void DrawCharacterAtParagraph(void* context, long paragraph, long character, unsigned char reverse);
  void Shadow(void* handle, tagPDAnimObject* anim, CPDWbPage* page);

  // Build steps of a classic build (pd_text_box_build.cc): what the
  // group's current step and child step cover, draw and dirty.
  unsigned long GetAnimatingSteps(const tagPDTextAnimation& animation);
  unsigned long GetAnimatingChildSteps(CPDShape* shape, unsigned long step, const tagPDTextAnimation& animation);
  bool BuildAnimInfo();
  void ClearAnimInfo();
  const std::vector<uint32_t>& GetCurAnimParagraphs();
  bool IsAnimInfoBuilt() const { return m_bBuilt != 0; }
  long GetCurAnimParagraphStart(unsigned char fromGroup);
  long GetCurAnimParagraphEnd(unsigned char fromGroup);
  long GetCurrentParagraphIndex();
  long GetCurrentWordIndex();
  long GetCurrentCharacterIndex();
  long GetCurAnimWordIndex();
  long GetCurAnimCharIndex();
  long GetCurAnimWordCount(const std::vector<uint32_t>& list);
  long GetCurAnimCharCount(const std::vector<uint32_t>& list);
  void Dim(tagPDColor colour);
  void UnDim();
  void Hide();
  void UnHide();
  bool IsDimed() const { return m_bDimmed != 0; }
  bool IsHidden() const { return m_bHidden != 0; }
  void DrawVisibleTextPart(void* context);
  void DrawCurrentAnimatingTextPart(void* context);
  void DrawCurAnimParagraphs(void* context, const std::vector<uint32_t>& list);
  void DrawCurAnimWord(void* context, const std::vector<uint32_t>& list, long word);
  void DrawCurAnimChar(void* context, const std::vector<uint32_t>& list, long character);
  tagPDRect GetCurrentDisplayBoundRect();
  tagPDRect GetCurAnimParagraphBoundRect(const std::vector<uint32_t>& list);
  tagPDRect GetCurAnimWordBoundRect(const std::vector<uint32_t>& list, long word);
  tagPDRect GetCurAnimCharBoundRect(const std::vector<uint32_t>& list, long character);
  void AdjustCurObjectLocation(unsigned char pending, long anchor, long dx, long dy, float sx, float sy);
  void AdjustCurAnimParagraphsPos(const std::vector<uint32_t>& list, unsigned char pending, long anchor, long dx,
                                  long dy, float sx, float sy);
  void AdjustCurAnimWordPos(const std::vector<uint32_t>& list, long word, unsigned char pending, long anchor,
                            long dx, long dy, float sx, float sy);
  void AdjustCurAnimCharPos(const std::vector<uint32_t>& list, long character, unsigned char pending, long anchor,
                            long dx, long dy, float sx, float sy);

  // ---- animatable state (pd_text_box_anim.cc) ----
  // All the text: no target, level -1 or -3. Over a list: every entry
  // (nulls skipped) of level -2, or no entry.
  static bool IsAnimAllParagraph(const tagPDAnimObject* anim);
  static bool IsAnimAllParagraph(const std::vector<tagPDAnimObject*>& list);
  // The paragraph the target's level names, or null.
  CPDParagraph* AnimParagraph(const tagPDAnimObject* anim) const;
  void SetVisibility(unsigned char visible, tagPDAnimObject* anim);
  unsigned char GetVisibility(tagPDAnimObject* anim);
  unsigned char GetVisibleForXP();
  void SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject* anim);
  unsigned char GetAnimStatus(unsigned char bits, tagPDAnimObject* anim);
  unsigned char GetAnimStatus(tagPDAnimObject* anim);
  // The whole text's mask, sized from its original drawing rectangle in
  // device pixels; an empty or inverted one gives no mask.
  void InitializeDrawingMask(void* context, unsigned char invert, tagPDAnimObject* anim);
  void UninitializeDrawingMask(tagPDAnimObject* anim);
  // Refused (false) unless the record's bits are the ones held and its
  // sides fit them.
  bool SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject* anim);
  tagPDDrawingMask GetDrawingMask(tagPDAnimObject* anim);
  void ResetOpacity(float opacity, tagPDAnimObject* anim);
  float GetOpacity(tagPDAnimObject* anim);
  void ResetSkew(short x, short y, tagPDAnimObject* anim);
  int16_t* GetSkew(tagPDAnimObject* anim);
  tagPDPoint GetOrgPosition(tagPDAnimObject* anim);
  tagPDPoint GetOrgRefPosition(tagPDAnimObject* anim);
  tagPDPoint GetCurRefPosition(tagPDAnimObject* anim);
  tagPDSize GetOrgSize(tagPDAnimObject* anim);
  tagPDSize GetOrgRefSize(tagPDAnimObject* anim);
  tagPDSize GetCurRefSize(tagPDAnimObject* anim);
  int16_t GetOrgRefRotation(tagPDAnimObject* anim);
  int16_t GetCurRefRotation(tagPDAnimObject* anim);
  void Offset(long dx, long dy, tagPDAnimObject* anim);
  void Scale(float sx, float sy, tagPDAnimObject* anim);
  void Rotate(long angle, tagPDAnimObject* anim);
  void ResetFontSize(float sx, float sy, tagPDAnimObject* anim);
  void ResetFontStyle(unsigned char value, unsigned char mask, tagPDAnimObject* anim);
  unsigned char GetFontStyle(unsigned char mask, tagPDAnimObject* anim);
  void ResetBulletFormat(tagPDBulletFormat& format, unsigned char flag, tagPDAnimObject* anim);
  tagPDBulletFormat GetCurBulletFormat(unsigned char flag, tagPDAnimObject* anim);
  // The paragraphs' arrays one after another; each paragraph is given
  // what is left of the list from its position.
  void ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used, unsigned short which,
                  tagPDAnimObject* anim);
  tagPDColor* GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim);
  void ResetFontName(const uint32_t* ids, unsigned long count, unsigned long& used, unsigned char flag,
                     tagPDAnimObject* anim);
  uint32_t* GetFontName(unsigned long& count, unsigned char flag, tagPDAnimObject* anim);
  void ResetFontWeight(const uint16_t* weights, unsigned long count, unsigned long& used, tagPDAnimObject* anim);
  uint16_t* GetFontWeight(unsigned long& count, tagPDAnimObject* anim);
  void OnGrayScale(unsigned char restore);
  tagPDColor GetTransparencyColor(void* context, tagPDAnimObject* anim);
  tagPDRect GetCurDrawingRectXP(unsigned char skew);
  tagPDRect GetCurDrawingRectXP(tagPDAnimObject* anim, unsigned char skew);
  tagPDRect GetOrgDrawingRectXP();
  tagPDRect GetCurDrawingRectWithOrgRotation();
  tagPDRect GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim);
  // handle: a pointer to the current GraphicContext pointer, as shapes
  // and groups draw; the paragraphs get the context itself.
  void DrawXP(void* handle, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page);
  // Beside running animations: each paragraph leaves out what the list's
  // entries of its own level animate.
  void DrawXP(void* handle, unsigned char original, const std::vector<tagPDAnimObject*>& list, CPDWbPage* page);
  void SaveProperties(CPDWbPage* page);
  void RestoreProperties() {}
  unsigned char GetSavedPropertiesFlagForCentQs() const { return m_bPropertiesSaved; }
  void SetSavedPropertiesFlagForCentQs(unsigned char v) { m_bPropertiesSaved = v; }
  // Every paragraph (index < 0) or one.
  void InitializeTextXP(long index, unsigned char kind);
  long GetAnimUnitCountAtParagraphEx(long index, unsigned char kind);
  // The top-left of the paragraphs' original positions, computed.
  tagPDPoint GetOrgPosition(CPDWbPage* page);
  // The size of the paragraphs' original rectangles, computed.
  tagPDSize GetOrgSize();
  int16_t GetOrgRotation();
  tagPDPoint GetOrgAnimCenter();
  tagPDPoint GetCurAnimCenter();
  tagPDSize GetFontSize(tagPDAnimObject*) { return tagPDSize{}; }
  // Index mapping: a box-wide word or character index to its paragraph
  // (the index made local to it); -1, index unchanged, past the last.
  long GetParagraphIndexByWordIndex(long& index);
  long GetParagraphIndexByCharIndex(long& index);
  void GetCharIndexInParagraphByCharIndex(long& index);
  void GetCharIndicesByWordIndex(long word, long& first, long& last);
  void GetCharIndicesByWordIndexInParagraph(long paragraph, long word, long& first, long& last);

  // Gives every paragraph the tag's value.
  void SetTagName(const wchar_t* name, const wchar_t* text, CPDDocument* doc);

  unsigned long GetSerializeSize() override { return 32 + 4ul * m_rec.paragraphCount; }

  // Fails, keeping the ids held, when the count claims more ids than the
  // record holds.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  // The context behind a caller's handle (null for none).
  static void* TextContext(void* handle);
  // Ids written: the record's count, at most what the buffer holds.
  unsigned short WrittenCount() const;
  unsigned char SizeWidth() const;
  void ResolveParagraphs(CPDWbPage* lookupPage, CPDWbPage* tellPage);
  // Entry p of the paragraph list (counted from the end when reverse),
  // null outside the record's count or the list.
  CPDParagraph* ParagraphAt(long p, unsigned char reverse) const;
  // The paragraph of a word (or character) index counted over the whole
  // box, or over the listed paragraphs, and the index local to it; null
  // for an index outside the count.
  CPDParagraph* MapIndex(const std::vector<uint32_t>* list, long index, bool words, long* local);
  // Dims or hides (f) the paragraphs revealed by the current step; whether
  // that is all of them. whole: every paragraph.
  bool ForRevealed(bool whole, const std::function<void(CPDParagraph&)>& f);
  // Undims or unhides (f) every paragraph (all) or those of the current
  // step; whether any range was reached.
  bool ForCurrentStep(bool all, const std::function<void(CPDParagraph&)>& f);
  CPDShapeGroup* Group() const;
  // The text build record of the group's settings; false without one.
  bool TextAnimationOf(tagPDTextAnimation* animation) const;
  // The text step of the group's current step: 0 for none, -1 without a
  // shape or group.
  long TextStep();
  // Paragraphs that head a step of grouping level walking in index order
  // or from the last; the head at which the count reaches step (-1 when
  // the walk ends first) and how many heads were counted.
  long FindStepHead(const tagPDTextAnimation& t, long step, long* counted) const;
  long NextHeadAfter(const tagPDTextAnimation& t, long head) const;
  bool BuildCurAnimObject(long step);
  // A copy of the current-step list, built for the call when it was not.
  std::vector<uint32_t> CopyCurAnimParagraphs(bool* builtHere);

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
  tagPDLocationRequest m_custom;
  tagPDRect m_rcRaw{};
  tagPDColor m_clrTransparency{};
  unsigned char m_byAnimStatus = 0;
  CPDDrawingMaskHolder m_oMask;
  float m_fOpacity = 1.0f;
  int16_t m_aSkew[2] = {0, 0};
  tagPDPoint m_ptOrgPosition{}, m_ptOrgAnimCenter{};
  tagPDSize m_szOrgSize{};
  int16_t m_nOrgRotation = 0;
  tagPDPoint m_ptOrgRefPosition{}, m_ptCurRefPosition{};
  tagPDSize m_szOrgRefSize{}, m_szCurRefSize{};
  int16_t m_nOrgRefRotation = 0, m_nCurRefRotation = 0;
  unsigned char m_bPropertiesSaved = 0;
};
