/*
 * Decides what kind of file a path names, by its extension, by its leading bytes or, for .hmf, by
 * extension, header and size together. ExtensionCheck and SignatureCheck open the file first, so a
 * fitting name on a missing file is refused there. The media checks leave the choice of extensions
 * to GetSupportMediaFormat, while DvVerifyFilePrintable and DvFindPrintApplication take their yes
 * from the extension. DvVerifyFileFormat joins the kinds into one answer. A null path gives false,
 * or size 0.
 */
#include "documentshare/dvsrc/dv_file_checks.h"

#include <strings.h>

#include <cstring>
#include <cwctype>
#include <initializer_list>
#include <string>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "widgetkit/wchar/ns_string_wchar.h"
#include "documentshare/dvsrc/pd_doc_kinds.h"
#include "documentshare/dvsrc/pd_media_types.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"

namespace {

constexpr size_t kPathChars = 1024;

// The extension of the UTF-8 form of the path ("" when it cannot be
// converted).
std::string Utf8Extension(const wchar_t* path) {
  const auto utf8 = wchar::stringWithWCHAR(path);
  if (!utf8) return {};
  char ext[kPathChars + 1] = {};
  SplitPath(utf8->c_str(), nullptr, nullptr, ext);
  return ext;
}

std::wstring WideExtension(const wchar_t* path) {
  const size_t n = std::wcslen(path);
  std::wstring ext(std::min(n, kPathChars) + 1, L'\0');
  SplitPath(path, nullptr, nullptr, ext.data());
  // Cuts the buffer back to the text before the terminator. IsOneOf compares sizes, so leftover
  // zeros would make ".png" longer than four characters and match nothing.
  ext.resize(std::wcslen(ext.c_str()));
  return ext;
}

bool IsOneOf(const std::string& ext, std::initializer_list<const char*> list) {
  for (const char* e : list)
    if (strcasecmp(ext.c_str(), e) == 0) return true;
  return false;
}

// List entries must be lower case, since only the path's characters are folded. The sizes have to
// agree first, so ".jpe" does not match as the start of ".jpeg".
bool IsOneOf(const std::wstring& ext, std::initializer_list<const char*> list) {
  for (const char* e : list) {
    const size_t n = std::strlen(e);
    if (ext.size() != n) continue;
    size_t i = 0;
    while (i < n && std::towlower(static_cast<wint_t>(ext[i])) == static_cast<wint_t>(e[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

bool Exists(const wchar_t* path) {
  // Existing means that the file can be opened; one that is there but cannot be opened counts as
  // missing.
  CPDFileArchive file;
  return file.OpenFile(path, 3, 1);
}

// Exists and has one of the extensions; a missing file gives the named
// check's line to the debug hook when it has one.
bool ExtensionCheck(const wchar_t* path, const std::string& ext, std::initializer_list<const char*> list,
                    const wchar_t* missingLine) {
  if (path == nullptr) return false;
  if (!Exists(path)) {
    if (missingLine) PDDebugInfo(missingLine);
    return false;
  }
  return IsOneOf(ext, list);
}

bool ExtensionCheck(const wchar_t* path, std::initializer_list<const char*> list, const wchar_t* missingLine) {
  // Null is ruled out before the path is converted for its extension.
  return path != nullptr && ExtensionCheck(path, Utf8Extension(path), list, missingLine);
}

// The first bytes of the file start with `head` (a file shorter than head
// is not accepted).
bool SignatureCheck(const wchar_t* path, size_t at, const char* head, size_t n, const wchar_t* missingLine) {
  if (path == nullptr) return false;
  CPDFileArchive file;
  if (!file.OpenFile(path, 3, 1)) {
    PDDebugInfo(missingLine);
    return false;
  }
  // Ten bytes cover the signatures checked below; at + n must not exceed this size.
  unsigned char first[10] = {};
  const long got = file.Read(first, sizeof first);
  file.Close();
  // The length test keeps the zero-filled rest of the buffer out of the comparison: PNG needs 1 +
  // 3 = 4 bytes, so a 3-byte file is refused.
  return got >= static_cast<long>(at + n) && std::memcmp(first + at, head, n) == 0;
}

// 0 is the answer for a supported format, not for a failure.
bool MediaFormatTakes(const std::string& ext) { return GetSupportMediaFormat(ext.c_str()) == 0; }

}  // namespace

bool DvVerifyPictExtension(const wchar_t* path) {
  return ExtensionCheck(path, {".pct", ".pict"}, L"DvVerifyPictExtension::File is not exist");
}

bool DvVerifyJpegExtension(const wchar_t* path) {
  if (path == nullptr) return false;
  // The wide form is used here, so the extension does not depend on the path converting to UTF-8.
  std::wstring ext = WideExtension(path);
  if (!Exists(path)) {
    PDDebugInfo(L"DvVerifyJpegExtension::File is not exist");
    return false;
  }
  return IsOneOf(ext, {".jpg", ".jpeg", ".jpe", ".jfif"});
}

bool DvVerifyGifExtension(const wchar_t* path) {
  return ExtensionCheck(path, {".gif"}, L"DvVerifyGifExtension::File is not exist");
}

bool DvVerifyPngExtension(const wchar_t* path) {
  if (path == nullptr) return false;
  std::wstring ext = WideExtension(path);
  if (!Exists(path)) {
    PDDebugInfo(L"DvVerifyPngExtension::File is not exist");
    return false;
  }
  return IsOneOf(ext, {".png"});
}

bool DvVerifyBmpExtension(const wchar_t* path) {
  return ExtensionCheck(path, {".bmp"}, L"DvVerifyBmpExtension::File is not exist");
}

bool IsSupportImage(const wchar_t* path) {
  // The first match ends the row. A missing file passes through all five checks and leaves a line
  // from each in the debug hook.
  return DvVerifyPictExtension(path) || DvVerifyJpegExtension(path) || DvVerifyGifExtension(path) ||
         DvVerifyPngExtension(path) || DvVerifyBmpExtension(path);
}

bool DvVerifyPictFile(const wchar_t* path) {
  return ExtensionCheck(path, {".pct", ".pict"}, L"DvVerifyPictFile::File is not exist");
}

bool DvVerifyPdfFile(const wchar_t* path) {
  return ExtensionCheck(path, {".pdf"}, L"DvVerifyPdfFile::File is not exist");
}

bool DvVerifyFlashFile(const wchar_t* path) { return ExtensionCheck(path, {".swf", ".flv"}, nullptr); }

bool DvVerifyGifFile(const wchar_t* path) {
  return SignatureCheck(path, 0, "GIF", 3, L"DvVerifyGifFile::File is not exist");
}

bool DvVerifyBmpFile(const wchar_t* path) {
  return SignatureCheck(path, 0, "BM", 2, L"DvVerifyBmpFile::File is not exist");
}

bool DvVerifyJpegFile(const wchar_t* path) {
  return SignatureCheck(path, 0, "\xFF\xD8", 2, L"DvVerifyJpegFile::File is not exist");
}

bool DvVerifyPngFile(const wchar_t* path) {
  // A PNG file begins with the byte 0x89, so the letters are looked for at offset 1 and that first
  // byte is not compared.
  return SignatureCheck(path, 1, "PNG", 3, L"DvVerifyPngFile::File is not exist");
}

bool DvVerifyHMFFile(const wchar_t* path) {
  if (path == nullptr) return false;
  if (strcasecmp(Utf8Extension(path).c_str(), ".hmf") != 0) {
    PDDebugInfo(L"This is not a hmf file ");
    return false;
  }
  CPDFileArchive file;
  if (!file.OpenFile(path, 3, 1)) return false;
  // Eleven bytes reach from the signature at 0 over the version at 4 to the end of the total size
  // at 7 to 10.
  unsigned char head[11] = {};
  const long got = file.Read(head, sizeof head);
  const long size = file.GetArchiveSize();
  file.Close();
  if (got != static_cast<long>(sizeof head)) return false;
  const auto u32 = [&](int at) {
    // Numbers are stored low byte first: 10 27 00 00 in hex reads as 0x2710, which is 10000.
    return uint32_t(head[at]) | uint32_t(head[at + 1]) << 8 | uint32_t(head[at + 2]) << 16 |
           uint32_t(head[at + 3]) << 24;
  };
  const uint32_t magic = u32(0);
  const unsigned version = head[4];
  const uint32_t total = u32(7);
  // The recorded total must equal the real size, so a truncated or extended file is refused.
  // Testing size >= 0 first keeps a negative size from becoming a huge unsigned value.
  return magic == CPDDocumentHeader::kSignature && version <= 14 && size >= 0 &&
         static_cast<uint64_t>(total) == static_cast<uint64_t>(size);
}

bool DvIsEnableFlvByQT(const wchar_t* path) { return ExtensionCheck(path, {".flv"}, nullptr) && IsEnableFlvByQT(); }

bool DvIsQTFileExt(const wchar_t* path) {
  return ExtensionCheck(path, {".wmv", ".wma", ".mpg", ".mpga", ".mpgv", ".mpeg", ".mp4"}, nullptr);
}

bool DvIsSVSFileExt(const wchar_t* path) {
  if (path == nullptr || !Exists(path)) return false;
  const std::string ext = Utf8Extension(path);
  return !ext.empty() && MediaFormatTakes(ext);
}

bool DvVerifyMediaFile(const wchar_t* path) {
  if (path == nullptr || !Exists(path)) return false;
  const std::string ext = Utf8Extension(path);
  // .gif and .png are turned away before the format table is asked, so they are not media here
  // even if the table lists them.
  return !ext.empty() && !IsOneOf(ext, {".gif", ".png"}) && MediaFormatTakes(ext);
}

bool DvVerifyFilePrintable(const wchar_t* path) {
  if (path == nullptr || DvIsQTFileExt(path)) return false;
  const std::wstring ext = WideExtension(path);
  if (IsOneOf(ext, {".hmf"})) return false;
  return IsOneOf(ext, {".ppt", ".pps", ".pptx", ".ppsx", ".potx", ".doc", ".dot", ".rtf", ".docx", ".xls", ".xlt",
                       ".xlw", ".xlsx", ".key", ".txt"});
}

bool DvVerifyFileFormat(const wchar_t* path) {
  // Of these checks only the .hmf one reads content; the others go by extension, so the signature
  // checks above play no part.
  if (IsSupportImage(path) || DvVerifyHMFFile(path) || DvVerifyPdfFile(path) || DvVerifyFlashFile(path) ||
      DvVerifyMediaFile(path) || DvVerifyFilePrintable(path)) {
    return true;
  }
  PDDebugInfo(L"Unsuport file format!");
  return false;
}

bool DvPrintApplicationIsKeyNoteApp(const wchar_t*) { return false; }

bool DvFindPrintApplication(const wchar_t* path) {
  if (path == nullptr) return false;
  const std::string ext = Utf8Extension(path);
  // The extension carries its dot, so a size above 1 excludes both no extension and a lone dot;
  // ".doc" is looked up as "doc".
  return ext.size() > 1 && PDDocAppKindOfExtension(ext.c_str() + 1) != kPDAppNone;
}

uint32_t DvGetFileSize(const wchar_t* path) {
  CPDFileArchive file;
  if (path == nullptr || !file.OpenFile(path, 3, 1)) return 0;
  const long size = file.GetArchiveSize();
  // 0 stands for an empty file as well as for one that could not be opened, so callers cannot tell
  // these apart.
  return size > 0 ? static_cast<uint32_t>(size) : 0;
}
