#include "platform/ui/print_panel.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/file_io.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/pdf.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

namespace platform::ui {

namespace {

int g_showing = 0;

std::optional<std::string>& ExportPath() {
  static auto* p = new std::optional<std::string>();
  return *p;
}

// Owned by its print operation: an aborted dialog may still answer after
// RunPrintPanel returned, and must then draw nothing.
struct Job {
  PrintJobSpec spec;
  bool live = true;
  bool done = false;
  bool in_modal = false;
  GtkPrintOperationResult result = GTK_PRINT_OPERATION_RESULT_ERROR;
};

void OnDrawPage(GtkPrintOperation*, GtkPrintContext* print, gint page, gpointer data) {
  Job* job = static_cast<Job*>(data);
  if (!job->live) return;
  cairo_t* cr = gtk_print_context_get_cairo_context(print);
  const double w = gtk_print_context_get_width(print), h = gtk_print_context_get_height(print);
  const double pw = job->spec.page_size.width, ph = job->spec.page_size.height;
  // The page whole on any paper, centred; at its own size on its own.
  const double scale = std::min(w / pw, h / ph);
  cairo_save(cr);
  cairo_translate(cr, (w - pw * scale) / 2, (h - ph * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, 0, 0, pw, ph);
  cairo_clip(cr);
  {
    gfx::CairoContext context(cr);
    job->spec.draw_page(page, context);
  }
  cairo_restore(cr);
}

// Done once the dialog answered and, for a print, its job has gone to the
// printer or the file is written (after "done", for some printers).
bool Ended(GtkPrintOperation* op, const Job& job) {
  return job.done && (job.result != GTK_PRINT_OPERATION_RESULT_APPLY || gtk_print_operation_is_finished(op));
}

void OnDone(GtkPrintOperation* op, GtkPrintOperationResult result, gpointer data) {
  Job* job = static_cast<Job*>(data);
  job->result = result;
  job->done = true;
  if (job->in_modal && job->live && Ended(op, *job)) ModalRun::Stop();
}

void OnStatusChanged(GtkPrintOperation* op, gpointer data) {
  Job* job = static_cast<Job*>(data);
  if (job->in_modal && job->live && Ended(op, *job)) ModalRun::Stop();
}

// The print dialogs up now.
void CancelPrintDialogs() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
  g_list_free(windows);
}

GtkPageSetup* PageSetupFor(const gfx::Size& size) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* paper = gtk_paper_size_new_custom("qvx-page", "Page", size.width, size.height, GTK_UNIT_POINTS);
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_paper_size_free(paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);
  return setup;
}

struct Showing {
  Showing() { ++g_showing; }
  ~Showing() { --g_showing; }
};

// The file a print to a file writes: the export's, or the one the dialog's
// file printer was given ("" for a printer).
std::string OutputFile(GtkPrintOperation* op, const std::optional<std::string>& export_path) {
  if (export_path) return *export_path;
  GtkPrintSettings* settings = gtk_print_operation_get_print_settings(op);
  const char* uri = settings != nullptr ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
  if (uri == nullptr) return "";
  gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
  std::string out = path != nullptr ? path : "";
  g_free(path);
  return out;
}

// Whether the regular file at path that the print wrote (changed since
// `started`) holds the job's pages whole. A device or a FIFO the user chose
// is taken as written, and so is a file the print did not touch: the
// settings may name one while a printer printed.
bool WrittenWhole(const std::string& path, int pages, time_t started) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime < started) return true;
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, gfx::PdfDocument::kMaxBytes, bytes)) return false;
  const std::unique_ptr<gfx::PdfDocument> doc = gfx::PdfDocument::FromData(bytes);
  return doc != nullptr && doc->page_count() == pages;
}

// A print to a file that failed or was not written whole: the file goes
// (a regular one the print wrote only), and the system says why a file
// cannot be written there.
std::string FailedPrintToFile(const std::string& path, const std::string& gtk_error, time_t started) {
  struct stat st {};
  off_t size = 0;
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime >= started) {
    size = st.st_size;
    std::remove(path.c_str());
  }
  std::string why = WhyNotWritable(path, std::max<size_t>(static_cast<size_t>(size), size_t{1} << 20));
  if (why.empty()) why = gtk_error.empty() ? "cannot write " + path + ": it was not written whole" : gtk_error;
  return why;
}

}  // namespace

