// Shape-group builds, dimming and hiding, mouse actions and tags.
#include "documentshare/zpdf/pdcore/pdformat/pd_action_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

// Works out how a shape group builds: how many steps and child steps it takes, what follows a
// build by way of dimming or hiding, and what a mouse action or tag request does. Most methods
// start from a settings object looked up by id on a page and then kept in a member, so only the
// first successful lookup depends on the page passed. HasTextBoxAnimation decides whether the text
// builds in parts, and the step counts follow from it. Animating advances m_dwCurStep and walks
// the child steps, while ResetAnimating returns both to 0. Random effects index this table modulo
// kEntryEffectCount, so an entry fewer than that would leave a 0 to be drawn.
const uint16_t CPDShapeGroup::aAnimationEntryEffect[kEntryEffectCount] = {
    0x0301, 0x0302, 0x0C01, 0x0C02, 0x0401, 0x0402, 0x0D0D, 0x0D0E, 0x0D0F, 0x0D10, 0x0F04,
    0x0601, 0x0D01, 0x0D02, 0x0D03, 0x0D04, 0x0D05, 0x0D06, 0x0D07, 0x0D08, 0x0D09, 0x0D0A,
    0x0D0B, 0x0D0C, 0x0901, 0x0902, 0x0E01, 0x0E02, 0x0E03, 0x0E04, 0x0D1D, 0x0D17, 0x0D18,
    0x0D19, 0x0D1A, 0x0D1B, 0x0A01, 0x0A02, 0x0A03, 0x0A04, 0x0A05, 0x0A06, 0x0A07, 0x0A08,
    0x0D1C, 0x0B01, 0x0B02, 0x0B03, 0x0B04, 0x0D11, 0x0D12, 0x0D13, 0x0D14, 0x0D15, 0x0D16,
};

namespace {

constexpr unsigned short kActionSettingsType = 84;
constexpr unsigned short kAnimationSettingsType = 85;
constexpr unsigned short kTagsType = 98;
constexpr unsigned char kGroupAll = 16;

}  // namespace

// ---- settings -------------------------------------------------------------------------

CPDAnimationSettings* CPDShapeGroup::GetPDAnimationSettings(CPDWbPage* page) {
  // A lookup that fails leaves the member null, so the next call tries again; callers must allow
  // for null each time.
  if (!HasAnimationSettings()) return nullptr;
  if (m_pAnimationSettings != nullptr) return m_pAnimationSettings;
  CPDWbPage* p = page != nullptr ? page : CurrentPage();
  if (p == nullptr) return m_pAnimationSettings;
  m_pAnimationSettings =
      dynamic_cast<CPDAnimationSettings*>(p->GetObjectByIDandType(m_rec.animationSettingsID, kAnimationSettingsType));
  return m_pAnimationSettings;
}

// The pointer reaches into the settings object, so it is only good for as long as that object is.
const tagPDTextAnimation* CPDShapeGroup::TextAnimation() {
  CPDAnimationSettings* s = GetPDAnimationSettings(nullptr);
  return s != nullptr ? &s->GetPDAnimationSettingsStru().textAnimation : nullptr;
}

unsigned long CPDShapeGroup::GetPDTextAnimation() {
  const tagPDTextAnimation* t = TextAnimation();
  if (t == nullptr) return 0;
  // One byte per field, grouping lowest: grouping 16, unit 0, reverse 1 and attachedShape 1 give
  // 0x01010010. A group without settings gives 0, the same as four zero fields.
  return t->grouping | static_cast<unsigned long>(t->unit) << 8 | static_cast<unsigned long>(t->reverse) << 16 |
         static_cast<unsigned long>(t->attachedShape) << 24;
}

unsigned short CPDShapeGroup::GetAnimatingEntryEffect() {
  CPDAnimationSettings* s = GetPDAnimationSettings(nullptr);
  return s != nullptr ? s->GetPDAnimationSettingsStru().entryEffect : 0;
}

unsigned long CPDShapeGroup::GetAnimationOrder() {
  CPDAnimationSettings* s = GetPDAnimationSettings(nullptr);
  return s != nullptr ? s->GetPDAnimationSettingsStru().buildOrder : 0;
}

// ---- text-build classification ------------------------------------------------------------

CPDTextBox* CPDShapeGroup::GetAnimatingTextBox() {
  CPDShape* shape = ShapeAt(0);
  return shape != nullptr ? shape->GetCPDTextBox(nullptr) : nullptr;
}

