// The words and characters a paragraph cuts its texts into for a classic
// build by word or by letter. A word is a list of pieces (a text, the
// index of the piece's first character in it, its character count); it may
// run across texts. A character is one non-space character of one text.
// The first of each list carries the paragraph's bullet text. Each bounds
// and draws only its own characters, optionally moved and scaled about an
// anchor of its own bounds for one drawing. The texts belong to the page.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_location.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDParagraph;
class CPDText;

class CPDWord {
 public:
  CPDWord() = default;
  virtual ~CPDWord() = default;
  CPDWord(const CPDWord&) = delete;
  CPDWord& operator=(const CPDWord&) = delete;

  void SetParagraph(CPDParagraph* p) { m_pParagraph = p; }
  CPDParagraph* GetParagraph() const { return m_pParagraph; }
  // isBullet: the text is the word's bullet text; else a piece.
  void InitializeText(CPDText* text, unsigned long first, unsigned long count, unsigned char isBullet);
  CPDText* GetBulletText() const { return m_pBulletText; }
  size_t GetPieceCount() const { return m_aTexts.size(); }
  CPDText* GetPieceText(size_t i) const { return i < m_aTexts.size() ? m_aTexts[i] : nullptr; }
  unsigned long GetPieceFirst(size_t i) const { return i < m_aFirst.size() ? m_aFirst[i] : 0; }
  unsigned long GetPieceCount(size_t i) const { return i < m_aCount.size() ? m_aCount[i] : 0; }

  tagPDRect GetBoundRect();
  void AdjustWordLocation(unsigned char active, long mode, long dx, long dy, float sx, float sy) {
    m_req.Set(active, mode, dx, dy, sx, sy);
  }
  const tagPDLocationRequest& GetLocationRequest() const { return m_req; }
  bool GetAdjustedPosition(long mode, long piece, tagPDPoint* point);
  // Also places a character's bullet.
  bool GetAdjustedBulletPosition(long mode, CPDText* bullet, tagPDPoint* point);
  void Draw(void* context);
  void SaveTextLocation();
  void RestoreTextLocation();
  void ResetTextLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre);

 private:
  CPDParagraph* m_pParagraph = nullptr;
  CPDText* m_pBulletText = nullptr;
  std::vector<CPDText*> m_aTexts;
  std::vector<unsigned long> m_aFirst, m_aCount;
  // Width of each piece's text before the piece, measured once.
  std::vector<long> m_aBefore;
  tagPDRect m_rcBound{};
  tagPDLocationRequest m_req;
  long Before(size_t piece);
};

class CPDCharacter {
 public:
  CPDCharacter() = default;
  virtual ~CPDCharacter() = default;
  CPDCharacter(const CPDCharacter&) = delete;
  CPDCharacter& operator=(const CPDCharacter&) = delete;

  void SetParagraph(CPDParagraph* p) { m_pParagraph = p; }
  CPDParagraph* GetParagraph() const { return m_pParagraph; }
  void InitializeText(CPDText* text, unsigned long index, unsigned char isBullet);
  CPDText* GetBulletText() const { return m_pBulletText; }
  CPDText* GetText() const { return m_pText; }
  unsigned long GetIndex() const { return m_nIndex; }

  tagPDRect GetBoundRect();
  void AdjustCharacterLocation(unsigned char active, long mode, long dx, long dy, float sx, float sy) {
    m_req.Set(active, mode, dx, dy, sx, sy);
  }
  const tagPDLocationRequest& GetLocationRequest() const { return m_req; }
  bool GetAdjustedPosition(long mode, CPDText* text, tagPDPoint* point);
  void Draw(void* context);
  void SaveTextLocation();
  void RestoreTextLocation();
  void ResetTextLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre);

 private:
  CPDParagraph* m_pParagraph = nullptr;
  CPDText* m_pBulletText = nullptr;
  CPDText* m_pText = nullptr;
  unsigned long m_nIndex = 0;
  // Width of the text before the character, measured once (-1: not yet).
  long m_nBefore = -1;
  tagPDRect m_rcBound{};
  tagPDLocationRequest m_req;
  long Before();
};

namespace pdtext {

// The bounds of the characters of text from before (the width of the
// characters ahead of them) to through (the width up to their end).
tagPDRect PieceBounds(CPDText* text, long before, long through);

// Where characters of text go that start before (a width) into it, under
// request req about the anchor of box; the text's zoom becomes the
// request's scale.
bool PlacePiece(const tagPDLocationRequest& req, long mode, const tagPDRect& box, CPDText* text, long before,
                tagPDPoint* point);

// Draws the bullet text for a word or character: in place, or at its
// adjusted position under an active request.
void DrawElementBullet(void* context, CPDText* bullet, const tagPDLocationRequest& req, const tagPDRect& box);

}  // namespace pdtext
