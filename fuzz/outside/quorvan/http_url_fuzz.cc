// URL texts through the channel framework's parser: it refuses or gives an
// http(s) URL with a host and a path from "/", whose own text parses back to
// the same URL. A host given afterwards ("host" or "host:port", after the
// first line break of the input) replaces the host only when it is one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/quorvan/cm_channel_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string in(reinterpret_cast<const char*>(data), size);
  const size_t nl = in.find('\n');
  const std::string text = in.substr(0, nl), host = nl == std::string::npos ? "" : in.substr(nl + 1);
  CCmHttpUrl* url = CCmHttpUrl::Parse(text);
  if (url == nullptr) return 0;
  if (url->GetHost().empty() || url->GetPath().empty() || url->GetPath()[0] != '/' || url->GetPort() == 0 ||
      (url->GetScheme() != "http" && url->GetScheme() != "https"))
    std::abort();
  CCmHttpUrl* again = CCmHttpUrl::Parse(url->ToText());
  if (again == nullptr || again->GetScheme() != url->GetScheme() || again->GetHost() != url->GetHost() ||
      again->GetPort() != url->GetPort() || again->GetPath() != url->GetPath())
    std::abort();
  again->ReleaseReference();
  if (nl != std::string::npos) {
    const std::string before = url->GetHost();
    url->SetNameAndPort(host);
    const std::string& after = url->GetHost();
    if (after != before && (after.empty() || after.find_first_of(" /?#@\r\n") != std::string::npos)) std::abort();
  }
  url->ReleaseReference();
  return 0;
}
