// Keys, mouse and focus of a page, its page moves, and the start of a
// slide transition.
#include <cwctype>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace pdpageplay {
extern CPDWbPage::TransitionPlayer g_transitionPlayer;
}

namespace {

namespace gfx = platform::gfx;

constexpr unsigned long kNoGroup = 0xFFFFFFFFul;
// Tells the views that show the page to draw it again.
constexpr unsigned long kNotifyPageChanged = 10018;

bool SameText(const wchar_t* a, const wchar_t* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return false;
  }
  return *a == *b;
}

// Both groups' tags are highlight controls with the same highlight id.
bool SameHighlight(CPDTagsContainer& container, CPDTags* a, CPDTags* b) {
  return a != nullptr && b != nullptr && container.IsHighLightQSCtrl(a) && container.IsHighLightQSCtrl(b) &&
         SameText(container.GetIDForHL(a), container.GetIDForHL(b));
}

}  // namespace

// ---- slide transition ------------------------------------------------------------

// A step draws through the process-wide current context; the caller's
// comes back after it, unless it was one of the transition's own.
class CPDWbPage::CurrentGCKeeper {
 public:
  explicit CurrentGCKeeper(const CPDWbPage& page) : m_caller(DvGetCurrentGC()) {
    m_own = m_caller != nullptr && (m_caller == page.m_pWorkGC || m_caller == page.m_pSnapshotGC ||
                                    m_caller == page.m_pScreenGC || m_caller == page.m_pTransitionScreenGC);
  }
  ~CurrentGCKeeper() { DvSetCurrentGC(m_own ? nullptr : m_caller); }
  CurrentGCKeeper(const CurrentGCKeeper&) = delete;
  CurrentGCKeeper& operator=(const CurrentGCKeeper&) = delete;

 private:
  GraphicContext* m_caller;
  bool m_own = false;
};

unsigned long CPDWbPage::StartSlideTransition(unsigned long& previous, void* viewContext, unsigned long newPicture,
                                              void* view) {
  if (previous == 0) return 1;
  // One at a time: one still under way ends on its last frame first.
  CompleteSlideTransition();
  const CurrentGCKeeper keeper(*this);
  m_bTransition = 1;
  PDDebugInfo(L"Transition - start");
  const unsigned long borrowed = previous;
  SetCurrentSnapShot(borrowed, 0);
  PrepareSlideTransition(view);
  DrawSnapShot(&m_pScreenGC);
  DrawSnapShot(&m_pTransitionScreenGC);
  TransitionRest rest;
  const bool ran = pdpageplay::g_transitionPlayer != nullptr &&
                   pdpageplay::g_transitionPlayer(&m_pWorkGC, viewContext, newPicture, this, view, &rest);
  m_transitionTurn.reset();
  if (ran && rest) {
    // It goes on from the view timer, past the view's paint: the view
    // keeps its picture and the page holds one of its own until the last
    // frame replaces it; the frames go only to the page's own screen, which
    // the view's paints show.
    m_transitionRest = std::move(rest);
    m_pTransitionView = view;
    if (m_hCurrentSnapShot == borrowed) {
      const gfx::RetainedImage* old = PDImageOf(borrowed);
      m_hCurrentSnapShot = old != nullptr ? PDNewImageHandle(*old) : 0;
    }
    ReleaseScreenGC(view);
    m_transitionTimer = platform::ScopedTimer(platform::RunLoop::Main(),
                                              std::chrono::milliseconds(CPDTimeLine::kTimerPeriodMs),
                                              std::chrono::milliseconds(CPDTimeLine::kTimerPeriodMs),
                                              [this] { StepSlideTransition(); });
    return 1;
  }
  EndSlideTransition(previous, borrowed, view);
  if (!ran) return 0;
  PDDebugInfo(L"Transition - end");
  return 1;
}

