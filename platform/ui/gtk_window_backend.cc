/*
 * Puts a Window on screen as a GTK toplevel holding one drawing area, and joins GTK's clipboard,
 * pop-up menus, cursors and main context to the platform layer. GTK signals arrive at static
 * handlers that turn them into the platform's events and pass them to the Window; the Window's
 * requests come back as WindowBackend overrides. StartGtkIntegration has to succeed before
 * CreateGtkWindowBackend gives a backend. The free functions that work on a backend check its type
 * first, so another kind gets a null, false, empty or -1 answer, or nothing happens.
 */
#include "platform/ui/gtk_window_backend.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/cairo_pixels.h"
#include "platform/ui/image_cursor.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/glib_run_loop_waiter.h"
#include "platform/ui/menu.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {

// Stays true through a stop once GTK has started, because GTK is initialised once for the process;
// g_gtk_running alone goes up and down with start and stop.
bool g_gtk_initialised = false;
bool g_gtk_running = false;

// Translates GDK's state bits, which for a key or button event tell what was held just before it:
// pressing Shift itself arrives without kShift, and its release arrives with it.
uint32_t Modifiers(guint state) {
  uint32_t m = 0;
  if (state & GDK_SHIFT_MASK) m |= kShift;
  if (state & GDK_CONTROL_MASK) m |= kControl;
  if (state & GDK_MOD1_MASK) m |= kAlt;
  if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) m |= kSuper;
  if (state & GDK_LOCK_MASK) m |= kCapsLock;
  return m;
}

const char* CursorName(Cursor c) {
  switch (c) {
    case Cursor::kArrow: return "default";
    case Cursor::kPointingHand: return "pointer";
    case Cursor::kIBeam: return "text";
    case Cursor::kResizeUpDown: return "ns-resize";
  }
  return "default";
}

class GtkSystemClipboard : public Clipboard::SystemClipboard {
 public:
  void Publish(const std::optional<std::string>& text) override {
    GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (text)
      gtk_clipboard_set_text(cb, text->data(), gint(text->size()));
    else
      gtk_clipboard_clear(cb);
  }
  // GTK waits for the owning program by running its main loop inside this call, so timers, input
  // and drawing can be handled before Read returns. The text comes back as UTF-8 in a buffer that
  // is ours to free; null means there was no text to be had.
  std::optional<std::string> Read() override {
    gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!t) return std::nullopt;
    std::string s(t);
    g_free(t);
    return s;
  }
};

// Created on first use and never destroyed, so the pointer given to the main run loop stays valid
// through exit; the clipboard below is kept the same way.
GlibRunLoopWaiter& Waiter() {
  static GlibRunLoopWaiter* w = new GlibRunLoopWaiter();
  return *w;
}

GtkSystemClipboard& SystemClipboard() {
  static GtkSystemClipboard* c = new GtkSystemClipboard();
  return *c;
}

