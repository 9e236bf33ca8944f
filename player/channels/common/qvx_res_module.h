// Texts by numeric id from the host application's string table
// "qvxplayeren", byte-string conversions, and a do-nothing scope marker.
//
// The table is the file Resources/qvxplayeren.strings in the application
// folder: one text a line, the decimal id, a tab and the UTF-8 text, with
// \n, \t and \\ escapes; lines starting with # are comments. It is read
// once per application folder and kept.
#pragma once

#include <cstdint>

#include "outside/tndbase/tnd_string.h"

class CQVXResModule {
 public:
  CQVXResModule() = default;
  explicit CQVXResModule(const char*) {}
  explicit CQVXResModule(const TNDString&) {}
  virtual ~CQVXResModule() = default;

  // out = the text of id, at most max - 1 bytes (cut at a character
  // boundary); the id's decimal text when the table lacks it. Returns the
  // length of out; max 0 does nothing and returns 0.
  static long QVXLoadString(uint32_t id, TNDString& out, long max);
  int InitResource(const char*) { return 1; }
  void ReleaseResource() {}

  // Forgets the table read so far (tests point the application folder
  // elsewhere).
  static void ResetForTesting();
};

inline long QVXLoadString(uint32_t id, TNDString& out, long max) {
  return CQVXResModule::QVXLoadString(id, out, max);
}

// A zero-terminated text (the length is not used).
TNDString Utf82TNDString(const char* text, uint32_t length);
// The first length bytes (never past a terminator); empty for null.
TNDString Ansi2TNDString(const char* text, uint32_t length);
// Copy length + 1 bytes unchanged, never more than the destination size.
uint32_t utf8_2_unicode(wchar_t* dest, uint32_t destSize, const char* src, uint32_t length);
uint32_t unicode_2_utf8(char* dest, uint32_t destSize, const wchar_t* src, uint32_t length);

class CLog {
 public:
  explicit CLog(const char*) {}
  virtual ~CLog() = default;

 private:
  TNDString m_strName;
};
