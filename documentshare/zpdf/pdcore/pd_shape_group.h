// A shape group (object type 80): the unit a page draws, builds step by
// step and hit-tests. It places the page's shapes (items: placement and
// shape, drawn in stored order), carries the group record, its classic
// build state, its mouse actions and its quick-start tags.
//
// The group owns its item records only; shapes, settings and tags are page
// objects, resolved by id on first use and cached.
//
// Stored core, both forms: flags, shape count (u8), position, size,
// rotation (i16), z-order (u16), action, animation and third ids (u32),
// the display bound (four i16, flags bit 7), then shape-count entries of
// placement (two i16) and shape id (u32). Early: header, a copy of type
// (u8), size and id (u32), core. Current: core, tags id (u32), kind (u16),
// and the items beyond 255 as a count (i32) and entries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_shape_standins.h"
#include "documentshare/zpdf/pdcore/pd_tags.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class CPDShape;
class CPDTextBox;
class CPDActionSettings;
class CPDActionSetting;
class CPDAnimationSettings;
class CPDView;
struct tagPDTextAnimation;
struct tagPDAnimObject;

struct tagPDShapeItem {
  int32_t x;  // placement, twips
  int32_t y;
  CPDShape* shape;  // not owned
};

struct tagPDShapeGroup {
  unsigned char flags;  // kFlag* bits; others carried unchanged
  unsigned char shapeCount;
  tagPDPoint position;
  tagPDSize size;
  int16_t rotation;
  uint16_t zOrder;
  uint32_t actionSettingsID;
  uint32_t animationSettingsID;
  uint32_t thirdID;
  int16_t bound[4];  // left, top, right, bottom; all zero: not computed
  uint32_t tagsID;
  uint32_t kind;  // 0..5
};

class CPDShapeGroup : public CPDIDObject, public CPDTagsContainer {
 public:
  static constexpr unsigned short kType = 80;
  static constexpr uint32_t kNoID = 0xFFFFFFFFu;
  static constexpr unsigned long kCoreSize = 26;
  static constexpr unsigned long kEntrySize = 8;
  enum : unsigned char { kFlagBound = 0x80, kFlagManyItems = 0x40, kFlagTransparent = 0x20 };
  // The random entry effect and the codes it draws from.
  static constexpr uint16_t kRandomEffect = 0x0201;
  static constexpr size_t kEntryEffectCount = 55;
  static const uint16_t aAnimationEntryEffect[kEntryEffectCount];

  CPDShapeGroup();
  ~CPDShapeGroup() override;
  CPDShapeGroup(const CPDShapeGroup&) = delete;
  CPDShapeGroup& operator=(const CPDShapeGroup&) = delete;

  // Source of the random entry effect's draws (default: rand()); null
  // restores the default.
  static void SetRandomSource(std::function<unsigned()> source);

