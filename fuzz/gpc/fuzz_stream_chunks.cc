// A browser stream's data for a file download, in chunks of any size and
// with any end: the item hears its end once, with the bytes as they came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "gpc/common/npapi/npapi.h"
#include "gpc/plugin/gpc_provider.h"
#include "gpc/plugin/gpc_window.h"
#include "gpc/plugin/np_browser.h"

namespace {

int g_ends = 0;
bool g_got_file = false;
std::string g_file_body;

void OnFile(void*, void*, int32_t kind, const void* data) {
  if (kind != 0) return;
  ++g_ends;
  g_got_file = data != nullptr;
  if (data) {
    std::ifstream in(static_cast<const char*>(data), std::ios::binary);
    g_file_body.assign(std::istreambuf_iterator<char>(in), {});
  }
}

NPError Accept(NPP, const char*, const char*, void*) { return NPERR_NO_ERROR; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  GpcBrowser& b = GpcBrowserState();
  b.funcs.version = 27;
  b.minor_version = 27;
  b.funcs.geturlnotify = &Accept;
  const size_t step = data[0] % 16 + 1;  // chunk sizes grow from this
  const uint8_t ending = data[1];
  const uint8_t* body = data + 2;
  const size_t n = size - 2;
  g_ends = 0;
  g_got_file = false;
  g_file_body.clear();
  NPP_t npp{};
  {
    CGpcWindow w(&npp);
    // A URL this short fails the HTTP client, so the browser's streams serve it.
    w.GetFileAtUrl(&OnFile, nullptr, "https://x/a");
    w.CheckFileDownloading();
    w.CheckFileDownloading();
    w.CheckFileDownloading();
    NPStream s{};
    s.url = "https://x/a";
    w.Provider().OnNppNewStream(nullptr, &s, false, nullptr);
    size_t at = 0, chunk = step;
    while (at < n) {
      const size_t len = chunk < n - at ? chunk : n - at;
      w.Provider().OnNppWrite(&s, static_cast<int32_t>(at), static_cast<int32_t>(len),
                              const_cast<uint8_t*>(body + at));
      at += len;
      chunk = chunk * 3 % 4093 + 1;
    }
    if (ending & 1) w.Provider().OnNppUrlNotify("https://x/a", NPRES_NETWORK_ERR, nullptr);
    const NPReason reason = (ending & 2) ? NPRES_NETWORK_ERR : NPRES_DONE;
    w.Provider().OnNppDestroyStream(&s, reason);
    if (g_ends != 1) std::abort();
    const bool success = !(ending & 3);
    if (g_got_file != success) std::abort();
    if (success && g_file_body != std::string(reinterpret_cast<const char*>(body), n)) std::abort();
  }
  return 0;
}
