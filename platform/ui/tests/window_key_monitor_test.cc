/*
 * Checks that a window's key monitor is asked before the first responder and that its answer
 * decides the key's fate: false lets the key through to the view, true keeps it from the view.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/key_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace {

class KeyView : public platform::ui::View {
 public:
  using View::View;
  bool AcceptsFirstResponder() const override { return true; }
  bool KeyDown(const platform::ui::KeyEvent& e) override {
    keys.push_back(e.text);
    return true;
  }
  std::vector<std::string> keys;
};

TEST(WindowKeyMonitor, SeesKeysFirstAndTakesThoseItWants) {
  platform::RunLoop::ResetForTesting();
  auto window = platform::ui::Window::Create({200, 100});
  auto* view = new KeyView(platform::gfx::Rect(0, 0, 200, 100));
  // The content view takes ownership, so the raw pointer is good only until window.reset(); the
  // checks on its keys come before that.
  window->content_view().AddSubview(std::unique_ptr<platform::ui::View>(view));
  ASSERT_TRUE(window->MakeFirstResponder(view));
  std::vector<std::string> seen;
  window->key_monitor = [&](const platform::ui::KeyEvent& e) {
    seen.push_back(e.text);
    return e.text == "x";
  };
  window->DispatchKeyEvent(platform::ui::KeyEvent::Character("a"));
  window->DispatchKeyEvent(platform::ui::KeyEvent::Character("x"));
  // "a" gets false and reaches both lists; "x" gets true and stops at the monitor.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "x"}));
  EXPECT_EQ(view->keys, (std::vector<std::string>{"a"}));
  window.reset();
  platform::RunLoop::ResetForTesting();
}

}  // namespace
