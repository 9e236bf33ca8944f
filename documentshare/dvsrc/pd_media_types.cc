/*
 * Tells whether the player can open a file type by looking up the lower-cased extension in the
 * movie layer's list.
 */
#include "documentshare/dvsrc/pd_media_types.h"

#include <algorithm>
#include <cctype>

#include "platform/media/movie_file_types.h"

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, so bytes above 127 are made unsigned first.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Listed(const std::vector<std::string>& list, const std::string& t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

}  // namespace

// What the movie layer's demuxers open.
const std::vector<std::string>& AllTypesInQuickStart() { return platform::media::MovieFileTypes(); }

const std::vector<std::string>& arraySupportedMediaTypesOnlyQT() { return AllTypesInQuickStart(); }

int GetSupportMediaFormat(const char* ext) {
  if (!ext || !*ext) return 0;
  const std::string e = Lower(ext);
  // These two give 0 whether or not the list holds them.
  if (e == ".swf" || e == ".flv") return 0;
  // The list has no dots, so ".MOV" is looked up as "mov".
  return Listed(arraySupportedMediaTypesOnlyQT(), e.substr(1)) ? 0 : 1;
}

int GetSupportMediaFormatOnlyQT(const char* ext) {
  if (!ext || !*ext) return 1;
  return Listed(arraySupportedMediaTypesOnlyQT(), Lower(ext + 1)) ? 0 : 1;
}

bool IsEnableFlvByQT() { return Listed(arraySupportedMediaTypesOnlyQT(), "flv"); }
