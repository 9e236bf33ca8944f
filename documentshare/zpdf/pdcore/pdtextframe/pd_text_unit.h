// One word or one letter of a paragraph, cut out for an effect that
// animates the text by word or by letter. A unit holds clones of the
// pieces of the paragraph's runs it covers, in paragraph order, and owns
// them; the first unit that receives text carries the paragraph's bullet
// (not owned). It keeps an animatable state of its own, so that each unit
// moves, scales, turns, recolours, fades, skews, masks and draws by
// itself; it passes the animated object on to its bullet and texts
// without looking at it.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pdformat/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_text_anim.h"

class CPDParagraph;
class CPDText;
class CPDWbPage;
class IPDBullet;
struct tagPDAnimObject;

class CPDTextUnit {
 public:
  explicit CPDTextUnit(CPDParagraph* owner) : m_pOwner(owner) {}
  virtual ~CPDTextUnit();
  CPDTextUnit(const CPDTextUnit&) = delete;
  CPDTextUnit& operator=(const CPDTextUnit&) = delete;

  // Takes ownership.
  void AddText(CPDText* text) { m_aTexts.push_back(text); }
  void AddBullet(IPDBullet* bullet) { m_pBullet = bullet; }
  unsigned short GetTextCount() const { return static_cast<unsigned short>(m_aTexts.size()); }
  const std::vector<CPDText*>& GetTexts() const { return m_aTexts; }
  IPDBullet* GetBullet() const { return m_pBullet; }
  CPDParagraph* GetOwner() const { return m_pOwner; }

  tagPDRect GetCurDrawingRectXP(tagPDAnimObject* anim, unsigned char withSkew);
  tagPDRect GetOrgDrawingRectXP(tagPDAnimObject* anim);
  tagPDRect GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim);
  void DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page);
  tagPDColor GetTransparencyColor(void* context, tagPDAnimObject* anim);
  void SetVisibility(unsigned char visible, tagPDAnimObject* anim);
  unsigned char GetVisibility(tagPDAnimObject* anim);
  void SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject* anim);
  unsigned char GetAnimStatus(unsigned char bits, tagPDAnimObject* anim);
  unsigned char GetAnimStatus(tagPDAnimObject* anim);
  // The mask record is not cleared first: an invert flag already set stays.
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
  void Offset(long dx, long dy, tagPDAnimObject* anim);
  // The scaled frame is rounded half away from zero.
  void Scale(float sx, float sy, tagPDAnimObject* anim);
  void Rotate(long angle, tagPDAnimObject* anim);
  tagPDPoint GetOrgRefPosition(tagPDAnimObject* anim);
  tagPDPoint GetCurRefPosition(tagPDAnimObject* anim);
  tagPDSize GetOrgRefSize(tagPDAnimObject* anim);
  tagPDSize GetCurRefSize(tagPDAnimObject* anim);
  int16_t GetOrgRefRotation(tagPDAnimObject* anim);
  int16_t GetCurRefRotation(tagPDAnimObject* anim);
  tagPDColor* GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim);
  void ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used, unsigned short which,
                  tagPDAnimObject* anim, bool oneForAll);
  void ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used, unsigned short which,
                  tagPDAnimObject* anim) {
    ResetColor(colours, count, used, which, anim, count == 1);
  }
  void OnGrayScale(unsigned char restore);
  // The first text's font name only; with bulletOnly a reset changes
  // nothing (a unit has no bullet text).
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
  void ResetFontSize(float sx, float sy, tagPDAnimObject* anim);
  tagPDSize GetFontSize(tagPDAnimObject*) { return tagPDSize{}; }
  void ResetFontStyle(unsigned char value, unsigned char mask, tagPDAnimObject* anim);
  unsigned char GetFontStyle(unsigned char mask, tagPDAnimObject* anim);
  void ResetBulletFormat(tagPDBulletFormat&, unsigned char, tagPDAnimObject*) {}
  tagPDBulletFormat GetCurBulletFormat(unsigned char, tagPDAnimObject*) { return tagPDBulletFormat{}; }
  // The frame of the owner's group, once; retried while it is missing.
  void SaveProperties();
  void RestoreProperties() {}

  tagPDPoint GetOrgPosition();
  tagPDSize GetOrgSize();
  tagPDPoint GetOrgAnimCenter();
  tagPDPoint GetCurAnimCenter();
  int16_t GetOrgRotation();

 private:
  CPDTextAnimState::Parts Parts() const { return {m_pBullet, m_aTexts}; }

  CPDParagraph* m_pOwner;
  std::vector<CPDText*> m_aTexts;  // owned
  CPDTextAnimState m_state;
  IPDBullet* m_pBullet = nullptr;
};
