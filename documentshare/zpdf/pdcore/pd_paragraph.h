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

#include "documentshare/zpdf/pdcore/pd_format_io.h"
#include "documentshare/zpdf/pdcore/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pd_text_location.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class CPDCharacter;
class CPDDocument;
class CPDShapeGroup;
class CPDText;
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
  // The word units of animation; built once.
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

  // ---- tag replacement (pd_paragraph_tags.cc) ----
  // Tags are bracketed names in the text ("[teleconference info]"). The
  // first replacement cuts the display list into plain and tag pieces,
  // clones the paragraph then owns; the texts it had are kept aside.
  bool HasTagName() const;
  void SetTagName(const wchar_t* tag, const wchar_t* value, CPDDocument* doc);
  void InializeTag(CPDDocument* doc);
  void RestoreStringText();
  void UninitializeStringText() { m_aStringText.clear(); }
  // Deletes the owned pieces and puts the texts kept aside back as the
  // display list, so that a later replacement cuts them afresh.
  void UnInitializeTagData();
  bool HasTagData() const { return m_bTagData != 0; }
  const std::vector<CPDText*>& GetTextsBeforeReplacement() const { return m_aTextsBefore; }
  // The texts the paragraph shows now (its display list).
  std::vector<CPDText*> GetTextArray() const { return m_aStringText; }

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
  // Word units counted so far (see pd_paragraph_units_standin.cc).
  bool m_bWordUnitsCounted = false;
  long m_nWordUnits = 0;
  // Tag replacement: the texts before it (not owned) and whether the
  // display list holds owned pieces.
  std::vector<CPDText*> m_aTextsBefore;
  unsigned char m_bTagData = 0;
  // Lays the display list out again after values were set (the former
  // bottom limits the wrapped lines).
  void LayOutTags(const wchar_t* tag, CPDDocument* doc, long formerBottom);
  void WrapText(size_t& i, tagPDPoint& pen, long& leftMargin, long right, long lineHeight, long formerBottom);
  void DeletePiece(CPDText* text);
};

// Whether a tag name is exactly "[teleconference info]" or "[itfn link]".
bool IsTelConferenceTag(const wchar_t* name);
bool IsITFNTag(const wchar_t* name);

// Stand-in for the paragraph's word text units, which the animation state
// builds: the number of units its split by word makes of the paragraph's
// texts, counted without making them.
long PDCountWordUnits(const std::vector<CPDText*>& texts);
