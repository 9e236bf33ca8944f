// Page navigation of a shared document: which page is next, previous,
// first or last (hidden slides skipped in presentations), how the current
// and focus pages follow each other, and the page zooms that go with them.

#include <algorithm>
#include <cmath>
#include <new>

#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"

namespace {

// Turns navigation commands into page positions and moves m_nCurrentPagePos and m_nFocusPagePos,
// which follow each other while m_nSynchronize is nonzero. A command goes through CalcNewPagePos,
// then ChangeCurrentPage or ChangeFocusPage, which store the position, notify the views and pull
// the other position along. Page zooms work the same way with two zoom contexts. The two sides
// call each other, so a new value must be stored before the partner is called; an equality test
// then ends the recursion. Shown slides are recorded twice: in m_slideStatus, and in m_shownPages
// with its counts.
constexpr unsigned long kCmdNext = 10105;
constexpr unsigned long kCmdPrev = 10106;
constexpr unsigned long kCmdFirst = 10107;
constexpr unsigned long kCmdLast = 10108;
constexpr unsigned long kCmdGoTo = 10151;

constexpr unsigned long kNotifyCurrentChanged = 10001;
constexpr unsigned long kNotifyCurrentZoom = 10003;
constexpr unsigned long kNotifyFocusZoom = 10004;
constexpr unsigned long kNotifyCurrentChanging = 10005;
constexpr unsigned long kNotifyFocusChanging = 10006;
constexpr unsigned long kNotifyBackgroundPage = 10026;
constexpr int kSortViewSelect = 50010;

}  // namespace

CPDView* CPDDocument::FindViewOfType(int type) const {
  for (int i = 0; i < GetViewCount(); ++i) {
    CPDView* v = GetView(i);
    if (v != nullptr && v->GetViewType() == type) return v;
  }
  return nullptr;
}

void CPDDocument::SetPresenter(unsigned char on) {
  m_oSessionCtrl.SetPresenter(on);
  if (on) SetPresentationSettings(1);
}

// ---- shown slides ------------------------------------------------------------

long CPDDocument::GetNextShowSlide(long i) const {
  if (!IsPresentation()) return i + 1;
  const long len = static_cast<long>(m_slideStatus.size());
  // The status list is used only when it has one entry per page. Otherwise the plain next number
  // is returned, which may lie past the end until CalcNewPagePos limits it.
  if (len != static_cast<long>(GetPageCount()) || i < 0 || i >= len) return i + 1;
  for (long j = i + 1; j < len; ++j) {
    if (m_slideStatus[static_cast<size_t>(j)] == 1) return j;
  }
  // With no shown slide after i the position stays put: statuses 1,0,1 give 2 from slide 0, and 2
  // again from slide 2.
  return i;
}

long CPDDocument::GetPrevShowSlide(long i) const {
  if (!IsPresentation()) return i - 1;
  const long len = static_cast<long>(m_slideStatus.size());
  if (i < 0 || i >= len) return i - 1;
  if (i == 0) return 0;
  // From a shown slide, an equal status means the slide before it is shown too. With statuses
  // 1,0,1 slides 2 and 1 differ, so the loop below goes back to 0.
  if (m_slideStatus[static_cast<size_t>(i - 1)] == m_slideStatus[static_cast<size_t>(i)]) return i - 1;
  for (long j = i - 1; j >= 0; --j) {
    if (m_slideStatus[static_cast<size_t>(j)] == 1) return j;
  }
  return i;
}

long CPDDocument::GetTheFirstShowSlide() const {
  if (!IsPresentation()) return 0;
  for (size_t j = 0; j < m_slideStatus.size(); ++j) {
    if (m_slideStatus[j] == 1) return static_cast<long>(j);
  }
  return 0;
}

