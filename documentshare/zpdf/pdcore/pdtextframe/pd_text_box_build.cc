// The text box's part in a classic build: steps and child steps, the
// paragraphs of the group's current step, the current word or character,
// dimming and hiding after the build, and what is drawn, dirtied and moved
// while a step plays. Everything reads the group's state; nothing here
// changes it.
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

namespace {

// With this grouping the words and characters are counted over the whole box. ByParagraphs rejects
// it, as it does 0, but several methods below treat 0 and this value differently.
constexpr unsigned char kAsOneObject = 16;

// Values 1 to 5 are also the deepest paragraph level that starts a step of its own; see the level
// test in FindStepHead.
bool ByParagraphs(const tagPDTextAnimation& t) { return t.grouping >= 1 && t.grouping <= 5; }

}  // namespace

// Clears the result before looking for the group, so callers that ignore the return value work
// with grouping 0, unit 0 and no reverse.
bool CPDTextBox::TextAnimationOf(tagPDTextAnimation* animation) const {
  *animation = {};
  CPDShapeGroup* group = Group();
  CPDAnimationSettings* s = group != nullptr ? group->GetPDAnimationSettings(nullptr) : nullptr;
  if (s == nullptr) return false;
  *animation = s->GetPDAnimationSettingsStru().textAnimation;
  return true;
}

// Turns the group's step into a step of the text: -1 without a shape or group, 0 while no text
// step plays, otherwise counted from 1. With an attached shape and a visible frame, group step 1
// gives 0 and group step 3 gives 2.
long CPDTextBox::TextStep() {
  CPDShapeGroup* group = Group();
  if (m_pShape == nullptr || group == nullptr) return -1;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  long s = static_cast<long>(group->GetCurrentAnimatingStep());
  // Returning early at 0 keeps the decrement from producing -1, which callers read as having no
  // group.
  if (t.attachedShape != 0 && m_pShape->IsVisibleFrame()) {
    // The group's first step builds the shape.
    if (s == 0) return 0;
    --s;
  }
  return s;
}

// ---- heads and steps ----------------------------------------------------------------------

long CPDTextBox::FindStepHead(const tagPDTextAnimation& t, long step, long* counted) const {
  // Finds the paragraph that opens the given step, counting from 1 in playing order. A head is a
  // paragraph whose level is at most the grouping. With levels 1, 2, 2, 1 and grouping 1 the heads
  // are 0 and 3, so step 2 gives 3 forwards and 0 in reverse.
  const long n = static_cast<long>(m_aParagraph.size());
  long heads = 0;
  for (long k = 0; k < n; ++k) {
    const long i = t.reverse != 0 ? n - 1 - k : k;
    // Playing forwards, paragraph 0 opens a step whatever its level, so deeper paragraphs before
    // the first real head still belong to a step.
    const bool head = m_aParagraph[static_cast<size_t>(i)]->GetPDParagraphStru().level <= t.grouping ||
                      (t.reverse == 0 && i == 0);
    // The first comparison is with 1, so a step of -1 matches nothing and the loop runs on to
    // count all heads.
    if (head && ++heads == step) {
      *counted = heads;
      return i;
    }
  }
  *counted = heads;
  return -1;
}

// Searches in text order even for a reverse build: a step's paragraphs follow their head in the
// text, whichever way the steps play. -1 means the head's group runs to the last paragraph.
long CPDTextBox::NextHeadAfter(const tagPDTextAnimation& t, long head) const {
  const long n = static_cast<long>(m_aParagraph.size());
  for (long i = head + 1; i < n; ++i) {
    if (m_aParagraph[static_cast<size_t>(i)]->GetPDParagraphStru().level <= t.grouping) return i;
  }
  return -1;
}

