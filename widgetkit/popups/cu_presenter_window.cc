/*
 * Puts up, times and takes down the notices about a change of presenter. Each of the two banner
 * classes has a static slot: init() clears out the old banner and fills the slot, and Cleanup()
 * hides the panel, cancels the timer and leaves the deletion to a run-loop task. The exported show
 * functions do nothing while their banner is still in its slot. The third notice is a tip shown by
 * a shared manager created on first use, whose panel is positioned here afterwards. Texts are
 * looked up in a string table by their English wording.
 */
#include "widgetkit/popups/cu_presenter_window.h"

#include <chrono>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/screen.h"
#include "widgetkit/c_gradient.h"
#include "widgetkit/popups/tnd_toolbar_tip_view.h"
#include "widgetkit/tnd_host_strings.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;

TndToolTipManager* g_LostPresenterWindow = nullptr;

namespace widgetkit {

namespace {
std::function<platform::ui::Window*()>& MainWindowHook() {
  static auto* hook = new std::function<platform::ui::Window*()>();
  return *hook;
}
std::unique_ptr<TndToolTipManager>& LostPresenterManager() {
  static auto* manager = new std::unique_ptr<TndToolTipManager>();
  return *manager;
}
}  // namespace

uint32_t SystemTickCount() {
  // Dividing to microseconds first keeps the product small, and multiplying by 60 before the last
  // division keeps the precision: 450 ms is 450000 microseconds, which gives 27 ticks. The 32-bit
  // count wraps after about 828 days, but unsigned differences between two readings stay right
  // across the wrap.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(platform::RunLoop::Current().Now()).count();
  return uint32_t(uint64_t(ns) / 1000 * 60 / 1000000);
}

void SetHostMainWindowHook(std::function<platform::ui::Window*()> hook) { MainWindowHook() = std::move(hook); }

platform::ui::Window* HostMainWindow() { return MainWindowHook() ? MainWindowHook()() : nullptr; }

std::string FillNamePlaceholder(const std::string& format, const std::string& name) {
  size_t at = std::string::npos;
  // npos is the largest size_t, so a mark that is absent loses to one that is found, and the
  // earlier of two wins. Both marks are two characters long, hence the +2 below. "%s is now" with
  // "Ann" becomes "Ann is now"; the inserted name is not searched for marks.
  for (const char* mark : {"%s", "%@"}) at = std::min(at, format.find(mark));
  if (at == std::string::npos) return format;
  return format.substr(0, at) + name + format.substr(at + 2);
}

std::optional<platform::gfx::Image> BannerImageNamed(const std::string& name) {
  if (auto image = HostImageNamed(name)) return image;
  return LibraryImageNamed(name);
}

BannerTextField::BannerTextField(const Rect& frame, platform::ui::TextAttributes attributes)
    : View(frame), attributes_(std::move(attributes)) {}

void BannerTextField::SetText(std::string text) {
  text_ = std::move(text);
  SetNeedsDisplay();
}

void BannerTextField::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (text_.empty()) return;
  auto& measurer = platform::gfx::TextMeasurer::Current();
  const platform::gfx::Font font = attributes_.font();
  const Rect b = bounds();
  std::string shown = text_;
  if (measurer.Width(shown, font) > b.width()) shown = CUTruncateHelper::TruncateCharByChar(&text_, &attributes_, b, 0);
  // Measured again because the shortened text is narrower, and centring must use what is really
  // drawn.
  const double w = measurer.Width(shown, font);
  const auto m = measurer.Metrics(font);
  const double line = m.ascent + m.descent;
  // Centred; the baseline a line's ascent below the top of the line.
  const double top = IsFlipped() ? (b.height() - line) / 2 : (b.height() + line) / 2;
  // With a height of 16, ascent 11 and descent 3, the line is 14 high. Flipped, its top is at 1
  // and the baseline at 12; with y up, the top is at 15 and the baseline at 4.
  const double baseline = IsFlipped() ? top + m.ascent : top - m.ascent;
  ctx.DrawText(shown, {(b.width() - w) / 2, baseline}, font, attributes_.color);
}

