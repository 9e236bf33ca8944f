/*
 * Scans byte ranges, given as pointer and length rather than as zero-terminated text, for keys,
 * numbers and host:port pairs. The two key methods share a cursor and a remaining count that only
 * move forward, so keys have to be asked for in the order in which they stand in the text. The
 * last two functions map main versions to small flag values and back.
 */
#include "mediasession/common/h/ConSecOptBase.h"

#include <climits>
#include <cstdint>
#include <cstring>

char const* ConSecOptBase::consearch(char const* data, int dataLen, char const* key, int keyLen) {
  if (dataLen <= 0 || keyLen <= 0 || data == nullptr || key == nullptr || dataLen < keyLen) return nullptr;
  // The bound is inclusive, so that a key at the very end is found. A range shorter than the key
  // was refused above, which keeps the bound from going negative.
  for (int at = 0; at <= dataLen - keyLen; ++at)
    if (std::memcmp(data + at, key, static_cast<std::size_t>(keyLen)) == 0) return data + at;
  return nullptr;
}

namespace {

// Finds the key and moves the cursor just past it.
bool SkipPastKey(char*& cursor, int& remaining, char const* key, int keyLen) {
  char const* found = ConSecOptBase::consearch(cursor, remaining, key, keyLen);
  if (found == nullptr) return false;
  // With "x=10;y=7" and the key "y=", the match is at 5, so 7 bytes are skipped and 1 remains. On
  // a miss the cursor is not moved.
  const int skipped = static_cast<int>(found - cursor) + keyLen;
  cursor += skipped;
  remaining -= skipped;
  return true;
}

}  // namespace

// The value points into the caller's buffer and is not zero-terminated. The cursor stops on the
// terminator, not behind it: "uri=abc;x=1" with key "uri=" and terminator ";" gives "abc" and
// leaves ";x=1". Without a terminator the rest is the value; an empty value gives null and 0 but
// still returns true.
bool ConSecOptBase::key_strcontent(char*& cursor, int& remaining, char*& value, int& valueLen, char const* key,
                                   int keyLen, char const* terminator, int termLen) {
  if (!SkipPastKey(cursor, remaining, key, keyLen)) return false;
  if (remaining == 0) {
    value = nullptr;
    valueLen = 0;
    return true;
  }
  char const* end = consearch(cursor, remaining, terminator, termLen);
  if (end != nullptr) {
    valueLen = static_cast<int>(end - cursor);
    if (valueLen == 0) {
      value = nullptr;
    } else {
      value = cursor;
      remaining -= valueLen;
      cursor += valueLen;
    }
  } else {
    value = cursor;
    valueLen = remaining;
    cursor += remaining;
    remaining = 0;
  }
  return true;
}

// True means that the key was found, not that a number was read. Without digits behind the key,
// number keeps what the caller put there, so a default has to be set first.
bool ConSecOptBase::key_number(char*& cursor, int& remaining, char const* key, int keyLen, long& number) {
  if (!SkipPastKey(cursor, remaining, key, keyLen)) return false;
  if (remaining == 0) return true;
  char* end = cursor;
  const int v = retrieve_number(cursor, remaining, end);
  if (end != cursor) number = v;
  remaining -= static_cast<int>(end - cursor);
  cursor = end;
  return true;
}

int ConSecOptBase::split_ipaddr_port(char const* text, int len, char*& host, int& hostLen, unsigned short& port) {
  if (text == nullptr || len <= 0) return 0;
  host = const_cast<char*>(text);
  hostLen = len;
  char const* colon = static_cast<char const*>(std::memchr(text, ':', static_cast<std::size_t>(len)));
  if (colon == nullptr || colon == text) return len;
  hostLen = static_cast<int>(colon - text);
  if (hostLen == len - 1) return len;
  char* end = const_cast<char*>(colon + 1);
  const int v = retrieve_number(colon + 1, len - hostLen - 1, end);
  if (end != colon + 1) port = static_cast<unsigned short>(v & 0xFFFF);
  return static_cast<int>(end - text);
}

int ConSecOptBase::streamnumber(char* buffer, int len, unsigned long value) {
  if (buffer == nullptr || len < 1) return 0;
  if (value == 0) {
    buffer[0] = '0';
    return 1;
  }
  int digits = 0;
  for (unsigned long v = value; v != 0; v /= 10) ++digits;
  // Digits are counted before anything is written, so a number that does not fit leaves the buffer
  // untouched: 1234 with room for 3 returns 0. No terminating zero is added.
  if (digits > len) return 0;
  for (int i = digits - 1; i >= 0; --i, value /= 10) buffer[i] = static_cast<char>('0' + value % 10);
  return digits;
}

int ConSecOptBase::retrieve_number(char const* data, int len, char*& end) {
  if (data == nullptr || len <= 0) return 0;
  // Saturates instead of wrapping, so a long run of digits cannot come out
  // as a small number.
  std::uint64_t value = 0;
  int i = 0;
  for (; i < len && data[i] >= '0' && data[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(data[i] - '0');
    // Clamping at each step keeps the next multiplication far inside 64 bits. The loop still runs
    // over all digits, so end lands behind the whole number.
    if (value > INT_MAX) value = INT_MAX;
  }
  end = const_cast<char*>(data + i);
  return static_cast<int>(value);
}

// Versions 21, 22, 24, 25 and 27 survive a round trip through OldValueToMainVersion. Those above
// 27 give 1, as 0 does, and come back as 0.
unsigned char MainVersionToOldValue(unsigned char mainVersion) {
  switch (mainVersion) {
    case 0: return 1;
    case 21: return 2;
    case 22: return 4;
    case 24: return 8;
    case 25: return 16;
    case 27: return 32;
    default: return mainVersion > 27 ? 1 : 0;
  }
}

unsigned char OldValueToMainVersion(unsigned char oldValue) {
  switch (oldValue) {
    case 2: return 21;
    case 4: return 22;
    case 8: return 24;
    case 16: return 25;
    case 32: return 27;
    default: return 0;
  }
}