// One step when the box isn't split by paragraphs, none when it is split but empty, otherwise one
// for each head.
unsigned long CPDTextBox::GetAnimatingSteps(const tagPDTextAnimation& t) {
  if (!ByParagraphs(t)) return 1;
  if (m_aParagraph.empty()) return 0;
  // Counts on a forward copy, where paragraph 0 always counts as a head, so the direction doesn't
  // alter the number of steps.
  tagPDTextAnimation forward = t;
  forward.reverse = 0;
  long heads = 0;
  FindStepHead(forward, -1, &heads);
  return heads > 0 ? static_cast<unsigned long>(heads) : 1;
}

// With fromGroup 0 this reads only the stored list and falls back to 0. Otherwise it works from
// the group's step and leaves the list alone; -2 then means that no text step is playing or there
// are no paragraphs to split.
long CPDTextBox::GetCurAnimParagraphStart(unsigned char fromGroup) {
  const long n = static_cast<long>(m_aParagraph.size());
  if (fromGroup == 0) return m_bBuilt != 0 && !m_aCurStepParagraphs.empty() ? m_aCurStepParagraphs.front() : 0;
  const long s = TextStep();
  if (s <= 0) return -2;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  if (!ByParagraphs(t)) return 0;
  if (n == 0) return -2;
  long counted = 0;
  const long head = FindStepHead(t, s, &counted);
  // A step beyond the last head starts at 0, and GetCurAnimParagraphEnd gives n - 1 for it, so
  // together they span the whole box.
  return head >= 0 ? head : 0;
}

// The inclusive end that goes with GetCurAnimParagraphStart. With levels 1, 2, 2, 1 and grouping
// 1, step 1 covers 0 to 2 and step 2 covers 3 to 3. An empty box that isn't split gives -1 here,
// so callers have to accept any negative value.
long CPDTextBox::GetCurAnimParagraphEnd(unsigned char fromGroup) {
  const long n = static_cast<long>(m_aParagraph.size());
  if (fromGroup == 0) return m_bBuilt != 0 && !m_aCurStepParagraphs.empty() ? m_aCurStepParagraphs.back() : n - 1;
  const long s = TextStep();
  if (s <= 0) return -2;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  if (!ByParagraphs(t)) return n - 1;
  if (n == 0) return -2;
  long counted = 0;
  const long head = FindStepHead(t, s, &counted);
  if (head < 0) return n - 1;
  const long next = NextHeadAfter(t, head);
  return next < 0 ? n - 1 : next - 1;
}

// Appends to the list without emptying it first, so BuildAnimInfo clears it before calling.
bool CPDTextBox::BuildCurAnimObject(long step) {
  const long n = static_cast<long>(m_aParagraph.size());
  // Each step needs a head of its own, so there can't be more steps than paragraphs.
  if (step < 1 || step > n) return false;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  if (!ByParagraphs(t)) {
    for (long i = 0; i < n; ++i) m_aCurStepParagraphs.push_back(static_cast<uint32_t>(i));
    return true;
  }
  long counted = 0;
  const long head = FindStepHead(t, step, &counted);
  if (head >= 0) {
    const long next = NextHeadAfter(t, head);
    const long end = next < 0 ? n : next;
    for (long i = head; i < end; ++i) m_aCurStepParagraphs.push_back(static_cast<uint32_t>(i));
    return true;
  }
  // No heads at all happens only in reverse, when every paragraph is deeper than the grouping. The
  // whole box then forms the step.
  if (counted == 0) {
    for (long i = 0; i < n; ++i) m_aCurStepParagraphs.push_back(static_cast<uint32_t>(i));
    return true;
  }
  m_aCurStepParagraphs.clear();
  return false;
}

bool CPDTextBox::BuildAnimInfo() {
  ClearAnimInfo();
  const long s = TextStep();
  if (s < 0) return false;
  // While the shape's own step plays this succeeds with an empty list and m_bBuilt still 0, so the
  // next GetCurAnimParagraphs tries again.
  if (s == 0) return true;
  if (BuildCurAnimObject(s)) m_bBuilt = 1;
  return m_bBuilt != 0;
}

void CPDTextBox::ClearAnimInfo() {
  m_aCurStepParagraphs.clear();
  m_bBuilt = 0;
}