bool CPDShapeGroup::IsPureTextBoxAnimation() {
  if (TextAnimation() == nullptr || m_items.size() != 1 || GetAnimatingTextBox() == nullptr) return false;
  // A non-null text box above already proves that item 0 has a shape, so it is used without a
  // test.
  return !ShapeAt(0)->IsVisibleFrame();
}

// True means the text builds apart from its shape or in parts. With a visible frame, grouping 16,
// unit 0 and attachedShape 1, the group builds as one piece and this is false; with attachedShape
// 0 it is true. Without a visible frame attachedShape is not consulted. A true result also
// guarantees that TextAnimation and GetAnimatingTextBox are non-null, which the step counts below
// rely on.
bool CPDShapeGroup::HasTextBoxAnimation() {
  const tagPDTextAnimation* t = TextAnimation();
  if (t == nullptr || m_items.size() != 1 || GetAnimatingTextBox() == nullptr) return false;
  const bool allAtOnce = t->grouping == kGroupAll && t->unit == 0;
  if (IsPureTextBoxAnimation()) return !allAtOnce;
  return t->attachedShape == 0 || !allAtOnce;
}

bool CPDShapeGroup::DoesntAnimateAttachedShape() {
  return HasTextBoxAnimation() && TextAnimation()->attachedShape == 0;
}

bool CPDShapeGroup::IsAnimtingText() {
  return GetPDAnimationSettings(nullptr) != nullptr && m_items.size() <= 1 && HasTextBoxAnimation();
}

bool CPDShapeGroup::IsAnimtingShapeGroup() {
  if (!IsAnimtingText()) return true;
  // Called for its effect: it fills m_dwStepCount if that is still 0.
  GetAnimatingSteps();
  return false;
}

bool CPDShapeGroup::HasFrameStep() {
  const tagPDTextAnimation* t = TextAnimation();
  CPDShape* shape = ShapeAt(0);
  return t != nullptr && t->attachedShape != 0 && shape != nullptr && shape->IsVisibleFrame();
}

// True only while the frame itself is being built, which is child step 1 of step 1.
bool CPDShapeGroup::IsAnimtingShape() {
  if (GetPDAnimationSettings(nullptr) == nullptr || m_items.size() > 1 || !HasTextBoxAnimation()) return false;
  if (m_dwCurStep != 1 || m_dwCurChildStep != 1 || DoesntAnimateAttachedShape()) return false;
  CPDShape* shape = ShapeAt(0);
  return shape != nullptr && shape->IsVisibleFrame();
}

// ---- step counts --------------------------------------------------------------------------

unsigned long CPDShapeGroup::GetAnimatingSteps() {
  // 0 stands for not counted yet. ResetAnimating leaves the count alone, so it outlives a replay.
  if (m_dwStepCount != 0) return m_dwStepCount;
  if (!HasTextBoxAnimation()) {
    m_dwStepCount = 1;
    return m_dwStepCount;
  }
  const tagPDTextAnimation& t = *TextAnimation();
  m_dwStepCount = static_cast<uint32_t>(GetAnimatingTextBox()->GetAnimatingSteps(t));
  // The frame takes a step of its own unless the grouping is 16, where it becomes a child step
  // instead. A box with 4 steps and a visible attached frame thus gives 5.
  if (t.grouping != kGroupAll && HasFrameStep()) ++m_dwStepCount;
  return m_dwStepCount;
}

// The box's steps without the frame's. Without a text build this is 0, where GetAnimatingSteps
// gives 1.
unsigned long CPDShapeGroup::GetTextBoxAnimatingSteps() {
  if (m_dwTextBoxStepCount != 0) return m_dwTextBoxStepCount;
  if (!HasTextBoxAnimation()) return 0;
  m_dwTextBoxStepCount = static_cast<uint32_t>(GetAnimatingTextBox()->GetAnimatingSteps(*TextAnimation()));
  return m_dwTextBoxStepCount;
}

unsigned long CPDShapeGroup::GetAnimatingChildSteps() {
  CPDTextBox* box = HasTextBoxAnimation() ? GetAnimatingTextBox() : nullptr;
  CPDShape* shape = ShapeAt(0);
  if (box == nullptr || shape == nullptr) return 1;
  const tagPDTextAnimation& t = *TextAnimation();
  const bool frame = HasFrameStep();
  // All in one step: if the box reports 10 child steps, a visible attached frame makes 11.
  if (t.grouping == kGroupAll) return box->GetAnimatingChildSteps(shape, m_dwCurStep, t) + (frame ? 1 : 0);
  // The first step builds the frame alone.
  if (frame && m_dwCurStep == 1) return 1;
  return box->GetAnimatingChildSteps(shape, m_dwCurStep, t);
}

