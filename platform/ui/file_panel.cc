/*
 * Runs open and save panels modally and returns the chosen paths and accessory choices, or nullopt
 * when nothing usable was chosen. With the GTK backend a native chooser is shown; with any other,
 * the next queued scripted step supplies the answer. Both routes block in ModalRun::Run until a
 * response handler or a timer ends the run. The entry points then treat either answer alike: paths
 * are checked or completed first, and missing accessory choices are filled in last.
 */
#include "platform/ui/file_panel.h"

#include <gtk/gtk.h>

#include <cctype>

#include "platform/ui/gtk_dialog_parent.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

namespace platform::ui {

namespace {

// Allocated once and never freed, so no static destructor runs on it at exit.
std::deque<ScriptedFilePanelStep>& Script() {
  static auto* s = new std::deque<ScriptedFilePanelStep>();
  return *s;
}

// A count rather than a flag, so closing a nested panel leaves the outer one still reported as
// showing.
int g_panels = 0;

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  // Must come first: with a longer tail the unsigned subtraction below would wrap round.
  if (tail.size() > s.size()) return false;
  const size_t at = s.size() - tail.size();
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[at + i])) != std::tolower(static_cast<unsigned char>(tail[i])))
      return false;
  return true;
}

// Choices the answer leaves out keep their initial selection.
void FillChoices(const std::vector<FilePanelChoice>& accessory, FilePanelAnswer& answer) {
  // emplace leaves an id already in the map untouched, so what the panel answered wins.
  for (const FilePanelChoice& c : accessory) answer.choices.emplace(c.id, c.selected);
}

std::optional<FilePanelAnswer> RunScripted() {
  ScriptedFilePanelStep step;
  // With an empty queue the default-constructed step is used, and the modal run still takes place.
  if (!Script().empty()) {
    step = std::move(Script().front());
    Script().pop_front();
  }
  RunLoop& loop = RunLoop::Current();
  // The depth this run will have once started, so 1 when no other is running. The timer stops a
  // run only at this depth; if step.during changes the nesting, another run is not handed this
  // answer.
  const size_t depth = size_t(ModalRun::Depth()) + 1;
  bool answered = false;
  RunLoop::TimerId timer = loop.AddTimer(step.after, Duration(0), [&, depth] {
    if (step.during) step.during();
    if (size_t(ModalRun::Depth()) == depth) {
      answered = true;
      ModalRun::Stop(GTK_RESPONSE_ACCEPT);
    }
  }, RunLoopMode::kModalPanel);
  const int code = ModalRun::Run();
  // The timer holds references to step and answered, so it must be gone before they leave scope,
  // even when the run ended before it fired.
  loop.CancelTimer(timer);
  // An accept code alone is not enough: something else may have stopped the run before the step
  // gave its answer.
  if (!answered || code != GTK_RESPONSE_ACCEPT) return std::nullopt;
  return step.answer;
}

void OnResponse(GtkDialog*, gint response, gpointer) {
  if (response == GTK_RESPONSE_ACCEPT) ModalRun::Stop(GTK_RESPONSE_ACCEPT);
  else ModalRun::Abort();
}

