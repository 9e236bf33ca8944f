#include "documentshare/dvsrc/pd_media_types.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Listed(const std::vector<std::string>& list, const std::string& t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

}  // namespace

const std::vector<std::string>& AllTypesInQuickStart() {
  static const std::vector<std::string> types = {
      "3g2", "3gp", "aac", "aif", "aifc", "aiff", "avi", "caf", "dv",  "flac", "flv",  "m2v", "m4a",
      "m4v", "mkv", "mov", "mp3", "mp4",  "mpeg", "mpg", "ogg", "ogv", "wav",  "webm", "wmv",
  };
  return types;
}

const std::vector<std::string>& arraySupportedMediaTypesOnlyQT() { return AllTypesInQuickStart(); }

int GetSupportMediaFormat(const char* ext) {
  if (!ext || !*ext) return 0;
  const std::string e = Lower(ext);
  if (e == ".swf" || e == ".flv") return 0;
  return Listed(arraySupportedMediaTypesOnlyQT(), e.substr(1)) ? 0 : 1;
}

int GetSupportMediaFormatOnlyQT(const char* ext) {
  if (!ext || !*ext) return 1;
  return Listed(arraySupportedMediaTypesOnlyQT(), Lower(ext + 1)) ? 0 : 1;
}

bool IsEnableFlvByQT() { return Listed(arraySupportedMediaTypesOnlyQT(), "flv"); }