// This test changes state: on success it rewinds the child step to 0, so asking again at once
// gives false whenever there is at least one child step.
bool CPDShapeGroup::HasCompletedAllAnimatingChildSteps() {
  if (m_dwCurChildStep < GetAnimatingChildSteps()) return false;
  m_dwCurChildStep = 0;
  return true;
}

bool CPDShapeGroup::BuildCurAnimInfo() {
  CPDTextBox* box = HasTextBoxAnimation() ? GetAnimatingTextBox() : nullptr;
  // Without a text build there is nothing to prepare and this succeeds. Only a failure in the box
  // gives false, on which Animating ends the build.
  return box == nullptr || box->BuildAnimInfo();
}

bool CPDShapeGroup::ClearCurAnimInfo() {
  CPDTextBox* box = HasTextBoxAnimation() ? GetAnimatingTextBox() : nullptr;
  if (box != nullptr) box->ClearAnimInfo();
  return true;
}

// ---- one build step and navigation -------------------------------------------------------------

void CPDShapeGroup::GotoAnimatingStepN(unsigned long step) {
  // A step beyond the count is ignored and the current one kept; 0, meaning not started, is
  // accepted.
  if (step <= GetAnimatingSteps()) m_dwCurStep = static_cast<uint32_t>(step);
}

void CPDShapeGroup::GotoAnimatingChildStepN(unsigned long step) {
  if (step <= GetAnimatingChildSteps()) m_dwCurChildStep = static_cast<uint32_t>(step);
}

void CPDShapeGroup::GotoBeforeLastStepAnimating(CPDWbPage*) {
  ResetAnimating(nullptr);
  // With one step this lands on 0. With a count of 0 the subtraction wraps to a huge value, which
  // GotoAnimatingStepN refuses, so the step stays at 0 after the reset.
  GotoAnimatingStepN(GetAnimatingSteps() - 1);
}

bool CPDShapeGroup::BackOneStep(CPDWbPage*) {
  if (GetAnimatingSteps() <= 1 || m_dwCurStep == 0) return false;
  // Saved first because ResetAnimating zeroes it: from step 3 the group is reset to 0 and then
  // placed at 2.
  const unsigned long step = m_dwCurStep;
  ResetAnimating(nullptr);
  GotoAnimatingStepN(step - 1);
  return true;
}

void CPDShapeGroup::ResetAnimating(CPDWbPage* page) {
  // Both need the settings: a group without them is looked up once.
  if (GetPDAnimationSettings(page) != nullptr) {
    UnDim(page);
    UnHide(page);
  }
  m_bAnimating = 0;
  m_bAnimatingOver = 0;
  m_dwCurStep = 0;
  m_dwCurChildStep = 0;
  m_bTimerOverride = 0;
}

void CPDShapeGroup::DisableAnimating() {
  m_bAnimating = 0;
  // Marking the build as over also makes IsVisible true, even if no step was played.
  m_bAnimatingOver = 1;
  m_bTimerOverride = 0;
}

bool CPDShapeGroup::IsAnimationTriggedByTimer() {
  if (m_bTimerOverride != 0) return false;
  CPDAnimationSettings* s = GetPDAnimationSettings(nullptr);
  return s != nullptr && s->GetPDAnimationSettingsStru().trigger == CPDAnimationSettings::kTriggerAfterDelay;
}

bool CPDShapeGroup::TimerTrigAnimation(unsigned long then, unsigned long now) {
  if (!IsAnimationTriggedByTimer()) return false;
  CPDAnimationSettings* s = GetPDAnimationSettings(nullptr);
  // Ticks are 32-bit milliseconds: the difference is taken across the wrap.
  const uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(then);
  // The delay must be exceeded, not just reached. From 0xFFFFFFF0 to 0x00000010 the elapsed time
  // is 32.
  return s != nullptr && elapsed > s->GetPDAnimationSettingsStru().delay;
}

// ---- dim and hide ----------------------------------------------------------------------------

template <class F>
bool CPDShapeGroup::EveryShape(CPDWbPage* page, F f) {
  // Stops at the first false from f, so callbacks that change shapes return true to reach every
  // item. Null shapes are skipped, and box is null for a shape without text. An empty group gives
  // true, so it counts as both hidden and dimmed.
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    CPDTextBox* box = shape->HasTextBox() ? shape->GetCPDTextBox(page) : nullptr;
    if (!f(*shape, box)) return false;
  }
  return true;
}

