#include "platform/ui/modal.h"

#include <gtk/gtk.h>

#include <optional>

#include "platform/ui/gtk_dialog_parent.h"
#include "platform/ui/window_system.h"

namespace platform::ui {

namespace {

struct RunState {
  bool done = false;
  int code = kModalAborted;
};

std::vector<RunState*>& Runs() {
  static auto* runs = new std::vector<RunState*>();
  return *runs;
}

std::deque<ScriptedAlertStep>& Script() {
  static auto* s = new std::deque<ScriptedAlertStep>();
  return *s;
}

std::vector<AlertSpec>& Shown() {
  static auto* s = new std::vector<AlertSpec>();
  return *s;
}

int g_alerts = 0;
bool g_unscripted_windows_wait = false;

void EndInnermost(int code) {
  if (Runs().empty()) return;
  RunState* run = Runs().back();
  if (run->done) return;
  run->done = true;
  run->code = code;
  RunLoop::Current().Stop();
}

struct GtkAlert {
  GtkWidget* check = nullptr;
  bool checked = false;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* alert = static_cast<GtkAlert*>(data);
  if (alert->check) alert->checked = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(alert->check));
  if (response >= 1 && response <= 3) ModalRun::Stop(response);
  else ModalRun::Abort();  // closed by the window manager
}

AlertAnswer RunGtk(const AlertSpec& spec) {
  GtkWidget* dialog = gtk_message_dialog_new(GtkDialogParent(), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", spec.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), spec.title.c_str());
  for (size_t i = 0; i < spec.buttons.size(); ++i)
    gtk_dialog_add_button(GTK_DIALOG(dialog), spec.buttons[i].c_str(), int(i) + 1);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 1);
  GtkAlert alert;
  if (!spec.checkBox.empty()) {
    alert.check = gtk_check_button_new_with_label(spec.checkBox.c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(alert.check), spec.checked);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))),
                      alert.check);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &alert);
  // Escape and the window manager's close answer "response" and then
  // destroy the dialog; it is destroyed here, once it has been read.
  g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_true), nullptr);
  gtk_widget_show_all(dialog);
  AlertAnswer answer;
  answer.button = ModalRun::Run();
  if (alert.check) alert.checked = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(alert.check));
  answer.checked = alert.checked;
  gtk_widget_destroy(dialog);
  return answer;
}

AlertAnswer RunScripted(const AlertSpec& spec) {
  ScriptedAlertStep step;
  if (!Script().empty()) {
    step = std::move(Script().front());
    Script().pop_front();
  }
  RunLoop& loop = RunLoop::Current();
  AlertAnswer answer{kModalAborted, spec.checked};
  const size_t depth = Runs().size() + 1;  // the run about to start
  bool answered = false;
  RunLoop::TimerId timer = loop.AddTimer(step.after, Duration(0), [&, depth] {
    if (step.during) step.during();
    if (Runs().size() == depth && !Runs().back()->done) {
      answered = true;
      ModalRun::Stop(step.answer.button);
    }
  }, RunLoopMode::kModalPanel);
  answer.button = ModalRun::Run();
  loop.CancelTimer(timer);
  if (answered) answer.checked = step.answer.checked;
  return answer;
}

}  // namespace

GtkWindow* GtkDialogParent() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l != nullptr; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    if (!gtk_widget_get_visible(GTK_WIDGET(w)) || gtk_window_get_window_type(w) != GTK_WINDOW_TOPLEVEL ||
        GTK_IS_OFFSCREEN_WINDOW(w))
      continue;
    if (gtk_window_is_active(w)) {
      found = w;
      break;
    }
    if (found == nullptr) found = w;
  }
  g_list_free(all);
  return found;
}

int ModalRun::Run() {
  RunState state;
  Runs().push_back(&state);
  while (!state.done) RunLoop::Current().Run(RunLoopMode::kModalPanel);
  Runs().pop_back();
  return state.code;
}

void ModalRun::Stop(int code) { EndInnermost(code); }