// Builds the list on demand and then keeps it. A stored list doesn't follow the group to a later
// step until ClearAnimInfo or BuildAnimInfo runs, and the returned reference shows those changes
// too.
const std::vector<uint32_t>& CPDTextBox::GetCurAnimParagraphs() {
  if (m_bBuilt == 0) BuildAnimInfo();
  return m_aCurStepParagraphs;
}

// Notes whether the list was missing before fetching it. Callers pass that on to ClearAnimInfo, so
// a list made for one call is dropped afterwards while one prepared earlier stays. The copy
// remains usable after the clearing.
std::vector<uint32_t> CPDTextBox::CopyCurAnimParagraphs(bool* builtHere) {
  *builtHere = m_bBuilt == 0;
  return GetCurAnimParagraphs();
}

// Child steps are words for unit 1 and characters for unit 2. They are counted over the whole box
// when it plays as one object, otherwise over the paragraphs of the current step only. A step
// without paragraphs has none, unless unit is 0, which returns 1 before the list is looked at.
unsigned long CPDTextBox::GetAnimatingChildSteps(CPDShape*, unsigned long, const tagPDTextAnimation& t) {
  if (t.grouping == kAsOneObject) {
    switch (t.unit) {
      case 1: return static_cast<unsigned long>(GetWordCount());
      case 2: return static_cast<unsigned long>(GetCharacterCount());
      default: return 1;
    }
  }
  if (t.unit == 0) return 1;
  const std::vector<uint32_t>& list = GetCurAnimParagraphs();
  if (list.empty()) return 0;
  long sum = 0;
  for (uint32_t i : list) {
    if (i >= m_aParagraph.size()) continue;
    if (t.unit == 1) sum += m_aParagraph[i]->GetWordCount();
    if (t.unit == 2) sum += m_aParagraph[i]->GetCharacterCount();
  }
  return static_cast<unsigned long>(sum);
}

// ---- current indices ------------------------------------------------------------------------

long CPDTextBox::GetCurrentParagraphIndex() {
  CPDShapeGroup* group = Group();
  if (group == nullptr || m_pShape == nullptr) return -2;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  const long step = static_cast<long>(group->GetCurrentAnimatingStep());
  if (t.attachedShape != 0 && m_pShape->IsVisibleFrame()) return step - 2;
  return step - 1;
}

long CPDTextBox::GetCurrentWordIndex() {
  CPDShapeGroup* group = Group();
  if (group == nullptr || m_pShape == nullptr) return -2;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  long i = static_cast<long>(group->GetCurrentAnimatingChildStep()) - 1;
  // As one object, the shape takes the first child step, so child step 1 gives -1 and child step 2
  // gives word 0.
  if (t.attachedShape != 0 && m_pShape->IsVisibleFrame() && t.grouping == kAsOneObject) --i;
  return i;
}

// The group has a single child step counter. The unit decides whether it counts words or
// characters, so the arithmetic is the same.
long CPDTextBox::GetCurrentCharacterIndex() { return GetCurrentWordIndex(); }

// Index within the current step's paragraphs, not within the whole box. It differs from
// GetCurrentWordIndex when the text is split: the shape then has a full step to itself, so later
// steps need no shift.
long CPDTextBox::GetCurAnimWordIndex() {
  CPDShapeGroup* group = Group();
  if (group == nullptr || m_pShape == nullptr) return -2;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  long i = static_cast<long>(group->GetCurrentAnimatingChildStep()) - 1;
  const bool frame = t.attachedShape != 0 && m_pShape->IsVisibleFrame();
  if (t.grouping == kAsOneObject) {
    if (frame) --i;
  } else if (frame && group->GetCurrentAnimatingStep() == 1) {
    return -2;  // that child step shows the shape
  }
  return i;
}

long CPDTextBox::GetCurAnimCharIndex() { return GetCurAnimWordIndex(); }

long CPDTextBox::GetCurAnimWordCount(const std::vector<uint32_t>& list) {
  long sum = 0;
  for (uint32_t i : list) {
    if (i < m_aParagraph.size()) sum += m_aParagraph[i]->GetWordCount();
  }
  return sum;
}