// One native window. top_ holds the widget tree, and area_ is where the Window draws and takes
// input; once PlaceChild has been called, an overlay sits between them with fixed_ over the
// drawing. Mouse locations are the drawing area's, with the origin at its top left. The Window is
// held by reference and has to outlive this object.
class GtkWindowBackend : public WindowBackend {
 public:
  GtkWindowBackend(Window& window, gfx::Size size, const std::string& title) : window_(window) {
    top_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(top_), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(top_), int(size.width), int(size.height));
    area_ = gtk_drawing_area_new();
    gtk_widget_set_can_focus(area_, TRUE);
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                     GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                     GDK_LEAVE_NOTIFY_MASK);
    gtk_container_add(GTK_CONTAINER(top_), area_);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(area_, "enter-notify-event", G_CALLBACK(OnCrossing), this);
    g_signal_connect(area_, "leave-notify-event", G_CALLBACK(OnCrossing), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(area_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(area_, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(OnSize), this);
    g_signal_connect(top_, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(top_, "focus-out-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(top_, "delete-event", G_CALLBACK(OnDelete), this);
    // Moves by the window manager (a title-bar drag among them).
    g_signal_connect(top_, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect_after(top_, "realize", G_CALLBACK(OnRealize), this);
    // Files dropped from the file manager arrive as a URI list.
    gtk_drag_dest_set(area_, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(area_);
    g_signal_connect(area_, "drag-data-received", G_CALLBACK(OnDrop), this);
  }

  // Destroying the toplevel also destroys what is inside it, native children still placed there
  // included, and drops the signal connections that carry this pointer.
  ~GtkWindowBackend() override { gtk_widget_destroy(top_); }

  GtkWidget* area() const { return area_; }

  // A native widget over the drawing: the first one puts an overlay
  // between the window and its drawing area, with a fixed layer on top.
  void PlaceChild(GtkWidget* child, const gfx::Rect& r) {
    // The keyboard stays the drawing's: a child takes it only when clicked
    // (and able to), never by being placed or by the move of the drawing
    // area into the overlay, which leaves the window without a focus.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top_));
    const bool keep = focus == nullptr || focus == area_;
    if (!fixed_) {
      // The window may hold the last reference to area_, so without this one the removal could
      // destroy the widget; it is given back once the overlay owns the area.
      g_object_ref(area_);
      gtk_container_remove(GTK_CONTAINER(top_), area_);
      GtkWidget* overlay = gtk_overlay_new();
      gtk_container_add(GTK_CONTAINER(overlay), area_);
      g_object_unref(area_);
      fixed_ = gtk_fixed_new();
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay), fixed_);
      // Where there is no child, the drawing area keeps the pointer.
      gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), fixed_, TRUE);
      gtk_container_add(GTK_CONTAINER(top_), overlay);
      gtk_widget_show_all(overlay);
    }
    if (gtk_widget_get_parent(child) != fixed_) gtk_fixed_put(GTK_FIXED(fixed_), child, int(r.x()), int(r.y()));
    else gtk_fixed_move(GTK_FIXED(fixed_), child, int(r.x()), int(r.y()));
    gtk_widget_set_size_request(child, int(r.width()), int(r.height()));
    gtk_widget_show(child);
    if (keep && gtk_window_get_focus(GTK_WINDOW(top_)) != area_) gtk_widget_grab_focus(area_);
  }
  void RemoveChild(GtkWidget* child) {
    if (!fixed_ || gtk_widget_get_parent(child) != fixed_) return;
    // A child that had the keyboard gives it back to the drawing.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top_));
    // Read before the removal, which clears the focus. A widget deeper inside the child counts
    // too, such as a text entry within a placed box.
    const bool had = focus != nullptr && (focus == child || gtk_widget_is_ancestor(focus, child));
    gtk_container_remove(GTK_CONTAINER(fixed_), child);
    if (had) gtk_widget_grab_focus(area_);
  }

  // Focus goes to the drawing area so that keys reach OnKey. The stacking is applied again because
  // SetParentBelow may have been called before this window had a GDK window to restack.
  void Show() override {
    gtk_widget_show_all(top_);
    gtk_widget_grab_focus(area_);
    RestackBelow();
  }
  void Hide() override { gtk_widget_hide(top_); }
  void SetTitle(const std::string& title) override {
    gtk_window_set_title(GTK_WINDOW(top_), title.c_str());
  }
  void SetSize(gfx::Size size) override {
    gtk_window_resize(GTK_WINDOW(top_), int(size.width), int(size.height));
  }
  void SetScreenFrame(const gfx::Rect& frame) override {
    gtk_window_move(GTK_WINDOW(top_), int(frame.x()), int(frame.y()));
    SetSize(frame.size);
  }
  void SetMinSize(gfx::Size size) override {
    GdkGeometry hints{};
    hints.min_width = int(size.width);
    hints.min_height = int(size.height);
    gtk_window_set_geometry_hints(GTK_WINDOW(top_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  void SetBorderless(bool borderless) override { gtk_window_set_decorated(GTK_WINDOW(top_), !borderless); }
  void SetLevel(int level) override {
    level_ = level;
    gtk_window_set_keep_above(GTK_WINDOW(top_), level > 0);
    ApplyTypeHint();
  }
  void SetUtility(bool on) override {
    utility_ = on;
    ApplyTypeHint();
  }
  void SetDialog(bool on) override {
    dialog_ = on;
    ApplyTypeHint();
  }
  void SetModal(bool on) override { gtk_window_set_modal(GTK_WINDOW(top_), on); }
  void SetParent(WindowBackend* parent) override {
    auto* gtk_parent = dynamic_cast<GtkWindowBackend*>(parent);
    gtk_window_set_transient_for(GTK_WINDOW(top_), gtk_parent ? GTK_WINDOW(gtk_parent->top_) : nullptr);
  }
  void SetParentBelow(WindowBackend* parent) override {
    below_ = dynamic_cast<GtkWindowBackend*>(parent);
    RestackBelow();
  }
  void SetAlpha(double alpha) override { gtk_widget_set_opacity(top_, alpha); }
  // Both switches are needed: the first asks that the window not be given the keyboard, the second
  // that it not take it as it appears.
  void SetNonActivating(bool on) override {
    gtk_window_set_accept_focus(GTK_WINDOW(top_), !on);
    gtk_window_set_focus_on_map(GTK_WINDOW(top_), !on);
  }
  void SetIgnoresMouseEvents(bool ignores) override {
    if (ignores) {
      // An empty input region lets the pointer through to whatever lies behind while the window
      // stays visible; the null region below puts the default shape back.
      cairo_region_t* none = cairo_region_create();
      gtk_widget_input_shape_combine_region(top_, none);
      cairo_region_destroy(none);
    } else {
      gtk_widget_input_shape_combine_region(top_, nullptr);
    }
  }
  // Answers only for a mapped window and otherwise leaves origin untouched. The sync waits until
  // the display server has handled the requests sent so far, so a move just asked for is not
  // missed merely because it is still queued.
  bool SystemScreenOrigin(gfx::Point* origin) override {
    GdkWindow* w = gtk_widget_get_window(top_);
    if (!w || !gtk_widget_get_mapped(top_)) return false;
    gdk_display_sync(gdk_window_get_display(w));
    int x = 0, y = 0;
    gdk_window_get_origin(w, &x, &y);
    *origin = gfx::Point{double(x), double(y)};
    return true;
  }
  void SetFullScreen(bool full_screen) override {
    if (full_screen) {
      gtk_window_fullscreen(GTK_WINDOW(top_));
    } else {
      gtk_window_unfullscreen(GTK_WINDOW(top_));
    }
  }
  void SetOnAllDesktops(bool on) override {
    if (on) {
      gtk_window_stick(GTK_WINDOW(top_));
    } else {
      gtk_window_unstick(GTK_WINDOW(top_));
    }
  }
  // Rounds outward so that a partly covered pixel is redrawn whole: x from 10.4 to 15.6 becomes 10
  // to 16, a width of 6.
  void Invalidate(const gfx::Rect& r) override {
    const int x0 = int(std::floor(r.x())), y0 = int(std::floor(r.y()));
    const int x1 = int(std::ceil(r.max_x())), y1 = int(std::ceil(r.max_y()));
    if (!fixed_) {
      gtk_widget_queue_draw_area(area_, x0, y0, x1 - x0, y1 - y0);
      return;
    }
    // Not under a native child shown over the drawing (a web page): it
    // keeps its own pixels there, and would not draw them again until its
    // own next frame, leaving the drawing under it showing.
    const cairo_rectangle_int_t whole{x0, y0, x1 - x0, y1 - y0};
    cairo_region_t* region = cairo_region_create_rectangle(&whole);
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed_));
    for (GList* l = children; l != nullptr; l = l->next) {
      GtkWidget* child = GTK_WIDGET(l->data);
      int x = 0, y = 0;
      // The child's corner is put into the drawing area's coordinates, which are those of the
      // region. An unmapped child covers nothing, so the drawing under it is still invalidated.
      if (!gtk_widget_get_mapped(child) || !gtk_widget_translate_coordinates(child, area_, 0, 0, &x, &y)) continue;
      const cairo_rectangle_int_t covered{x, y, gtk_widget_get_allocated_width(child),
                                          gtk_widget_get_allocated_height(child)};
      cairo_region_subtract_rectangle(region, &covered);
    }
    g_list_free(children);
    if (!cairo_region_is_empty(region)) gtk_widget_queue_draw_region(area_, region);
    cairo_region_destroy(region);
  }
  void DisplayIfNeeded() override {}  // GTK draws at its next frame
  void SetCursor(Cursor cursor) override {
    GdkWindow* w = gtk_widget_get_window(area_);
    if (!w) return;
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(w), CursorName(cursor));
    gdk_window_set_cursor(w, c);
    if (c) g_object_unref(c);
  }
  // Draws the Window anew into a bitmap, with its size rounded up to whole pixels, where
  // GtkScreenshot reads the pixels of the GDK window instead.
  gfx::Image Snapshot() override {
    const gfx::Size s = window_.size();
    gfx::BitmapContext ctx(int(std::ceil(s.width)), int(std::ceil(s.height)),
                           gfx::BitmapContext::Origin::kTopLeft);
    window_.Draw(ctx, gfx::Rect(gfx::Point{}, s));
    return ctx.ToImage();
  }

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* b = static_cast<GtkWindowBackend*>(self);
    GdkRectangle clip;
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
    // GTK gathers what was invalidated as a region: its parts are drawn
    // apart, so a camera's picture and the play time far from it do not
    // redraw everything between them. Many small parts are drawn as their
    // box.
    constexpr int kMostParts = 16;
    std::vector<gfx::Rect> parts;
    if (cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr)) {
      // Up to 16 rectangles are passed on one by one. With 17 or more, or when cairo cannot
      // express the clip as rectangles, parts stays empty and the bounding box is drawn instead.
      if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles <= kMostParts) {
        for (int i = 0; i < list->num_rectangles; ++i) {
          const cairo_rectangle_t& r = list->rectangles[i];
          parts.emplace_back(r.x, r.y, r.width, r.height);
        }
      }
      cairo_rectangle_list_destroy(list);
    }
    if (parts.empty()) parts.emplace_back(clip.x, clip.y, clip.width, clip.height);
    gfx::CairoContext ctx(cr);
    b->window_.DisplayInto(ctx, parts);
    return TRUE;
  }

  // Serves both press and release. GDK sends an ordinary press for each click and then an extra
  // event for a double or triple one, so the extras are swallowed and the clicks are counted here.
  static gboolean OnButton(GtkWidget* w, GdkEventButton* e, gpointer self) {
    auto* b = static_cast<GtkWindowBackend*>(self);
    if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) return TRUE;  // counted below
    MouseEvent me;
    me.location = {e->x, e->y};
    me.modifiers = Modifiers(e->state);
    me.button = e->button == 3   ? MouseEvent::Button::kSecondary
                : e->button == 2 ? MouseEvent::Button::kMiddle
                                 : MouseEvent::Button::kPrimary;
    if (e->type == GDK_BUTTON_PRESS) {
      gtk_widget_grab_focus(w);
      me.type = MouseEvent::Type::kDown;
      // A press continues the run when the button is the same, less than 400 ms have passed since
      // the last press and each axis moved by less than 4. Primary presses in one spot at 1000,
      // 1300 and 1650 ms count 1, 2 and 3; one at 2050 ms is exactly 400 later and starts again at
      // 1. Unsigned subtraction keeps the gap right when the millisecond clock wraps.
      const bool again = e->button == b->last_button_ && e->time - b->last_press_time_ < 400 &&
                         std::fabs(e->x - b->last_press_.x) < 4 && std::fabs(e->y - b->last_press_.y) < 4;
      b->click_count_ = again ? b->click_count_ + 1 : 1;
      b->last_button_ = e->button;
      b->last_press_time_ = e->time;
      b->last_press_ = me.location;
    } else {
      me.type = MouseEvent::Type::kUp;
    }
    // A release carries the count of the press before it, so the up of a double click also says 2.
    me.click_count = b->click_count_;
    b->window_.DispatchMouseEvent(me);
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
    auto* b = static_cast<GtkWindowBackend*>(self);
    MouseEvent me;
    me.location = {e->x, e->y};
    me.modifiers = Modifiers(e->state);
    me.type = (e->state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK))
                  ? MouseEvent::Type::kDragged
                  : MouseEvent::Type::kMoved;
    b->window_.DispatchMouseEvent(me);
    return TRUE;
  }

  static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* e, gpointer self) {
    auto* b = static_cast<GtkWindowBackend*>(self);
    MouseEvent me;
    me.location = {e->x, e->y};
    me.modifiers = Modifiers(e->state);
    me.type = e->type == GDK_ENTER_NOTIFY ? MouseEvent::Type::kEntered : MouseEvent::Type::kExited;
    b->window_.DispatchMouseEvent(me);
    return FALSE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    auto* b = static_cast<GtkWindowBackend*>(self);
    constexpr double kLine = 16;
    ScrollEvent se;
    se.location = {e->x, e->y};
    se.modifiers = Modifiers(e->state);
    // Positive delta_y is up and positive delta_x is left. A wheel notch is three lines of 16, so
    // 48; a smooth delta has the opposite sign, so a delta_y of 0.5 downward gives -24.
    switch (e->direction) {
      case GDK_SCROLL_UP: se.delta_y = 3 * kLine; break;
      case GDK_SCROLL_DOWN: se.delta_y = -3 * kLine; break;
      case GDK_SCROLL_LEFT: se.delta_x = 3 * kLine; break;
      case GDK_SCROLL_RIGHT: se.delta_x = -3 * kLine; break;
      case GDK_SCROLL_SMOOTH:
        se.delta_x = -e->delta_x * 3 * kLine;
        se.delta_y = -e->delta_y * 3 * kLine;
        break;
    }
    b->window_.DispatchScrollEvent(se);
    return TRUE;
  }

  // Named keys are matched first, then function keys, then whatever maps to a printable character;
  // the rest become kOther. Text is filled in on key down only, so a release carries the key and
  // modifiers without text.
  static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer self) {
    auto* b = static_cast<GtkWindowBackend*>(self);
    using K = KeyEvent::Key;
    KeyEvent ke;
    ke.type = e->type == GDK_KEY_PRESS ? KeyEvent::Type::kDown : KeyEvent::Type::kUp;
    ke.modifiers = Modifiers(e->state);
    switch (e->keyval) {
      case GDK_KEY_Return: case GDK_KEY_KP_Enter: ke.key = K::kReturn; break;
      // Shift with Tab usually arrives under X11 as ISO_Left_Tab, so both keyvals mean Tab and
      // kShift tells them apart.
      case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: ke.key = K::kTab; break;
      case GDK_KEY_Escape: ke.key = K::kEscape; break;
      case GDK_KEY_BackSpace: ke.key = K::kBackspace; break;
      case GDK_KEY_Delete: ke.key = K::kDelete; break;
      case GDK_KEY_Left: ke.key = K::kLeft; break;
      case GDK_KEY_Right: ke.key = K::kRight; break;
      case GDK_KEY_Up: ke.key = K::kUp; break;
      case GDK_KEY_Down: ke.key = K::kDown; break;
      case GDK_KEY_Home: ke.key = K::kHome; break;
      case GDK_KEY_End: ke.key = K::kEnd; break;
      case GDK_KEY_Page_Up: ke.key = K::kPageUp; break;
      case GDK_KEY_Page_Down: ke.key = K::kPageDown; break;
      default: {
        if (e->keyval >= GDK_KEY_F1 && e->keyval <= GDK_KEY_F24) {
          ke.key = K::kFunction;
          ke.function = int(e->keyval - GDK_KEY_F1) + 1;
          break;
        }
        const gunichar c = gdk_keyval_to_unicode(e->keyval);
        // GDK gives 0 for a key with no character, such as a bare Shift, and that falls below 0x20
        // with the control codes; 0x7F is DEL. The buffer is ample, as g_unichar_to_utf8 writes at
        // most 6 bytes. It adds no terminator, hence the length passed on.
        if (c >= 0x20 && c != 0x7F) {
          char buf[8];
          const int n = g_unichar_to_utf8(c, buf);
          ke.key = K::kCharacter;
          if (ke.type == KeyEvent::Type::kDown) ke.text.assign(buf, size_t(n));
        } else {
          ke.key = K::kOther;
        }
      }
    }
    if (ke.type == KeyEvent::Type::kDown && ke.key == K::kTab) ke.text = "\t";
    if (ke.type == KeyEvent::Type::kDown && ke.key == K::kReturn) ke.text = "\r";
    b->window_.DispatchKeyEvent(ke);
    return TRUE;  // Tab included: the window moves the focus itself
  }

  static void OnSize(GtkWidget*, GdkRectangle* r, gpointer self) {
    static_cast<GtkWindowBackend*>(self)->window_.BackendResized(gfx::Size{double(r->width), double(r->height)});
  }

  // Connected to the toplevel, so moving the keyboard between the drawing and a native child does
  // not make the Window inactive.
  static gboolean OnFocus(GtkWidget*, GdkEventFocus* e, gpointer self) {
    static_cast<GtkWindowBackend*>(self)->window_.SetActive(e->in != 0);
    return FALSE;
  }

  // The default drop handling chosen in the constructor has GTK accept and finish the drag, so
  // this only reads the data. The Window is told even when no local path came out, with an empty
  // list.
  static void OnDrop(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                     gpointer self) {
    std::vector<std::string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
      for (gchar** u = uris; *u != nullptr; ++u) {
        // Local files only; a remote URI has no path.
        if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
          paths.emplace_back(path);
          g_free(path);
        }
      }
      g_strfreev(uris);
    }
    static_cast<GtkWindowBackend*>(self)->window_.BackendFilesDropped(paths);
  }

  static bool IsWayland() {
#ifdef GDK_WINDOWING_X11
    return !GDK_IS_X11_DISPLAY(gdk_display_get_default());
#else
    return true;
#endif
  }

  // GDK ends each drawn frame by asking whether the window manager answers
  // frame sync, and with none it asks the X server again every time (a round
  // trip a frame). Sync is of no use then, so it is on only while a manager
  // that answers it runs; one that starts later reparents the window, and
  // the configure that follows turns sync back on.
  void UpdateFrameSync() {
#ifdef GDK_WINDOWING_X11
    GdkWindow* w = gtk_widget_get_window(top_);
    if (!w || !GDK_IS_X11_WINDOW(w)) return;
    const bool answered = gdk_x11_screen_supports_net_wm_hint(
        gdk_window_get_screen(w), gdk_atom_intern_static_string("_NET_WM_FRAME_DRAWN"));
    if (answered != frame_sync_) {
      gdk_x11_window_set_frame_sync_enabled(w, answered);
      frame_sync_ = answered;
    }
#endif
  }
  // Realizing again after an unrealize gives a new GDK window, so the record is set back before
  // UpdateFrameSync compares against it.
  static void OnRealize(GtkWidget*, gpointer self) {
    auto* b = static_cast<GtkWindowBackend*>(self);
    b->frame_sync_ = true;  // GDK's default for a new window
    b->UpdateFrameSync();
  }
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
    static_cast<GtkWindowBackend*>(self)->UpdateFrameSync();
    // Under Wayland a toplevel learns no position: the last known frame stands.
    if (IsWayland()) return FALSE;
    static_cast<GtkWindowBackend*>(self)->window_.BackendMoved(gfx::Point{double(e->x), double(e->y)});
    return FALSE;
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWindowBackend*>(self)->window_.BackendCloseRequested();
    return TRUE;  // the owner of the Window decides
  }

  Window& window_;
  GtkWidget* top_ = nullptr;
  GtkWindowBackend* below_ = nullptr;  // the window this one is kept under

  // Does nothing until both windows have a GDK window, which is why SetParentBelow and Show each
  // call it. FALSE puts this window directly beneath the other.
  void RestackBelow() {
    if (below_ == nullptr) return;
    GdkWindow* own = gtk_widget_get_window(top_);
    GdkWindow* above = gtk_widget_get_window(below_->top_);
    if (own != nullptr && above != nullptr) gdk_window_restack(own, above, FALSE);
  }
  // What the window is to the window manager: a pop-up at the pop-up-menu
  // level and above, a dialog, a tool window with the utility style, else
  // a normal window. A hint reaches a window manager that has mapped the
  // window only when it is shown again.
  void ApplyTypeHint() {
    GdkWindowTypeHint hint = GDK_WINDOW_TYPE_HINT_NORMAL;
    if (level_ >= WindowLevelForKey(kPopUpMenuWindowLevelKey)) hint = GDK_WINDOW_TYPE_HINT_POPUP_MENU;
    else if (dialog_) hint = GDK_WINDOW_TYPE_HINT_DIALOG;
    else if (utility_) hint = GDK_WINDOW_TYPE_HINT_UTILITY;
    if (gtk_window_get_type_hint(GTK_WINDOW(top_)) == hint) return;
    // GTK's setter is meant for a window not yet on screen, so a mapped one gets the hint on its
    // GDK window directly.
    if (!gtk_widget_get_mapped(top_)) {
      gtk_window_set_type_hint(GTK_WINDOW(top_), hint);
    } else if (GdkWindow* w = gtk_widget_get_window(top_)) {
      gdk_window_set_type_hint(w, hint);
    }
  }
  int level_ = 0;
  bool utility_ = false;
  bool dialog_ = false;
  GtkWidget* area_ = nullptr;
  GtkWidget* fixed_ = nullptr;  // the layer of native children, once there is one
  bool frame_sync_ = true;      // as set on the GDK window
  // No real button is 0, so the first press cannot match it and counts as 1.
  guint last_button_ = 0;
  guint32 last_press_time_ = 0;
  gfx::Point last_press_;
  int click_count_ = 1;
};