void ResetPresenterWindowsForTesting() {
  // Cleanup() only queues the deletion, so the banner objects themselves go when the run loop next
  // runs its tasks.
  if (auto* banner = CUChangPresenterWindow::current()) banner->Cleanup();
  if (auto* banner = CUGetPresenterWindow::current()) banner->Cleanup();
  LostPresenterManager().reset();
  // Cleared together with the owner, as it would otherwise point at a deleted manager.
  g_LostPresenterWindow = nullptr;
  MainWindowHook() = nullptr;
}

TndToolTipManager& LostPresenterWindowManager() {
  if (!LostPresenterManager()) {
    LostPresenterManager() = std::make_unique<TndToolTipManager>();
    // The exported pointer only mirrors the static owner and must not be deleted through.
    g_LostPresenterWindow = LostPresenterManager().get();
  }
  return *LostPresenterManager();
}

}  // namespace widgetkit

namespace {

const char* const kTable = "LocalizableAnimation";

std::unique_ptr<CUChangPresenterWindow>& ChangSlot() {
  static auto* slot = new std::unique_ptr<CUChangPresenterWindow>();
  return *slot;
}
std::unique_ptr<CUGetPresenterWindow>& GetSlot() {
  static auto* slot = new std::unique_ptr<CUGetPresenterWindow>();
  return *slot;
}

// Banners end from inside their own timer: they go once it has returned.
template <typename T>
void Dispose(std::unique_ptr<T> banner) {
  if (!banner) return;
  // The shared holder makes the lambda copyable, which a captured unique_ptr would not be. The
  // banner is freed even if the task is dropped without running, when the last copy of the lambda
  // goes.
  auto doomed = std::make_shared<std::unique_ptr<T>>(std::move(banner));
  platform::RunLoop::Current().PostTask([doomed] { doomed->reset(); });
}

// The banner panel: 386 x 92, no title bar, shadow, see-through, floating
// at the pop-up-menu level; its content y up.
std::unique_ptr<platform::ui::Window> MakeBannerPanel(platform::ui::View** root) {
  auto w = platform::ui::Window::Create({386, 92});
  w->SetStyleMask(platform::ui::kTexturedBackgroundWindowMask);
  w->SetHasShadow(true);
  w->SetBackgroundColor(Color::Clear());
  w->SetAlphaValue(1.0);
  w->SetOpaque(false);
  // Keeps the banner visible while another application is active.
  w->SetHidesOnDeactivate(false);
  w->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  auto content = std::make_unique<platform::ui::View>(Rect(0, 0, 386, 92));
  // With y up, the banners' text frames at y 20 are measured from the bottom edge.
  content->SetFlipped(false);
  content->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  *root = w->content_view().AddSubview(std::move(content));
  return w;
}

void CentreOnScreen(platform::ui::Window& w) {
  const Rect screen = Screen::MainFrame();
  const auto size = w.size();
  // On a 1440 by 900 screen at 0,0, a 386 by 92 banner lands at 527, 404. The screen's own origin
  // is added for screens that do not start at zero.
  w.SetScreenFrame(Rect(screen.x() + (screen.width() - size.width) / 2,
                        screen.y() + (screen.height() - size.height) / 2, size.width, size.height));
}

platform::ui::TextAttributes BannerTextAttributes() {
  platform::ui::TextAttributes a;
  a.family = "Lucida Grande";
  a.size = 12;
  a.color = Color::White();
  return a;
}

}  // namespace

// --- Hand-over banner ---

CUChangPresenterWindow* CUChangPresenterWindow::init() {
  // Cleanup() moves the old banner out of the slot, so the reset below finds it empty and does not
  // delete a banner whose timer may be calling.
  if (ChangSlot()) ChangSlot()->Cleanup();
  ChangSlot().reset(new CUChangPresenterWindow());
  return ChangSlot().get();
}

CUChangPresenterWindow* CUChangPresenterWindow::current() { return ChangSlot().get(); }