long CPDTextBox::GetCurAnimCharCount(const std::vector<uint32_t>& list) {
  long sum = 0;
  for (uint32_t i : list) {
    if (i < m_aParagraph.size()) sum += m_aParagraph[i]->GetCharacterCount();
  }
  return sum;
}

// ---- after the build ----------------------------------------------------------------------

bool CPDTextBox::ForRevealed(bool whole, const std::function<void(CPDParagraph&)>& f) {
  const long n = static_cast<long>(m_aParagraph.size());
  long from = 0, through = n - 1;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  if (!whole) {
    if (t.reverse != 0) {
      from = GetCurAnimParagraphStart(1);
      if (from < 0 || from >= n) return false;
    } else {
      through = GetCurAnimParagraphEnd(1);
      if (through < 0 || through >= n) return false;
    }
  }
  for (long i = from; i <= through; ++i) f(*m_aParagraph[static_cast<size_t>(i)]);
  return from == 0 && through == n - 1;
}

// Unlike ForRevealed, this touches only the current step unless all is set, and true means just
// that the range was valid.
bool CPDTextBox::ForCurrentStep(bool all, const std::function<void(CPDParagraph&)>& f) {
  const long n = static_cast<long>(m_aParagraph.size());
  long from = 0, through = n - 1;
  if (!all) {
    from = GetCurAnimParagraphStart(1);
    through = GetCurAnimParagraphEnd(1);
    if (from < 0 || through < 0 || from >= n || through >= n) return false;
  }
  for (long i = from; i <= through; ++i) f(*m_aParagraph[static_cast<size_t>(i)]);
  return true;
}

// The flag is set only once the whole box has been covered. Until then each call runs again over
// the paragraphs shown so far, which takes in those of newer steps.
void CPDTextBox::Dim(tagPDColor colour) {
  if (m_bDimmed != 0 || m_pShape == nullptr || Group() == nullptr) return;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  if (ForRevealed(t.grouping == kAsOneObject, [&](CPDParagraph& p) { p.Dim(colour); })) m_bDimmed = 1;
}

void CPDTextBox::Hide() {
  if (m_bHidden != 0 || m_pShape == nullptr || Group() == nullptr) return;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  // Grouping 0 counts as whole here, so hiding doesn't depend on a text step being under way.
  const bool whole = t.grouping == kAsOneObject || t.grouping == 0;
  if (ForRevealed(whole, [](CPDParagraph& p) { p.Hide(); })) m_bHidden = 1;
}

void CPDTextBox::UnDim() {
  CPDShapeGroup* group = Group();
  if (m_pShape == nullptr || group == nullptr) return;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  // A build triggered by timer restores all paragraphs at once instead of only the current step's.
  const bool all = t.grouping == kAsOneObject || group->IsAnimationTriggedByTimer();
  // The flag is cleared even if only one step was restored, which lets a later Dim run again.
  if (ForCurrentStep(all, [](CPDParagraph& p) { p.UnDim(); })) m_bDimmed = 0;
}

void CPDTextBox::UnHide() {
  CPDShapeGroup* group = Group();
  if (m_pShape == nullptr || group == nullptr) return;
  CPDAnimationSettings* s = group->GetPDAnimationSettings(nullptr);
  // Hidden after its build: it stays hidden.
  if (s != nullptr && s->GetPDAnimationSettingsStru().afterEffect == 1) return;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  const bool all = t.grouping == kAsOneObject || group->IsAnimationTriggedByTimer();
  if (ForCurrentStep(all, [](CPDParagraph& p) { p.UnHide(); })) m_bHidden = 0;
}

// ---- drawing, dirty rectangle and moves of the current part -----------------------------------

