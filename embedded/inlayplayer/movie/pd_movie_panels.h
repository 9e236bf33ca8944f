// The windows the movie strip's buttons open: the property panel, the
// attendee statistics with one bar row per status, and the borderless
// full-screen window that Escape or "PDExitHMFFullScreen" ends. Panels
// are windows of platform/ui; their interface files become code. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "embedded/inlayplayer/player_base.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class CPDMovieContainerView;

// Posted to end full-screen play.
inline constexpr char kPDExitHMFFullScreen[] = "PDExitHMFFullScreen";

// "%.1f %@" of the size with a unit from "byte"/"bytes" to "TB": divided by
// 1024 while at least 1000.
std::string reduceBytes(unsigned long bytes);
// One statistics row: count and total padded to the total's digits, two
// blanks, the localized "attendees".
std::string GetDisplayString(int count, int total);

// The rows of the attendee window from the player's statistics:
// downloading, not viewing, not playing, network, not in sync.
struct AttendeeRows {
  int count[5] = {};
  int total = 0;
};
AttendeeRows AttendeeRowsFrom(const tagStatisticStatus& s);

// Whether the menu bar shows. There is no menu bar to hide here; the flag
// keeps what full-screen play saved and restores.
bool IsMenuBarVisible();
void SetMenuBarVisible(bool visible);

class CPDAttendeeStatusView : public platform::ui::View {
 public:
  using View::View;
  void setStatusValue(int count, int total) {
    m_nSubNumber = count;
    m_nTotalNumber = total;
    SetNeedsDisplay();
  }
  int count() const { return m_nSubNumber; }
  int total() const { return m_nTotalNumber; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;

 private:
  int32_t m_nTotalNumber = 0;
  int32_t m_nSubNumber = 0;
};

// The five statistics rows, each under its caption, and OK, which closes
// the window.
class CPDMovieAttendee {
 public:
  CPDMovieAttendee();
  void SetRows(const AttendeeRows& rows);
  CPDAttendeeStatusView* Row(int i) const { return rows_[i]; }
  platform::ui::Button* OkButton() const { return m_pOKBtn; }
  platform::ui::Window& window() { return *window_; }
  void Show() { window_->Show(); }
  void OnOK() { window_->Hide(); }
  bool IsVisible() const { return window_->IsVisible(); }

 private:
  std::unique_ptr<platform::ui::Window> window_;
  CPDAttendeeStatusView* rows_[5] = {};
  platform::ui::Button* m_pOKBtn = nullptr;  // owned by the content view
};

// The panel of a file's title, location, format, duration and size, with
// OK and Cancel, which close it.
class CPDMovieProperty {
 public:
  CPDMovieProperty();
  void SetWindowTitle(const std::string& t) { window_->SetTitle(t); }
  void SetSessionTitle(const std::string& t) { m_pSessionTxt->SetStringValue(t); }
  void SetTitle(const std::string& t) { m_pTitleTxt->SetStringValue(t); }
  void SetLocation(const std::string& t) { m_pLocationTxt->SetStringValue(t); }
  void SetFormat(const std::string& t) { m_pFormatTxt->SetStringValue(t); }
  void SetDuration(const std::string& t) { m_pDurationTxt->SetStringValue(t); }
  void SetSize(const std::string& t) { m_pSizeTxt->SetStringValue(t); }
  void Show() { window_->Show(); }
  void OnOK() { window_->Hide(); }
  void OnCancel() { window_->Hide(); }
  bool IsVisible() const { return window_->IsVisible(); }
  platform::ui::Window& window() { return *window_; }
  const std::string& session() const { return m_pSessionTxt->StringValue(); }
  const std::string& title() const { return m_pTitleTxt->StringValue(); }
  const std::string& location() const { return m_pLocationTxt->StringValue(); }
  const std::string& format() const { return m_pFormatTxt->StringValue(); }
  const std::string& duration() const { return m_pDurationTxt->StringValue(); }
  const std::string& size() const { return m_pSizeTxt->StringValue(); }
  platform::ui::Button* OkButton() const { return m_pOkBtn; }
  platform::ui::Button* CancelButton() const { return m_pCancelBtn; }
  platform::ui::Label* TitleField() const { return m_pTitleTxt; }

 private:
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::Label* m_pSessionTxt = nullptr;
  platform::ui::Label* m_pTitleTxt = nullptr;
  platform::ui::Label* m_pLocationTxt = nullptr;
  platform::ui::Label* m_pFormatTxt = nullptr;
  platform::ui::Label* m_pDurationTxt = nullptr;
  platform::ui::Label* m_pSizeTxt = nullptr;
  platform::ui::Button* m_pOkBtn = nullptr;
  platform::ui::Button* m_pCancelBtn = nullptr;
};

// Lays the rows of a property panel out in its window: a caption and a
// value field each, then OK and Cancel at the bottom right. The fields
// and buttons it makes are owned by the window.
struct PropertyPanelLayout {
  explicit PropertyPanelLayout(platform::ui::Window& window) : window(window) {}
  platform::ui::Label* AddHeading();
  platform::ui::Label* AddRow(const std::string& caption);
  // Both close the window.
  void AddButtons(platform::ui::Button** ok, platform::ui::Button** cancel);
  platform::ui::Window& window;
  double y = 16;
};

// The volume pop-up: a borderless 22 × 90 panel with one slider; a chosen
// value goes to the container view, which closes the panel.
class CPDMovieVolume {
 public:
  CPDMovieVolume();
  void SetVolumeValue(double v) { m_pVolume->SetValue(v); }
  double VolumeValue() const { return m_pVolume->value(); }
  void SetPDMovieContainer(CPDMovieContainerView* view) { m_pPDMovieContainer = view; }
  // For an owner other than a movie container view: told the chosen value.
  void SetChangeHandler(std::function<void(double)> handler) { on_change_ = std::move(handler); }
  // The slider's action, on mouse-up.
  void changeVolume(double v);
  void resignKeyWindow() {
    if (window_->IsVisible()) window_->Hide();
  }
  bool canBecomeKeyWindow() const { return true; }
  platform::ui::Window& window() { return *window_; }
  platform::ui::Slider* Slider() const { return m_pVolume; }

 private:
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::Slider* m_pVolume = nullptr;  // owned by the content view
  CPDMovieContainerView* m_pPDMovieContainer = nullptr;
  std::function<void(double)> on_change_;
};

// A picture of the bundle's resources ("NAME.png"); null when missing.
std::shared_ptr<const platform::gfx::Image> InlayPicture(const std::string& name);
// Forgets the pictures read so far.
void ResetInlayPicturesForTesting();

class CPDMovieFullScreenWindow {
 public:
  // A borderless window over rect that ends full screen on Escape or the
  // exit notification, by telling the container view.
  explicit CPDMovieFullScreenWindow(const platform::gfx::Rect& rect);
  ~CPDMovieFullScreenWindow();
  void SetMovieContainerView(CPDMovieContainerView* view) { m_pMovieContainerView = view; }
  CPDMovieContainerView* MovieContainerView() const { return m_pMovieContainerView; }
  // For a view other than a movie container view: told when full screen ends.
  void SetExitHandler(std::function<void()> handler) { on_exit_ = std::move(handler); }
  bool canBecomeKeyWindow() const { return true; }
  void cancelOperation();
  platform::ui::Window& window() { return *window_; }
  // Where the container view goes.
  platform::ui::View* content() const { return content_; }

 private:
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::View* content_ = nullptr;
  CPDMovieContainerView* m_pMovieContainerView = nullptr;
  std::function<void()> on_exit_;
  platform::ScopedObserver observer_;
};
