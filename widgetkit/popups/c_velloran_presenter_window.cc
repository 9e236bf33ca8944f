/*
 * Shows two picture banners about the presenter role, each a bubble with a clear background and
 * one shared instance kept in a slot. The exported functions create or find the instance and start
 * it. The hand-over banner cycles through its pictures on a timer until it is told to end or
 * reaches a time limit, while the confirmation banner shows one picture and sets a three-second
 * timer. Both end in Cleanup, which hides the window, stops the timer and empties the slot,
 * leaving deletion to a later run loop task.
 */
#include "widgetkit/popups/c_velloran_presenter_window.h"

#include "platform/ui/screen.h"
#include "widgetkit/tnd_host_strings.h"
#include "widgetkit/tnd_meeting_additions.h"

using platform::gfx::Color;
using platform::gfx::Rect;

namespace {

const char* const kTable = "LocalizableAnimation";

// The slot itself is allocated once and never freed, so static teardown at exit does not destroy a
// banner.
std::unique_ptr<CVelloranChangePresenterWindow>& ChangeSlot() {
  static auto* slot = new std::unique_ptr<CVelloranChangePresenterWindow>();
  return *slot;
}
std::unique_ptr<CVelloranGetPresenterWindow>& GetSlot() {
  static auto* slot = new std::unique_ptr<CVelloranGetPresenterWindow>();
  return *slot;
}

// Instances end from inside their own timer: they go once it has returned.
template <typename T>
void Dispose(std::unique_ptr<T> banner) {
  if (!banner) return;
  // The shared holder keeps the lambda copyable, which capturing a unique_ptr would not.
  auto doomed = std::make_shared<std::unique_ptr<T>>(std::move(banner));
  platform::RunLoop::Current().PostTask([doomed] { doomed->reset(); });
}

// Clear fill and border leave only the client view's picture visible.
CVelloranBubbleDescription::Ptr InvisibleBubble() {
  auto d = CVelloranBubbleDescription::defaultDescription();
  d->setBorderColor(Color::Clear());
  d->setBgColor(Color::Clear());
  return d;
}

platform::ui::TextAttributes GreyText() {
  platform::ui::TextAttributes a;
  a.size = 13;
  a.color = TndMeetingAdditions::colorWithRGB_alpha(0x666666, 1.0f);
  return a;
}

// A 390 × 96 window on a 1440 × 900 screen with its origin at zero goes to 525, 402.
void Centre(platform::ui::Window& w) {
  const Rect screen = platform::ui::Screen::MainFrame();
  const auto size = w.size();
  w.SetScreenFrame(Rect(screen.x() + (screen.width() - size.width) / 2,
                        screen.y() + (screen.height() - size.height) / 2, size.width, size.height));
}

// The container (the banner grown by 2 points each way), y up, holding
// the picture, which holds the text.
std::unique_ptr<platform::ui::View> MakeContainer(platform::ui::ImageView** image_view,
                                                  widgetkit::BannerTextField** text, const Rect& text_frame) {
  // The pointers handed back are borrowed: the container holds the picture and the picture holds
  // the text, so they last only as long as the container.
  auto container = std::make_unique<platform::ui::View>(Rect(-2, -2, 390, 96));
  container->SetFlipped(false);
  auto image = std::make_unique<platform::ui::ImageView>(Rect(0, 1, 386, 92));
  image->SetFlipped(false);
  image->SetAutoresizingMask(platform::ui::View::kMinYMargin);
  *image_view = static_cast<platform::ui::ImageView*>(container->AddSubview(std::move(image)));
  // text_frame is in the picture's coordinates because the field is its subview.
  auto field = std::make_unique<widgetkit::BannerTextField>(text_frame, GreyText());
  *text = static_cast<widgetkit::BannerTextField*>((*image_view)->AddSubview(std::move(field)));
  return container;
}

const Rect kChangeTextFrame(8, 20, 370, 16);
const Rect kGetTextFrame(0, 20, 386, 16);

}  // namespace

// --- Hand-over banner ---

CVelloranChangePresenterWindow& CVelloranChangePresenterWindow::sharedInstance() {
  // Creates the banner on first use and again after a Cleanup, so callers should not keep the
  // reference.
  if (!ChangeSlot()) ChangeSlot().reset(new CVelloranChangePresenterWindow());
  return *ChangeSlot();
}

CVelloranChangePresenterWindow* CVelloranChangePresenterWindow::existingInstance() { return ChangeSlot().get(); }

// The move empties the slot at once, so a new banner can be created before the old one is deleted.
void CVelloranChangePresenterWindow::destroySharedInstance() { Dispose(std::move(ChangeSlot())); }

void CVelloranChangePresenterWindow::destroySharedInstanceDelay() {
  if (auto* banner = existingInstance()) banner->OnChangPresenterEnd();
}

CVelloranChangePresenterWindow::CVelloranChangePresenterWindow() : CVelloranBubble(InvisibleBubble()) {
  m_bNeedDestroy = false;
  window().SetLevel(platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  // File numbers start at 1 and vector indexes at 0; loading order is the order of the animation.
  for (int i = 1; i <= 8; ++i)
    m_image.push_back(widgetkit::LibraryImageNamed("vel_changepresenter" + std::to_string(i) + ".png"));
  auto container = MakeContainer(&m_imageView, &m_Text, kChangeTextFrame);
  m_imageView->SetImage(m_image[0]);
  m_nIndex = 0;
  // The view is handed over here, while m_imageView and m_Text go on pointing into it.
  setExternalClientView(std::move(container));
}

CVelloranChangePresenterWindow::~CVelloranChangePresenterWindow() = default;

void CVelloranChangePresenterWindow::relayout() {
  m_imageView->SetFrame(Rect(0, 1, 386, 92));
  m_Text->SetFrame(kChangeTextFrame);
}

// Also restarts a banner that is already up, from the first picture and with a new start tick.
void CVelloranChangePresenterWindow::startShowAnimate() {
  m_imageView->SetImage(m_image[0]);
  m_nIndex = 0;
  relayout();
  Centre(window());
  window().Show();
  m_pTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(450),
                                   std::chrono::milliseconds(450), [this] { OnTimer(); });
  m_StartTick = widgetkit::SystemTickCount();
}

