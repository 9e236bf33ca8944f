// The interactive effects of a quick-start page's controls on their group:
// grey, show and hide, image swap, text colour on mouse-over, check-box
// mark, and the stored colours restored. Each applied effect redraws just
// that group through a time line of the effect set's own.
#pragma once

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDShapeGroup;
class CPDTimeLine;
class CPDWbPage;

enum tagPDShapeEfectType {
  PD_SHAPEEFFECT_GRAYSCALE = 0,
  PD_SHAPEEFFECT_VISIBLE = 1,
  PD_SHAPEEFFECT_MOUSEOVERIMAGE = 2,
  PD_SHAPEEFFECT_MOUSEOVERTEXT = 3,
  PD_SHAPEEFFECT_MOUSEOVERHYPERLINK = 4,
  PD_SHAPEEFFECT_CHECK = 5,
  PD_SHAPEEFFECT_RESTORETEXT = 6,
  PD_SHAPEEFFECT_NONE = 7,
  PD_SHAPEEFFECT_RESTORECHECKBOX = 8,
  PD_SHAPEEFFECT_GRAYSCALECHECKBOX = 9,
};

class CPDShapeEffect {
 public:
  // The type a group's notification code stands for; false for codes that
  // are not effects.
  static bool TypeOfCode(unsigned long code, tagPDShapeEfectType& type);

  CPDShapeEffect() = default;
  virtual ~CPDShapeEffect();
  CPDShapeEffect(const CPDShapeEffect&) = delete;
  CPDShapeEffect& operator=(const CPDShapeEffect&) = delete;

  // 0 for a null page. Binds a new own time line to the page with the
  // page's groups and real background.
  int Startup(void* page);
  void Shutdown();
  CPDTimeLine* GetTimeLine() const { return m_pTimeLine; }
  void SetRealBackgroundBitmap(unsigned long image);
  void SetBackgroundBitmap(unsigned long image);

  void OnShapeEffect(void* group, tagPDShapeEfectType type, unsigned long a, unsigned long b);
  void PrepareDraw(tagPDShapeEfectType type);
  void Draw();
  void FinishDraw();
  const tagPDAnimObject& GetAnimObject() const { return m_anim; }

  void OnGrayScale(unsigned long on);
  void OnVisible(unsigned long visible, unsigned long flags);
  void OnMouseOverImage(unsigned long over);
  void OnCheck(unsigned long flag);
  void OnMouseOverText(const tagPDColor* colour, unsigned long flag);
  void OnMouseOverHyperLink(const tagPDColor* colour, unsigned long flag);
  int OnRestoreText(const tagPDColor* colour);
  int OnRestoreCheckBox(const tagPDColor* colour);
  int OnPreParationForGrayScaleCheckBox(const tagPDColor* colour);

 private:
  void SetShapeVisible(unsigned short item, bool visible);
  void SetAllVisible(bool visible);
  void HoverColour(const tagPDColor* colour, unsigned long flag, bool textButton);

  CPDWbPage* m_pPage = nullptr;
  CPDShapeGroup* m_pGroup = nullptr;
  CPDTimeLine* m_pTimeLine = nullptr;
  tagPDAnimObject m_anim{};
};
