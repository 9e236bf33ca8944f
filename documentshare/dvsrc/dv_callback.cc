// Kept apart from the other globals: the bridge's callback is installed
// from above, by the plug-in's facade (and by tests, with a recording one).
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"

namespace {
PDComponentCallBackProc g_componentCallBack = nullptr;

// The model cannot reach the viewer: its tool tips, cursor resets, named
// actions and document states come through the model's own hook.
void ForwardModelMessage(int kind, int message, long value1, long value2, void* data) {
  SendGlobalCallbackMessage(kind, message, value1, value2, data);
}
}  // namespace

void PDSetComponentCallBack(PDComponentCallBackProc callback) {
  g_componentCallBack = callback;
  CPDDoc::SetGlobalCallback(callback != nullptr ? &ForwardModelMessage : nullptr);
}

int SendGlobalCallbackMessage(int, int code, long value1, long value2, void* data) {
  int result = 0;
  if (g_componentCallBack == nullptr) return result;
  g_componentCallBack(DvUiMessageId(code), value1, value2, data, nullptr, &result, nullptr);
  return result;
}
