// The loading indicator that covers the page canvas while a document is
// imported or converted: the file's name and type picture, a status line
// and a progress bar the engine advances step by step. Each step lets the
// run loop handle what the user does meanwhile (continueEventLoop), since
// the engine imports on the main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/view.h"

// The indicator's backdrop: a grey gradient over the whole canvas with the
// content centred in the visible part (the canvas's scroll view).
class PDLoadingIndicatorBackgroundView : public platform::ui::View {
 public:
  using View::View;
  platform::ui::View* contentView = nullptr;
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  // Centres contentView across the view two levels up and in its visible
  // height, keeping its size.
  void PlaceContent();
};

class PDLoadingIndicatorController {
 public:
  PDLoadingIndicatorController();  // init: builds the view tree
  ~PDLoadingIndicatorController();
  PDLoadingIndicatorController(const PDLoadingIndicatorController&) = delete;
  PDLoadingIndicatorController& operator=(const PDLoadingIndicatorController&) = delete;

  void awakeFromNib();
  // The controller's view (the backdrop); the controller owns it.
  PDLoadingIndicatorBackgroundView* view() const { return m_pView.get(); }
  void setFileTypeImageWithExtension(const std::string& ext);
  void setIndeterminate(bool on);
  void setMaxValue(double max);
  void setImportProgress(double value);
  void incrementBy(double delta);
  // Runs the loop in the default mode while input events keep coming, until
  // 0.1 s pass without one.
  void continueEventLoop();
  void setFileName(const std::string& path);
  void setLoadStatus(const std::string& text);

  platform::ui::View* containerView() const { return m_pContainer; }
  platform::ui::ImageView* fileTypeImageView() const { return m_pFileTypeImage; }
  platform::ui::Label* fileNameLabel() const { return m_pFileName; }
  platform::ui::ProgressBar* loadingProgressIndicator() const { return m_pProgress; }
  platform::ui::Label* loadingStatusLabel() const { return m_pStatus; }
  platform::ui::View* bedView() const { return m_pBed; }
  // The picture name last chosen for the file.
  const std::string& FileTypePicture() const { return m_picture; }

 private:
  void MakeDeterminate();
  std::unique_ptr<PDLoadingIndicatorBackgroundView> m_pView;
  platform::ui::View* m_pContainer = nullptr;
  platform::ui::ImageView* m_pFileTypeImage = nullptr;
  platform::ui::Label* m_pFileName = nullptr;
  platform::ui::ProgressBar* m_pProgress = nullptr;
  platform::ui::Label* m_pStatus = nullptr;
  platform::ui::View* m_pBed = nullptr;
  std::string m_picture;
};
