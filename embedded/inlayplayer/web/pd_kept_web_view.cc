/*
 * Holds at most one hidden page, the key it is found by and a timer that ends its stay. Keep
 * replaces what was held and starts the timer; Take and the timer both finish through Drop, which
 * empties the record for reuse.
 */
#include "embedded/inlayplayer/web/pd_kept_web_view.h"

#include <utility>

struct CPDKeptWebView::Kept {
  std::unique_ptr<CPDWebView> view;
  std::string key;
  std::string detail;
  platform::RunLoop* loop = nullptr;
  platform::RunLoop::TimerId drop = 0;
};

void CPDKeptWebView::Keep(std::unique_ptr<CPDWebView> view, std::string key, std::string detail) {
  // Comes first so that the earlier page's timer is cancelled and cannot close the new page early.
  Drop();
  if (!view) return;
  if (kept_ == nullptr) kept_ = new Kept;
  view->SetHidden(true);
  kept_->view = std::move(view);
  kept_->key = std::move(key);
  kept_->detail = std::move(detail);
  kept_->loop = &platform::RunLoop::Current();
  kept_->drop = kept_->loop->AddTimer(kKeepFor, std::chrono::milliseconds(0), [this] {
    kept_->drop = 0;
    Drop();
  });
}

CPDWebView* CPDKeptWebView::view() const {
  if (kept_ == nullptr || !kept_->view || kept_->loop != &platform::RunLoop::Current() || kept_->view->isClosed())
    return nullptr;
  return kept_->view.get();
}

const std::string& CPDKeptWebView::key() const {
  static const std::string none;
  return kept_ != nullptr ? kept_->key : none;
}

const std::string& CPDKeptWebView::detail() const {
  static const std::string none;
  return kept_ != nullptr ? kept_->detail : none;
}

std::unique_ptr<CPDWebView> CPDKeptWebView::Take() {
  if (view() == nullptr) return nullptr;
  // Moved out before Drop, which then finds no view to close and only cancels the timer and clears
  // the record.
  std::unique_ptr<CPDWebView> view = std::move(kept_->view);
  Drop();
  view->SetHidden(false);
  return view;
}

void CPDKeptWebView::Drop() {
  if (kept_ == nullptr) return;
  // The id is good only on the loop that issued it; when another loop is current, the stored
  // pointer is compared but not followed.
  if (kept_->drop != 0 && kept_->loop == &platform::RunLoop::Current()) kept_->loop->CancelTimer(kept_->drop);
  kept_->drop = 0;
  kept_->loop = nullptr;
  kept_->key.clear();
  kept_->detail.clear();
  if (std::unique_ptr<CPDWebView> view = std::move(kept_->view)) view->close();
}