long CPDDocument::GetTheLastShowSlide() const {
  const long last = static_cast<long>(GetPageCount()) - 1;
  if (!IsPresentation()) return last;
  if (m_slideStatus.empty() || m_slideStatus.size() != GetPageCount()) return last;
  for (size_t j = m_slideStatus.size(); j-- > 0;) {
    if (m_slideStatus[j] == 1) return static_cast<long>(j);
  }
  return last;
}

// ---- active pages --------------------------------------------------------------

bool CPDDocument::IsPPTType() const {
  // SetDestSlideStatus adds one to either count, so the sum fits once each page was recorded once:
  // 3 shown and 1 hidden match 4 pages. Otherwise the functions below treat every page as active.
  return static_cast<unsigned long>(m_dwShownCount) + m_dwHiddenCount == GetPageCount();
}

unsigned long CPDDocument::GetActivePageCount() const {
  return IsPPTType() ? m_dwShownCount : GetPageCount();
}

// Maps a position among the shown pages to a page number: with m_shownPages 0,2,5, position 1
// gives page 2 and position 3 gives -1.
long CPDDocument::GetActivePageNo(unsigned long i) const {
  if (!IsPPTType()) return static_cast<long>(i);
  if (i < m_dwShownCount && i < m_shownPages.size()) return static_cast<long>(m_shownPages[i]);
  return -1;
}

// Takes the last entry as the highest page, which holds as long as pages were recorded in
// ascending order.
long CPDDocument::GetLastActivePage() const {
  if (!IsPPTType()) return static_cast<long>(GetPageCount()) - 1;
  if (!m_shownPages.empty()) return static_cast<long>(m_shownPages.back());
  return const_cast<CPDDocument*>(this)->GetDocID() == 0x10000 ? -1 : 0;
}

long CPDDocument::FindNextActivePage(long p) const {
  if (!IsPPTType() || m_shownPages.empty()) return p + 1;
  // The unsigned compare also catches a negative p, so -1 leads to page 0.
  if (static_cast<unsigned long>(p) >= static_cast<unsigned long>(GetLastActivePage())) return p + 1;
  const size_t n = std::min<size_t>(m_dwShownCount, m_shownPages.size());
  // The last entry is left to the return below. With shown pages 0,2,5, page 0 leads to 2 and page
  // 2 to 5; page 5 was caught above and gives 6, which CalcNewPagePos brings back into range.
  for (size_t k = 0; k + 1 < n; ++k) {
    if (m_shownPages[k] > static_cast<unsigned long>(p)) return static_cast<long>(m_shownPages[k]);
  }
  return static_cast<long>(m_shownPages.back());
}

// The reverse of GetActivePageNo for shown pages: with 0,2,5, page 2 gives position 1. What is not
// found among the earlier entries gets the last position, so page 5 and hidden page 3 both give 2.
long CPDDocument::GetThumbnailPageNo(long p) const {
  if (!IsPPTType()) return p;
  if (m_shownPages.empty()) return 0;
  const size_t n = std::min<size_t>(m_dwShownCount, m_shownPages.size());
  for (size_t k = 0; k + 1 < n; ++k) {
    if (m_shownPages[k] == static_cast<unsigned long>(p)) return static_cast<long>(k);
  }
  return static_cast<long>(m_dwShownCount) - 1;
}

// ---- navigation commands -------------------------------------------------------

long CPDDocument::CalcNewPagePos(long from, unsigned long command, unsigned long param) const {
  // For kCmdGoTo param is the target page; for kCmdNext a nonzero param steps through m_shownPages
  // instead of m_slideStatus. The result is -1 for an unknown command, and also for param 0 when
  // GetLastActivePage() is -1.
  long pos;
  switch (command) {
    case kCmdNext:
      pos = param != 0 ? FindNextActivePage(from) : GetNextShowSlide(from);
      break;
    case kCmdPrev:
      pos = GetPrevShowSlide(from);
      break;
    case kCmdFirst:
      pos = GetTheFirstShowSlide();
      break;
    case kCmdLast:
      pos = GetTheLastShowSlide();
      break;
    case kCmdGoTo:
      pos = static_cast<long>(param);
      break;
    default:
      return -1;
  }
  if (pos < 0) pos = 0;
  const long last = GetLastActivePage();
  // A nonzero param wraps to page 0, zero stops at the end. In a plain ten-page document, next
  // from page 9 gives 10, which becomes 0 with param 1 and 9 with param 0.
  if (pos > last) pos = param != 0 ? 0 : last;
  return pos;
}

