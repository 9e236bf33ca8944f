// The RTP library's process-wide settings: a built-in table of defaults,
// then the pairs of "RtpConfig.ini" from the user's configuration folder
// (read-only, once). Keys compare without case; keys and values are cut to
// 255 characters. Read-only after construction.
//
// File lines: leading blanks, a key, blanks, a value; "#" starts a comment;
// a line without both a key and a value is ignored.
#pragma once

#include <map>
#include <string>

#include "platform/base/export.h"

class QVX_EXPORT CRTPConfig {
 public:
  // The process-wide instance, built by the first call with a path; null
  // before that for a null path. Later paths are ignored. A relative path
  // names a file in the user's configuration folder.
  static CRTPConfig* getInstance(const char* path);
  // Drops the instance; the next getInstance builds it again.
  static void reset_for_testing();

  // Built from the table and the file at `path` (relative: in the user's
  // configuration folder; a missing file leaves the table).
  explicit CRTPConfig(const char* path);

  int getInt(const char* name, int defaultValue) const;
  double getDouble(const char* name, double defaultValue) const;
  bool getBool(const char* name, bool defaultValue) const;
  // out holds 256 characters.
  void getString(const char* name, char* out, const char* defaultValue) const;

  // Path that a configuration file name resolves to ("" when there is no
  // configuration folder).
  static std::string resolve_path(const char* path);

 private:
  struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  void ReadFile(const std::string& path);
  const std::string* Find(const char* name) const;

  std::map<std::string, std::string, CaseLess> m_values;
};
