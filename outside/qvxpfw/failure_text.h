// The text of a play that cannot start: its first line is the user's
// sentence, in words a user knows ("PATH is not a meeting recording"); the
// lines after it, if any, say in the file's own terms what was found, for
// the trace and for a reader of stderr. A dialog shows the sentence alone.
#pragma once

#include <cstdio>
#include <string>

#include "platform/base/encoding.h"

namespace qvxpfw {

// A file's path as a message carries it: a line break in a file's name
// would split the sentence from its detail, and an escape sequence would
// reach the terminal.
inline std::string PathInMessages(const std::string& path) { return platform::text::TextForMessages(path, 4096); }

inline std::string UserSentence(const std::string& why) { return why.substr(0, why.find('\n')); }

// The lines after the sentence joined with "; " ("" when there are none).
inline std::string FailureDetail(const std::string& why) {
  const size_t nl = why.find('\n');
  if (nl == std::string::npos) return "";
  std::string detail = why.substr(nl + 1);
  for (size_t at; (at = detail.find('\n')) != std::string::npos;) detail.replace(at, 1, "; ");
  return detail;
}

// The whole on one line, for the trace.
inline std::string FailureOneLine(const std::string& why) {
  const std::string detail = FailureDetail(why);
  return detail.empty() ? UserSentence(why) : UserSentence(why) + " (" + detail + ")";
}

// "qvxplayer: cannot play: SENTENCE", then the detail on a line of its own.
inline void PrintCannotPlay(const std::string& why) {
  std::fprintf(stderr, "qvxplayer: cannot play: %s\n", UserSentence(why).c_str());
  const std::string detail = FailureDetail(why);
  if (!detail.empty()) std::fprintf(stderr, "qvxplayer: in detail: %s\n", detail.c_str());
}

}  // namespace qvxpfw
