// The GTK message dialog up now under a title, for the window tests that
// read or answer one.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace sampletest {

enum class DialogState { kVisible, kMapped };

// The dialog titled so whose state is at least the one asked, or none.
inline GtkWidget* MessageDialogTitled(const std::string& title, DialogState state) {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    if (!GTK_IS_MESSAGE_DIALOG(l->data)) continue;
    GtkWidget* w = GTK_WIDGET(l->data);
    if (state == DialogState::kMapped ? !gtk_widget_get_mapped(w) : !gtk_widget_get_visible(w)) continue;
    const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
    if (t != nullptr && title == t) found = w;
  }
  g_list_free(all);
  return found;
}

}  // namespace sampletest