bool CPDDocument::HandleChangeCurrentCmd(unsigned long command, unsigned long param) {
  const long pos = CalcNewPagePos(m_nCurrentPagePos, command, param);
  if (pos == -1) return false;
  if (pos != m_nCurrentPagePos) {
    // Saved first, because ChangeCurrentPage overwrites m_nCurrentPagePos.
    m_nLastViewedSlide = m_nCurrentPagePos;
    ChangeCurrentPage(static_cast<int>(pos), 1);
  }
  return true;
}

bool CPDDocument::HandleChangeFocusCmd(unsigned long command, unsigned long param) {
  const long pos = CalcNewPagePos(m_nFocusPagePos, command, param);
  if (pos == -1) return false;
  if (pos != m_nFocusPagePos) ChangeFocusPage(static_cast<int>(pos));
  return true;
}

void CPDDocument::ChangeCurrentPage(int page, unsigned char playSteps) {
  // Must run while the position fields still describe the page being left, since HeldFocusPage
  // reads them to find it.
  if (m_nFocusPagePos != page) OnPageInactive(HeldFocusPage());
  NotifyViews(nullptr, kNotifyCurrentChanging, static_cast<unsigned long>(page));
  m_nCurrentPagePos = page;
  if (CPDView* sorter = GetSortView()) sorter->HandleCommand(kSortViewSelect, static_cast<unsigned long>(m_nCurrentPagePos));
  SynchronizeZoomFocusWithCurrent(page);
  // When synchronized this enters ChangeFocusPage, which does not come back here because both
  // positions are equal by then.
  SynchronizeFocusWithCurrent();
  // The viewer lays the page out again, which also has the page view
  // redrawn: nothing else tells it that the page moved.
  if (PDDocHost* app = GetApp()) app->OnUpdatePageLayout(GetDocID());
  if (playSteps != 0) HandleAnimatingStep(page);
  if (IsPresenter()) NotifyViews(nullptr, kNotifyCurrentChanged, static_cast<unsigned long>(page));
  m_oZoom.SetOrgX(0);
  m_oZoom.SetOrgY(0);
  if (PDDocHost* app = GetApp()) app->OnCurrentPageChanged(*this);
  OnPageActive();
}

// The page being left, when it is still the page held. A caller that has
// already loaded the next page retired the one it replaced, and
// deactivated it then; loading it again here would throw away the page
// just loaded (its builds and time line with it).
CPDWbPage* CPDDocument::HeldFocusPage() {
  // Picks the position as GetFocusPage does but loads nothing: a mismatch gives nullptr, which
  // OnPageInactive ignores.
  const int pos = m_nSynchronize != 0 ? m_nCurrentPagePos : m_nFocusPagePos;
  if (pos < 0) return m_pInfoPage;
  return pos == GetCurrentPageNo() ? m_pCurrentPage : nullptr;
}

// The offset item is marked whether or not the page has a node, but the node is told only when
// this document is the active one. OnPageInactive makes no such test.
void CPDDocument::OnPageActive() {
  if (IsBackgroundMode()) return;
  const long number = GetCurrentPageNo();
  if (number == -2 || (number == 0xFFFF && GetDocID() == 0x10000)) return;
  tagPDPageOffsetItem* item = GetPageOffsetItem(number);
  if (item != nullptr) item->bActivated = 1;
  CPDNodeBase* node = FindChildNode(static_cast<unsigned long>(number));
  if (item != nullptr) item->bHasNode = node != nullptr ? 1 : 0;
  if (node != nullptr && PDGetActiveDoc().document == static_cast<CPDDoc*>(this)) node->OnActive();
}

