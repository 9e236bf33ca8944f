/*
 * Checks a byte count against what the archive still holds, reads that many bytes and gives them
 * as text, deciphering them first when the cipher is on.
 */
#include "documentshare/dvsrc/dv_pdu_text.h"

#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"

bool DvReadPduText(CPDMemArchive& ar, unsigned long length, PDUTF16String& out) {
  // Checked before the allocation, so a length beyond the archive's remaining bytes never sizes
  // the vector.
  if (ar.GetReadableSize() < 0 || length > static_cast<unsigned long>(ar.GetReadableSize())) {
    return false;
  }
  std::vector<unsigned char> bytes(length);
  if (length != 0 && !ar.ReadExact(bytes.data(), length)) return false;
  if (!CPDCrypto::IsEnabled()) {
    out = PDUTF16String(std::string(bytes.begin(), bytes.end()), 1);
    return true;
  }
  char* text = nullptr;
  const bool deciphered =
      length != 0 && CPDCrypto::DecryptDataToString(bytes.data(), length, text) && text != nullptr;
  if (deciphered) out = PDUTF16String(std::string(text), 1);
  if (text != nullptr) CPDCrypto::FreeString(text);
  return deciphered;
}
