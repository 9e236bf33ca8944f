/*
 * Opens a borderless window on a given screen rectangle and fills it with one root view, which
 * turns Escape into a request to the CPDBundle singleton. Screen changes come back through an
 * observer that captures this, so the destructor removes the observer before the window is freed.
 */
#include "documentshare/pdui/pd_full_screen_window.h"

#include "documentshare/pdui/pd_bundle.h"
#include "platform/ui/key_event.h"

using platform::ui::KeyEvent;
using platform::ui::View;

// Refers to its owner without owning it; the view lives inside the owner's m_window, so it does
// not outlast the owner.
class CPDFullScreenWindow::RootView : public View {
 public:
  explicit RootView(CPDFullScreenWindow& owner) : owner_(owner) {}
  bool KeyDown(const KeyEvent& e) override {
    if (e.key != KeyEvent::Key::kEscape) return false;
    owner_.cancelOperation();
    return true;
  }

 private:
  CPDFullScreenWindow& owner_;
};

CPDFullScreenWindow::CPDFullScreenWindow(const platform::gfx::Rect& content, platform::ui::WindowBackendKind kind)
    : m_window(platform::ui::Window::CreateWithBackend(kind, content.size)) {
  m_window->SetBorderless(true);
  m_window->SetScreenFrame(content);
  auto root = std::make_unique<RootView>(*this);
  root->SetFrame(platform::gfx::Rect(0, 0, content.width(), content.height()));
  root->SetAutoresizingMask(View::kFillSuperview);
  m_root = static_cast<RootView*>(m_window->content_view().AddSubview(std::move(root)));
}

CPDFullScreenWindow::~CPDFullScreenWindow() { unregisterScreenCallback(); }

View& CPDFullScreenWindow::contentView() { return *m_root; }

void CPDFullScreenWindow::cancelOperation() { CPDBundle::GetInstance()->PDExitFullScreen(); }

int CPDFullScreenWindow::registerScreenCallback() {
  // A repeated call keeps the observer already there and still answers 0, so there is at most one
  // id to remove.
  if (m_screenObserver) return 0;
  m_screenObserver = platform::ui::Screen::AddChangeObserver(
      [this](uint32_t changes) { MyDisplayReconfigurationCallBack(0, changes, this); });
  return m_screenObserver ? 0 : -1;
}

void CPDFullScreenWindow::unregisterScreenCallback() {
  if (m_screenObserver) platform::ui::Screen::RemoveChangeObserver(m_screenObserver);
  // Back to 0, so a second call does nothing and a later registration starts afresh.
  m_screenObserver = 0;
}

void CPDFullScreenWindow::MyDisplayReconfigurationCallBack(unsigned, unsigned flags, void* window) {
  if (!(flags & platform::ui::Screen::kModeChanged) || !window) return;
  auto* self = static_cast<CPDFullScreenWindow*>(window);
  self->m_window->SetScreenFrame(platform::ui::Screen::MainFrame());
  self->m_window->DisplayIfNeeded();
}