PrintOutcome RunPrintPanel(const PrintJobSpec& spec, std::string* failure) {
  if (spec.page_count <= 0 || spec.page_size.width <= 0 || spec.page_size.height <= 0 || !spec.draw_page)
    return PrintOutcome::kFailed;
  const std::optional<std::string> export_path = std::exchange(ExportPath(), std::nullopt);
  const bool dialog = !export_path && WindowSystem::Current() == WindowBackendKind::kGtk;
  if (!export_path && !dialog) return PrintOutcome::kCancelled;

  GtkPrintOperation* op = gtk_print_operation_new();
  auto* job = new Job{spec};
  g_object_set_data_full(G_OBJECT(op), "qvx-job", job, [](gpointer p) { delete static_cast<Job*>(p); });
  gtk_print_operation_set_job_name(op, spec.title.c_str());
  gtk_print_operation_set_n_pages(op, spec.page_count);
  gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
  GtkPageSetup* setup = PageSetupFor(spec.page_size);
  gtk_print_operation_set_default_page_setup(op, setup);
  g_object_unref(setup);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, spec.title.c_str());
  gtk_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);
  g_signal_connect(op, "draw-page", G_CALLBACK(OnDrawPage), job);
  g_signal_connect(op, "done", G_CALLBACK(OnDone), job);
  g_signal_connect(op, "status-changed", G_CALLBACK(OnStatusChanged), job);

  Showing showing;
  const time_t started = time(nullptr);
  GError* error = nullptr;
  GtkPrintOperationResult result;
  if (export_path) {
    gtk_print_operation_set_export_filename(op, export_path->c_str());
    result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, &error);
  } else {
    gtk_print_operation_set_allow_async(op, TRUE);
    result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, nullptr, &error);
    if (result == GTK_PRINT_OPERATION_RESULT_IN_PROGRESS && !Ended(op, *job)) {
      job->in_modal = true;
      const int code = ModalRun::Run();
      job->in_modal = false;
      if (code == kModalAborted && !Ended(op, *job)) {
        // Ended from outside: the dialog goes, and nothing is drawn if the
        // operation goes on without us.
        job->live = false;
        gtk_print_operation_cancel(op);
        CancelPrintDialogs();
        result = GTK_PRINT_OPERATION_RESULT_CANCEL;
      } else {
        result = job->result;
      }
    } else if (job->done) {
      result = job->result;
    }
  }
  std::string gtk_error;
  if (error == nullptr && result == GTK_PRINT_OPERATION_RESULT_ERROR) gtk_print_operation_get_error(op, &error);
  if (error != nullptr) {
    gtk_error = error->message != nullptr ? error->message : "";
    g_error_free(error);
    result = GTK_PRINT_OPERATION_RESULT_ERROR;
  }
  job->live = false;
  // A file that is not the pages whole (a disk that filled, a folder that
  // takes no file) is not left behind as if printed.
  const std::string file =
      result == GTK_PRINT_OPERATION_RESULT_APPLY || result == GTK_PRINT_OPERATION_RESULT_ERROR ? OutputFile(op, export_path)
                                                                                                : "";
  const bool aborted = gtk_print_operation_get_status(op) == GTK_PRINT_STATUS_FINISHED_ABORTED;
  if (!file.empty() &&
      (result == GTK_PRINT_OPERATION_RESULT_ERROR || aborted || !WrittenWhole(file, spec.page_count, started))) {
    const std::string why = FailedPrintToFile(file, gtk_error, started);
    if (failure != nullptr) *failure = why;
    result = GTK_PRINT_OPERATION_RESULT_ERROR;
  } else if (result == GTK_PRINT_OPERATION_RESULT_ERROR && failure != nullptr) {
    *failure = gtk_error;
  }
  g_object_unref(op);
  switch (result) {
    case GTK_PRINT_OPERATION_RESULT_APPLY:
      return PrintOutcome::kPrinted;
    case GTK_PRINT_OPERATION_RESULT_CANCEL:
      return PrintOutcome::kCancelled;
    default:
      return PrintOutcome::kFailed;
  }
}

bool IsPrintPanelShowing() { return g_showing > 0; }

void ExportNextPrintForTesting(const std::string& pdf_path) { ExportPath() = pdf_path; }

void ResetPrintPanelsForTesting() { ExportPath().reset(); }

}  // namespace platform::ui