void CPDTextBox::DrawVisibleTextPart(void* context) {
  CPDShapeGroup* group = Group();
  if (group == nullptr) return;
  if (group->HasCompletedAllAnimatingSteps()) {
    DrawWholeTextBox(context, nullptr);
    return;
  }
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  const long n = static_cast<long>(m_aParagraph.size());
  if (t.reverse != 0) {
    const long start = GetCurAnimParagraphStart(1);
    // A negative start has to stop here, because the loop would otherwise begin at that index.
    if (start < 0) return;
    for (long i = start; i < n; ++i) DrawParagraphAt(context, i, 0);
  } else {
    // A negative end needs no test of its own: the loop from 0 simply draws nothing, as while the
    // shape's step plays.
    const long end = GetCurAnimParagraphEnd(1);
    if (end >= n) return;
    for (long i = 0; i <= end; ++i) DrawParagraphAt(context, i, 0);
  }
}

// As one object, the index runs over the whole box. Otherwise it runs over the current step's
// paragraphs, so the list and an index from the GetCurAnim methods must be used together.
void CPDTextBox::DrawCurrentAnimatingTextPart(void* context) {
  if (Group() == nullptr || context == nullptr) return;
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  if (t.grouping == kAsOneObject) {
    if (t.unit == 0) DrawWholeTextBox(context, nullptr);
    if (t.unit == 1) DrawWordAt(context, GetCurrentWordIndex());
    if (t.unit == 2) DrawCharacterAt(context, GetCurrentCharacterIndex());
    return;
  }
  bool builtHere = false;
  const std::vector<uint32_t> list = CopyCurAnimParagraphs(&builtHere);
  if (t.unit == 0) DrawCurAnimParagraphs(context, list);
  if (t.unit == 1) DrawCurAnimWord(context, list, GetCurAnimWordIndex());
  if (t.unit == 2) DrawCurAnimChar(context, list, GetCurAnimCharIndex());
  if (builtHere) ClearAnimInfo();
}

void CPDTextBox::DrawCurAnimParagraphs(void* context, const std::vector<uint32_t>& list) {
  if (context == nullptr) return;
  for (uint32_t i : list) {
    if (i < m_aParagraph.size()) m_aParagraph[i]->Draw(context, nullptr);
  }
}

// MapIndex turns the index within the step into a paragraph and a local index; the true asks for
// words, where DrawCurAnimChar passes false for characters. Without a matching paragraph nothing
// is drawn.
void CPDTextBox::DrawCurAnimWord(void* context, const std::vector<uint32_t>& list, long word) {
  long local = 0;
  if (context == nullptr) return;
  if (CPDParagraph* p = MapIndex(&list, word, true, &local)) p->DrawWordAt(context, local);
}

void CPDTextBox::DrawCurAnimChar(void* context, const std::vector<uint32_t>& list, long character) {
  long local = 0;
  if (context == nullptr) return;
  if (CPDParagraph* p = MapIndex(&list, character, false, &local)) p->DrawCharacterAt(context, local);
}

// Picks the same part as DrawCurrentAnimatingTextPart, so the two must keep matching cases. A step
// with no paragraphs gives a zero rectangle.
tagPDRect CPDTextBox::GetCurrentDisplayBoundRect() {
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  if (t.grouping == kAsOneObject) {
    switch (t.unit) {
      case 0: return GetDisplayBoundRect();
      case 1: return GetWordBoundRectAt(GetCurrentWordIndex());
      case 2: return GetCharacterBoundRectAt(GetCurrentCharacterIndex());
      default: return {};
    }
  }
  bool builtHere = false;
  const std::vector<uint32_t> list = CopyCurAnimParagraphs(&builtHere);
  tagPDRect r{};
  if (!list.empty()) {
    if (t.unit == 0) r = GetCurAnimParagraphBoundRect(list);
    if (t.unit == 1) r = GetCurAnimWordBoundRect(list, GetCurAnimWordIndex());
    if (t.unit == 2) r = GetCurAnimCharBoundRect(list, GetCurAnimCharIndex());
  }
  if (builtHere) ClearAnimInfo();
  return r;
}

