// The animatable state of a piece of text: a paragraph's whole text, or
// one of its word or character units. The engine moves, scales, turns,
// recolours, fades, skews and masks the piece through it; the piece
// passes each change on to its bullet and its text runs, which read the
// reference frame back through the shape group.
//
// Colour, font-name and weight arrays are handed out as PDAllocMem blocks
// the caller frees with PDFreeMem, and taken back entry by entry in the
// order they were handed out: the text bullet first (picture bullets take
// no entry), then the texts. A list of one entry paints every part; a
// longer list is read no further than its count.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDShapeGroup;
class CPDText;
class CPDWbPage;
class IPDBullet;
struct tagPDAnimObject;

// Colour selector bits of a text.
constexpr unsigned short kPDColorBullet = 0x20;
constexpr unsigned short kPDColorText = 0x10;

// Copies n entries into a new PDAllocMem block; null for none.
template <class T>
T* PDCopyToBlock(const std::vector<T>& values);

class CPDTextAnimState {
 public:
  CPDTextAnimState() = default;
  ~CPDTextAnimState() = default;
  CPDTextAnimState(const CPDTextAnimState&) = delete;
  CPDTextAnimState& operator=(const CPDTextAnimState&) = delete;

  // What a piece is made of: its bullet (or none) and its texts.
  struct Parts {
    IPDBullet* bullet;
    const std::vector<CPDText*>& texts;
  };

  // Takes the frame from the group once; false (and nothing taken)
  // without a group.
  bool SaveProperties(CPDShapeGroup* group);
  bool IsSaved() const { return m_bSaved != 0; }
  void SetSaved(unsigned char v) { m_bSaved = v; }

  // Drawing rectangles: the bullet's, then each text's united with it.
  static tagPDRect CurRect(const Parts& p, tagPDAnimObject* anim);
  static tagPDRect OrgRect(const Parts& p, tagPDAnimObject* anim);
  static tagPDRect CurRectWithOrgRotation(const Parts& p, tagPDAnimObject* anim);
  // rect skewed by skew x / 10 degrees unless that is a whole turn.
  static tagPDRect Skewed(tagPDRect rect, const int16_t* skew);

  static void Draw(const Parts& p, void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page);
  static void SetVisibility(const Parts& p, unsigned char visible, tagPDAnimObject* anim);
  static unsigned char GetVisibility(const Parts& p, tagPDAnimObject* anim);
  static void OnGrayScale(const Parts& p, unsigned char restore);

  tagPDColor GetTransparencyColor();
  void SetAnimStatus(unsigned char bits, unsigned char on);
  unsigned char GetAnimStatus() const { return m_byStatus; }

  // The mask of the device rectangle of org on the context. An empty or
  // inverted rectangle gives no mask, and its sides are the mask's 16 bits,
  // so the buffer and the drawing that reads it agree. clear: the invert
  // flag is set anew, else one already set stays.
  void InitializeDrawingMask(void* context, tagPDRect org, unsigned char flag, bool clear);
  void UninitializeDrawingMask() { m_mask.Uninitialize(); }
  // Refused (false) unless its bits are the ones held and its sides fit them.
  bool SetDrawingMask(const tagPDDrawingMask& mask) { return m_mask.Set(mask); }
  tagPDDrawingMask GetDrawingMask() const { return m_mask.Get(); }

  void ResetOpacity(float opacity);
  float GetOpacity() const { return m_fOpacity; }
  void ResetSkew(int16_t x, int16_t y);
  int16_t* GetSkew() { return m_aSkew; }

