// Hot keys as X11 key grabs on the root window of the GTK backend's
// display. The system's virtual key codes and modifier masks are mapped to
// X key symbols and modifier bits; each combination is grabbed also with
// Caps Lock and Num Lock held, so those locks do not swallow a press.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <map>

#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/hot_keys.h"

namespace platform::ui {

namespace {

// The system's virtual key codes of the keys a hot key can be made of.
const std::map<uint32_t, KeySym>& KeyTable() {
  static const auto* table = new std::map<uint32_t, KeySym>{
      {0x00, XK_a}, {0x01, XK_s}, {0x02, XK_d}, {0x03, XK_f}, {0x04, XK_h}, {0x05, XK_g}, {0x06, XK_z},
      {0x07, XK_x}, {0x08, XK_c}, {0x09, XK_v}, {0x0B, XK_b}, {0x0C, XK_q}, {0x0D, XK_w}, {0x0E, XK_e},
      {0x0F, XK_r}, {0x10, XK_y}, {0x11, XK_t}, {0x12, XK_1}, {0x13, XK_2}, {0x14, XK_3}, {0x15, XK_4},
      {0x16, XK_6}, {0x17, XK_5}, {0x19, XK_9}, {0x1A, XK_7}, {0x1C, XK_8}, {0x1D, XK_0}, {0x1F, XK_o},
      {0x20, XK_u}, {0x22, XK_i}, {0x23, XK_p}, {0x25, XK_l}, {0x26, XK_j}, {0x28, XK_k}, {0x2D, XK_n},
      {0x2E, XK_m}, {0x24, XK_Return}, {0x30, XK_Tab}, {0x31, XK_space}, {0x35, XK_Escape},
      {0x7A, XK_F1}, {0x78, XK_F2}, {0x63, XK_F3}, {0x76, XK_F4}, {0x60, XK_F5}, {0x61, XK_F6},
      {0x62, XK_F7}, {0x64, XK_F8}, {0x65, XK_F9}, {0x6D, XK_F10}, {0x67, XK_F11}, {0x6F, XK_F12},
  };
  return *table;
}

// The system's modifier mask bits: command, shift, option, control.
unsigned XModifiers(uint32_t m) {
  unsigned x = 0;
  if (m & 0x0100) x |= Mod4Mask;
  if (m & 0x0200) x |= ShiftMask;
  if (m & 0x0800) x |= Mod1Mask;
  if (m & 0x1000) x |= ControlMask;
  return x;
}

constexpr unsigned kLocks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr int32_t kUnknownKeyStatus = -9874;

class X11HotKeyService : public HotKeyService {
 public:
  explicit X11HotKeyService(GdkDisplay* display)
      : gdk_(display), dpy_(GDK_DISPLAY_XDISPLAY(display)), root_(DefaultRootWindow(dpy_)) {
    gdk_window_add_filter(nullptr, &X11HotKeyService::Filter, this);
  }

  int32_t Register(uint32_t code, uint32_t modifiers, HotKeyId id, HotKeyRef* ref) override {
    const auto key = KeyTable().find(code);
    if (key == KeyTable().end()) return kUnknownKeyStatus;
    const KeyCode kc = XKeysymToKeycode(dpy_, key->second);
    if (kc == 0) return kUnknownKeyStatus;
    const unsigned mods = XModifiers(modifiers);
    gdk_x11_display_error_trap_push(gdk_);
    for (unsigned lock : kLocks) XGrabKey(dpy_, kc, mods | lock, root_, False, GrabModeAsync, GrabModeAsync);
    XSync(dpy_, False);
    if (gdk_x11_display_error_trap_pop(gdk_) != 0) {
      // Another client holds it: give back whatever part was ours.
      gdk_x11_display_error_trap_push(gdk_);
      for (unsigned lock : kLocks) XUngrabKey(dpy_, kc, mods | lock, root_);
      XSync(dpy_, False);
      gdk_x11_display_error_trap_pop_ignored(gdk_);
      return kHotKeyTakenStatus;
    }
    *ref = next_++;
    keys_[*ref] = {kc, mods, id};
    return 0;
  }

  void Unregister(HotKeyRef ref) override {
    auto it = keys_.find(ref);
    if (it == keys_.end()) return;
    gdk_x11_display_error_trap_push(gdk_);
    for (unsigned lock : kLocks) XUngrabKey(dpy_, it->second.code, it->second.mods | lock, root_);
    XSync(dpy_, False);
    gdk_x11_display_error_trap_pop_ignored(gdk_);
    keys_.erase(it);
  }

  int32_t InstallHandler(Handler handler) override {
    handler_ = std::move(handler);
    return 0;
  }

 private:
  struct Key {
    KeyCode code;
    unsigned mods;
    HotKeyId id;
  };

  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* s = static_cast<X11HotKeyService*>(self);
    const XEvent* e = static_cast<const XEvent*>(xevent);
    if (e->type != KeyPress) return GDK_FILTER_CONTINUE;
    const unsigned mods = e->xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    for (const auto& [ref, k] : s->keys_) {
      if (k.code == e->xkey.keycode && k.mods == mods) {
        if (s->handler_) s->handler_(HotKeyEvent{k.id});
        return GDK_FILTER_REMOVE;
      }
    }
    return GDK_FILTER_CONTINUE;
  }

  GdkDisplay* gdk_;
  Display* dpy_;
  ::Window root_;
  std::map<HotKeyRef, Key> keys_;
  HotKeyRef next_ = 1;
  Handler handler_;
};

}  // namespace

HotKeyService* HotKeyService::X11() {
  if (!GtkIntegrationRunning()) return nullptr;
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  // One per process, made on the first use with a display.
  static X11HotKeyService* service = new X11HotKeyService(display);
  return service;
}

}  // namespace platform::ui
