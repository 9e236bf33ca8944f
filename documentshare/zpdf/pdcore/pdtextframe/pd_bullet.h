// A paragraph's bullet as the animation state sees it: one interface over
// a text bullet (the paragraph's bullet text run) and a picture bullet (a
// picture shape of the page), so that paragraphs and text units move,
// recolour and draw both kinds alike. A bullet wraps its object without
// owning it; the paragraph owns the bullet.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

// Declarations are enough because this header holds and passes these types by pointer or reference
// only. An inline body here that called a method of CPDText or CPDShapePicture would need the full
// class.
class CPDParagraph;
class CPDShapePicture;
class CPDText;
class CPDTextUnit;
class CPDWbPage;
struct tagPDAnimObject;

// The two kinds do not respond to the same calls: several methods are empty or return zeros for a
// picture. Of those that take an animation object, this header makes only DrawCrude and the
// three-argument DrawXP empty for a picture.
class IPDBullet {
 public:
  // Both implementations hold a plain pointer and leave the wrapped object alone when destroyed,
  // so a bullet can still be deleted after the page has deleted its text or picture.
  virtual ~IPDBullet() = default;

  virtual void SaveLocation() = 0;
  virtual void RestoreLocation() = 0;
  virtual void ResetLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre) = 0;
  virtual void AdjustZoomRatio(float zx, float zy) = 0;
  // Allow for the zeros of a picture bullet before uniting this with other rectangles: a plain
  // union would stretch to the origin.
  virtual tagPDRect GetBoundRect() = 0;
  virtual void Dim(tagPDColor colour) = 0;
  virtual void UnDim() = 0;
  virtual void Hide() = 0;
  virtual void UnHide() = 0;
  virtual unsigned char IsDimed() = 0;
  virtual unsigned char IsHidden() = 0;
  virtual void SetFactor(double zx, double zy) = 0;
  // Only a text bullet uses angle and centre, so a caller that does not know the kind still has to
  // pass the right values.
  virtual void InflateByRotation(tagPDRect* rect, short angle, tagPDPoint& centre) = 0;
  virtual void InflateByShadowFormat(tagPDRect* rect) = 0;
  virtual void InflateByError(tagPDRect* rect) = 0;
  virtual tagPDRect GetCurDrawingRectXP(tagPDAnimObject* anim) = 0;
  virtual tagPDRect GetOrgDrawingRectXP(tagPDAnimObject* anim) = 0;
  virtual tagPDRect GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim) = 0;
  // This overload is the one to use when the kind is not known. DrawCrude and the overload without
  // original paint nothing for a picture.
  virtual void DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) = 0;
  virtual void DrawCrude(void* context, tagPDAnimObject* anim, CPDWbPage* page) = 0;
  virtual void DrawXP(void* context, tagPDAnimObject* anim, CPDWbPage* page) = 0;
  virtual void SaveProperties(CPDWbPage* page, unsigned char keepColour) = 0;
  virtual void RestoreProperties() = 0;
  virtual void SetVisibility(unsigned char visible, tagPDAnimObject* anim) = 0;
  virtual unsigned char GetVisibility(tagPDAnimObject* anim) = 0;
  virtual void Offset(long dx, long dy, tagPDAnimObject* anim) = 0;
  virtual tagPDPoint GetOrgPosition(CPDWbPage* page) = 0;
  virtual tagPDPoint GetOrgRefPosition(tagPDAnimObject* anim) = 0;
  virtual tagPDPoint GetCurRefPosition(tagPDAnimObject* anim) = 0;
  virtual void Scale(float sx, float sy, tagPDAnimObject* anim) = 0;
  virtual tagPDSize GetOrgSize(CPDWbPage* page) = 0;
  virtual tagPDSize GetOrgRefSize(tagPDAnimObject* anim) = 0;
  virtual tagPDSize GetCurRefSize(tagPDAnimObject* anim) = 0;
  virtual void Rotate(long angle, tagPDAnimObject* anim) = 0;
  virtual int16_t GetOrgRotation(CPDWbPage* page) = 0;
  virtual int16_t GetOrgRefRotation(tagPDAnimObject* anim) = 0;
  virtual int16_t GetCurRefRotation(tagPDAnimObject* anim) = 0;
  // This getter, the centroid and the two rotation centres are zero for a picture. Code that
  // handles both kinds needs the Ref rotations, CalcOrgAnimCenter and CalcCurAnimCenter instead.
  virtual int16_t GetCurRotation(CPDWbPage* page) = 0;
  virtual tagPDPoint GetOrgCentroid() = 0;
  virtual tagPDPoint GetOrgRotationCenter() = 0;
  virtual tagPDPoint GetCurRotationCenter() = 0;
  virtual tagPDPoint CalcOrgAnimCenter(tagPDAnimObject* anim) = 0;
  virtual tagPDPoint CalcCurAnimCenter(tagPDAnimObject* anim) = 0;
  virtual void AdjustPosition(tagPDPoint& point, tagPDAnimObject* anim) = 0;
  virtual void AdjustLocation(tagPDAnimObject* anim) = 0;
  virtual void AdjustLocation2(tagPDAnimObject* anim) = 0;
  // count is what is left of the list from colours on; a bullet takes no
  // entry from an empty list.
  virtual void ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used,
                          unsigned short which, tagPDAnimObject* anim) = 0;
  // Set count before the call: a picture bullet writes it, but a text bullet does not, and an
  // uninitialised variable would stay so.
  virtual tagPDColor GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim) = 0;
  virtual void OnGrayScale(unsigned char restore) = 0;
  virtual tagPDColor GrayScaleColor(tagPDColor colour) = 0;
  // The argument types pick the overload, and the choice matters: a picture ignores a tagPDSize,
  // while the overload with two factors applies to both kinds.
  virtual void ResetFontSize(const tagPDSize& size) = 0;
  virtual void ResetFontSize(float sx, float sy, tagPDAnimObject* anim) = 0;
  virtual tagPDSize GetFontSize() = 0;
  virtual void SetTextUnit(CPDTextUnit* unit) = 0;
  virtual void SetParagraph(CPDParagraph* paragraph) = 0;
  // 0 a text bullet, 1 a picture bullet.
  virtual int32_t BulletType() = 0;
};

