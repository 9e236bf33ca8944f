// The exporter's work: a work folder holds page pictures (PNG files, one
// page each, in name order with digit runs compared as numbers). "save"
// writes the pictures directly in the folder as one PDF at the given
// path; "saveall" writes each subfolder's pictures as one PDF named after
// the subfolder (NAME.pdf) in the given folder. Each page is the picture's
// size in points. Files are written beside their target and renamed over
// it. Links and anything but regular files and folders are skipped.
#pragma once

#include <string>
#include <vector>

namespace pdfexporter {

enum class Mode { kSave, kSaveAll };

struct Result {
  bool ok = true;
  std::vector<std::string> written;  // PDF paths, in order
  std::vector<std::string> errors;   // one line each
};

// The page pictures of `folder` in page order (full paths).
std::vector<std::string> PagePictures(const std::string& folder);
// One PDF of the pictures; false (why in *error) when there is none or a
// picture does not read or the file cannot be written.
bool WritePdf(const std::vector<std::string>& pictures, const std::string& pdfPath, std::string* error);
Result Export(const std::string& folder, const std::string& pdfPath, Mode mode);

// "a2" before "a10".
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace pdfexporter
