// The thumbnail canvas: its keys go to the thumbnail view, which moves its
// selection and scrolls the strip, drawing inside the UI's focus lock on
// the canvas.
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"

int CDvApp::OnSortViewKeyDown(unsigned short key) {
  CDvWbSortView* view = GetSortView();
  return view != nullptr ? view->HandleKeyPress(key) : 0;
}

bool CDvApp::WbSortViewLockFocus() {
  bool locked = false;
  long result = 0;
  if (!AskUi(6089, 0, 0, &locked, nullptr, &result, nullptr)) return false;
  return locked;
}

void CDvApp::WbSortViewUnLockFocus() {
  long result = 0;
  AskUi(6090, 0, 0, nullptr, nullptr, &result, nullptr);
}
