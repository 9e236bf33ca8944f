/*
 * Builds a progress panel once as a fixed tree of views and then updates it from the importer's
 * calls. The controller owns the backdrop and keeps plain pointers to the views inside it, which
 * live as long as the backdrop does. Progress values switch the bar out of its indeterminate state
 * first. incrementBy also runs the event loop, so input handlers can run before it returns.
 */
#include "documentshare/pdui/pd_loading_indicator.h"

#include "documentshare/pdui/pd_advance_format.h"
#include "documentshare/pdui/pd_file_types.h"
#include "documentshare/pdui/pd_localizable.h"
#include "documentshare/pdui/pd_ui_images.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/context.h"
#include "platform/gfx/paint.h"
#include "platform/ui/input_events.h"

using GRect = platform::gfx::Rect;

void PDLoadingIndicatorBackgroundView::Draw(platform::gfx::Context& context, const GRect&) {
  const GRect b = bounds();
  platform::gfx::Gradient g;
  g.stops = {{0, platform::gfx::Color{0.9, 0.9, 0.9, 1}}, {1, platform::gfx::Color{0.7, 0.7, 0.7, 1}}};
  context.Save();
  context.ClipToRect(b);
  // Top to bottom (this view is flipped: y grows downwards).
  context.DrawLinearGradient(g, {b.x(), b.min_y()}, {b.x(), b.max_y()});
  context.Restore();
  // Centring again at each draw lets the content follow size changes of the views above without a
  // separate resize hook.
  PlaceContent();
}

void PDLoadingIndicatorBackgroundView::PlaceContent() {
  // Until the backdrop sits two levels deep there is no frame to centre in, so the content stays
  // where it is.
  if (!contentView || !superview() || !superview()->superview()) return;
  const GRect grand = superview()->superview()->frame();
  const GRect own = contentView->frame();
  // A 360 x 120 content in an 800 x 600 frame goes to x (800 - 360) / 2 = 220 and y 300 - 60 =
  // 240.
  const platform::gfx::Point origin{(grand.width() - own.width()) / 2, grand.height() / 2 - own.height() / 2};
  // This runs inside Draw, so a content view already in place is not moved again.
  if (origin.x != own.x() || origin.y != own.y()) contentView->SetFrameOrigin(origin);
}

PDLoadingIndicatorController::PDLoadingIndicatorController()
    : m_pView(std::make_unique<PDLoadingIndicatorBackgroundView>(GRect(0, 0, 400, 300))) {
  m_pView->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  m_pContainer = m_pView->AddSubview(std::make_unique<platform::ui::View>(GRect(0, 0, 360, 120)));
  m_pView->contentView = m_pContainer;
  m_pBed = m_pContainer->AddSubview(std::make_unique<platform::ui::View>(GRect(0, 0, 360, 120)));
  m_pFileTypeImage = static_cast<platform::ui::ImageView*>(
      m_pContainer->AddSubview(std::make_unique<platform::ui::ImageView>(GRect(10, 10, 48, 48))));
  m_pFileName = static_cast<platform::ui::Label*>(
      m_pContainer->AddSubview(std::make_unique<platform::ui::Label>(GRect(70, 14, 280, 20))));
  m_pStatus = static_cast<platform::ui::Label*>(
      m_pContainer->AddSubview(std::make_unique<platform::ui::Label>(GRect(70, 38, 280, 20))));
  m_pProgress = static_cast<platform::ui::ProgressBar*>(
      m_pContainer->AddSubview(std::make_unique<platform::ui::ProgressBar>(GRect(10, 80, 340, 12))));
  awakeFromNib();
}

PDLoadingIndicatorController::~PDLoadingIndicatorController() {
  // The bar is stopped while it still exists, and the backdrop leaves its superview before m_pView
  // frees it.
  m_pProgress->StopAnimation();
  m_pView->RemoveFromSuperview();
}

void PDLoadingIndicatorController::awakeFromNib() {
  m_pProgress->SetUsesThreadedAnimation(false);
  m_pStatus->SetStringValue(pdui::Localized("Loading file..."));
}

void PDLoadingIndicatorController::setFileTypeImageWithExtension(const std::string& ext) {
  // The lookup takes a file name, so a stem is put in front: "pdf" is looked up as "file.pdf".
  m_picture = PDFileTypePictureName("file." + ext);
  m_pFileTypeImage->SetImage(PDImageNamed(m_picture));
}

void PDLoadingIndicatorController::setIndeterminate(bool on) {
  m_pProgress->SetIndeterminate(on);
  if (on) m_pProgress->StartAnimation();
  else m_pProgress->StopAnimation();
}

void PDLoadingIndicatorController::setMaxValue(double max) { m_pProgress->SetMaxValue(max); }

void PDLoadingIndicatorController::MakeDeterminate() {
  // A bar that is already determinate is left alone, so this can run at each step.
  if (!m_pProgress->IsIndeterminate()) return;
  m_pProgress->SetIndeterminate(false);
  m_pProgress->StopAnimation();
}

void PDLoadingIndicatorController::setImportProgress(double value) {
  MakeDeterminate();
  m_pProgress->SetValue(value);
}

void PDLoadingIndicatorController::incrementBy(double delta) {
  MakeDeterminate();
  m_pProgress->IncrementBy(delta);
  continueEventLoop();
}

void PDLoadingIndicatorController::continueEventLoop() {
  platform::RunLoop& loop = platform::RunLoop::Current();
  for (;;) {
    // The input counter is compared across one 100 ms slice: if it moved, another slice follows,
    // and the first slice without input ends the loop.
    const uint64_t before = platform::ui::InputEventsDispatched();
    loop.RunFor(std::chrono::milliseconds(100), platform::RunLoopMode::kDefault);
    if (platform::ui::InputEventsDispatched() == before) break;
  }
}

void PDLoadingIndicatorController::setFileName(const std::string& path) {
  m_pFileName->SetStringValue(PDPathLastComponent(path));
  const std::string name = PDPathLastComponent(path);
  const size_t dot = name.rfind('.');
  // Only the text after the last dot counts: "a.tar.gz" gives "gz", while a name without a dot or
  // ending in one gives an empty extension.
  setFileTypeImageWithExtension(dot == std::string::npos ? std::string() : name.substr(dot + 1));
}

void PDLoadingIndicatorController::setLoadStatus(const std::string& text) { m_pStatus->SetStringValue(text); }
