// Kept apart from the other globals: it binds the bridge's callback, which
// only the module (and tests, with a recording callback) link.
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/pdui/pd_component_callback.h"

unsigned int DvUiMessageId(int code) {
  switch (code) {
    case 3: return 1510;
    case 13: return 1514;
    case 18: return 1517;
    case 161: return 1502;
    case 162: return 1503;
    case 201: return 1501;
    case 300: return 1816;
    case 301: return 1817;
    case 302: return 1818;
    case 303: return 1819;
    case 305: return 1820;
    case 65281: return 6035;
    default: return static_cast<unsigned int>(code);
  }
}

int SendGlobalCallbackMessage(int, int code, long value1, long value2, void* data) {
  int result = 0;
  PDComponentCallBack(DvUiMessageId(code), value1, value2, data, nullptr, &result, nullptr);
  return result;
}
