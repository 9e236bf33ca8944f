/*
 * Answers one constant list of movie and sound extensions, built on the first call and handed out
 * by reference.
 */
#include "documentshare/pdui/pd_media_types.h"

const std::vector<std::string>& AllTypesInQuickStart() {
  static const std::vector<std::string> types = {
      "3g2", "3gp", "aac", "aif", "aifc", "aiff", "avi", "caf", "dv",  "flac", "flv", "m2v",
      "m4a", "m4v", "mkv", "mov", "mp3",  "mp4",  "mpeg", "mpg", "ogg", "ogv", "wav", "webm", "wmv",
  };
  return types;
}
