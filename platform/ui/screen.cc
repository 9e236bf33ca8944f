/*
 * Answers where the main screen and the pointer are, from GDK under the GTK backend and otherwise
 * from values held in one process-wide State. A GTK query that finds no display or monitor falls
 * back to those stored values. Change notices, whether from GDK's monitors-changed signal or from
 * a test, pass through Notify, which calls the observers in the order they were added.
 */
#include "platform/ui/screen.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/window_system.h"

namespace platform::ui {

namespace {

constexpr gfx::Rect kDefaultFrame(0, 0, 1280, 1024);

struct State {
  gfx::Rect test_frame;
  gfx::Rect test_visible;
  gfx::Point fake_pointer;
  std::vector<std::pair<Screen::ObserverId, std::shared_ptr<std::function<void(uint32_t)>>>> observers;
  Screen::ObserverId next = 1;
  bool gtk_hooked = false;
};

// Allocated once and never deleted, so it still exists while other statics are destroyed at exit.
State& S() {
  static State* s = new State();
  return *s;
}

void Notify(uint32_t changes) {
  // A copy, so observers may add or remove observers.
  auto observers = S().observers;
  // The copy shares each function through its shared_ptr, so a callback that removes itself goes
  // on running in a live object. An observer removed during the round is still called in it; one
  // added waits for the next.
  for (auto& [id, fn] : observers) (*fn)(changes);
}

void OnMonitorsChanged(GdkScreen*, gpointer) { Notify(Screen::kModeChanged); }

// Tried at each registration until it succeeds: the flag is set only once a screen was found.
// After that it keeps the signal from being connected twice, which would report each change twice.
void HookGtk() {
  if (S().gtk_hooked || WindowSystem::Current() != WindowBackendKind::kGtk) return;
  if (GdkScreen* screen = gdk_screen_get_default()) {
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(OnMonitorsChanged), nullptr);
    S().gtk_hooked = true;
  }
}

}  // namespace

gfx::Rect Screen::MainFrame() {
  if (WindowSystem::Current() == WindowBackendKind::kGtk) {
    if (GdkDisplay* display = gdk_display_get_default()) {
      GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
      // GDK may have no primary monitor configured; the first one then stands in.
      if (!monitor) monitor = gdk_display_get_monitor(display, 0);
      if (monitor) {
        GdkRectangle r;
        gdk_monitor_get_geometry(monitor, &r);
        return gfx::Rect(r.x, r.y, r.width, r.height);
      }
    }
  }
  return S().test_frame.IsEmpty() ? kDefaultFrame : S().test_frame;
}

gfx::Rect Screen::MainVisibleFrame() {
  if (WindowSystem::Current() == WindowBackendKind::kGtk) {
    if (GdkDisplay* display = gdk_display_get_default()) {
      GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
      if (!monitor) monitor = gdk_display_get_monitor(display, 0);
      if (monitor) {
        GdkRectangle r;
        gdk_monitor_get_workarea(monitor, &r);
        return gfx::Rect(r.x, r.y, r.width, r.height);
      }
    }
  }
  return S().test_visible.IsEmpty() ? MainFrame() : S().test_visible;
}

gfx::Point Screen::PointToYUp(gfx::Point p) {
  const gfx::Rect m = MainFrame();
  // Its own inverse: on a screen 1024 high at y 0, y 100 becomes 924 and 924 becomes 100.
  return gfx::Point{p.x, m.y() + m.height() - p.y};
}

gfx::Rect Screen::RectToYUp(const gfx::Rect& r) {
  const gfx::Rect m = MainFrame();
  // The lower edge becomes the origin: at y 100 and 50 high on that screen, the result is 1024 -
  // 150 = 874.
  return gfx::Rect(r.x(), m.y() + m.height() - (r.y() + r.height()), r.width(), r.height());
}

gfx::Point Screen::PointerLocation() {
  if (WindowSystem::Current() == WindowBackendKind::kGtk) {
    if (GdkDisplay* display = gdk_display_get_default()) {
      if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
          int x = 0, y = 0;
          gdk_device_get_position(pointer, nullptr, &x, &y);
          return gfx::Point{double(x), double(y)};
        }
      }
    }
  }
  return S().fake_pointer;
}

void Screen::SetPointerLocation(gfx::Point p) { S().fake_pointer = p; }

Screen::ObserverId Screen::AddChangeObserver(std::function<void(uint32_t)> fn) {
  if (!fn) return 0;
  HookGtk();
  // Ids start at 1, which leaves 0 to mean that nothing was registered.
  const ObserverId id = S().next++;
  S().observers.emplace_back(id, std::make_shared<std::function<void(uint32_t)>>(std::move(fn)));
  return id;
}

void Screen::RemoveChangeObserver(ObserverId id) {
  std::erase_if(S().observers, [id](const auto& o) { return o.first == id; });
}

void Screen::SetFrameForTesting(const gfx::Rect& frame) { S().test_frame = frame; }

void Screen::SetVisibleFrameForTesting(const gfx::Rect& frame) { S().test_visible = frame; }

void Screen::NotifyChangeForTesting(uint32_t changes) { Notify(changes); }

}  // namespace platform::ui