bool CPDShapeGroup::IsHidden() {
  return EveryShape(nullptr, [](CPDShape& s, CPDTextBox* box) { return s.IsHidden() && (!box || box->IsHidden()); });
}

bool CPDShapeGroup::IsDimed() {
  return EveryShape(nullptr, [](CPDShape& s, CPDTextBox* box) { return s.IsDimed() && (!box || box->IsDimed()); });
}

bool CPDShapeGroup::IsVisible() {
  if (GetPDAnimationSettings(nullptr) == nullptr) return true;
  // A group with settings stays unseen until its first step, except where only the text builds and
  // the shape stands there from the start.
  return m_bAnimatingOver != 0 || m_dwCurStep != 0 || DoesntAnimateAttachedShape();
}

void CPDShapeGroup::Dim() {
  // Returns early only if every shape and box is dimmed; a partly dimmed group is dimmed
  // throughout again.
  if (IsDimed()) return;
  CPDAnimationSettings* s = GetPDAnimationSettings(nullptr);
  if (s == nullptr || s->GetPDAnimationSettingsStru().afterEffect != 2) return;
  const tagPDColor colour = s->GetPDAnimationSettingsStru().dimColor;
  EveryShape(nullptr, [&](CPDShape& shape, CPDTextBox* box) {
    shape.Dim(colour);
    if (box != nullptr) box->Dim(colour);
    return true;
  });
}

void CPDShapeGroup::UnDim(CPDWbPage* page) {
  CPDAnimationSettings* s = GetPDAnimationSettings(page);
  if (s == nullptr || s->GetPDAnimationSettingsStru().afterEffect != 2) return;
  EveryShape(page, [](CPDShape& shape, CPDTextBox* box) {
    shape.UnDim();
    if (box != nullptr) box->UnDim();
    return true;
  });
}

bool CPDShapeGroup::HideCondition(CPDAnimationSettings* s) {
  // This reads the stored entry effect, not one drawn at random. An effect such as 0x0F01 combined
  // with afterEffect 2 meets both this condition and the one for dimming.
  const tagPDAnimationSettings& r = s->GetPDAnimationSettingsStru();
  // The flash-once entry effects hide like an after effect.
  return r.afterEffect == 1 || r.afterEffect == 3 || r.entryEffect == 0x0F01 || r.entryEffect == 0x0F02 ||
         r.entryEffect == 0x0F03;
}

void CPDShapeGroup::Hide(CPDWbPage* page) {
  if (IsHidden()) return;
  CPDAnimationSettings* s = GetPDAnimationSettings(page);
  if (s == nullptr || !HideCondition(s)) return;
  EveryShape(page, [](CPDShape& shape, CPDTextBox* box) {
    shape.Hide();
    if (box != nullptr) box->Hide();
    return true;
  });
}

void CPDShapeGroup::UnHide(CPDWbPage* page) {
  CPDAnimationSettings* s = GetPDAnimationSettings(page);
  if (s == nullptr || !HideCondition(s)) return;
  EveryShape(page, [](CPDShape& shape, CPDTextBox* box) {
    shape.UnHide();
    if (box != nullptr) box->UnHide();
    return true;
  });
}

// ---- mouse actions -------------------------------------------------------------------------------

CPDActionSettings* CPDShapeGroup::GetPDActionSettings() {
  if (!HasActionSettins()) return nullptr;
  if (m_pActionSettings != nullptr) return m_pActionSettings;
  CPDWbPage* page = CurrentPage();
  if (page == nullptr) return nullptr;
  // Typed: an id naming an object of another type gives no settings.
  m_pActionSettings =
      dynamic_cast<CPDActionSettings*>(page->GetObjectByIDandType(m_rec.actionSettingsID, kActionSettingsType));
  return m_pActionSettings;
}

CPDActionSetting* CPDShapeGroup::ClickSetting() {
  CPDActionSettings* s = GetPDActionSettings();
  return s != nullptr ? &s->GetMouseClickSetting() : nullptr;
}

CPDActionSetting* CPDShapeGroup::OverSetting() {
  CPDActionSettings* s = GetPDActionSettings();
  return s != nullptr ? &s->GetMouseOverSetting() : nullptr;
}