void CPDDocument::OnPageInactive(CPDWbPage* page) {
  if (IsBackgroundMode() || page == nullptr || page->GetPageNo() == CPDWbPage::kNoPageNo) return;
  if (CPDNodeBase* node = FindChildNode(static_cast<unsigned long>(page->GetPageNo()))) node->OnInactive();
}

void CPDDocument::ChangeFocusPage(int page) {
  NotifyViews(nullptr, kNotifyFocusChanging, static_cast<unsigned long>(page));
  m_nFocusPagePos = page;
  SynchronizeCurrentWithFocus();
  SynchronizeZoomCurrentWithFocus(page);
  if (PDDocHost* app = GetApp()) app->OnUpdatePageLayout(GetDocID());
}

void CPDDocument::SynchronizeCurrentWithFocus() {
  if (m_nSynchronize == 0 || m_nCurrentPagePos == m_nFocusPagePos) return;
  m_nLastViewedSlide = m_nCurrentPagePos;
  ChangeCurrentPage(m_nFocusPagePos, 1);
}

void CPDDocument::SynchronizeFocusWithCurrent() {
  if (m_nSynchronize == 0 || m_nCurrentPagePos == m_nFocusPagePos) return;
  ChangeFocusPage(m_nCurrentPagePos);
}

// Moves the positions without loading, laying out or activating a page. The high word picks the
// form: 0x00000005 asks for page 5, while 0x00010000 asks for the page after the focus page, with
// the low word as param.
void CPDDocument::ChangeCurrentPageInBackground(unsigned long request) {
  long target;
  if ((request >> 16) != 0) {
    target = CalcNewPagePos(m_nFocusPagePos, kCmdNext, request & 0xFFFF);
    if (target < 0) return;
  } else {
    target = static_cast<long>(request & 0xFFFF);
    // A page the document does not have cannot be shown.
    if (static_cast<unsigned long>(target) >= GetPageCount()) return;
  }
  if (target == m_nFocusPagePos) return;
  if (IsPresenter()) {
    // The record lives on the stack, so a view that needs it later has to copy it during the
    // notification.
    tagPDBackgroundPage record{static_cast<uint32_t>(GetDocID()), static_cast<uint32_t>(target)};
    NotifyViews(nullptr, kNotifyBackgroundPage, reinterpret_cast<unsigned long>(&record));
  }
  m_nFocusPagePos = static_cast<int32_t>(target);
  if (m_nSynchronize != 0 && m_nCurrentPagePos != m_nFocusPagePos) m_nCurrentPagePos = m_nFocusPagePos;
}

// ---- page zoom -----------------------------------------------------------------

void CPDDocument::SynchronizeZoomCurrentWithFocus(long page) {
  if (m_nSynchronize == 0) return;
  // Writes only on a difference: ChangeCurrentPageZoom calls back into
  // SynchronizeZoomFocusWithCurrent, where equal factors end the exchange.
  const float focus = GetFocusPageZoomContext(page)->GetZoomFactor();
  if (GetCurrentPageZoomContext(page)->GetZoomFactor() != focus) ChangeCurrentPageZoom(page, focus);
}

void CPDDocument::SynchronizeZoomFocusWithCurrent(long page) {
  if (page < 0 || m_nSynchronize == 0) return;
  const float current = GetCurrentPageZoomContext(page)->GetZoomFactor();
  if (GetFocusPageZoomContext(page)->GetZoomFactor() != current) ChangeFocusPageZoom(page, current);
}