// It has no state apart from the run pointer, so two bullets made for one run act on the same run
// and neither is an independent copy.
class CPDTextBullet final : public IPDBullet {
 public:
  // Taking a reference rules out null, which is why the methods use the pointer without a test.
  // The explicit keyword keeps a CPDText from turning into a bullet unasked.
  explicit CPDTextBullet(CPDText& text) : m_pText(&text) {}
  // For code that knows from BulletType() being 0 that it has a text bullet. The pointer is lent,
  // so the caller must not delete the run through it.
  CPDText* GetText() const { return m_pText; }

  void SaveLocation() override;
  void RestoreLocation() override;
  void ResetLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre) override;
  void AdjustZoomRatio(float zx, float zy) override;
  tagPDRect GetBoundRect() override;
  void Dim(tagPDColor colour) override;
  void UnDim() override;
  void Hide() override;
  void UnHide() override;
  unsigned char IsDimed() override;
  unsigned char IsHidden() override;
  void SetFactor(double zx, double zy) override;
  void InflateByRotation(tagPDRect* rect, short angle, tagPDPoint& centre) override;
  void InflateByShadowFormat(tagPDRect* rect) override;
  void InflateByError(tagPDRect* rect) override;
  tagPDRect GetCurDrawingRectXP(tagPDAnimObject* anim) override;
  tagPDRect GetOrgDrawingRectXP(tagPDAnimObject* anim) override;
  tagPDRect GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim) override;
  void DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) override;
  void DrawCrude(void* context, tagPDAnimObject* anim, CPDWbPage* page) override;
  void DrawXP(void* context, tagPDAnimObject* anim, CPDWbPage* page) override;
  void SaveProperties(CPDWbPage* page, unsigned char keepColour) override;
  void RestoreProperties() override;
  void SetVisibility(unsigned char visible, tagPDAnimObject* anim) override;
  unsigned char GetVisibility(tagPDAnimObject* anim) override;
  void Offset(long dx, long dy, tagPDAnimObject* anim) override;
  tagPDPoint GetOrgPosition(CPDWbPage* page) override;
  tagPDPoint GetOrgRefPosition(tagPDAnimObject* anim) override;
  tagPDPoint GetCurRefPosition(tagPDAnimObject* anim) override;
  void Scale(float sx, float sy, tagPDAnimObject* anim) override;
  tagPDSize GetOrgSize(CPDWbPage* page) override;
  tagPDSize GetOrgRefSize(tagPDAnimObject* anim) override;
  tagPDSize GetCurRefSize(tagPDAnimObject* anim) override;
  void Rotate(long angle, tagPDAnimObject* anim) override;
  int16_t GetOrgRotation(CPDWbPage* page) override;
  int16_t GetOrgRefRotation(tagPDAnimObject* anim) override;
  int16_t GetCurRefRotation(tagPDAnimObject* anim) override;
  int16_t GetCurRotation(CPDWbPage* page) override;
  tagPDPoint GetOrgCentroid() override;
  tagPDPoint GetOrgRotationCenter() override;
  tagPDPoint GetCurRotationCenter() override;
  tagPDPoint CalcOrgAnimCenter(tagPDAnimObject* anim) override;
  tagPDPoint CalcCurAnimCenter(tagPDAnimObject* anim) override;
  void AdjustPosition(tagPDPoint& point, tagPDAnimObject* anim) override;
  void AdjustLocation(tagPDAnimObject* anim) override;
  void AdjustLocation2(tagPDAnimObject* anim) override;
  // The run takes the first colour; used is left as it was.
  void ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used, unsigned short which,
                  tagPDAnimObject* anim) override;
  // The run's colour; count is left as it was.
  tagPDColor GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim) override;
  void OnGrayScale(unsigned char restore) override;
  tagPDColor GrayScaleColor(tagPDColor colour) override;
  void ResetFontSize(const tagPDSize& size) override;
  void ResetFontSize(float sx, float sy, tagPDAnimObject* anim) override;
  tagPDSize GetFontSize() override;
  void SetTextUnit(CPDTextUnit* unit) override;
  void SetParagraph(CPDParagraph* paragraph) override;
  int32_t BulletType() override { return 0; }

 private:
  // The const is on the pointer and not on the run: the run may be changed, the binding may not.
  // It also rules out assigning one bullet to another, so a new binding means a new object, as
  // CPDParagraph::InitializeText makes after dropping the old one.
  CPDText* const m_pText;
};