namespace {

bool Asks(const CPDActionSetting* setting) {
  if (setting == nullptr) return false;
  const tagPDActionSetting& r = setting->GetPDActionSettingStru();
  // Action 0 with a flag set, such as a highlight, still wants the mouse, although PerformAction
  // returns false for it.
  return r.action != CPDActionSetting::kNotSet && (r.action != 0 || r.flags != 0);
}

}  // namespace

bool CPDShapeGroup::DoesNeedHighlightWhenMouseOver() {
  const CPDActionSetting* click = ClickSetting();
  const CPDActionSetting* over = OverSetting();
  // The highlight flag comes from the mouse-over setting, but it counts only if the click setting
  // has an action other than kNotSet.
  return click != nullptr && over != nullptr &&
         click->GetPDActionSettingStru().action != CPDActionSetting::kNotSet &&
         (over->GetPDActionSettingStru().flags & CPDActionSetting::kHighlight) != 0;
}

bool CPDShapeGroup::DoesNeedMouseMove() { return Asks(OverSetting()); }

bool CPDShapeGroup::DoesNeedMouseClick() { return Asks(ClickSetting()); }

bool CPDShapeGroup::PerformAction(const CPDActionSetting* setting, CPDWbPage* page) {
  if (setting == nullptr) return false;
  const tagPDActionSetting& r = setting->GetPDActionSettingStru();
  // True means that the setting names an action, not that it ran: a null page still gives true, as
  // does a value without a case here.
  switch (r.action) {
    case 1: if (page != nullptr) page->AsyncNextPage(); return true;
    case 2: if (page != nullptr) page->AsyncPreviousPage(); return true;
    case 3: if (page != nullptr) page->AsyncSwitchPage(0); return true;
    case 4: if (page != nullptr) page->AsyncSwitchPage(-1); return true;
    case 5: if (page != nullptr) page->AsyncSwitchPage(page->GetLastViewedSlideIndex()); return true;
    case 6: if (page != nullptr) page->AsyncEndShow(); return true;
    case 14: {
      // -1 names the last slide; anything below it names no slide.
      const int32_t target = static_cast<int32_t>(r.slideIndex);
      if (target < -1) return false;
      if (page != nullptr) page->AsyncSwitchPage(target);
      return true;
    }
    case 0:
    case 13:
      return false;
    default:
      return true;
  }
}

void CPDShapeGroup::OnMouseMoveAboveShape(CPDWbPage* page, CPDView*) { PerformAction(OverSetting(), page); }

bool CPDShapeGroup::OnMouseClickAboveShape(CPDWbPage* page, CPDView*) { return PerformAction(ClickSetting(), page); }

// ---- tags ------------------------------------------------------------------------------------------

CPDTags* CPDShapeGroup::GetTags() {
  if (m_rec.tagsID == kNoID || m_pDocument == nullptr) return nullptr;
  if (m_pTags != nullptr) return m_pTags;
  CPDWbPage* page = m_pDocument->GetCurrentPage();
  if (page == nullptr) {
    // With no current page, asking for tags fetches page 0 and also sets the document's current
    // position to 0.
    page = m_pDocument->GetPage(0, 0);
    m_pDocument->SetCurrentPagePos(0);
  }
  if (page == nullptr) return nullptr;
  m_pTags = dynamic_cast<CPDTags*>(page->GetObjectByIDandType(m_rec.tagsID, kTagsType));
  if (m_pTags != nullptr) {
    // The container is set before the tags are initialized, and both happen only once, when the
    // lookup first succeeds.
    m_pTags->SetContainer(this);
    m_pTags->InitalizeTags();
  }
  return m_pTags;
}

bool CPDShapeGroup::QsSetProperty(const wchar_t* name, PDQsOption option, void* value) {
  CPDTags* tags = GetTags();
  // Tags are not created here: a group without them gives false and stores nothing.
  return tags != nullptr && tags->SetProperty(name, option, value);
}

bool CPDShapeGroup::QsGetProperty(const wchar_t* name, PDQsOption option, void* value) {
  CPDTags* tags = GetTags();
  return tags != nullptr && tags->GetProperty(name, option, value);
}

void CPDShapeGroup::SetTagName(const wchar_t* name, const wchar_t* text, CPDDocument* doc) {
  // The name goes to the text boxes of the shapes, not to the group's own tags; shapes without a
  // box are passed over.
  EveryShape(nullptr, [&](CPDShape&, CPDTextBox* box) {
    if (box != nullptr) box->SetTagName(name, text, doc);
    return true;
  });
}
