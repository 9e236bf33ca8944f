/*
 * Builds the extension lists that the open panels and the media check share, and turns titles and
 * typed names into file names. The full type list takes its media part from
 * arraySupportedMediaTypes, so both follow the same streaming flag. GetFileWithPath checks its
 * arguments and passes them to PDNameDocumentInFolder, which looks for a free name on disk without
 * creating anything.
 */
#include "documentshare/pdui/pd_file_types.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "documentshare/dvsrc/pd_media_types.h"
#include "documentshare/pdui/pd_ui_mgr.h"

namespace {

bool Listed(const std::vector<std::string>& list, const std::string& t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;  // a dangling link still takes the name
}

bool StartsWith(const std::string& s, const char* head) { return s.compare(0, std::strlen(head), head) == 0; }

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::vector<std::string> arraySupportedMediaTypes(bool streaming) {
  if (!streaming) return {"mov", "qt", "wmv", "wma", "mpg", "mpga", "mpgv", "mpeg", "flv", "swf"};
  std::vector<std::string> types = arraySupportedMediaTypesOnlyQT();
  // Adds only what the QuickTime list lacks, so these five types don't appear twice.
  for (const char* t : {"wmv", "wma", "flv", "mpeg", "mp4"})
    if (!Listed(types, t)) types.push_back(t);
  types.push_back("swf");
  return types;
}


std::vector<std::string> GetAllSupportedFileType(bool streaming) {
  std::vector<std::string> types = {"hmf", "pct", "pict", "gif", "bmp", "pdf", "jpg", "jpeg", "jpe",
                                    "jfif", "png", "doc", "dot", "docx", "xls", "xlt", "xlw", "xlsx",
                                    "ppt", "pps", "pptx", "ppsx", "potx", "key", "txt", "rtf"};
  for (std::string& t : arraySupportedMediaTypes(streaming)) types.push_back(std::move(t));
  return types;
}


std::string PDCleanProposedName(const std::string& given) {
  std::string name = given;
  if (StartsWith(name, "http://")) name.erase(0, 7);
  if (StartsWith(name, "https://")) name.erase(0, 8);
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && IsSpace(name[i])) ++i;
    if (i == name.size()) break;
    if (name[i] == '/') {
      while (i < name.size() && name[i] == '/') ++i;
      if (!out.empty()) out += '_';  // a leading run leaves nothing
    } else {
      while (i < name.size() && name[i] != '/') out += name[i++];
    }
  }
  return out;
}

std::string PDCleanChosenName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    if (name[i] == ':') {
      while (i < name.size() && name[i] == ':') ++i;
      out += '_';
    } else {
      out += name[i++];
    }
  }
  return out;
}

// With Plan.hmf and Plan_1.hmf taken, "Plan" gives Plan_2.hmf. An empty folder gives a relative
// path.
int PDNameDocumentInFolder(tagPDSaveFile& file, const std::string& folder, const std::string& given) {
  std::string title = given;
  if (StartsWith(title, "http://")) title.erase(0, 7);
  if (StartsWith(title, "https://")) title.erase(0, 8);
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::string path = base + title + ".hmf";
  for (unsigned long n = 1; Exists(path); ++n) path = base + title + "_" + std::to_string(n) + ".hmf";
  file.strPath = path;
  return 1;
}

// `file` must point to a tagPDSaveFile, as the cast can't check it. The last argument is ignored,
// and 0 means a null argument.
int CPDUIMgr::GetFileWithPath(void* file, const char* folder, const char* title, bool) {
  if (!file || !folder || !title) return 0;
  return PDNameDocumentInFolder(*static_cast<tagPDSaveFile*>(file), folder, title);
}
