/*
 * Holds the process-wide backend choice, which moves from offscreen to GTK only once the
 * environment names a display and the GTK integration has started.
 */
#include "platform/ui/window_system.h"

#include <cstdlib>

#include "platform/ui/gtk_window_backend.h"

namespace platform::ui {

namespace {
WindowBackendKind g_kind = WindowBackendKind::kOffscreen;
}  // namespace

WindowBackendKind WindowSystem::Current() { return g_kind; }

namespace {
bool g_private_display = false;
}  // namespace

void WindowSystem::SetPrivateDisplayAllowed(bool allowed) { g_private_display = allowed; }
bool WindowSystem::PrivateDisplayAllowed() { return g_private_display; }

std::optional<WindowSystem::NamedDisplay> WindowSystem::EnvironmentDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset: with DISPLAY empty and WAYLAND_DISPLAY=wayland-0 the
    // second is returned.
    if (v && *v) return NamedDisplay{name, v};
  }
  return std::nullopt;
}

bool WindowSystem::HasDisplay() { return EnvironmentDisplay().has_value(); }

bool WindowSystem::UseGtk() {
  if (g_kind == WindowBackendKind::kGtk) return true;
  // GTK is not started without a display; on failure g_kind stays offscreen, so a later call tries
  // again.
  if (!HasDisplay() || !StartGtkIntegration()) return false;
  g_kind = WindowBackendKind::kGtk;
  return true;
}

void WindowSystem::ResetForTesting() {
  if (g_kind == WindowBackendKind::kGtk) StopGtkIntegration();
  g_kind = WindowBackendKind::kOffscreen;
}

}  // namespace platform::ui