std::optional<FilePanelAnswer> RunGtk(bool save, const std::string& title, const std::string& directory,
                                      const std::vector<std::string>& types, bool multiple,
                                      const std::string& name, const std::vector<FilePanelChoice>& accessory,
                                      const std::string& types_name = "") {
  // Modal and transient for the window it was opened from: it stays over
  // that window, which takes no input while it is up.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), GtkDialogParent(), save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  if (!directory.empty()) gtk_file_chooser_set_current_folder(chooser, directory.c_str());
  if (save && !name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (!types.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    for (const std::string& t : types) {
      // Case-insensitive: one glob with a bracket per letter.
      std::string glob = "*.";
      // For example, "tar.gz" becomes *.[tT][aA][rR].[gG][zZ].
      for (char ch : t) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (std::isalpha(u)) {
          glob += '[';
          glob += char(std::tolower(u));
          glob += char(std::toupper(u));
          glob += ']';
        } else if (ch == '*' || ch == '?' || ch == '[' || ch == ']') {
          // Brackets round a wildcard make the glob match that character itself.
          glob += '[';
          glob += ch;
          glob += ']';
        } else {
          glob += ch;
        }
      }
      // One filter holds all the patterns, so files of any listed type show together.
      gtk_file_filter_add_pattern(filter, glob.c_str());
    }
    if (!types_name.empty()) gtk_file_filter_set_name(filter, types_name.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  }
  for (const FilePanelChoice& c : accessory) {
    // Each option's text serves as both id and label, so the choice read back is that text. The
    // arrays borrow pointers from c.options and need the closing nullptr. With no options, null
    // arrays make GTK add a boolean choice instead.
    std::vector<const char*> ids, labels;
    for (const std::string& o : c.options) {
      ids.push_back(o.c_str());
      labels.push_back(o.c_str());
    }
    ids.push_back(nullptr);
    labels.push_back(nullptr);
    gtk_file_chooser_add_choice(chooser, c.id.c_str(), c.label.c_str(), c.options.empty() ? nullptr : ids.data(),
                                c.options.empty() ? nullptr : labels.data());
    if (!c.selected.empty()) gtk_file_chooser_set_choice(chooser, c.id.c_str(), c.selected.c_str());
  }
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), nullptr);
  // Escape and the window manager's close answer "response" and then
  // destroy the dialog; it is destroyed here, once it has been read.
  g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_true), nullptr);
  gtk_widget_show_all(dialog);
  std::optional<FilePanelAnswer> answer;
  if (ModalRun::Run() == GTK_RESPONSE_ACCEPT) {
    answer.emplace();
    // The caller owns this list and its strings; paths takes copies before both are freed.
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* f = files; f; f = f->next) answer->paths.emplace_back(static_cast<char*>(f->data));
    g_slist_free_full(files, g_free);
    for (const FilePanelChoice& c : accessory)
      if (const char* v = gtk_file_chooser_get_choice(chooser, c.id.c_str())) answer->choices[c.id] = v;
  }
  // Hidden now, destroyed a moment later: each change to the chooser's name
  // field restarts a 200 ms timer that GTK takes down only when the chooser
  // is finalized, and a chooser destroyed while its folder is still being
  // read outlives its destruction, so the timer would act on its destroyed
  // file list (and GTK complain on stderr).
  gtk_widget_hide(dialog);
  // G_SOURCE_REMOVE makes this fire once, so the dialog is destroyed once. The callback gets only
  // the dialog pointer, since this function's locals are gone by then.
  g_timeout_add(1000, [](gpointer d) -> gboolean {
    gtk_widget_destroy(GTK_WIDGET(d));
    return G_SOURCE_REMOVE;
  }, dialog);
  return answer;
}

// Counts a panel for as long as the object lives, so every return path of the entry points takes
// it off again.
struct Showing {
  Showing() { ++g_panels; }
  ~Showing() { --g_panels; }
};

bool UseGtk() { return WindowSystem::Current() == WindowBackendKind::kGtk; }

}  // namespace

// An empty list allows everything, while an empty entry matches nothing. The added dot makes "png"
// accept a.PNG but not mypng.
bool HasAllowedType(const std::string& path, const std::vector<std::string>& types) {
  if (types.empty()) return true;
  for (const std::string& t : types)
    if (!t.empty() && EndsWithNoCase(path, "." + t)) return true;
  return false;
}

// Appends rather than replaces: with "txt", a.TXT stays as it is and a.md becomes a.md.txt.
std::string WithRequiredExtension(const std::string& path, const std::string& extension) {
  if (extension.empty() || EndsWithNoCase(path, "." + extension)) return path;
  return path + "." + extension;
}

std::optional<FilePanelAnswer> RunOpenPanel(const OpenPanelSpec& spec) {
  Showing showing;
  std::optional<FilePanelAnswer> answer =
      UseGtk() ? RunGtk(false, spec.title, spec.directory, spec.allowedTypes, spec.allowsMultiple, "", spec.accessory,
                        spec.typesName)
               : RunScripted();
  if (!answer) return std::nullopt;
  std::vector<std::string> kept;
  // Filtering comes before the cut to one path: when one png is wanted, a.txt and b.png yield
  // b.png. If nothing is kept, the caller gets the same nullopt as for a cancel.
  for (const std::string& p : answer->paths)
    if (!p.empty() && (spec.answersOtherTypes || HasAllowedType(p, spec.allowedTypes))) kept.push_back(p);
  if (!spec.allowsMultiple && kept.size() > 1) kept.resize(1);
  if (kept.empty()) return std::nullopt;
  answer->paths = std::move(kept);
  FillChoices(spec.accessory, *answer);
  return answer;
}

std::optional<FilePanelAnswer> RunSavePanel(const SavePanelSpec& spec) {
  Showing showing;
  std::optional<FilePanelAnswer> answer =
      UseGtk() ? RunGtk(true, spec.title, spec.directory, {}, false, spec.name, spec.accessory) : RunScripted();
  // The order of the tests matters: front() may be read only once paths is known to have an entry.
  if (!answer || answer->paths.empty() || answer->paths.front().empty()) return std::nullopt;
  answer->paths.resize(1);
  answer->paths.front() = WithRequiredExtension(answer->paths.front(), spec.requiredExtension);
  FillChoices(spec.accessory, *answer);
  return answer;
}

bool IsFilePanelShowing() { return g_panels > 0; }

// Steps are used first in, first out, one per scripted panel; a GTK panel leaves the queue alone.
void ScriptFilePanelForTesting(ScriptedFilePanelStep step) { Script().push_back(std::move(step)); }

void ResetFilePanelsForTesting() { Script().clear(); }

}  // namespace platform::ui
