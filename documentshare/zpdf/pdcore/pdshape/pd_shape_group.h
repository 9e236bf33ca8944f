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

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDShape;
class CPDTextBox;
class CPDActionSettings;
class CPDActionSetting;
class CPDAnimationSettings;
class CPDView;
struct tagPDTextAnimation;
class CPDSequence;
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

  // ---- animatable state ----
  // Target tests (a null target is the whole group) and the list forms.
  bool IsAnimShape(const tagPDAnimObject* target) const { return PDIsAnimShape(target); }
  bool IsAnimText(const tagPDAnimObject* target) const { return PDIsAnimText(target); }
  bool IsAnimShape(const PDAnimObjectList& targets) const { return PDIsAnimShape(targets); }
  bool IsAnimText(const PDAnimObjectList& targets) const { return PDIsAnimText(targets); }
  // Where an operation on one target goes: the group itself, its first
  // shape or that shape's text box (pd_anim_object.h).
  PDAnimRoute RouteOf(const tagPDAnimObject* target);
  CPDShape* FirstShape() const { return ShapeAt(0); }
  CPDTextBox* FirstTextBox();

  // Whether any shape of the group has a text box; and the text units
  // of a group of at most one shape, through that shape's text box
  // (0 or -1, indices unchanged, for a group of several shapes).
  bool HasTextBox();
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

  // Snapshot of the live geometry (once; reading a group ends with it),
  // and back before writing. SaveAllProperties also saves every shape and
  // text box. The quick-start page composition clears the flag so that the
  // next access saves again.
  void SaveProperties();
  void RestoreProperties();
  void SaveAllProperties();
  void SetSavedPropertiesFlagForCentQs(unsigned char flag) { m_bPropertiesSaved = flag; }
  bool ArePropertiesSaved() const { return m_bPropertiesSaved != 0; }

  // Original and live rectangles (position to position plus size).
  tagPDRect GetOrgBoundRectXP();
  tagPDRect GetCurBoundRectXP() const;
  tagPDPoint GetOrgPosition(tagPDAnimObject* target);
  tagPDSize GetOrgSize(tagPDAnimObject* target);
  int16_t GetOrgRotation();

  // The reference frame a target moves in: original (before animation)
  // and current (as the running animation asks). The whole group's are its
  // own fields; a part's come from its shape or text box.
  tagPDPoint GetOrgRefPosition(tagPDAnimObject* target);
  tagPDPoint GetCurRefPosition(tagPDAnimObject* target);
  tagPDSize GetOrgRefSize(tagPDAnimObject* target);
  tagPDSize GetCurRefSize(tagPDAnimObject* target);
  int16_t GetOrgRefRotation(tagPDAnimObject* target);
  int16_t GetCurRefRotation(tagPDAnimObject* target);
  // The group's current reference, set directly (no live geometry change).
  void SetCurRefPosition(tagPDPoint p);
  void SetCurRefSize(tagPDSize s);
  void SetCurRefRotation(int16_t r);

  // Moves, scales and turns from the original geometry (never compounding)
  // every targeted shape and text box, and the group's own geometry when
  // the target includes the shape. Scale factors are single precision;
  // the angle is taken as 16-bit tenths of a degree.
  void Offset(int32_t dx, int32_t dy, tagPDAnimObject* target);
  void Scale(float sx, float sy, tagPDAnimObject* target);
  void Rotate(int32_t angle, tagPDAnimObject* target);
  // offset = p - original position; scale = s / original size (a zero
  // side divides by 1); same as Rotate.
  void ResetPosition(tagPDPoint p, tagPDAnimObject* target);
  void ResetSize(tagPDSize s, tagPDAnimObject* target);
  void ResetRotation(int32_t angle, tagPDAnimObject* target);
  // Live geometry from the current reference: a scaled group keeps the
  // centre of its reference rectangle; a turned one orbits its animation
  // centre.
  void AdjustLocation(tagPDAnimObject* target);
  // Pivot of turns: the centre of the union of the shapes' and text boxes'
  // original rectangles (cached; (0, 0) is computed again), turned with the
  // group's original rotation; the current one moved with the reference.
  tagPDPoint GetOrgAnimCenter();
  tagPDPoint GetCurAnimCenter();

  // Status bits, opacity, skew, visibility, mask and transparency colour
  // of a target (neutral when the target reaches nothing: 0, 1.0, (0, 0),
  // visible, empty mask, the key colour).
  unsigned char GetAnimStatus(tagPDAnimObject* target);
  unsigned char GetAnimStatus(unsigned char bits, tagPDAnimObject* target);
  void SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject* target);
  float GetOpacity(tagPDAnimObject* target);
  void ResetOpacity(float opacity, tagPDAnimObject* target);
  int16_t* GetSkew(tagPDAnimObject* target);
  void ResetSkew(int16_t x, int16_t y, tagPDAnimObject* target);
  // Show and hide reach every targeted shape and text box.
  void SetVisibility(unsigned char visible, tagPDAnimObject* target);
  unsigned char GetVisibility(tagPDAnimObject* target);
  // Kept hidden by the quick-start effects whatever an animation asks.
  void SetVisibilityGate(unsigned char open) { m_bVisibilityGate = open; }
  unsigned char GetVisibilityGate() const { return m_bVisibilityGate; }
  unsigned char GetAnimVisibility() const { return m_bAnimVisibility; }
  void InitializeDrawingMask(void* context, unsigned char invert, tagPDAnimObject* target);
  void UninitializeDrawingMask(tagPDAnimObject* target);
  bool SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject* target);
  tagPDDrawingMask GetDrawingMask(tagPDAnimObject* target);
  tagPDColor GetTransparencyColor(void* context, tagPDAnimObject* target);
  // Grey-scale drawing (0) or back to colour (non-zero) of every shape and
  // text box.
  void OnGrayScale(unsigned char restore);
  // Paragraphs of a single-shape group's text box; 0 otherwise.
  long GetParagraphCount();

  // Colours of every targeted shape and text box, in item order: each
  // takes its entries from the running position of the list, given only
  // the entries left from there, so none reads past the list. The first
  // shape whose stored type was a picture ends the walk. Nothing with
  // selector bit 0x400 when the group holds two shapes or more.
  static constexpr uint16_t kColorSingleShapeOnly = 0x0400;
  void ResetColor(tagPDColor* colours, uint32_t count, uint16_t which, tagPDAnimObject* target);
  // One PDAllocMem list of the targeted parts' colours (the caller frees
  // it); null with count 0 for none.
  tagPDColor* GetCurColor(uint32_t& count, uint16_t which, tagPDAnimObject* target);

  // ---- properties of property and set effects ----
  // Writes that reach text or a shape's face, picture or shadow need a
  // group of exactly one shape; the getters read item 0's shape in any
  // group. Text reaches item 0's text box when the target includes text.
  void ResetFontWeight(uint16_t* weights, uint32_t count, tagPDAnimObject* target);
  void ResetFontStyle(unsigned char style, unsigned char mask, tagPDAnimObject* target);
  void ResetFontName(uint32_t* ids, uint32_t count, unsigned char selector, tagPDAnimObject* target);
  void ResetFontSize(float sx, float sy, tagPDAnimObject* target);
  void ResetBulletFormat(tagPDBulletFormat& format, unsigned char mask, tagPDAnimObject* target);
  void ResetPictureContrast(float value, tagPDAnimObject* target);
  void ResetPictureAtrr(uint32_t value, unsigned char mask, tagPDAnimObject* target);
  void FaceOff(unsigned char which, unsigned char on, tagPDAnimObject* target);
  // Every shape of the group.
  void ResetTransparency(unsigned char value, unsigned char which, tagPDAnimObject* target);
  void ResetShadowFormat(tagPDShadowFormat& format, unsigned char mask, tagPDAnimObject* target);
  // PDAllocMem'd arrays the caller frees; null with count 0 for none.
  uint16_t* GetFontWeight(uint32_t& count, tagPDAnimObject* target);
  uint32_t* GetFontName(uint32_t& count, unsigned char selector, tagPDAnimObject* target);
  unsigned char GetFontStyle(unsigned char mask, tagPDAnimObject* target);
  tagPDSize GetOrgFontSize(tagPDAnimObject* target) { return GetOrgRefSize(target); }
  tagPDSize GetFontSize(tagPDAnimObject* target) { return GetCurRefSize(target); }
  tagPDBulletFormat GetCurBulletFormat(unsigned char mask, tagPDAnimObject* target);
  uint32_t GetCurPictureAtrr(unsigned char mask, tagPDAnimObject* target);
  unsigned char GetFace(unsigned char which, tagPDAnimObject* target);
  tagPDShadowFormat GetCurShadowFormat(tagPDAnimObject* target);
  // Item 0's shape's fill (bit 1) or line (bit 2) transparency; 100 when
  // the target leaves the shape out or there is none.
  unsigned char GetCurTransparency(unsigned char which, tagPDAnimObject* target);

  // ---- animated drawing ----
  // context points to the current GraphicContext pointer; original draws
  // the appearance before animation. Nothing is reported.
  // The plain animated drawing of the group or of the targeted part.
  void DrawXP(void* context, unsigned char original, tagPDAnimObject* target, CPDWbPage* page);
  // The animation engine's entry: the original appearance, or unless
  // plain the effect path the target's status bits choose (skew, else
  // opacity, else mask), else DrawXP(context, plain, target, page).
  void DrawXP(void* context, unsigned char original, unsigned char plain, tagPDAnimObject* target, CPDWbPage* page);
  // Beside the running targets: the parts they animate are left out.
  void DrawXP(void* context, unsigned char original, tagPDAnimObject* target, const PDAnimObjectList& running,
              CPDWbPage* page);
  // The effect paths, nesting in the order skew, opacity, mask. The mask
  // path draws the group into an off-screen of the page's pixel size
  // (reused from call to call: see PDAnimOffscreenCount), clears it under
  // the mask and composites the group's device rectangle from it; opacity
  // does the same over a mask, and otherwise draws with the alpha within
  // the page.
  void Skew(void* context, tagPDAnimObject* target, CPDWbPage* page);
  void Opacity(void* context, tagPDAnimObject* target, CPDWbPage* page);
  void Mask(void* context, tagPDAnimObject* target, CPDWbPage* page);
  // Opacity is drawn for device rows of up to this many bytes.
  static constexpr int64_t kOpacityMaxRowBytes = 0x3fff;

  // Drawing rectangles (twips): unions over every shape and text box of
  // their original ones, of their current ones taken with the original
  // rotation (ordered), and of their current ones (skewed by the group's
  // or the target's horizontal skew when asked).
  tagPDRect GetOrgDrawingRectXP();
  tagPDRect GetCurDrawingRectWithOrgRotation();
  tagPDRect GetCurDrawingRectWithOrgRotation(tagPDAnimObject* target);
  tagPDRect GetCurDrawingRectXP(unsigned char withSkew);
  tagPDRect GetCurDrawingRectXP(tagPDAnimObject* target, unsigned char withSkew);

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
  // Time-line pages (pd_wb_page_timeline.cc): whether a shape of the group
  // shows anything while animated, and the interactive sequence of the
  // page's time line whose first effect this group triggers.
  unsigned char GetVisibleForXP();
  CPDSequence* IsInteractiveSequenceTrigger(CPDWbPage* page);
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
  // shapeOp on every shape when the target includes the shape, then
  // textOp on its text box when it includes text.
  // Old presentations cleared a transparent background group's frame.
  bool ClearsItsFrame();
  template <class ShapeOp, class TextOp>
  void EveryTarget(const tagPDAnimObject* target, ShapeOp shapeOp, TextOp textOp);
  // Union over the shapes and text boxes (a still all-zero rectangle is
  // replaced, not joined).
  template <class ShapeRect, class TextRect>
  tagPDRect UniteRects(ShapeRect shapeRect, TextRect textRect);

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

  // Animatable state (the live geometry is the record's).
  unsigned char m_bPropertiesSaved = 0;
  tagPDPoint m_ptOrgPosition{}, m_ptCurRefPosition{};
  tagPDSize m_szOrgSize{}, m_szCurRefSize{};
  int16_t m_nOrgRotation = 0, m_nCurRefRotation = 0;
  tagPDPoint m_ptOrgAnimCenter{};
  unsigned char m_bAnimStatus = 0;
  float m_fOpacity = 1.0f;
  int16_t m_skew[2] = {0, 0};
  CPDDrawingMaskHolder m_mask;
  tagPDColor m_transColor{};
  unsigned char m_bVisibilityGate = 1;
  unsigned char m_bAnimVisibility = 1;
  // Written back as read, so bytes kept after it stay where they were.
  bool m_bReadExtraCount = false;
};

// Off-screen buffers the group's opacity and mask paths have made since the
// last reset (one per nesting level while the page size stays), and the
// reset that frees them.
unsigned long PDAnimOffscreenCount();
void PDAnimOffscreenResetForTesting();

// Registers the shape group, the shape classes and the shape record reader
// with the object factory.
void RegisterShapeObjects();
