/*
 * Runs one font choice at a time as a nested modal run and hands back the font or nothing. With
 * GTK the dialog's response handler fills a GtkRun on the stack and stops the run; otherwise a
 * timer stops it and the scripted answer is taken. In both cases an abort wins over any answer
 * already there.
 */
#include "platform/ui/font_chooser.h"

#include <gtk/gtk.h>

#include "platform/ui/gtk_dialog_parent.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

namespace platform::ui {

namespace {

struct Script {
  std::optional<gfx::Font> answer;
  Duration after{0};
};

Script& Scripted() {
  static Script* s = new Script();
  return *s;
}

bool g_running = false;

struct GtkRun {
  std::optional<gfx::Font> answer;
  bool done = false;
};

void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* run = static_cast<GtkRun*>(data);
  if (response == GTK_RESPONSE_OK) {
    if (PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog))) {
      gfx::Font f;
      if (const char* family = pango_font_description_get_family(desc)) f.family = family;
      const int size = pango_font_description_get_size(desc);
      // Pango counts sizes in 1/1024 of a point, so 12288 gives 12. A size of 0 means none was
      // set, and the default of gfx::Font stays.
      if (size > 0) f.size = double(size) / PANGO_SCALE;
      // Only bold (700) and heavier count, so a semi-bold face at 600 comes back as not bold;
      // below, oblique counts as italic.
      f.bold = pango_font_description_get_weight(desc) >= PANGO_WEIGHT_BOLD;
      f.italic = pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL;
      pango_font_description_free(desc);
      run->answer = f;
    }
  }
  run->done = true;
  ModalRun::Stop(1);
}

std::optional<gfx::Font> RunGtk(const gfx::Font& initial, const std::string& title) {
  GtkWidget* dialog = gtk_font_chooser_dialog_new(title.c_str(), GtkDialogParent());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, initial.family.c_str());
  pango_font_description_set_size(desc, int(initial.size * PANGO_SCALE));
  if (initial.bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  if (initial.italic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
  gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), desc);
  pango_font_description_free(desc);
  GtkRun run;
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &run);
  // Escape and the window manager's close answer "response" and then
  // destroy the dialog; it is destroyed here.
  g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_true), nullptr);
  gtk_widget_show_all(dialog);
  const bool aborted = ModalRun::Run() == kModalAborted;
  // The response handler points at run on this stack, so the dialog has to be gone before the
  // function returns.
  gtk_widget_destroy(dialog);
  return aborted ? std::nullopt : run.answer;
}

}  // namespace

std::optional<gfx::Font> FontChooser::Run(const gfx::Font& initial, const std::string& title) {
  if (g_running) return std::nullopt;  // one chooser at a time
  g_running = true;
  std::optional<gfx::Font> answer;
  if (WindowSystem::Current() == WindowBackendKind::kGtk) {
    answer = RunGtk(initial, title);
  } else {
    Script script = std::move(Scripted());
    // A moved-from optional still claims to hold a value, so the slot is reset by hand; each
    // script serves one run.
    Scripted() = Script();
    RunLoop& loop = RunLoop::Current();
    const RunLoop::TimerId timer =
        loop.AddTimer(script.after, Duration(0), [] { ModalRun::Stop(1); }, RunLoopMode::kModalPanel);
    const bool aborted = ModalRun::Run() == kModalAborted;
    // After an abort the timer may still be pending, and left alone it would stop a later modal
    // run.
    loop.CancelTimer(timer);
    if (!aborted) answer = script.answer;
  }
  g_running = false;
  return answer;
}

void FontChooser::ScriptAnswerForTesting(std::optional<gfx::Font> answer, Duration after) {
  Scripted() = Script{std::move(answer), after};
}

bool FontChooser::IsRunning() { return g_running; }

}  // namespace platform::ui
