// Kept apart from the other globals: it binds the bridge's callback, which
// only the module (and tests, with a recording callback) link.
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/pd_component_callback.h"

int SendGlobalCallbackMessage(int, int code, long value1, long value2, void* data) {
  int result = 0;
  PDComponentCallBack(DvUiMessageId(code), value1, value2, data, nullptr, &result, nullptr);
  return result;
}