  // The frame, after which the bullet and texts follow it. roundHalfAway:
  // the scaled size is rounded half away from zero, else 0.5 is added and
  // the sum truncated.
  void Offset(const Parts& p, long dx, long dy, tagPDAnimObject* anim);
  void ScaleFrame(float sx, float sy, bool roundHalfAway);
  static void Scale(const Parts& p, float sx, float sy, tagPDAnimObject* anim);
  static void ResetFontSize(const Parts& p, float sx, float sy, tagPDAnimObject* anim);
  void Rotate(const Parts& p, long angle, tagPDAnimObject* anim);
  tagPDPoint GetOrgRefPosition() const { return m_ptOrgRefPosition; }
  tagPDPoint GetCurRefPosition() const { return m_ptCurRefPosition; }
  tagPDSize GetOrgRefSize() const { return m_szOrgRefSize; }
  tagPDSize GetCurRefSize() const { return m_szCurRefSize; }
  int16_t GetOrgRefRotation() const { return m_nOrgRefRotation; }
  int16_t GetCurRefRotation() const { return m_nCurRefRotation; }

  // Cached (0, 0: not computed yet).
  tagPDPoint GetOrgPosition(const Parts& p, CPDWbPage* page);
  tagPDSize GetOrgSize(const Parts& p);
  tagPDPoint GetOrgAnimCenter(const Parts& p);
  tagPDPoint GetCurAnimCenter(const Parts& p);

  // Colours of the text bullet (with kPDColorBullet) and the texts (with
  // kPDColorText); a picture bullet adds none.
  static tagPDColor* GetCurColor(const Parts& p, unsigned long& count, unsigned short which, tagPDAnimObject* anim);
  // oneForAll: the caller's list is a single entry for every part.
  static void ResetColor(const Parts& p, const tagPDColor* colours, unsigned long count, unsigned long& used,
                         unsigned short which, tagPDAnimObject* anim, bool oneForAll);
  // Font names and weights: the given bullet text (or none) first, then
  // the texts unless textsToo is false.
  static uint32_t* GetFontName(CPDText* bulletText, const std::vector<CPDText*>& texts, bool textsToo,
                               unsigned long& count);
  static void ResetFontName(CPDText* bulletText, const std::vector<CPDText*>& texts, bool textsToo,
                            const uint32_t* ids, unsigned long count, unsigned long& used, bool oneForAll);
  static uint16_t* GetFontWeight(CPDText* bulletText, const std::vector<CPDText*>& texts, unsigned long& count);
  static void ResetFontWeight(CPDText* bulletText, const std::vector<CPDText*>& texts, const uint16_t* weights,
                              unsigned long count, unsigned long& used, bool oneForAll);

 private:
  tagPDColor m_clrTransparency{};
  unsigned char m_byStatus = 0;
  CPDDrawingMaskHolder m_mask;
  float m_fOpacity = 1.0f;
  int16_t m_aSkew[2] = {0, 0};
  tagPDPoint m_ptOrgPosition{};
  tagPDSize m_szOrgSize{};
  tagPDPoint m_ptOrgAnimCenter{};
  tagPDPoint m_ptOrgRefPosition{};
  tagPDSize m_szOrgRefSize{};
  tagPDPoint m_ptCurRefPosition{};
  tagPDSize m_szCurRefSize{};
  int16_t m_nOrgRefRotation = 0;
  int16_t m_nCurRefRotation = 0;
  unsigned char m_bSaved = 0;
};

// Takes entries from a list in order: a single entry for all gives it to
// every taker, a longer list each entry once, and none once it runs out.
// A part of a longer list handed on (what is left of it from a position)
// is still taken entry by entry, even when one entry is left.
template <class T>
class PDListTaker {
 public:
  PDListTaker(const T* list, unsigned long count, unsigned long& used, bool oneForAll)
      : m_list(list), m_count(count), m_used(used), m_oneForAll(oneForAll && count == 1) {}
  // The next entry, or null when there is none left.
  const T* Next() {
    if (m_list == nullptr || m_count == 0) return nullptr;
    if (m_oneForAll) return m_list;
    if (m_used >= m_count) return nullptr;
    return m_list + m_used++;
  }
  // Takes an entry without handing it to anyone (a bullet that took the
  // first one itself).
  void Skip() {
    if (!m_oneForAll && m_used < m_count) ++m_used;
  }

 private:
  const T* m_list;
  unsigned long m_count;
  unsigned long& m_used;
  bool m_oneForAll;
};
