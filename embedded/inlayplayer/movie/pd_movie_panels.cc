/*
 * Builds the small windows around the movie (attendee statistics, properties, volume pop-up, full
 * screen) and the texts and pictures they need. Each panel creates its window in its constructor,
 * hands the controls to the content view and keeps plain pointers to them for later updates. User
 * actions travel back through lambdas that hold the panel: the volume and full-screen windows call
 * the movie container when one is set, and otherwise a callback. The menu-bar flag and the picture
 * cache are shared by the whole process.
 */
#include "embedded/inlayplayer/movie/pd_movie_panels.h"

#include <cstdio>
#include <map>

#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "platform/base/bundle.h"
#include "platform/gfx/context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/key_event.h"

namespace {

// Only a remembered flag: the two functions below read and set it and make no platform call.
bool g_menu_bar_visible = true;

// The view of the full-screen window: Escape ends full screen.
class FullScreenContent : public platform::ui::View {
 public:
  // The owner is a plain pointer and must stay alive as long as key presses can arrive.
  explicit FullScreenContent(CPDMovieFullScreenWindow* owner) : owner_(owner) {}
  bool AcceptsFirstResponder() const override { return true; }
  bool KeyDown(const platform::ui::KeyEvent& e) override {
    // Other keys are reported as not handled.
    if (e.key != platform::ui::KeyEvent::Key::kEscape) return false;
    // This can end the owner, so owner_ is not read afterwards.
    owner_->cancelOperation();
    return true;
  }

 private:
  CPDMovieFullScreenWindow* owner_;
};

}  // namespace

bool IsMenuBarVisible() { return g_menu_bar_visible; }
void SetMenuBarVisible(bool visible) { g_menu_bar_visible = visible; }