// Lives on GtkPopUpMenu's stack and is shared with the menu's signal handlers: chosen stays -1
// unless an item is activated, and done ends the nested run.
struct PopUpState {
  int chosen = -1;
  bool done = false;
};

}  // namespace

std::unique_ptr<WindowBackend> CreateGtkWindowBackend(Window& window, gfx::Size size,
                                                      const std::string& title) {
  if (!g_gtk_running) return nullptr;
  return std::make_unique<GtkWindowBackend>(window, size, title);
}

bool GtkPlaceChildWidget(WindowBackend& backend, GtkWidget* widget, const gfx::Rect& rect) {
  auto* gtk = dynamic_cast<GtkWindowBackend*>(&backend);
  if (!gtk || !widget) return false;
  gtk->PlaceChild(widget, rect);
  return true;
}

void GtkRemoveChildWidget(WindowBackend& backend, GtkWidget* widget) {
  if (auto* gtk = dynamic_cast<GtkWindowBackend*>(&backend); gtk && widget) gtk->RemoveChild(widget);
}

GdkWindow* GtkBackendGdkWindow(WindowBackend& backend) {
  auto* gtk = dynamic_cast<GtkWindowBackend*>(&backend);
  return gtk ? gtk_widget_get_window(gtk->area()) : nullptr;
}

