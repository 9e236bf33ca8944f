#include "embedded/inlayplayer/web/pd_web_view.h"

namespace {

class BlankEngine : public CPDWebEngine {
 public:
  void LoadRequest(const std::string&) override {}
  void StopLoading() override {}
  void Close() override {}
};

CPDWebEngineFactory& Factory() {
  static CPDWebEngineFactory factory;
  return factory;
}

std::unique_ptr<CPDWebEngine> MakeEngine(CPDWebView& view) {
  if (Factory()) {
    if (auto engine = Factory()(view)) return engine;
  }
  return std::make_unique<BlankEngine>();
}

}  // namespace

void SetWebEngineFactoryForTesting(CPDWebEngineFactory factory) { Factory() = std::move(factory); }

CPDWebView::CPDWebView() : engine_(MakeEngine(*this)) {}
CPDWebView::CPDWebView(const platform::gfx::Rect& frame) : View(frame), engine_(MakeEngine(*this)) {}

CPDWebView::~CPDWebView() {
  if (!closed_) engine_->Close();
}

void CPDWebView::mainFrameLoadRequest(const std::string& url) {
  if (closed_) return;
  main_frame_url_ = url;
  engine_->LoadRequest(url);
}

void CPDWebView::stopLoading() {
  if (!closed_) engine_->StopLoading();
}

void CPDWebView::close() {
  if (closed_) return;
  engine_->StopLoading();
  engine_->Close();
  closed_ = true;
}

std::string CPDWebView::pageData() { return closed_ ? std::string() : engine_->PageData(); }