void CVelloranChangePresenterWindow::OnSetUserName(const char* utf8_name) {
  // A null name clears the text instead of showing the phrase without a name.
  if (!utf8_name) {
    m_Text->SetText("");
    return;
  }
  const std::string key = "Passing presenter privileges to ";
  m_Text->SetText(widgetkit::HostLocalizedString(key, key, kTable) + utf8_name);
}

void CVelloranChangePresenterWindow::OnTimer() {
  // Unsigned subtraction still gives the right difference when the tick counter wraps once between
  // the two readings.
  const uint32_t elapsed = widgetkit::SystemTickCount() - m_StartTick;
  // Carries out an end request that came too early: one made at tick 100 only sets the flag, and
  // the first timer call at 181 or later cleans up.
  if (m_bNeedDestroy && elapsed >= 181) {
    // The object outlives this call, because its deletion is only posted.
    Cleanup();
  } else if (elapsed >= 10801) {
    Cleanup();
  } else {
    // The 8 must equal the number of pictures loaded in the constructor; index 7 is followed by 0.
    m_nIndex = (m_nIndex + 1) % 8;
    m_imageView->SetImage(m_image[size_t(m_nIndex)]);
  }
}

// Gives the banner a minimum time on screen: before 180 ticks the request is only noted for
// OnTimer.
void CVelloranChangePresenterWindow::OnChangPresenterEnd() {
  const uint32_t elapsed = widgetkit::SystemTickCount() - m_StartTick;
  if (elapsed >= 180) Cleanup();
  else m_bNeedDestroy = true;
}

void CVelloranChangePresenterWindow::Cleanup() {
  window().Hide();
  m_pTimer.Cancel();
  close();
  // The check stops an instance that has already left the slot from removing its successor.
  if (ChangeSlot().get() == this) destroySharedInstance();
}

// --- Confirmation banner ---

CVelloranGetPresenterWindow& CVelloranGetPresenterWindow::sharedInstance() {
  if (!GetSlot()) GetSlot().reset(new CVelloranGetPresenterWindow());
  return *GetSlot();
}

CVelloranGetPresenterWindow* CVelloranGetPresenterWindow::existingInstance() { return GetSlot().get(); }

void CVelloranGetPresenterWindow::destroySharedInstance() { Dispose(std::move(GetSlot())); }

CVelloranGetPresenterWindow::CVelloranGetPresenterWindow() : CVelloranBubble(InvisibleBubble()) {
  window().SetLevel(platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  auto container = MakeContainer(&m_imageView, &m_Text, kGetTextFrame);
  m_imageView->SetImage(widgetkit::LibraryImageNamed("vel_getpresenter.png"));
  const std::string key = "You are now the presenter";
  m_Text->SetText(widgetkit::HostLocalizedString(key, key, kTable));
  setExternalClientView(std::move(container));
}

CVelloranGetPresenterWindow::~CVelloranGetPresenterWindow() = default;

void CVelloranGetPresenterWindow::relayout() {
  m_imageView->SetFrame(Rect(0, 1, 386, 92));
  m_Text->SetFrame(kGetTextFrame);
}

// Each call sets a fresh three-second timer, so showing the banner again starts the wait anew.
void CVelloranGetPresenterWindow::startShowAnimate() {
  Centre(window());
  relayout();
  window().Show();
  m_pTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::seconds(3), {}, [this] { OnTimer(); });
}

// Follows the same order as the hand-over banner's Cleanup, and likewise leaves the object alive
// until the posted task runs.
void CVelloranGetPresenterWindow::Cleanup() {
  window().Hide();
  m_pTimer.Cancel();
  close();
  if (GetSlot().get() == this) destroySharedInstance();
}

// --- Exported functions ---

void ShowChangePresenterWnd_Velloran(const char* utf8_name) {
  CVelloranChangePresenterWindow& banner = CVelloranChangePresenterWindow::sharedInstance();
  // Set before the window is shown, so a previous name does not appear.
  banner.OnSetUserName(utf8_name);
  banner.startShowAnimate();
}

void CloseChangePresenterWnd_Velloran() { CVelloranChangePresenterWindow::destroySharedInstanceDelay(); }

void ShowGetPresenterWnd_Velloran() { CVelloranGetPresenterWindow::sharedInstance().startShowAnimate(); }

void CloseGetPresenterWnd_Velloran() {
  // Looks the banner up without creating one, and closes it at once, with no minimum time.
  if (auto* banner = CVelloranGetPresenterWindow::existingInstance()) banner->Cleanup();
}

// The bounds may come in either order: 12 with bounds 10 and 0 gives 10. NaN fails both
// comparisons and is returned unchanged.
float velloranMakeBetween(float value, float bound1, float bound2) {
  const float lo = bound1 < bound2 ? bound1 : bound2, hi = bound1 < bound2 ? bound2 : bound1;
  if (value > hi) return hi;
  if (value < lo) return lo;
  return value;
}

namespace widgetkit {
// Deletes both banners immediately, not through a posted task, so it must not run from inside a
// banner's own timer callback.
void ResetVelloranPresenterWindowsForTesting() {
  ChangeSlot().reset();
  GetSlot().reset();
}
}  // namespace widgetkit