void CPDWbPage::EndSlideTransition(unsigned long& previous, unsigned long borrowed, void* view) {
  FinishSlideTransition(view);
  // Until the last frame replaced it, the old picture is the view's.
  if (m_hCurrentSnapShot == borrowed) {
    SetCurrentSnapShotToNULL();
  } else {
    previous = 0;
  }
  m_bTransition = 0;
}

// The views are told once the caller's context is current again: with a
// transition's own (in pixels) current they would measure the page's
// twips as pixels.
bool CPDWbPage::StepSlideTransition() {
  if (!m_transitionRest) return false;
  bool more = false;
  {
    const CurrentGCKeeper keeper(*this);
    more = m_transitionRest(false);
  }
  if (more) {
    if (m_pDocument != nullptr) m_pDocument->NotifyViews(nullptr, kNotifyPageChanged, GetPageNo());
    return true;
  }
  CompleteSlideTransition();
  return false;
}

void CPDWbPage::CompleteSlideTransition() {
  if (!m_transitionRest) return;
  {
    const CurrentGCKeeper keeper(*this);
    m_transitionTimer.Cancel();
    TransitionRest rest = std::move(m_transitionRest);
    m_transitionRest = nullptr;
    rest(true);
    FinishSlideTransition(m_pTransitionView);
    m_pTransitionView = nullptr;
    m_bTransition = 0;
    // The result is the page alone at the page's size; the view keeps a
    // picture of its own kind, which its next paint makes afresh.
    InvalidSnapShot(0);
  }
  if (m_pDocument != nullptr) m_pDocument->NotifyViews(nullptr, kNotifyPageChanged, GetPageNo());
  PDDebugInfo(L"Transition - end");
}

// ---- keys ----------------------------------------------------------------------

bool CPDWbPage::OnKeyEvent(void* view, unsigned short key, unsigned char released, unsigned long) {
  if (released != 0 || m_pDocument == nullptr) return false;
  if (m_pCPDTimeLine != nullptr) return OnKeyEventXP(view, key, 0, 0) != 0;
  switch (key) {
    case 0x20: case 0x22: case 0x27: case 0x28:
      if (m_pCurAnimatingGroup != nullptr && IsShowAnimation()) {
        SendAnimatingCommand(m_pCurAnimatingGroup, 5);
        SendAnimatingCommand(m_pCurAnimatingGroup, 10);
        StartOneAnimating(view, 0);
      } else {
        const unsigned long no = GetPageNo();
        m_pDocument->SetAnimatingStatus(no, kNoGroup, 0);
        m_pDocument->SetAnimatingStatus(no + 1, 0, 0);
        if (m_pDocument->IsPresenter()) m_pDocument->SendAnimatingCommand(no + 1, 0, 0, 9);
        m_pDocument->SetAnimatingItem(no + 1, 0, 0, 9, 1, 1);
        m_pDocument->SetAnimatingItem(no + 1, 0, 0, 9, 1, 0);
        m_pDocument->SetTriggerType(1);
        AsyncNextPage();
      }
      return true;
    case 0x21: case 0x25: case 0x26: case 0x35:
      if (!IsShowAnimation() || !BackOneAnimating(view, 1)) AsyncPreviousPage();
      return true;
    case 0x23:
      AsyncSwitchPage(-1);
      return true;
    case 0x24:
      AsyncSwitchPage(0);
      return true;
    default:
      return false;
  }
}

// ---- mouse ----------------------------------------------------------------------

bool CPDWbPage::OnMouseEvent(void* view, unsigned short action, unsigned short button, tagPDPoint point,
                             unsigned long extra) {
  PDViewer* app = PDGetViewer();
  const tagPDPoint twips = app != nullptr ? app->ConvertPixelToTwip(point.x, point.y)
                                          : tagPDPoint{point.x * 15, point.y * 15};
  CPDShapeGroup* group = m_pCPDTimeLine != nullptr ? GetShapeGroupFromMousePosForXP(twips)
                                                    : GetShapeGroupFromMousePosition(twips);
  OnMouseEventQs(group, action, button);
  if (group == nullptr) return false;
  if (m_pCPDTimeLine != nullptr) return OnMouseEventXP(view, action, button, point, extra, group) != 0;
  if (action != 1) return false;
  if (group->DoesNeedMouseClick()) group->OnMouseClickAboveShape(this, static_cast<CPDView*>(view));
  return true;
}