CUChangPresenterWindow::CUChangPresenterWindow() {
  platform::ui::View* root = nullptr;
  window_ = MakeBannerPanel(&root);
  // A picture that is not found is stored as an empty optional, so the list keeps eight entries
  // and the index arithmetic in OnTimer() stays in range.
  for (int i = 1; i <= 8; ++i) m_image.push_back(widgetkit::BannerImageNamed("changpresenter" + std::to_string(i) + ".png"));
  auto image_view = std::make_unique<platform::ui::ImageView>(Rect(0, 0, 386, 92));
  image_view->SetAutoresizingMask(platform::ui::View::kMinYMargin);
  image_view->SetImage(m_image[0]);
  m_imageView = static_cast<platform::ui::ImageView*>(root->AddSubview(std::move(image_view)));
  m_nIndex = 0;
  auto text = std::make_unique<widgetkit::BannerTextField>(Rect(8, 20, 370, 16), BannerTextAttributes());
  m_Text = static_cast<widgetkit::BannerTextField*>(root->AddSubview(std::move(text)));
  CentreOnScreen(*window_);
  window_->Show();
  // The callback captures this, so Cleanup() cancels the timer before giving the banner up for
  // deletion. Eight pictures at 450 ms make a cycle of 3.6 seconds.
  m_pTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(450),
                                   std::chrono::milliseconds(450), [this] { OnTimer(); });
  // The minimum and maximum times on screen are both counted from this tick, not from the request
  // to close.
  m_StartTick = widgetkit::SystemTickCount();
}

CUChangPresenterWindow::~CUChangPresenterWindow() = default;

void CUChangPresenterWindow::OnSetUserName(const char* utf8_name) {
  if (!utf8_name) {
    m_Text->SetText("");
    return;
  }
  // The trailing space is part of the lookup key and also separates the English text from the name
  // appended to it.
  const std::string key = "Passing presenter privileges to ";
  m_Text->SetText(widgetkit::HostLocalizedString(key, key, kTable) + utf8_name);
}

// Ticks come about 27 apart, so the limits take effect at the next timer call. A banner asked to
// close after one second passes the 181 limit at the seventh call, near 189 ticks or 3.15 seconds.
// Without any request, the 10801 limit ends it just after 180 seconds.
void CUChangPresenterWindow::OnTimer() {
  const uint32_t elapsed = widgetkit::SystemTickCount() - m_StartTick;
  if (m_bNeedDestroy && elapsed >= 181) {
    Cleanup();
  } else if (elapsed >= 10801) {
    Cleanup();
  } else {
    m_nIndex = (m_nIndex + 1) % 8;
    m_imageView->SetImage(m_image[size_t(m_nIndex)]);
  }
}

void CUChangPresenterWindow::OnChangPresenterEnd() {
  const uint32_t elapsed = widgetkit::SystemTickCount() - m_StartTick;
  // From 180 ticks on, the banner has been up for three seconds and goes at once; earlier, the
  // flag leaves the ending to OnTimer().
  if (elapsed >= 180) Cleanup();
  else m_bNeedDestroy = true;
}

void CUChangPresenterWindow::Cleanup() {
  window_->Hide();
  m_pTimer.Cancel();
  // Only the banner in the slot is disposed of, so a second call before the deletion queues
  // nothing more.
  if (ChangSlot().get() == this) Dispose(std::move(ChangSlot()));
}

// --- Confirmation banner ---

CUGetPresenterWindow* CUGetPresenterWindow::init() {
  // As with the hand-over banner, the old one leaves the slot through Cleanup() before the new one
  // is stored.
  if (GetSlot()) GetSlot()->Cleanup();
  GetSlot().reset(new CUGetPresenterWindow());
  return GetSlot().get();
}

CUGetPresenterWindow* CUGetPresenterWindow::current() { return GetSlot().get(); }

CUGetPresenterWindow::CUGetPresenterWindow() {
  platform::ui::View* root = nullptr;
  window_ = MakeBannerPanel(&root);
  auto image_view = std::make_unique<platform::ui::ImageView>(Rect(0, 0, 386, 92));
  image_view->SetAutoresizingMask(platform::ui::View::kMinYMargin);
  image_view->SetImage(widgetkit::BannerImageNamed("getpresenter.png"));
  m_imageView = static_cast<platform::ui::ImageView*>(root->AddSubview(std::move(image_view)));
  auto text = std::make_unique<widgetkit::BannerTextField>(Rect(0, 20, 386, 16), BannerTextAttributes());
  const std::string key = "You are now the presenter";
  text->SetText(widgetkit::HostLocalizedString(key, key, kTable));
  m_Text = static_cast<widgetkit::BannerTextField*>(root->AddSubview(std::move(text)));
  CentreOnScreen(*window_);
  window_->Show();
  // The first tick ends the banner, because OnTimer() goes straight to Cleanup(), which also
  // cancels this timer.
  m_pTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::seconds(3), {}, [this] { OnTimer(); });
}