std::string reduceBytes(unsigned long bytes) {
  static const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  const char* unit = "byte";
  // 0 and 1 keep the singular unit, as in "1.0 byte".
  if (value > 1) {
    size_t i = 0;
    // The step to the next unit comes at 1000 but divides by 1024, so 1000 bytes become 0.977 and
    // show as "1.0 KB"; 1536 bytes show as "1.5 KB". The second condition stops at the last unit,
    // so larger sizes stay in TB with a growing number.
    while (value >= 1000 && i + 1 < sizeof kUnits / sizeof kUnits[0]) {
      value /= 1024;
      ++i;
    }
    unit = kUnits[i];
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %s", value, InlayLocalized(unit).c_str());
  return text;
}

std::string GetDisplayString(int count, int total) {
  // The total picks the field width for both numbers, so the text keeps its length while the count
  // grows: 7 of 120 gives "  7/120  ", 85 of 120 gives " 85/120  ".
  const char* format = total >= 10000 ? "%5d/%-5d  " : total >= 1000 ? "%4d/%-4d  " : total >= 100 ? "%3d/%-3d  "
                                                                                                  : "%2d/%-2d  ";
  char text[64];
  std::snprintf(text, sizeof text, format, count, total);
  return text + InlayLocalized("attendees");
}

AttendeeRows AttendeeRowsFrom(const tagStatisticStatus& s) {
  AttendeeRows rows;
  const int s0 = static_cast<int>(s.nHandled), s1 = static_cast<int>(s.nNotViewing),
            s2 = static_cast<int>(s.nCannotPlay), s3 = static_cast<int>(s.nStatus803),
            s4 = static_cast<int>(s.nOtherUsers);
  // The rows follow the order of the captions in CPDMovieAttendee. With 10 other users, 6 handled,
  // 1 not viewing, 1 that cannot play and none with status 803, the counts are 4, 1, 1, 0 and, as
  // the sum of these, 6. The total stays 10.
  rows.total = s4;
  rows.count[0] = s4 - s0;
  rows.count[1] = s1;
  rows.count[2] = s2;
  rows.count[3] = s3;
  rows.count[4] = (s4 - s0) + s1 + s2 + s3;
  return rows;
}

void CPDAttendeeStatusView::Draw(platform::gfx::Context& context, const platform::gfx::Rect&) {
  const platform::gfx::Rect b = bounds();
  context.SetFillColor(platform::gfx::Color::Black());
  context.FillRect(b);
  // With no attendees the bar stays black and the division by zero is avoided; the text is still
  // drawn. For 3 of 12 in a row 150 wide, the share 0.25 gives a green part of 37.
  if (m_nTotalNumber != 0) {
    const float share = static_cast<float>(double(m_nSubNumber) / double(m_nTotalNumber));
    context.SetFillColor(platform::gfx::Color{0, 1, 0, 1});
    context.FillRect(platform::gfx::Rect(0, 0, static_cast<int>(b.width() * share), b.height()));
  }
  const platform::gfx::Font font{"Liberation Serif", 12};
  const std::string text = GetDisplayString(m_nSubNumber, m_nTotalNumber);
  auto& measurer = platform::gfx::TextMeasurer::Current();
  const double w = measurer.Width(text, font);
  const auto metrics = measurer.Metrics(font);
  // Centred in the bounds moved down by 4 points, as the row always sat.
  const double x = std::max(0.0, (b.width() - w) / 2);
  const double y = 4 + (b.height() + metrics.ascent - metrics.descent) / 2;
  context.DrawText(text, platform::gfx::Point{x, y}, font, platform::gfx::Color::White());
}

CPDMovieAttendee::CPDMovieAttendee() : window_(platform::ui::Window::Create(platform::gfx::Size{320, 212})) {
  static const char* const kCaptions[5] = {"Downloading:", "Not viewing:", "Not playing:", "Network:",
                                           "Not in sync:"};
  auto& content = window_->content_view();
  for (int i = 0; i < 5; ++i) {
    content.AddSubview(
        std::make_unique<platform::ui::Label>(platform::gfx::Rect(16, 12 + 30 * i, 130, 20), InlayLocalized(kCaptions[i])));
    // The content view owns the row; rows_ keeps the pointer that SetRows writes through.
    rows_[i] = static_cast<CPDAttendeeStatusView*>(
        content.AddSubview(std::make_unique<CPDAttendeeStatusView>(platform::gfx::Rect(150, 12 + 30 * i, 150, 20))));
  }
  m_pOKBtn = static_cast<platform::ui::Button*>(content.AddSubview(
      std::make_unique<platform::ui::Button>(platform::gfx::Rect(320 - 16 - 80, 170, 80, 26), InlayLocalized("OK"))));
  m_pOKBtn->action = [this](platform::ui::Control&) { OnOK(); };
  window_->SetTitle(InlayLocalized("Attendee Statistics"));
}

void CPDMovieAttendee::SetRows(const AttendeeRows& rows) {
  // Each row gets the same total, so the bars can be compared with each other.
  for (int i = 0; i < 5; ++i) rows_[i]->setStatusValue(rows.count[i], rows.total);
}

namespace {
constexpr double kPanelWidth = 360;
constexpr double kRowHeight = 22;
constexpr double kCaptionWidth = 90;
}  // namespace

platform::ui::Label* PropertyPanelLayout::AddHeading() {
  auto label = std::make_unique<platform::ui::Label>(platform::gfx::Rect(16, y, kPanelWidth - 32, kRowHeight));
  label->SetFont(platform::gfx::Font{"DejaVu Sans", 13, true});
  // y is the layout's running position: each Add call places its controls there and moves it down,
  // so the order of calls is the order on the panel.
  y += kRowHeight + 6;
  return static_cast<platform::ui::Label*>(window.content_view().AddSubview(std::move(label)));
}

platform::ui::Label* PropertyPanelLayout::AddRow(const std::string& caption) {
  auto& content = window.content_view();
  content.AddSubview(std::make_unique<platform::ui::Label>(platform::gfx::Rect(16, y, kCaptionWidth, kRowHeight),
                                                           InlayLocalized(caption)));
  // The caption is fixed and its label is not kept; the empty value label goes back to the caller
  // to fill in.
  auto* value = static_cast<platform::ui::Label*>(content.AddSubview(std::make_unique<platform::ui::Label>(
      platform::gfx::Rect(16 + kCaptionWidth, y, kPanelWidth - 32 - kCaptionWidth, kRowHeight))));
  y += kRowHeight;
  return value;
}

void PropertyPanelLayout::AddButtons(platform::ui::Button** ok, platform::ui::Button** cancel) {
  auto& content = window.content_view();
  y += 12;
  *cancel = static_cast<platform::ui::Button*>(content.AddSubview(std::make_unique<platform::ui::Button>(
      platform::gfx::Rect(kPanelWidth - 16 - 2 * 80 - 8, y, 80, 26), InlayLocalized("Cancel"))));
  *ok = static_cast<platform::ui::Button*>(content.AddSubview(std::make_unique<platform::ui::Button>(
      platform::gfx::Rect(kPanelWidth - 16 - 80, y, 80, 26), InlayLocalized("OK"))));
  // The actions hold the window, not the layout, because the layout is a local of the panel's
  // constructor and is gone before a click. Both buttons just hide the window.
  platform::ui::Window* w = &window;
  (*ok)->action = [w](platform::ui::Control&) { w->Hide(); };
  (*cancel)->action = [w](platform::ui::Control&) { w->Hide(); };
  y += 26 + 16;
  // The final height is known only here, so the buttons have to be added last.
  window.SetSize(platform::gfx::Size{kPanelWidth, y});
}

CPDMovieProperty::CPDMovieProperty() : window_(platform::ui::Window::Create(platform::gfx::Size{kPanelWidth, 240})) {
  PropertyPanelLayout layout(*window_);
  m_pSessionTxt = layout.AddHeading();
  m_pTitleTxt = layout.AddRow("Title:");
  m_pLocationTxt = layout.AddRow("Location:");
  m_pFormatTxt = layout.AddRow("Format:");
  m_pDurationTxt = layout.AddRow("Duration:");
  m_pSizeTxt = layout.AddRow("Size:");
  layout.AddButtons(&m_pOkBtn, &m_pCancelBtn);
}

CPDMovieVolume::CPDMovieVolume() : window_(platform::ui::Window::Create(platform::gfx::Size{22, 90})) {
  window_->SetBorderless(true);
  window_->SetBackgroundColor(platform::gfx::Color{0.828125, 0.828125, 0.828125, 1});
  window_->SetHasShadow(true);
  window_->SetHidesOnDeactivate(false);
  // The pop-up menu level places it above ordinary windows.
  window_->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  auto slider = std::make_unique<platform::ui::Slider>(platform::gfx::Rect(0, 0, 22, 90));
  slider->SetRange(0.0, 1.0);
  // The value is taken when the mouse is released.
  slider->SetContinuous(false);
  slider->action = [this](platform::ui::Control& c) { changeVolume(static_cast<platform::ui::Slider&>(c).value()); };
  m_pVolume = static_cast<platform::ui::Slider*>(window_->content_view().AddSubview(std::move(slider)));
}

void CPDMovieVolume::changeVolume(double v) {
  // Sets the slider too, so a call that did not come from the slider leaves it showing the same
  // value.
  m_pVolume->SetValue(v);
  // The container takes precedence; the callback is used only without one.
  if (m_pPDMovieContainer != nullptr) {
    m_pPDMovieContainer->OnChangeVolume(v);
  } else if (on_change_) {
    on_change_(v);
  }
}

namespace {
std::map<std::string, std::shared_ptr<const platform::gfx::Image>>& PictureCache() {
  static std::map<std::string, std::shared_ptr<const platform::gfx::Image>> cache;
  return cache;
}
}  // namespace

// Pictures already handed out stay valid, since their holders share ownership.
void ResetInlayPicturesForTesting() { PictureCache().clear(); }

// Gives null when the bundle is not loaded, the file is not found or the PNG cannot be read; the
// next call then tries again.
std::shared_ptr<const platform::gfx::Image> InlayPicture(const std::string& name) {
  auto& cache = PictureCache();
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::shared_ptr<const platform::gfx::Image> image;
  if (platform::Bundle* b = platform::Bundle::FindLoaded(kInlayBundleIdentifier)) {
    const std::string path = b->ResourcePath(name + ".png");
    if (!path.empty()) {
      if (auto png = platform::gfx::Image::FromPngFile(path)) image = std::make_shared<platform::gfx::Image>(*png);
    }
  }
  // Only found pictures are kept: a bundle loaded later may still have them.
  if (image) cache[name] = image;
  return image;
}

CPDMovieFullScreenWindow::CPDMovieFullScreenWindow(const platform::gfx::Rect& rect)
    : window_(platform::ui::Window::Create(rect.size)) {
  window_->SetBorderless(true);
  window_->SetHidesOnDeactivate(false);
  window_->SetLevel(platform::ui::Window::kFloatingLevel);
  window_->SetScreenFrame(rect);
  window_->SetFullScreen(true);
  auto content = std::make_unique<FullScreenContent>(this);
  content->SetFrame(platform::gfx::Rect(0, 0, rect.width(), rect.height()));
  content->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  content_ = window_->content_view().AddSubview(std::move(content));
  // Key presses go to the first responder, so without this Escape would not reach the content
  // view.
  window_->MakeFirstResponder(content_);
  // The notification ends full screen the same way as Escape does.
  observer_ = platform::ScopedObserver(platform::NotificationCenter::Default(), kPDExitHMFFullScreen,
                                       [this](const platform::Notification&) { cancelOperation(); });
}

// Ends the observation before the members go, as its handler uses this object.
CPDMovieFullScreenWindow::~CPDMovieFullScreenWindow() { observer_.Reset(); }

void CPDMovieFullScreenWindow::cancelOperation() {
  // Dropped first, so a later notification cannot end full screen a second time. It also has to
  // come before the calls below: the container owns this window and may destroy it in
  // OnExitFullScreen, so no member is touched after them.
  observer_.Reset();
  if (m_pMovieContainerView != nullptr) {
    m_pMovieContainerView->OnExitFullScreen();
  } else if (on_exit_) {
    // A copy: the handler may drop it.
    auto exit = on_exit_;
    exit();
  }
}
