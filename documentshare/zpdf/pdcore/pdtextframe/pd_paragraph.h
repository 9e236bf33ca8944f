// One paragraph of a shape's text box (type 92): its record (level, the
// paragraph and bullet formats, the run and text counts), its text runs and
// its raw UTF-16 text. Bound to its text box, it resolves the runs' texts on
// the page into its display list and, for a classic build by word or by
// letter, cuts them into words or characters. It lays nothing out: every
// text keeps its stored place, and the paragraph draws, bounds, hides and
// dims them, optionally moved and scaled about an anchor of its bounds for
// one drawing.
//
// Current body: four i16 (bullet x, bullet y, two carried values), level
// and a carried byte, the paragraph format as a record of its own, the
// text length (u32, UTF-16 units), the run count (u16), the runs (each a
// record of its own) and the text. Early body, fixed offsets: 0 the four
// i16, 8 level, 9 the carried byte, 10 paragraph format (15 bytes), 25
// bullet format (19), 44 text length, 48 run count, 50 the runs (15 bytes
// each), then the text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdtextframe/pd_bullet.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_anim.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_location.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_unit.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDCharacter;
class CPDDocument;
class CPDShapeGroup;
class CPDText;
class CPDShapePicture;
class CPDTextBox;
class CPDWord;
struct tagPDAnimObject;

struct tagPDParagraph {
  int32_t bulletX, bulletY;  // twips; stored as 16 bits
  int32_t auxValue1, auxValue2;
  unsigned char level;  // outline level, 1 to 5
  unsigned char auxByte;
  tagPDParagraphFormat paragraphFormat;
  tagPDBulletFormat bulletFormat;
  uint32_t textLength;  // UTF-16 units
  uint16_t runCount;
};