CUGetPresenterWindow::~CUGetPresenterWindow() = default;

void CUGetPresenterWindow::Cleanup() {
  window_->Hide();
  m_pTimer.Cancel();
  // Deletion is put off here too, since the usual caller is the banner's own timer callback.
  if (GetSlot().get() == this) Dispose(std::move(GetSlot()));
}

// --- Exported functions ---

namespace widgetkit {
TndToolTipManager& LostPresenterWindowManager();
}

void ShowChangPresenterWnd(const char* utf8_name) {
  // A second call does not change the name on display, even when the banner has been asked to
  // close and is only waiting out its minimum time.
  if (CUChangPresenterWindow::current()) return;
  CUChangPresenterWindow::init()->OnSetUserName(utf8_name);
}

void CloseChangPresenterWnd() {
  // This is a request: a banner younger than three seconds stays up until its timer ends it.
  if (auto* banner = CUChangPresenterWindow::current()) banner->OnChangPresenterEnd();
}

void ShowGetPresenterWnd() {
  if (CUGetPresenterWindow::current()) return;
  CUGetPresenterWindow::init();
}

// Unlike the hand-over banner, this one has no minimum time and is hidden at once.
void CloseGetPresenterWnd() {
  if (auto* banner = CUGetPresenterWindow::current()) {
    banner->window().SetLevel(0);
    banner->Cleanup();
  }
}

void ShowRoomlinkIsPresenterWnd(const char* utf8_name) {
  std::string message;
  if (utf8_name) {
    const std::string key = "%s is now the presenter. Your sharing is stopped.";
    // The mark is filled in after the lookup, so a translation can put the name anywhere in the
    // sentence.
    message = widgetkit::FillNamePlaceholder(widgetkit::HostLocalizedString(key, key, kTable), utf8_name);
  } else {
    const std::string key = "A Roomlink participant is now the presenter. Your sharing is stopped.";
    message = widgetkit::HostLocalizedString(key, key, kTable);
  }
  platform::ui::ViewImage::Ptr icon;
  if (auto image = widgetkit::HostImageNamed("warninglogo.png")) {
    icon = platform::ui::ViewImage::FromImage(*image);
    icon->SetSize({40, 40});
  }
  platform::ui::Window* main = widgetkit::HostMainWindow();

  widgetkit::TipAttributes attributes{
      {kToolTipMessageKey, "\n" + message + "\n"},
      {kToolTipHasCloseButtonKey, false},
      {kToolTipStyleKey, 8},
      {kToolTipWidthKey, 386},
      {kToolTipAutoHideSecondsKey, 6},
      {kToolTipFadeOutEffectKey, true},
  };
  // Without a host picture the key is left out altogether, so no null image is passed on.
  if (icon) attributes.Set(kToolTipImageKey, icon);
  TndToolTipManager& manager = widgetkit::LostPresenterWindowManager();
  manager.showToolTipWithAttributes(attributes);

  platform::ui::Window* panel = manager.panel();
  if (!panel) return;
  // Read after the manager has shown the tip, because the panel and its size come from that call.
  const auto size = panel->size();
  // A hidden main window counts as none. For a visible one at 100, 100 of 800 by 600 and a panel
  // of 386 by 120, the panel's origin is 307, 340.
  if (main && main->IsVisible()) {
    const Rect m = main->screen_frame();
    // Centres agree in either direction of y.
    panel->SetScreenFrame(Rect(m.x() + m.width() / 2 - size.width / 2, m.y() + m.height() / 2 - size.height / 2,
                               size.width, size.height));
  } else {
    CentreOnScreen(*panel);
  }
  panel->Show();
}
