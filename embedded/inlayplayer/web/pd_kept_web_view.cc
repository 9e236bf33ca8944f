#include "embedded/inlayplayer/web/pd_kept_web_view.h"

#include <utility>

void CPDKeptWebView::Keep(std::unique_ptr<CPDWebView> view, std::string key, std::string detail) {
  Drop();
  if (!view) return;
  view->SetHidden(true);
  view_ = std::move(view);
  key_ = std::move(key);
  detail_ = std::move(detail);
  loop_ = &platform::RunLoop::Current();
  drop_ = loop_->AddTimer(kKeepFor, std::chrono::milliseconds(0), [this] {
    drop_ = 0;
    Drop();
  });
}

CPDWebView* CPDKeptWebView::view() const {
  if (!view_ || loop_ != &platform::RunLoop::Current() || view_->isClosed()) return nullptr;
  return view_.get();
}

std::unique_ptr<CPDWebView> CPDKeptWebView::Take() {
  if (view() == nullptr) return nullptr;
  if (drop_ != 0) loop_->CancelTimer(drop_);
  drop_ = 0;
  loop_ = nullptr;
  key_.clear();
  detail_.clear();
  view_->SetHidden(false);
  return std::move(view_);
}

void CPDKeptWebView::Drop() {
  if (drop_ != 0 && loop_ == &platform::RunLoop::Current()) loop_->CancelTimer(drop_);
  drop_ = 0;
  loop_ = nullptr;
  key_.clear();
  detail_.clear();
  if (std::unique_ptr<CPDWebView> view = std::move(view_)) view->close();
}