bool CPDDocument::HandleChangeFocusZoomCmd(long page, unsigned long command) {
  double z = GetFocusPageZoomContext(page)->GetZoomFactor();
  if (command == 10112) {
    z /= 1.2;
  } else if (command == 10111) {
    z *= 1.2;
  } else {
    return false;
  }
  // Positive zooms are held between 0.25 and 4: 3.5 times 1.2 is 4.2 and becomes 4. At a limit
  // nothing changes, yet the command still counts as handled.
  if (z > 0) z = std::clamp(z, 0.25, 4.0);
  if (static_cast<double>(GetFocusPageZoomContext(page)->GetZoomFactor()) != z) ChangeFocusPageZoom(page, z);
  return true;
}

void CPDDocument::ChangeFocusPageZoom(long page, double zoom) {
  if (!std::isfinite(zoom) || page < 0 || page > 0xFFFF) return;
  // GetPage may have to load the page, which clears undo and redo and can replace the page held.
  CPDWbPage* p = GetPage(static_cast<unsigned short>(page), 0);
  if (p == nullptr) return;
  CPDZoomContext* ctx = GetFocusPageZoomContext(page);
  if (static_cast<double>(ctx->GetZoomFactor()) == zoom) return;
  ctx->SetZoomFactor(static_cast<float>(zoom));
  NotifyViews(nullptr, kNotifyFocusZoom, reinterpret_cast<unsigned long>(p));
  SynchronizeZoomCurrentWithFocus(page);
}

void CPDDocument::ChangeCurrentPageZoom(long page, double zoom) {
  if (!std::isfinite(zoom) || page < 0 || page > 0xFFFF) return;
  CPDWbPage* p = GetPage(static_cast<unsigned short>(page), 0);
  if (p == nullptr) return;
  // A negative zoom names a fit mode: -2 calls SetFit(2). Zero or more is a plain factor, and
  // storing it sets the fit mode to 0.
  if (zoom < 0) {
    // Fit modes are small numbers; one beyond a long names none.
    if (-zoom > 0x7FFFFFFF) return;
    SetFit(static_cast<long>(-zoom));
  } else {
    CPDZoomContext* ctx = GetCurrentPageZoomContext(page);
    if (static_cast<double>(ctx->GetZoomFactor()) == zoom) return;
    SetFit(0);
    ctx->SetZoomFactor(static_cast<float>(zoom));
  }
  NotifyViews(nullptr, kNotifyCurrentZoom, reinterpret_cast<unsigned long>(p));
  SynchronizeZoomFocusWithCurrent(page);
}

// ---- document zoom -------------------------------------------------------------

bool CPDDocument::HandleDocZoomIn() {
  SetDocZoomFactor(GetDocZoomFactor() * 1.2);
  return OnDocZoomContextChanged();
}

bool CPDDocument::HandleDocZoomOut() {
  SetDocZoomFactor(GetDocZoomFactor() / 1.2);
  return OnDocZoomContextChanged();
}

bool CPDDocument::OnDocZoomContextChanged() {
  NotifyViews(nullptr, 10023, 0);
  return true;
}

void CPDDocument::SynchronizeViewport(long /*page*/, long x, long y, double zoom) {
  // A page with embedded objects keeps its own viewport.
  if (m_pCurrentPage != nullptr && m_pCurrentPage->HasHMFEmbeddedObject()) return;
  m_oZoom.SetOrgX(x);
  m_oZoom.SetOrgY(y);
  SetDocZoomFactor(zoom);
  OnDocZoomContextChanged();
}

// ---- slide status --------------------------------------------------------------

bool CPDDocument::IsPageHidden(long index) const {
  // Hidden means exactly 0, while the slide searches above accept exactly 1 as shown; another
  // value is neither. An index outside the list counts as not hidden.
  return index >= 0 && static_cast<size_t>(index) < m_slideStatus.size() &&
         m_slideStatus[static_cast<size_t>(index)] == 0;
}

bool CPDDocument::HasHideSlides() const {
  return std::find(m_slideStatus.begin(), m_slideStatus.end(), 0u) != m_slideStatus.end();
}