gfx::Image GtkScreenshot(WindowBackend& backend) {
  GdkWindow* w = GtkBackendGdkWindow(backend);
  if (!w) return gfx::Image();
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
  if (!pb) return gfx::Image();
  const int width = gdk_pixbuf_get_width(pb), height = gdk_pixbuf_get_height(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
  const guchar* bytes = gdk_pixbuf_get_pixels(pb);
  gfx::Image out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows may be padded, so the row step is the stride and not width times channels: with 3
      // channels and a stride of 12, pixel 1 of row 2 starts at byte 27. Without a fourth channel
      // the pixel is made opaque.
      const guchar* p = bytes + y * stride + x * channels;
      out.SetPixel(x, y, {p[0], p[1], p[2], channels == 4 ? p[3] : guchar(255)});
    }
  }
  g_object_unref(pb);
  return out;
}

std::string GtkWindowManagerName() {
  if (!g_gtk_running) return "";
  GdkScreen* screen = gdk_screen_get_default();
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_SCREEN(screen)) {
    const char* name = gdk_x11_screen_get_window_manager_name(screen);
    return name != nullptr && std::string(name) != "unknown" ? name : "";
  }
#endif
  return screen != nullptr ? "wayland" : "";
}

void GtkSetImageCursor(WindowBackend& backend, const ImageCursor& cursor) {
  auto* gtk = dynamic_cast<GtkWindowBackend*>(&backend);
  if (!gtk) return;
  GdkWindow* w = gtk_widget_get_window(gtk->area());
  cairo_surface_t* surface = gfx::cairo_pixels::SurfaceFromImage(cursor.image);
  if (!w || !surface) {
    if (surface) cairo_surface_destroy(surface);
    return;
  }
  GdkCursor* c = gdk_cursor_new_from_surface(gdk_window_get_display(w), surface, cursor.hot_spot.x, cursor.hot_spot.y);
  cairo_surface_destroy(surface);
  gdk_window_set_cursor(w, c);
  if (c) g_object_unref(c);
}

