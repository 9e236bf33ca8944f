// The display the environment names: the first of DISPLAY and
// WAYLAND_DISPLAY that is set and not empty.
#include "platform/ui/window_system.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/testing/scoped_env.h"

namespace {

using platform::ui::WindowSystem;

// Each row gives the two variables and the expected choice. An empty DISPLAY counts as absent, so
// "" with "wayland-1" picks WAYLAND_DISPLAY, while ":7" wins over "wayland-1".
TEST(WindowSystem, TheEnvironmentNamesTheFirstDisplaySetAndNotEmpty) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* variable;  // nullptr: none named
    // Not compared when variable is nullptr.
    const char* value;
  } cases[] = {
      {nullptr, nullptr, nullptr, ""},
      {"", "", nullptr, ""},
      {":7", nullptr, "DISPLAY", ":7"},
      {":7", "wayland-1", "DISPLAY", ":7"},
      {"", "wayland-1", "WAYLAND_DISPLAY", "wayland-1"},
      {nullptr, "wayland-1", "WAYLAND_DISPLAY", "wayland-1"},
  };
  for (const Case& c : cases) {
    // A std::string cannot be built from a null pointer, so unset variables get a label.
    SCOPED_TRACE(std::string(c.display ? c.display : "(unset)") + " / " + (c.wayland ? c.wayland : "(unset)"));
    ScopedEnv display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland);
    const auto named = WindowSystem::EnvironmentDisplay();
    // HasDisplay must agree with whether EnvironmentDisplay names one.
    EXPECT_EQ(WindowSystem::HasDisplay(), c.variable != nullptr);
    if (c.variable == nullptr) {
      EXPECT_FALSE(named.has_value());
      continue;
    }
    // An ASSERT, because the lines after it dereference the optional.
    ASSERT_TRUE(named.has_value());
    EXPECT_STREQ(named->variable, c.variable);
    EXPECT_EQ(named->value, c.value);
  }
}

}  // namespace
