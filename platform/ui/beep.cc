/*
 * Counts the beep on every backend, then sounds it on the default GDK display if GTK is current
 * and a display exists.
 */
#include "platform/ui/beep.h"

#include <gtk/gtk.h>

#include <atomic>

#include "platform/ui/window_system.h"

namespace platform::ui {

namespace {
std::atomic<uint64_t> g_beeps{0};
}  // namespace

void Beep() {
  ++g_beeps;
  if (WindowSystem::Current() != WindowBackendKind::kGtk) return;
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

uint64_t BeepCount() { return g_beeps.load(); }

}  // namespace platform::ui
