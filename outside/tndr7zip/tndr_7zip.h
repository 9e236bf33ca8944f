// Unpacking a downloaded component package so that the component stands
// at the destination path; the package's own checks are the unpacker's
// (gpc/common/unpack): nothing leaves the destination's folder.
#pragma once

#include <string>

#include "outside/tndrerror/tndr_error.h"

// The domain of TNDR7Zip's errors; the code is the unpacker's result.
extern const char* const kTNDR7ZipErrorDomain;

class TNDR7Zip {
 public:
  // The archive holds either the component under the destination's own
  // name (a bundle folder, a library) or the component's content; either
  // way the destination path is the component afterwards, replacing what
  // was there. False, with the reason, when anything failed; then the
  // destination is as it was.
  static bool decompressFrom(const std::string& archivePath, const std::string& destinationPath, TNDRError* error);
};