class CPDParagraph : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 92;

  CPDParagraph();
  ~CPDParagraph() override;
  CPDParagraph(const CPDParagraph&) = delete;
  CPDParagraph& operator=(const CPDParagraph&) = delete;

  // Record and stored form. The format views read and write the record in
  // place.
  tagPDParagraph& GetPDParagraphStru() { return m_rec; }
  const tagPDParagraph& GetPDParagraphStru() const { return m_rec; }
  // Copies the record and clears the cached rectangles.
  void SetPDParagraphStru(tagPDParagraph rec);
  CPDParagraphFormat& GetParagraphFormatObject() { return m_oFormat; }
  // Replaces the runs (when runs is given) and takes the PDAllocMem text
  // buffer; the record's counts are the caller's. Answers textSize.
  unsigned long SetExtraData(const tagPDTextRun* runs, unsigned long runCount, unsigned char* text,
                             unsigned long textSize);
  const unsigned char* GetTextData() const { return m_pText; }
  unsigned long GetTextDataSize() const { return m_nTextSize; }
  size_t GetTextRunCount() const { return m_aRuns.size(); }
  const CPDTextRun* GetTextRunAt(size_t i) const { return i < m_aRuns.size() ? m_aRuns[i].get() : nullptr; }

  unsigned long GetSerializeSize() override { return 80 + 16ul * m_rec.runCount + 2ul * m_rec.textLength; }
  bool IntializeIDObject(CPDDocument& doc) override;
  PD_DECLARE_RECORD_IO

  // Binding: the first call stores the box and initialises the text.
  void SetTextBox(CPDTextBox* box, CPDWbPage* page);
  // Resolves the bullet text and the display list on page (the document's
  // current page when null), then cuts words or characters for a build by
  // word or by letter.
  int InitializeText(CPDWbPage* page);
  CPDTextBox* GetTextBox() const { return m_pTextBox; }
  CPDText* GetBulletText() const { return m_pBulletText; }
  const std::vector<CPDText*>& GetStringText() const { return m_aStringText; }
  void AddText(CPDText* text) { m_aStringText.push_back(text); }
  // Takes out of the run list every run but keep whose usage id is usage;
  // those the page's tables do not hold are destroyed, and counted. Without
  // a page (given, or the document's current one) none is destroyed.
  int DeleteTextByUsageID(CPDText* keep, unsigned short usage, CPDWbPage* page);

  // Geometry, cached (all zero: not computed yet).
  tagPDRect GetBoundRect();
  tagPDRect GetTextAlignRect();
  int16_t GetLineHeight();
  void SaveTextLocation();
  void RestoreTextLocation();
  void ResetTextLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre);
  void AdjustParagraphLocation(unsigned char active, long mode, long dx, long dy, float sx, float sy);
  // Moves every text of the display list (not the bullet) and bounds
  // the paragraph again.
  void AdjustPositionForReplaceText(tagPDPoint offset);
  const tagPDLocationRequest& GetLocationRequest() const { return m_req; }
  bool GetAdjustedPosition(long mode, CPDText* text, tagPDPoint* point);

  // Drawing and the after-build state.
  using CPDObject::Draw;
  void Draw(void* context, CPDWbPage* page) override;
  void Shadow(void* context, tagPDAnimObject* anim, CPDWbPage* page);
  void Hide();
  void UnHide();
  bool IsHidden() const { return m_bHidden != 0; }
  void Dim(tagPDColor colour);
  void UnDim();
  bool IsDimed() const { return m_bDimmed != 0; }

  // Words and characters.
  int InitializeWordData(CPDWbPage* page);
  int InitializeCharacterData(CPDWbPage* page);
  // The number of text units, split by word when there are none yet.
  long GetWordCount();
  long GetCharacterCount(CPDWbPage* page = nullptr);
  size_t GetWordListSize() const { return m_aWords.size(); }
  size_t GetCharacterListSize() const { return m_aChars.size(); }
  CPDWord* GetWordAt(size_t i) const { return i < m_aWords.size() ? m_aWords[i].get() : nullptr; }
  CPDCharacter* GetCharacterAt(size_t i) const { return i < m_aChars.size() ? m_aChars[i].get() : nullptr; }
  tagPDRect GetWordBoundRectAt(unsigned long index);
  tagPDRect GetCharacterBoundRectAt(unsigned long index);
  void AdjustCurWordLocation(long index, unsigned char active, long mode, long dx, long dy, float sx, float sy);
  void AdjustCurCharacterLocation(long index, unsigned char active, long mode, long dx, long dy, float sx,
                                  float sy);
  void DrawWordAt(void* context, long index);
  void DrawCharacterAt(void* context, long index);

  // ---- bullet (pd_paragraph_anim.cc) ----
  // Kinds 1 and 2 (a text bullet) and 3 (a picture bullet).
  bool HasBullet() const;
  // A new bullet of kind over the bullet text, or over the picture shape
  // of the bullet format on page (the document's current page when null),
  // which is given the paragraph's group and the bullet's position; null
  // when what it needs is missing.
  IPDBullet* CreateBullet(long kind, CPDWbPage* page);
  IPDBullet* GetBullet() const { return m_pBullet.get(); }
  // The picture of a picture bullet, drawn plainly (pd_paragraph_picture.cc).
  void DrawPictureBullet(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page);
  // A picture shape draws through the renderer, so what makes a picture
  // bullet of an object is installed by PDRegisterPictureBullets(), with
  // the renderer; without it a picture bullet is not made. It answers null
  // for an object that is no picture shape.
  using PictureBulletMaker = IPDBullet* (*)(CPDIDObject* object, CPDShapeGroup* group, tagPDPoint position);
  static void SetPictureBulletMaker(PictureBulletMaker maker) { s_makePictureBullet = maker; }

  // ---- text units (pd_paragraph_units.cc) ----
  // Splits by word (kind 2) or by character (kind 1) unless units exist;
  // the number of units, or the kind for any other kind.
  long InitializeTextXP(unsigned char kind);
  long GetAnimUnitCount(unsigned char kind);
  void SplitTextByWord();
  void SplitTextByCharacter();
  // Deletes the units with their clones: the text array is the display
  // list again.
  void UninitializeTextXP();
  // The clones when split, else the display list.
  std::vector<CPDText*> GetTextArray() const { return TextArray(); }
  size_t GetTextUnitCount() const { return m_aUnits.size(); }
  CPDTextUnit* GetTextUnitAt(size_t i) const { return i < m_aUnits.size() ? m_aUnits[i].get() : nullptr; }
  // The first and last of word's characters, counted over the
  // paragraph's non-space characters; a word ends at a space or at the
  // end of its run. first and last describe the last word when there are
  // fewer; with none, last is left as it was.
  void GetCharIndicesByWordIndex(long word, long& first, long& last);

  // ---- animatable state (pd_paragraph_anim.cc) ----
  // The whole text, unless anim names one character range of a paragraph.
  static bool IsAnimAllText(const tagPDAnimObject* anim);
  static bool IsAnimOneTextUnit(const tagPDAnimObject* anim) { return !IsAnimAllText(anim); }
  CPDShapeGroup* GetAnimGroup() const { return Group(); }

  tagPDRect GetCurDrawingRectXP(tagPDAnimObject* anim, unsigned char withSkew);
  tagPDRect GetOrgDrawingRectXP(tagPDAnimObject* anim);
  tagPDRect GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim);
  void DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page);
  // Draws what none of objects animates: everything for an empty list,
  // nothing when one takes the whole text, else the units none names.
  void DrawXP(void* context, unsigned char original, const std::vector<tagPDAnimObject*>& objects,
              CPDWbPage* page);
  tagPDColor GetTransparencyColor(void* context, tagPDAnimObject* anim);
  void SetVisibility(unsigned char visible, tagPDAnimObject* anim);
  unsigned char GetVisibility(tagPDAnimObject* anim);
  unsigned char GetVisibleForXP();
  void SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject* anim);
  unsigned char GetAnimStatus(unsigned char bits, tagPDAnimObject* anim);
  unsigned char GetAnimStatus(tagPDAnimObject* anim);
  void InitializeDrawingMask(void* context, unsigned char flag, tagPDAnimObject* anim);
  void UninitializeDrawingMask(tagPDAnimObject* anim);
  // Refused (false) unless the record's bits are the ones held and its
  // sides fit them.
  bool SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject* anim);
  tagPDDrawingMask GetDrawingMask(tagPDAnimObject* anim);
  void ResetOpacity(float opacity, tagPDAnimObject* anim);
  float GetOpacity(tagPDAnimObject* anim);
  void ResetSkew(short x, short y, tagPDAnimObject* anim);
  int16_t* GetSkew(tagPDAnimObject* anim);
  // Moves, scales and turns are measured from the original frame.
  void Offset(long dx, long dy, tagPDAnimObject* anim);
  void Scale(float sx, float sy, tagPDAnimObject* anim);
  void Rotate(long angle, tagPDAnimObject* anim);
  void ResetFontSize(float sx, float sy, tagPDAnimObject* anim);
  tagPDPoint GetOrgRefPosition(tagPDAnimObject* anim);
  tagPDPoint GetCurRefPosition(tagPDAnimObject* anim);
  tagPDSize GetOrgRefSize(tagPDAnimObject* anim);
  tagPDSize GetCurRefSize(tagPDAnimObject* anim);
  int16_t GetOrgRefRotation(tagPDAnimObject* anim);
  int16_t GetCurRefRotation(tagPDAnimObject* anim);
  tagPDPoint GetOrgPosition(tagPDAnimObject* anim);
  tagPDSize GetOrgSize(tagPDAnimObject* anim);
  tagPDColor* GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim);
  // A list of one entry paints every part; a longer one is taken entry by
  // entry up to its count. oneForAll false: the list is what is left of a
  // longer one, taken entry by entry even when one entry is left.
  void ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used, unsigned short which,
                  tagPDAnimObject* anim, bool oneForAll);
  void ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used, unsigned short which,
                  tagPDAnimObject* anim) {
    ResetColor(colours, count, used, which, anim, count == 1);
  }
  uint32_t* GetFontName(unsigned long& count, unsigned char bulletOnly, tagPDAnimObject* anim);
  void ResetFontName(const uint32_t* ids, unsigned long count, unsigned long& used, unsigned char bulletOnly,
                     tagPDAnimObject* anim, bool oneForAll);
  void ResetFontName(const uint32_t* ids, unsigned long count, unsigned long& used, unsigned char bulletOnly,
                     tagPDAnimObject* anim) {
    ResetFontName(ids, count, used, bulletOnly, anim, count == 1);
  }
  uint16_t* GetFontWeight(unsigned long& count, tagPDAnimObject* anim);
  void ResetFontWeight(const uint16_t* weights, unsigned long count, unsigned long& used, tagPDAnimObject* anim,
                       bool oneForAll);
  void ResetFontWeight(const uint16_t* weights, unsigned long count, unsigned long& used, tagPDAnimObject* anim) {
    ResetFontWeight(weights, count, used, anim, count == 1);
  }
  void ResetFontStyle(unsigned char value, unsigned char mask, tagPDAnimObject* anim);
  unsigned char GetFontStyle(unsigned char mask, tagPDAnimObject* anim);
  void OnGrayScale(unsigned char restore);
  void ResetBulletFormat(tagPDBulletFormat&, unsigned char, tagPDAnimObject*) {}
  tagPDBulletFormat GetCurBulletFormat(unsigned char, tagPDAnimObject*) { return tagPDBulletFormat{}; }
  tagPDSize GetFontSize(tagPDAnimObject*) { return tagPDSize{}; }
  void SaveProperties();
  void RestoreProperties() {}
  unsigned char GetSavedPropertiesFlagForCentQs() const { return m_anim.IsSaved() ? 1 : 0; }
  void SetSavedPropertiesFlagForCentQs(unsigned char v) { m_anim.SetSaved(v); }
  tagPDPoint GetOrgPosition(CPDWbPage* page);
  tagPDSize GetOrgSize();
  tagPDPoint GetOrgAnimCenter();
  tagPDPoint GetCurAnimCenter();

  // ---- tag replacement (pd_paragraph_tags.cc) ----
  // Tags are bracketed names in the text ("[teleconference info]"). The
  // first replacement cuts the display list into plain and tag pieces,
  // clones the paragraph then owns; the texts it had are kept aside.
  bool HasTagName() const;
  void SetTagName(const wchar_t* tag, const wchar_t* value, CPDDocument* doc);
  void InializeTag(CPDDocument* doc);
  void RestoreStringText();
  // Empties the display list; the texts it held come back when the cut is
  // undone.
  void UninitializeStringText();
  // Deletes the owned pieces and puts the paragraph's texts from before
  // the cut back as the display list, so that a later replacement cuts
  // them afresh.
  void UnInitializeTagData();
  bool HasTagData() const { return m_bTagData != 0; }
  const std::vector<CPDText*>& GetTextsBeforeReplacement() const { return m_aTextsBefore; }

 protected:
  // A new unit of this paragraph; null when it cannot be made.
  virtual CPDTextUnit* NewTextUnit();

 private:
  const std::vector<CPDText*>& TextArray() const { return m_aClones.empty() ? m_aStringText : m_aClones; }
  CPDTextAnimState::Parts WholeText() const { return {m_pBullet.get(), TextArray()}; }
  // The unit anim names, or null.
  CPDTextUnit* UnitOf(const tagPDAnimObject* anim) const;
  // Cuts run from p to q into a clone for the current unit (split state).
  struct SplitState;
  void Emit(SplitState& s, CPDText* run, unsigned long p, unsigned long q);
  bool StartSplit(SplitState& s);
  // Deletes the units and clones without telling the bullet.
  void DropUnits();

 private:
  CPDWbPage* PageOr(CPDWbPage* page) const;
  CPDShapeGroup* Group() const;
  void DrawOneText(void* context, CPDText* text, CPDWbPage* page);
  bool ReadFields(CPDArchive& ar);
  void WriteFields(CPDArchive& ar);
  bool ReadCounts(CPDArchive& ar);
  bool ReadRuns(CPDArchive& ar, bool framed, CPDWbPage* page);
  bool ReadText(CPDArchive& ar);
  void WriteText(CPDArchive& ar);

  CPDParagraphFormat m_oFormat;
  std::vector<std::unique_ptr<CPDTextRun>> m_aRuns;
  tagPDParagraph m_rec{};
  unsigned char* m_pText = nullptr;  // PDAllocMem
  unsigned long m_nTextSize = 0;
  CPDTextBox* m_pTextBox = nullptr;
  CPDText* m_pBulletText = nullptr;
  std::vector<CPDText*> m_aStringText;  // the page's
  tagPDRect m_rcBound{};
  long m_nCharCount = 0;
  std::vector<std::unique_ptr<CPDWord>> m_aWords;
  std::vector<std::unique_ptr<CPDCharacter>> m_aChars;
  unsigned char m_bDimmed = 0, m_bHidden = 0;
  tagPDLocationRequest m_req;
  tagPDRect m_rcTextAlign{};
  std::unique_ptr<IPDBullet> m_pBullet;
  // Every clone a split made, in text order; each belongs to its unit, or
  // to m_aLooseClones when no unit could be made for it.
  std::vector<CPDText*> m_aClones;
  std::vector<std::unique_ptr<CPDTextUnit>> m_aUnits;
  std::vector<std::unique_ptr<CPDText>> m_aLooseClones;
  CPDTextAnimState m_anim;
  static PictureBulletMaker s_makePictureBullet;
  // Tag replacement: the texts before it (not owned) and whether the
  // display list holds owned pieces.
  std::vector<CPDText*> m_aTextsBefore;
  // The display list before the cut, put back when it is undone.
  std::vector<CPDText*> m_aShownBefore;
  unsigned char m_bTagData = 0;
  // Lays the display list out again after values were set (the former
  // bottom limits the wrapped lines).
  void LayOutTags(const wchar_t* tag, CPDDocument* doc, long formerBottom);
  void WrapText(size_t& i, tagPDPoint& pen, long& leftMargin, long right, long lineHeight, long formerBottom);
  void DeletePiece(CPDText* text);
};

// Lets paragraphs make picture bullets (links the renderer).
void PDRegisterPictureBullets();

// Whether a tag name is exactly "[teleconference info]" or "[itfn link]".
bool IsTelConferenceTag(const wchar_t* name);
bool IsITFNTag(const wchar_t* name);
