/*
 * Places a web page in a host view and passes addresses to it. initWithFrame creates the window
 * controller, and until then the other methods do nothing or report failure. An address comes
 * either from AttachMovieFromFileURL, which also posts it as a notification, or from
 * SetWebURLFromPresenter, which doesn't. m_rcFrame keeps the normal place in the host view, so
 * that ReAttachMovieView can restore it after full screen.
 */
#include "embedded/inlayplayer/web/web_ctrl_view.h"

#include <cwchar>

#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/web/pd_web_container.h"
#include "platform/base/encoding.h"
#include "platform/base/notification_center.h"
#include "platform/ui/view.h"

namespace {

// Rect holds edges, the result origin and size: left 10, top 20, right 110, bottom 70 becomes (10,
// 20, 100, 50).
platform::gfx::Rect FromMacRect(const Rect& r) {
  return platform::gfx::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The extension of an address, from its last '.'.
std::wstring ExtensionOf(const std::string& url) {
  // The whole address is searched and the dot is kept: "a.b/clip.mp4" gives ".mp4", but "a.b/page"
  // gives ".b/page". No dot, or a failed conversion, gives an empty text.
  const size_t dot = url.rfind('.');
  if (dot == std::string::npos) return {};
  std::wstring wide;
  if (!platform::text::Utf8ToWide(url.substr(dot), wide)) return {};
  return wide;
}

}  // namespace

CWebCtrlView::CWebCtrlView() {
  m_bMovieReady = false;
  m_pSuperView = nullptr;
}

CWebCtrlView::~CWebCtrlView() {
  if (m_pWebControl) {
    // The container view may outlast this object's last steps, so its pointer back is cleared
    // before the page is detached.
    if (auto* view = m_pWebControl->WebContainerView()) view->SetPDWebCtrlView(nullptr);
    // A loaded page is kept for the next player of its address.
    m_pWebControl->UnAttachKeepingPage();
  }
}

void CWebCtrlView::ApplyFrame(const platform::gfx::Rect& frame) {
  m_rcFrame = frame;
  if (!m_pWebControl) return;
  CPDWebContainerView* view = m_pWebControl->WebContainerView();
  view->SetFrame(frame);
  // The web view sits inside the container, so only the size carries over: (20, 30, 400, 300)
  // gives it (0, 0, 400, 300).
  view->WebView()->SetFrame(platform::gfx::Rect(0, 0, frame.width(), frame.height()));
}

void CWebCtrlView::initWithFrame(platform::ui::View* superView, Rect frame) {
  m_rcFrame = FromMacRect(frame);
  m_pWebControl = std::make_unique<CPDWebContainerControl>();
  m_pWebControl->AttachPDWebContainer_withFrame(superView, m_rcFrame);
  m_pSuperView = superView;
  // Tells the sink that there is no address yet; once one is set, the report carries it with true.
  if (m_pBrowserSink != nullptr) m_pBrowserSink->OnNavigateComplete(nullptr, false);
}

void CWebCtrlView::setContainerFrame(Rect rect) {
  platform::gfx::Rect frame(0, 0, 1, 1);
  if (m_pSuperView != nullptr) frame = m_pSuperView->bounds();
  if (!m_pWebControl) return;
  // One positive side is enough for rect to be used. With neither, the container fills the super
  // view, or gets 1 by 1 without one.
  if (rect.right - rect.left > 0 || rect.bottom - rect.top > 0) frame = FromMacRect(rect);
  ApplyFrame(frame);
}

// True as soon as the controller exists, with or without a page.
bool CWebCtrlView::IsMovieReady() { return m_pWebControl != nullptr; }

bool CWebCtrlView::AttachMovieFromFileURL(const char* url) {
  if (url == nullptr || !m_pWebControl) return false;
  m_pWebControl->SetWebURL(url);
  m_pWebControl->WebContainerView()->SetPDWebCtrlView(this);
  // SetWebURL returns nothing, so true means that the address was handed over, not that the page
  // loaded. The sink and the notification get the text as passed in.
  if (m_pBrowserSink != nullptr) m_pBrowserSink->OnNavigateComplete(url, true);
  platform::Notification n;
  n.name = kPDChangeWebURLNOtification;
  n.values[kPDWebURLObjectKey] = std::string(url);
  platform::NotificationCenter::Default().Post(n);
  return true;
}

void CWebCtrlView::SetWebURLFromPresenter(const char* url) {
  if (url == nullptr || !m_pWebControl) return;
  m_pWebControl->SetWebURL(url);
  m_pWebControl->WebContainerView()->SetPDWebCtrlView(this);
  if (m_pBrowserSink != nullptr) m_pBrowserSink->OnNavigateComplete(url, true);
}

void CWebCtrlView::ReAttachMovieView(platform::ui::View* view, bool fullScreen) {
  if (!m_pWebControl) return;
  CPDWebContainerView* container = m_pWebControl->WebContainerView();
  // While the container moves and changes size it has no player to call; the pointer is set again
  // once both frames are in place.
  container->SetPDWebCtrlView(nullptr);
  if (container->superview() != view) {
    if (container->superview() != nullptr) container->RemoveFromSuperview();
    if (view != nullptr) view->AddSubview(container);
    m_pSuperView = view;
  }
  if (fullScreen) {
    const platform::gfx::Rect full = view != nullptr ? view->frame() : platform::gfx::Rect();
    // m_rcFrame is left alone here, which is what lets the other branch bring back the normal
    // frame.
    container->SetFrame(full);
    container->WebView()->SetFrame(full);
  } else {
    container->SetFrame(m_rcFrame);
    container->WebView()->SetFrame(platform::gfx::Rect(0, 0, m_rcFrame.width(), m_rcFrame.height()));
  }
  container->SetPDWebCtrlView(this);
  const std::string& url = m_pWebControl->webURL();
  if (!url.empty()) {
    const std::wstring ext = ExtensionOf(url);
    // Null reloads the kept address. Only addresses with a supported media extension are reloaded
    // after the move; other pages go on as they are.
    if (IsSupportMediaFormat(ext.c_str())) m_pWebControl->SetWebURL(nullptr);
  }
}

void CWebCtrlView::LayoutToFitMovie() {
  if (!m_pWebControl) return;
  CPDWebContainerView* container = m_pWebControl->WebContainerView();
  // Works from the container's present bounds, so it also fits a size that didn't come through
  // ApplyFrame.
  const platform::gfx::Rect b = container->bounds();
  container->WebView()->SetFrame(platform::gfx::Rect(0, 0, b.width(), b.height()));
  container->LayOut();
  container->SetNeedsDisplay();
}

void CWebCtrlView::LayoutToFullMovie() { LayoutToFitMovie(); }

// Never signals a missing address by an empty text: the localized "unknown" stands in for it.
std::string CWebCtrlView::GetMoviePath() {
  if (m_pWebControl && !m_pWebControl->webURL().empty()) return m_pWebControl->webURL();
  return InlayLocalized("unknown");
}