// Replaces the whole list: slideCount 5, slides 1 and 3 and status 0 give 1,0,1,0,1. Numbers past
// the end are skipped, and a null list changes nothing. m_shownPages and the counts behind
// IsPPTType are not updated.
bool CPDDocument::SetSlideStatus(unsigned long slideCount, const uint16_t* slides,
                                 unsigned long listCount, uint32_t status) {
  if (slides == nullptr) return true;
  m_slideStatus.assign(slideCount, 1);
  for (unsigned long k = 0; k < listCount; ++k) {
    if (slides[k] < slideCount) m_slideStatus[slides[k]] = status;
  }
  return true;
}

bool CPDDocument::SetAllSlides(unsigned long slideCount, uint32_t status) {
  if (m_slideStatus.size() == GetPageCount() && slideCount == GetPageCount()) {
    std::fill(m_slideStatus.begin(), m_slideStatus.end(), status);
  } else {
    m_slideStatus.assign(slideCount, status);
  }
  return true;
}

// On success the caller owns record.pSlides and must free it with delete[]. Statuses 1,0,1,0 give
// wRecordCount 2 and the list 1,3; with nothing hidden no list is allocated.
bool CPDDocument::GetAllSlideStatus(tagDVSlideStatusPdu& record) {
  record = tagDVSlideStatusPdu{};
  record.dwDocID = static_cast<uint32_t>(GetDocID());
  record.wSlideCount = static_cast<uint16_t>(GetPageCount());
  const size_t hidden = static_cast<size_t>(std::count(m_slideStatus.begin(), m_slideStatus.end(), 0u));
  if (hidden == 0) return true;
  if (hidden > 0xFFFF) return false;
  record.pSlides = new (std::nothrow) uint16_t[hidden];
  // Without the list no status goes out: a count of 0 would show every slide.
  if (record.pSlides == nullptr) return false;
  for (size_t j = 0; j < m_slideStatus.size(); ++j) {
    if (m_slideStatus[j] == 0) record.pSlides[record.wRecordCount++] = static_cast<uint16_t>(j);
  }
  return true;
}

void CPDDocument::EndImportFile() {
  m_bImporting = 0;
  m_oRuntimeFont.FFSetupFont();
  m_oRuntimeFont.DeletePfr();
  if (!IsPresentation() || !IsCanSendSlideStatus() || !HasHideSlides()) return;
  tagDVSlideStatusPdu record;
  // The list is freed right after this call, so views must copy what they keep.
  if (GetAllSlideStatus(record)) NotifyViews(nullptr, 10360, reinterpret_cast<unsigned long>(&record));
  delete[] record.pSlides;
}

// ---- quick-start forwarding --------------------------------------------------------

bool CPDDocument::QsSetProperty(unsigned short page, const wchar_t* name, PDQsOption option, void* value) {
  // May load the page first; false covers a missing page as well as a refusal by the page itself.
  CPDWbPage* p = GetPage(page, 0);
  return p != nullptr && p->QsSetProperty(name, option, value);
}

bool CPDDocument::QsGetProperty(unsigned short page, const wchar_t* name, PDQsOption option, void* out) {
  CPDWbPage* p = GetPage(page, 0);
  return p != nullptr && p->QsGetProperty(name, option, out);
}

// True reports a changed frame, so an identical rectangle gives false just like a null one.
bool CPDDocument::QsSetFrameSize(const tagPDRect* rect) {
  if (rect == nullptr) return false;
  const tagPDRect& r = m_rcQsFrame;
  if (r.left == rect->left && r.top == rect->top && r.right == rect->right && r.bottom == rect->bottom) return false;
  m_rcQsFrame = *rect;
  return true;
}

void CPDDocument::OnWbViewChange() {
  PDDocHost* app = GetApp();
  OnSetParent(app != nullptr ? reinterpret_cast<uintptr_t>(app->GetValidWbHWnd()) : 0);
  OnSize();
}