// The calls that do nothing give no sign of it, so a caller that depends on their effect has to
// ask BulletType() first.
class CPDPictureBullet final : public IPDBullet {
 public:
  explicit CPDPictureBullet(CPDShapePicture& picture) : m_pPicture(&picture) {}
  CPDShapePicture* GetPicture() const { return m_pPicture; }

  // These four are empty as a set, so RestoreLocation does not undo an Offset made since
  // SaveLocation. SaveProperties and RestoreProperties are the pair that is not empty here.
  void SaveLocation() override {}
  void RestoreLocation() override {}
  void ResetLocation(long, long, float, float, tagPDPoint*) override {}
  void AdjustZoomRatio(float, float) override {}
  // A picture shape has no generic bound: all zero.
  tagPDRect GetBoundRect() override { return tagPDRect{}; }
  void Dim(tagPDColor colour) override;
  void UnDim() override;
  void Hide() override;
  void UnHide() override;
  unsigned char IsDimed() override;
  unsigned char IsHidden() override;
  void SetFactor(double, double) override {}
  // The shape's own rotation; angle and centre are not used.
  void InflateByRotation(tagPDRect* rect, short angle, tagPDPoint& centre) override;
  void InflateByShadowFormat(tagPDRect* rect) override;
  void InflateByError(tagPDRect* rect) override;
  tagPDRect GetCurDrawingRectXP(tagPDAnimObject* anim) override;
  tagPDRect GetOrgDrawingRectXP(tagPDAnimObject* anim) override;
  tagPDRect GetCurDrawingRectWithOrgRotation(tagPDAnimObject* anim) override;
  void DrawXP(void* context, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) override;
  void DrawCrude(void*, tagPDAnimObject*, CPDWbPage*) override {}
  void DrawXP(void*, tagPDAnimObject*, CPDWbPage*) override {}
  void SaveProperties(CPDWbPage* page, unsigned char keepColour) override;
  void RestoreProperties() override;
  void SetVisibility(unsigned char visible, tagPDAnimObject* anim) override;
  unsigned char GetVisibility(tagPDAnimObject* anim) override;
  void Offset(long dx, long dy, tagPDAnimObject* anim) override;
  tagPDPoint GetOrgPosition(CPDWbPage* page) override;
  tagPDPoint GetOrgRefPosition(tagPDAnimObject* anim) override;
  tagPDPoint GetCurRefPosition(tagPDAnimObject* anim) override;
  void Scale(float sx, float sy, tagPDAnimObject* anim) override;
  tagPDSize GetOrgSize(CPDWbPage* page) override;
  tagPDSize GetOrgRefSize(tagPDAnimObject* anim) override;
  tagPDSize GetCurRefSize(tagPDAnimObject* anim) override;
  void Rotate(long angle, tagPDAnimObject* anim) override;
  int16_t GetOrgRotation(CPDWbPage* page) override;
  int16_t GetOrgRefRotation(tagPDAnimObject* anim) override;
  int16_t GetCurRefRotation(tagPDAnimObject* anim) override;
  // Fixed at 0 even for a turned shape, so it must not be taken for the shape's angle.
  int16_t GetCurRotation(CPDWbPage*) override { return 0; }
  // A zero point here means no answer. Turning something about it would swing it round the origin.
  tagPDPoint GetOrgCentroid() override { return tagPDPoint{}; }
  tagPDPoint GetOrgRotationCenter() override { return tagPDPoint{}; }
  tagPDPoint GetCurRotationCenter() override { return tagPDPoint{}; }
  tagPDPoint CalcOrgAnimCenter(tagPDAnimObject* anim) override;
  tagPDPoint CalcCurAnimCenter(tagPDAnimObject* anim) override;
  void AdjustPosition(tagPDPoint& point, tagPDAnimObject* anim) override;
  void AdjustLocation(tagPDAnimObject* anim) override;
  void AdjustLocation2(tagPDAnimObject* anim) override;
  // The picture's colours selected by which, counted into used.
  void ResetColor(const tagPDColor* colours, unsigned long count, unsigned long& used, unsigned short which,
                  tagPDAnimObject* anim) override;
  // The first colour the picture's selected parts have, black when none;
  // count is the number of them.
  tagPDColor GetCurColor(unsigned long& count, unsigned short which, tagPDAnimObject* anim) override;
  void OnGrayScale(unsigned char restore) override;
  // The result is zeroed whatever colour is passed, so it must not be stored as a converted
  // colour. OnGrayScale is the call that goes to the picture.
  tagPDColor GrayScaleColor(tagPDColor) override { return tagPDColor{}; }
  void ResetFontSize(const tagPDSize&) override {}
  // The picture's original size scaled (single precision, truncated).
  void ResetFontSize(float sx, float sy, tagPDAnimObject* anim) override;
  tagPDSize GetFontSize() override;
  void SetTextUnit(CPDTextUnit* unit) override;
  void SetParagraph(CPDParagraph* paragraph) override;
  // Together with the text bullet's 0, this is what the interface offers for telling the kinds
  // apart, so a static_cast to a concrete class has to rest on it.
  int32_t BulletType() override { return 1; }

 private:
  // Borrowed from the page, so the bullet must not be used once the page has deleted the shape.
  CPDShapePicture* const m_pPicture;
};