bool CPDWbPage::OnMouseEventQs(CPDShapeGroup* group, unsigned short action, unsigned short button) {
  if (group == nullptr) return false;
  bool gave = false;
  if (action == 4) {
    CPDTags* tags = group->GetTags();
    CPDTags* previousTags = m_pHighlighted != nullptr ? m_pHighlighted->GetTags() : nullptr;
    const bool same = SameHighlight(*group, previousTags, tags);
    if (tags != nullptr) {
      if (group == m_pHighlighted) {
        group->OnEvent(tags, 5, 0, 0);
      } else {
        group->OnEvent(tags, 3, 0, same ? 1 : 0);
      }
      gave = true;
    }
    if (m_pHighlighted != nullptr && m_pHighlighted != group && previousTags != nullptr) {
      m_pHighlighted->OnEvent(previousTags, 4, 0, same ? 2 : 0);
      gave = true;
    }
    m_pHighlighted = group;
  } else if (action == 1 && button == 1) {
    group->OnEvent(group->GetTags(), 1, 0, 0);
    return true;
  }
  return gave;
}

bool CPDWbPage::OnKillFocus() {
  bool sent = false;
  if (m_pHighlighted != nullptr) {
    if (CPDTags* tags = m_pHighlighted->GetTags()) sent = m_pHighlighted->OnEvent(tags, 4, 0, 0);
  }
  m_pHighlighted = nullptr;
  return sent;
}

void CPDWbPage::HighlightShapeGroup(void* view, CPDShapeGroup* group) {
  if (group == nullptr) return;
  group->Highlight();
  DrawView(view, 1);
}

void CPDWbPage::UnhighlightShapeGroup(void* view, CPDShapeGroup* group) {
  if (group == nullptr) return;
  group->Unhighlight();
  DrawView(view, 1);
}

// ---- page moves ----------------------------------------------------------------

void CPDWbPage::AsyncNextPage() {
  if (m_pDocument == nullptr) return;
  m_pDocument->SetLastViewedSlideIndex(GetPageNo());
  if (PDViewer* app = PDGetViewer()) app->AsyncNextPage(m_pDocument);
}

void CPDWbPage::AsyncPreviousPage() {
  if (m_pDocument == nullptr) return;
  m_pDocument->SetLastViewedSlideIndex(GetPageNo());
  if (PDViewer* app = PDGetViewer()) app->AsyncPreviousPage(m_pDocument);
}

void CPDWbPage::AsyncSwitchPage(long index) {
  if (m_pDocument == nullptr) return;
  m_pDocument->SetLastViewedSlideIndex(GetPageNo());
  if (index >= static_cast<long>(m_pDocument->GetPageCount())) index = -1;
  if (PDViewer* app = PDGetViewer()) app->AsyncSwitchPage(m_pDocument, index);
}

void CPDWbPage::AsyncEndShow() {
  if (m_pDocument == nullptr) return;
  m_pDocument->SetLastViewedSlideIndex(GetPageNo());
  if (PDViewer* app = PDGetViewer()) app->AsyncEndShow(m_pDocument);
}

void CPDWbPage::AsyncSwitchDoc(long first, long second) {
  if (PDViewer* app = PDGetViewer()) app->AsyncSwitchDoc(first, second);
}

long CPDWbPage::GetLastViewedSlideIndex() const {
  return m_pDocument != nullptr ? m_pDocument->GetLastViewedSlideIndex() : 0;
}
