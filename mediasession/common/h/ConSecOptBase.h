// Helpers over the length-bounded, not necessarily terminated texts of
// server answers and query strings. No helper relies on or writes a
// terminating zero.
#pragma once

#include "platform/base/export.h"

class QVX_EXPORT ConSecOptBase {
 public:
  // The first position of the key's bytes in the data span, or null.
  static char const* consearch(char const* data, int dataLen, char const* key, int keyLen);
  // The span after the key up to the terminator (not consumed), or to the
  // end; false, nothing changed, when the key is absent.
  static bool key_strcontent(char*& cursor, int& remaining, char*& value, int& valueLen, char const* key, int keyLen,
                             char const* terminator, int termLen);
  // The decimal number after the key; number unchanged without digits.
  static bool key_number(char*& cursor, int& remaining, char const* key, int keyLen, long& number);
  // Host and port joined by a colon; answers the characters used.
  static int split_ipaddr_port(char const* text, int len, char*& host, int& hostLen, unsigned short& port);
  // The decimal digits of value; 0, nothing written, when they do not fit.
  static int streamnumber(char* buffer, int len, unsigned long value);
  // Leading decimal digits, saturating at the largest int.
  static int retrieve_number(char const* data, int len, char*& end);
};

// Main versions and the single-bit values of the older numbering.
QVX_EXPORT unsigned char MainVersionToOldValue(unsigned char mainVersion);
QVX_EXPORT unsigned char OldValueToMainVersion(unsigned char oldValue);
