// The link recogniser over arbitrary chat text: every link found must lie
// inside the text, in order, begin one of the five forms, and its address
// must be its shown text (less one trailing sign) with at most a scheme put
// in front; IsUrl must agree with the parser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "player/channels/component_common/parse_hyper_text.h"
#include "player/channels/component_common/url_launcher.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool StartsNoCase(std::string_view s, std::string_view p) {
  if (s.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != p[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TNDString text(std::string_view{bytes});
  CParseHyperText parser(text);
  const std::string_view t = parser.GetText().View();
  int previous_end = -1;
  for (int i = 0; i < parser.GetLinkCount(); ++i) {
    const CHyperLink* l = parser.GetLink(i);
    Check(l != nullptr);
    Check(l->start > previous_end && l->start <= l->end && size_t(l->end) < t.size());
    previous_end = l->end;
    const std::string_view shown = l->shown.View();
    Check(shown == t.substr(size_t(l->start), size_t(l->end - l->start + 1)));
    Check(StartsNoCase(shown, "http://") || StartsNoCase(shown, "https://") ||
          StartsNoCase(shown, "ftp://") || StartsNoCase(shown, "ftp.") ||
          StartsNoCase(shown, "www."));
    const std::string_view address = l->address.View();
    const std::string completed = component_common::CompleteUrl(shown);
    Check(address == completed || address == std::string_view(completed).substr(0, completed.size() - 1));
    bool again = false;
    component_common::ScanLinks(shown, [&](size_t, size_t, component_common::LinkForm) {
      again = true;
      return false;
    });
    Check(again);
  }
  const std::string zero_cut(bytes.c_str());  // IsUrl reads up to a zero byte
  TNDString cut_text(std::string_view{zero_cut});
  CParseHyperText cut(cut_text);
  Check(IsUrl(zero_cut.c_str()) == (cut.GetLinkCount() > 0));
  return 0;
}