  // Record framing.
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 64 + 12ul * m_rec.shapeCount; }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  bool Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) override;

  // Items.
  bool AddShapeItem(tagPDShapeItem* item);
  unsigned short GetShapeItemCount() const { return static_cast<unsigned short>(m_items.size()); }
  tagPDShapeItem* GetShapeItemAt(unsigned short index) const {
    return index < m_items.size() ? m_items[index].get() : nullptr;
  }
  bool DeleteShapeItemAt(unsigned short index);
  bool DeleteAllShapeItems();
  long AdjustPositionForReplaceText(long dx, long dy);

  // The record.
  void SetPDShapeGroupStru(const tagPDShapeGroup& rec) { m_rec = rec; }
  tagPDShapeGroup& GetPDShapeGroupStru() { return m_rec; }
  unsigned char GetShapeNum() const { return m_rec.shapeCount; }
  void SetShapeNum(unsigned char n) { m_rec.shapeCount = n; }
  unsigned short GetZOrder() const { return m_rec.zOrder; }
  void SetTransparencyFlag(bool on) {
    m_rec.flags = on ? m_rec.flags | kFlagTransparent : m_rec.flags & ~kFlagTransparent;
  }
  bool HasTransparencyFill() const { return (m_rec.flags & kFlagTransparent) != 0; }
  // Position to position plus size.
  void GetNormalBoundRect(tagPDRect* rect) const;
  // The union of the shapes' display bounds, kept in the record (a stored
  // rectangle is used as it is).
  void SetDisplayBoundRect();
  // The whole group's bounds, or those of the part being built.
  void GetDisplayBoundRect(tagPDRect* rect, bool whole);
  // What the kinds draw now: bit 0x01 the shape body, 0x02 the text box.
  unsigned char GetDrawFlag();

  // Drawing: the items in stored order; the second form draws the group as
  // if its build were over when asBuilt is set.
  using CPDObject::Draw;
  void Draw(void* context, CPDWbPage* page) override;
  void Draw(void* context, unsigned char asBuilt, CPDWbPage* page);

  // Frame drawing of the animation time line. The static draw draws the
  // parts that neither object nor any of animObjects animates; the
  // animated draw draws one object in its current animation state (force:
  // plainly, as the whole group).
  void DrawXP(void* gc, unsigned char flag, tagPDAnimObject* object,
              const std::vector<tagPDAnimObject*>& animObjects, CPDWbPage* page);
  void DrawXP(void* gc, unsigned char force, unsigned char noEffects, tagPDAnimObject* object, CPDWbPage* page);
  // The union of the shapes' and text boxes' current drawing rectangles,
  // widened by the group's skew when asked.
  tagPDRect GetCurDrawingRectXP(unsigned char withSkew);
  bool ArePropertiesSaved() const { return m_bPropertiesSaved != 0; }

  // What effects and behaviours reach through the group for an animated
  // object: the group's own state when the object is the whole group (no
  // object, or the whole object of a shape with text), else the shape of
  // item 0 and its text box. Text units need a group of at most one shape.
  bool HasTextBox();
  tagPDRect GetCurDrawingRectXP(tagPDAnimObject* object, unsigned char withSkew);
  // Colours of every shape and its text box in item order (3 bytes each,
  // PDAllocMem, the caller frees); null when there are none.
  tagPDColor* GetCurColor(long& count, uint16_t mask, tagPDAnimObject* object);
  // Gives colours back in the order GetCurColor took them; stops at the
  // first shape made as a picture.
  void ResetColor(const tagPDColor* colours, long count, uint16_t mask, tagPDAnimObject* object);
  void SetVisibility(unsigned char visible, tagPDAnimObject* object);
  void SetAnimStatus(unsigned char bits, unsigned char set, tagPDAnimObject* object);
  unsigned char GetAnimStatus(unsigned char bits, tagPDAnimObject* object);
  void ResetOpacity(float opacity, tagPDAnimObject* object);
  float GetOpacity() const { return m_fOpacity; }
  long GetWordCount();
  long GetCharacterCount();
  long GetWordCountAtParagraph(long paragraph);
  long GetCharacterCountAtParagraph(long paragraph);
  long InitializeTextXP(long paragraph, unsigned char unit);
  long GetParagraphIndexByWordIndex(long& word);
  void GetCharIndicesByWordIndex(long word, long& first, long& last);
  long GetParagraphIndexByCharIndex(long& character);
  void GetCharIndexInParagraphByCharIndex(long& character);
  void GetCharIndicesByWordIndexInParagraph(long paragraph, long word, long& first, long& last);

  // Un-animated values.
  void SaveProperties();
  void RestoreProperties();
  void SaveAllProperties();
  // The reference frame an animated object moves in, and the animation
  // centres: those of the whole group (the parts' own frames come with
  // their animatable state). The properties are saved first.
  tagPDPoint GetOrgRefPosition(tagPDAnimObject* anim);
  tagPDPoint GetCurRefPosition(tagPDAnimObject* anim);
  tagPDSize GetOrgRefSize(tagPDAnimObject* anim);
  tagPDSize GetCurRefSize(tagPDAnimObject* anim);
  int16_t GetOrgRefRotation(tagPDAnimObject* anim);
  int16_t GetCurRefRotation(tagPDAnimObject* anim);
  void SetCurRefPosition(tagPDPoint p);
  void SetCurRefSize(tagPDSize s);
  void SetCurRefRotation(int16_t r);
  // The centre of the union of the shapes' initial rectangles (cached; a
  // centre of (0, 0) is computed again), turned with the group's initial
  // rotation; the current one moved as the group moved.
  tagPDPoint GetOrgAnimCenter();
  tagPDPoint GetCurAnimCenter();

  // Dim and hide after builds.
  void Dim();
  void UnDim(CPDWbPage* page);
  void Hide(CPDWbPage* page);
  void UnHide(CPDWbPage* page);
  bool IsHidden();
  bool IsDimed();
  bool IsVisible();
  bool DoesntAnimateAttachedShape();

  // Classic builds.
  bool HasAnimationSettings() const { return m_rec.animationSettingsID != kNoID; }
  CPDAnimationSettings* GetPDAnimationSettings(CPDWbPage* page);
  unsigned long GetPDTextAnimation();
  unsigned short GetAnimatingEntryEffect();
  unsigned long GetAnimationOrder();
  bool IsPureTextBoxAnimation();
  bool HasTextBoxAnimation();
  bool IsAnimtingText();
  bool IsAnimtingShapeGroup();
  bool IsAnimtingShape();
  CPDTextBox* GetAnimatingTextBox();
  unsigned long GetAnimatingSteps();
  unsigned long GetAnimatingChildSteps();
  unsigned long GetTextBoxAnimatingSteps();
  unsigned long GetCurrentAnimatingStep() const { return m_dwCurStep; }
  unsigned long GetCurAnimatingStep() const { return m_dwCurStep; }
  unsigned long GetCurrentAnimatingChildStep() const { return m_dwCurChildStep; }
  bool IsAnimating() const { return m_bAnimating != 0; }
  bool IsAnimatingOver() const { return m_bAnimatingOver != 0; }
  bool HasCompletedAllAnimatingSteps() { return m_dwCurStep >= GetAnimatingSteps(); }
  bool HasCompletedAllAnimatingChildSteps();
  bool BuildCurAnimInfo();
  bool ClearCurAnimInfo();
  void Animating(void* context, CPDWbPage* page, CPDView* view);
  void GotoAnimatingStepN(unsigned long step);
  void GotoAnimatingChildStepN(unsigned long step);
  void GotoBeforeLastStepAnimating(CPDWbPage* page);
  bool BackOneStep(CPDWbPage* page);
  void ResetAnimating(CPDWbPage* page);
  void DisableAnimating();
  bool IsAnimationTriggedByTimer();
  bool TimerTrigAnimation(unsigned long then, unsigned long now);
  void OverrideTimerTigger() { m_bTimerOverride = 1; }
  void RestoreTimerTrigger() { m_bTimerOverride = 0; }
  bool IsTimerTriggerOverrided() const { return m_bTimerOverride != 0; }

  // Mouse actions and tags.
  bool HasActionSettins() const { return m_rec.actionSettingsID != kNoID; }
  CPDActionSettings* GetPDActionSettings();
  bool DoesNeedHighlightWhenMouseOver();
  bool DoesNeedHighlightWhenMouseClick() { return DoesNeedHighlightWhenMouseOver(); }
  bool DoesNeedMouseMove();
  bool DoesNeedMouseClick();
  void OnMouseMoveAboveShape(CPDWbPage* page, CPDView* view);
  bool OnMouseClickAboveShape(CPDWbPage* page, CPDView* view);
  void Highlight() { m_bHighlight = 1; }
  void Unhighlight() { m_bHighlight = 0; }
  unsigned char GetHighlightStatus() const { return m_bHighlight; }
  CPDTags* GetTags();
  bool QsSetProperty(const wchar_t* name, PDQsOption option, void* value);
  bool QsGetProperty(const wchar_t* name, PDQsOption option, void* value);
  void SetTagName(const wchar_t* name, const wchar_t* text, CPDDocument* doc);

 private:
  static unsigned DrawRandom();
  CPDWbPage* CurrentPage() const;
  // The item's shape, null for a missing item.
  CPDShape* ShapeAt(size_t index) const;
  const tagPDTextAnimation* TextAnimation();
  bool HasFrameStep();  // a nonzero, item 0's frame visible
  // Both settings, or null; kind 0xFF means empty.
  CPDActionSetting* ClickSetting();
  CPDActionSetting* OverSetting();
  // Performs one action kind; the click result.
  bool PerformAction(const CPDActionSetting* setting, CPDWbPage* page);
  bool HideCondition(CPDAnimationSettings* settings);
  // f(shape, its text box or null, looked up on page) for every item with
  // a shape, in order, while f answers true; whether it always did.
  template <class F>
  bool EveryShape(CPDWbPage* page, F f);

  bool ReadCore(CPDArchive& ar, CPDWbPage* page, unsigned char& count);
  bool ReadEntries(CPDArchive& ar, CPDWbPage* page, unsigned long count);
  void WriteCore(CPDArchive& ar);
  void WriteEntries(CPDArchive& ar, size_t from, size_t to);
  // Brings the shape count to the items held (255 at most, bit 6 above).
  void PrepareShapeCount();

  unsigned char m_bAnimating = 0;
  unsigned char m_bAnimatingOver = 0;
  uint32_t m_dwStepCount = 0;
  uint32_t m_dwTextBoxStepCount = 0;
  uint32_t m_dwCurStep = 0;
  uint32_t m_dwCurChildStep = 0;
  unsigned char m_bTimerOverride = 0;
  unsigned char m_bHighlight = 0;
  std::vector<std::unique_ptr<tagPDShapeItem>> m_items;
  tagPDShapeGroup m_rec{};
  CPDActionSettings* m_pActionSettings = nullptr;
  CPDAnimationSettings* m_pAnimationSettings = nullptr;
  CPDTags* m_pTags = nullptr;

  // Animatable state.
  tagPDPoint m_ptOrgPosition{}, m_ptCurPosition{};
  tagPDSize m_szOrgSize{}, m_szCurSize{};
  int16_t m_nOrgRotation = 0, m_nCurRotation = 0;
  float m_fOpacity = 1.0f;
  unsigned char m_byAnimStatus = 0;  // 1 mask, 2 opacity, 4 skew, of the whole group
  unsigned char* m_pMaskBits = nullptr;  // PDAllocMem
  unsigned char m_bPropertiesSaved = 0;
  tagPDPoint m_ptOrgAnimCenter{};
  // Written back as read, so bytes kept after it stay where they were.
  bool m_bReadExtraCount = false;
};

// Registers the shape group, the shape classes and the shape record reader
// with the object factory.
void RegisterShapeObjects();
