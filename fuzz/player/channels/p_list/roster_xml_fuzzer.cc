// The roster XML record: parsing, the number readings and the value lookup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "player/channels/common/tnd_conf_xml.h"
#include "fuzz/player/channels/guarded_xml.h"

// Parses the input as a roster record and, only if that succeeds, reads its numeric fields; the
// lookup and the text-to-number helpers run on any input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ParseXmlAtAGuardPage(data, size);
  CConfRosterInfoPDU r;
  if (r.ParseXMLPDU(text)) {
    (void)r.GetFlags_DWORD();
    (void)r.GetInterFlag_DWORD();
    (void)r.GetLoginType();
    (void)r.GetLockStatus();
  }
  CConfRosterInfoPDU v;
  // A fresh object is used, and c_str() makes the text end at its first zero byte.
  v.GetValueFromXMLPDU(text.c_str(), "UN");
  (void)QVXTextToInt(text);
  (void)QVXTextToUnsigned(text);
  return 0;
}