void ModalRun::Abort() { EndInnermost(kModalAborted); }

int ModalRun::Depth() { return int(Runs().size()); }

AlertAnswer RunAlert(const AlertSpec& given) {
  AlertSpec spec = given;
  if (spec.buttons.empty()) spec.buttons.push_back("OK");
  if (spec.buttons.size() > 3) spec.buttons.resize(3);
  Shown().push_back(spec);
  ++g_alerts;
  AlertAnswer answer = WindowSystem::Current() == WindowBackendKind::kGtk ? RunGtk(spec) : RunScripted(spec);
  --g_alerts;
  return answer;
}

bool IsAlertShowing() { return g_alerts > 0; }

int RunAlertWindow(const AlertSpec& spec, const std::function<void(int button)>& press) {
  Shown().push_back(spec);
  ++g_alerts;
  RunLoop& loop = RunLoop::Current();
  RunLoop::TimerId timer = 0;
  std::optional<ScriptedAlertStep> step;
  if (WindowSystem::Current() != WindowBackendKind::kGtk && (!Script().empty() || !g_unscripted_windows_wait)) {
    step.emplace();
    if (!Script().empty()) {
      step = std::move(Script().front());
      Script().pop_front();
    }
    const size_t depth = Runs().size() + 1;
    timer = loop.AddTimer(step->after, Duration(0), [&, depth] {
      if (step->during) step->during();
      if (Runs().size() == depth && !Runs().back()->done && press) press(step->answer.button);
    }, RunLoopMode::kModalPanel);
  }
  const int code = ModalRun::Run();
  if (timer) loop.CancelTimer(timer);
  --g_alerts;
  return code;
}

void ShowModelessAlert(const AlertSpec& given) { ShowModelessAlert(given, {}); }

void ShowModelessAlert(const AlertSpec& given, std::function<void(int button)> closed) {
  AlertSpec spec = given;
  if (spec.buttons.empty()) spec.buttons.push_back("OK");
  if (spec.buttons.size() > 3) spec.buttons.resize(3);
  Shown().push_back(spec);
  if (WindowSystem::Current() != WindowBackendKind::kGtk) {
    if (!closed || Script().empty()) return;
    ScriptedAlertStep step = std::move(Script().front());
    Script().pop_front();
    RunLoop::Current().AddTimer(step.after, Duration(0), [step, closed] {
      if (step.during) step.during();
      closed(step.answer.button);
    });
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(GtkDialogParent(), GtkDialogFlags(0), GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_NONE, "%s", spec.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), spec.title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Modal to the window's input only: the program's loop runs on.
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  for (size_t i = 0; i < spec.buttons.size(); ++i)
    gtk_dialog_add_button(GTK_DIALOG(dialog), spec.buttons[i].c_str(), int(i) + 1);
  if (!closed) {
    g_signal_connect_swapped(dialog, "response", G_CALLBACK(gtk_widget_destroy), dialog);
  } else {
    using Closed = std::function<void(int)>;
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
          // Taken before the dialog (and with it this handler's data) goes.
          Closed fn = std::move(*static_cast<Closed*>(data));
          gtk_widget_destroy(GTK_WIDGET(d));
          if (fn) fn(response >= 1 && response <= 3 ? int(response) : kModalAborted);
        }),
        new Closed(std::move(closed)), +[](gpointer data, GClosure*) { delete static_cast<Closed*>(data); },
        GConnectFlags(0));
  }
  gtk_widget_show_all(dialog);
}

void ScriptAlertForTesting(ScriptedAlertStep step) { Script().push_back(std::move(step)); }

const std::vector<AlertSpec>& ShownAlertsForTesting() { return Shown(); }

void SetUnscriptedAlertWindowsWaitForTesting(bool wait) { g_unscripted_windows_wait = wait; }

void ResetAlertsForTesting() {
  g_unscripted_windows_wait = false;
  Script().clear();
  Shown().clear();
}

}  // namespace platform::ui