tagPDRect CPDTextBox::GetCurAnimParagraphBoundRect(const std::vector<uint32_t>& list) {
  tagPDRect r{};
  bool first = true;
  for (uint32_t i : list) {
    if (i >= m_aParagraph.size()) continue;
    const tagPDRect b = m_aParagraph[i]->GetBoundRect();
    // The first valid paragraph replaces the zeroed rectangle instead of being united with it, so
    // the zeros don't enter the union.
    if (first) {
      r = b;
      first = false;
    } else {
      pdtext::Unite(r, b);
    }
  }
  // Returning before the inflation keeps the result zero when no index was valid.
  if (first) return {};
  InflateDisplayBoundRect(&r);
  return r;
}

tagPDRect CPDTextBox::GetCurAnimWordBoundRect(const std::vector<uint32_t>& list, long word) {
  long local = 0;
  CPDParagraph* p = MapIndex(&list, word, true, &local);
  if (p == nullptr) return {};
  tagPDRect r = p->GetWordBoundRectAt(static_cast<unsigned long>(local));
  InflateDisplayBoundRect(&r);
  return r;
}

tagPDRect CPDTextBox::GetCurAnimCharBoundRect(const std::vector<uint32_t>& list, long character) {
  long local = 0;
  CPDParagraph* p = MapIndex(&list, character, false, &local);
  if (p == nullptr) return {};
  tagPDRect r = p->GetCharacterBoundRectAt(static_cast<unsigned long>(local));
  InflateDisplayBoundRect(&r);
  return r;
}

// Moves the same part that is drawn and measured above, passing the offsets and scales on
// unchanged to the box, paragraph, word or character.
void CPDTextBox::AdjustCurObjectLocation(unsigned char pending, long anchor, long dx, long dy, float sx, float sy) {
  tagPDTextAnimation t{};
  TextAnimationOf(&t);
  if (t.grouping == kAsOneObject) {
    if (t.unit == 0) AdjustCurTextBoxLocation(pending, anchor, dx, dy, sx, sy);
    if (t.unit == 1) AdjustCurWordLocation(-1, GetCurrentWordIndex(), 0, pending, anchor, dx, dy, sx, sy);
    if (t.unit == 2) AdjustCurCharaterLocation(-1, GetCurrentCharacterIndex(), 0, pending, anchor, dx, dy, sx, sy);
    return;
  }
  bool builtHere = false;
  const std::vector<uint32_t> list = CopyCurAnimParagraphs(&builtHere);
  if (t.unit == 0) AdjustCurAnimParagraphsPos(list, pending, anchor, dx, dy, sx, sy);
  if (t.unit == 1) AdjustCurAnimWordPos(list, GetCurAnimWordIndex(), pending, anchor, dx, dy, sx, sy);
  if (t.unit == 2) AdjustCurAnimCharPos(list, GetCurAnimCharIndex(), pending, anchor, dx, dy, sx, sy);
  if (builtHere) ClearAnimInfo();
}

void CPDTextBox::AdjustCurAnimParagraphsPos(const std::vector<uint32_t>& list, unsigned char pending, long anchor,
                                            long dx, long dy, float sx, float sy) {
  for (uint32_t i : list) {
    if (i < m_aParagraph.size()) m_aParagraph[i]->AdjustParagraphLocation(pending, anchor, dx, dy, sx, sy);
  }
}

// The paragraph receives the local index from MapIndex, not the index within the step; the two
// differ once the word lies beyond the step's first paragraph.
void CPDTextBox::AdjustCurAnimWordPos(const std::vector<uint32_t>& list, long word, unsigned char pending,
                                      long anchor, long dx, long dy, float sx, float sy) {
  long local = 0;
  if (CPDParagraph* p = MapIndex(&list, word, true, &local)) {
    p->AdjustCurWordLocation(local, pending, anchor, dx, dy, sx, sy);
  }
}

void CPDTextBox::AdjustCurAnimCharPos(const std::vector<uint32_t>& list, long character, unsigned char pending,
                                      long anchor, long dx, long dy, float sx, float sy) {
  long local = 0;
  if (CPDParagraph* p = MapIndex(&list, character, false, &local)) {
    p->AdjustCurCharacterLocation(local, pending, anchor, dx, dy, sx, sy);
  }
}
