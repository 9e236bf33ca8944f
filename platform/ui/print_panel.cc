#include "platform/ui/print_panel.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/gfx/cairo_context.h"
#include "platform/ui/gtk_dialog_parent.h"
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

}  // namespace

PrintOutcome RunPrintPanel(const PrintJobSpec& spec) {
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
  GError* error = nullptr;
  GtkPrintOperationResult result;
  if (export_path) {
    gtk_print_operation_set_export_filename(op, export_path->c_str());
    result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, &error);
  } else {
    gtk_print_operation_set_allow_async(op, TRUE);
    // GTK makes its dialog modal and transient for the window given.
    result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, GtkDialogParent(), &error);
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
  if (error != nullptr) {
    g_error_free(error);
    result = GTK_PRINT_OPERATION_RESULT_ERROR;
  }
  job->live = false;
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