namespace {
// The innermost pop-up menu being run, null when there is none; GtkPopUpMenu puts the outer one
// back as it returns.
GtkWidget* g_shown_menu = nullptr;
}  // namespace

void GtkCancelPopUpMenu() {
  if (g_shown_menu) gtk_menu_popdown(GTK_MENU(g_shown_menu));
}

// Shows the menu and runs the loop in event-tracking mode until it closes, then returns the index
// of the activated item, or -1 when nothing was picked, the backend is not GTK's or its area is
// not realized. It holds up the caller but not the loop, so other handlers can run meanwhile.
int GtkPopUpMenu(const Menu& menu, Window& window, gfx::Point location, int placed_item) {
  (void)placed_item;  // GTK places the menu's corner at the point
  auto* backend = dynamic_cast<GtkWindowBackend*>(&window.backend());
  if (!backend || !gtk_widget_get_window(backend->area())) return -1;
  PopUpState state;
  GtkWidget* gmenu = gtk_menu_new();
  for (size_t i = 0; i < menu.count(); ++i) {
    const Menu::Item& item = menu.item(int(i));
    GtkWidget* w = item.separator ? gtk_separator_menu_item_new()
                                  : gtk_menu_item_new_with_label(item.title.c_str());
    gtk_widget_set_sensitive(w, item.enabled && !item.separator);
    // The index counts separators too, so with a separator at 1 the entry after it reports 2.
    g_object_set_data(G_OBJECT(w), "qvx-index", GINT_TO_POINTER(int(i)));
    g_signal_connect(w, "activate", G_CALLBACK(+[](GtkWidget* w, gpointer s) {
                       static_cast<PopUpState*>(s)->chosen =
                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "qvx-index"));
                     }), &state);
    gtk_menu_shell_append(GTK_MENU_SHELL(gmenu), w);
  }
  // An item's activate comes after the menu's deactivate, so the nested
  // run ends one posted task later.
  g_signal_connect(gmenu, "deactivate", G_CALLBACK(+[](GtkWidget*, gpointer s) {
                     // The task points at state on this function's stack, which is still there
                     // because the loop below does not end before done is set.
                     RunLoop::Current().PostTask([s] {
                       static_cast<PopUpState*>(s)->done = true;
                       RunLoop::Current().Stop();
                     });
                   }), &state);
  // For a menu GTK shows the items and not the menu itself, so the visibility check below tells
  // whether the pop-up really opened.
  gtk_widget_show_all(gmenu);
  GdkRectangle at{int(location.x), int(location.y), 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(gmenu), gtk_widget_get_window(backend->area()), &at,
                         GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  // For a menu that did not open no deactivate would come, and waiting for it would never end.
  // Other code may stop a nested run as well, so Run is repeated until done is set.
  if (gtk_widget_get_visible(gmenu)) {
    GtkWidget* outer = g_shown_menu;
    g_shown_menu = gmenu;
    while (!state.done) RunLoop::Current().Run(RunLoopMode::kEventTracking);
    g_shown_menu = outer;
  }
  gtk_widget_destroy(gmenu);
  return state.chosen;
}

bool GtkIntegrationRunning() { return g_gtk_running; }

// GTK is initialised successfully at most once; a later start only puts the waiter and clipboard
// back. With no display to open, gtk_init_check fails and false is returned before anything is
// installed.
bool StartGtkIntegration() {
  if (!g_gtk_initialised) {
    // X11 first: popups need absolute placement and the pointer outside
    // events, which Wayland does not give; a Wayland desktop runs us
    // through XWayland.
    gdk_set_allowed_backends("x11,wayland");
    if (!gtk_init_check(nullptr, nullptr)) return false;
    g_gtk_initialised = true;
  }
  g_gtk_running = true;
  RunLoop::Main().SetWaiter(&Waiter());
  Clipboard::Get().SetSystemClipboard(&SystemClipboard());
  return true;
}

// Takes the waiter and the clipboard out again and leaves GTK initialised. Backends already made
// are not destroyed here; new ones are refused until the next start.
void StopGtkIntegration() {
  RunLoop::Main().SetWaiter(nullptr);
  Clipboard::Get().SetSystemClipboard(nullptr);
  g_gtk_running = false;
}

}  // namespace platform::ui
