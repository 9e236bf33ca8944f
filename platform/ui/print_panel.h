// Printing through the desktop's print dialog: GTK's print dialog, with
// the print server's printers and "Print to File", run as a ModalRun. The
// pages are drawn when the print asks for them, each into a Context in
// points with its origin at the top left, fitted to the paper chosen (at
// the job's own page size, as a page of that size unless the user picks
// another paper). Offscreen there is no dialog: the job is cancelled, or,
// when a test asked for it, written as a PDF file through the same print
// operation. ModalRun::Abort ends the dialog without printing. Main thread
// only.
#pragma once

#include <functional>
#include <string>

#include "platform/gfx/context.h"
#include "platform/gfx/size.h"

namespace platform::ui {

struct PrintJobSpec {
  std::string title;  // the job's name, also the name "Print to File" proposes
  int page_count = 0;
  gfx::Size page_size;  // in points, every page
  std::function<void(int page, gfx::Context& context)> draw_page;
};

enum class PrintOutcome { kPrinted, kCancelled, kFailed };

// kFailed without pages, a page size or a way to draw them. A print to a
// file (the dialog's "Print to File", an export) fails too when the file
// is not the job's pages whole: what was written is removed and failure
// says why, as the system says it ("cannot write PATH: No space left on
// device").
PrintOutcome RunPrintPanel(const PrintJobSpec& spec, std::string* failure = nullptr);
bool IsPrintPanelShowing();

// The next job shows no dialog and goes to a PDF file at that path (GTK's
// export of the same operation), with a dialog or without.
void ExportNextPrintForTesting(const std::string& pdf_path);
void ResetPrintPanelsForTesting();

}  // namespace platform::ui
