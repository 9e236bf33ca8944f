// Kept apart from the other globals: the bridge's callback is installed
// from above, by the plug-in's facade (and by tests, with a recording one).
#include "documentshare/dvsrc/dv_globals.h"

namespace {
PDComponentCallBackProc g_componentCallBack = nullptr;
}  // namespace

void PDSetComponentCallBack(PDComponentCallBackProc callback) { g_componentCallBack = callback; }

int SendGlobalCallbackMessage(int, int code, long value1, long value2, void* data) {
  int result = 0;
  if (g_componentCallBack == nullptr) return result;
  g_componentCallBack(DvUiMessageId(code), value1, value2, data, nullptr, &result, nullptr);
  return result;
}
