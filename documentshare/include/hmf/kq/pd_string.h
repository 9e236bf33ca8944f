// PDString: the document engine's operations on zero-terminated wide
// strings (32-bit characters), plus two on narrow strings; and the 16-bit
// string and duplicate helpers. Counts are characters. Every copy is bounded
// by the count the caller passes; the caller provides that room.
#pragma once

#include <cstdint>

class PDString {
 public:
  static int Length(const wchar_t* s);
  // Copies Length(src) + 1 characters when n is negative or at least that,
  // else n characters (no terminator then). Returns dst, null when dst or
  // src is null.
  static intptr_t strncpy(wchar_t* dst, const wchar_t* src, int n);
  static intptr_t Copy(wchar_t* dst, const wchar_t* src, int n) { return strncpy(dst, src, n); }
  // Appends src to dst of size characters; null (dst unchanged) when it
  // does not fit or size is below 1.
  static wchar_t* strcat(wchar_t* dst, int size, const wchar_t* src);
  // dst's text followed by src's, copied back with strncpy(dst, text, n).
  static intptr_t lstrcatn(wchar_t* dst, int n, const wchar_t* src);
  static int lsprintfn(wchar_t* buf, int n, const wchar_t* fmt, ...);
  // At most count characters, the last three "..."; counts below 3 change
  // nothing.
  static void Truncate(wchar_t* s, int count);

  // The first of the n characters from s (terminators included) equal to ch.
  static wchar_t* wcschrn(wchar_t* s, int ch, int n);
  static const wchar_t* wcschrn(const wchar_t* s, int ch, int n);
  static wchar_t* wcschrnu(wchar_t* s, int ch, int32_t& n);
  static const wchar_t* wcschrnu(const wchar_t* s, int ch, int32_t& n);
  static wchar_t* wcsstrn(wchar_t* s, int32_t slen, const wchar_t* t, int32_t tlen);
  static const wchar_t* wcsstrn(const wchar_t* s, int32_t slen, const wchar_t* t, int32_t tlen);
  static wchar_t* wcsstrnu(wchar_t* s, int32_t& slen, const wchar_t* t, int32_t tlen);
  static const wchar_t* wcsstrnu(const wchar_t* s, int32_t& slen, const wchar_t* t, int32_t tlen);
  // The last occurrence of ch.
  static wchar_t* lstrrchr(wchar_t* s, int ch);
  static const wchar_t* lstrrchr(const wchar_t* s, int ch);
  // n negative: n = the shorter length. Compares at most n characters,
  // stopping at a terminator both share. Two nulls are equal.
  static bool Equals(const wchar_t* a, const wchar_t* b, int n);
  // The first occurrence of t at or after from.
  static wchar_t* Find(wchar_t* s, const wchar_t* t, const wchar_t* from);
  static const wchar_t* Find(const wchar_t* s, const wchar_t* t, const wchar_t* from);
  static wchar_t* Find(wchar_t* s, const wchar_t* t, int index);
  static const wchar_t* Find(const wchar_t* s, const wchar_t* t, int index);
  // The last occurrence of t ending at or before end (null: the end of s).
  static wchar_t* ReverseFind(wchar_t* s, const wchar_t* t, const wchar_t* end);
  static const wchar_t* ReverseFind(const wchar_t* s, const wchar_t* t, const wchar_t* end);
  // n not negative: the last n characters are excluded.
  static wchar_t* ReverseFind(wchar_t* s, const wchar_t* t, int n);
  static const wchar_t* ReverseFind(const wchar_t* s, const wchar_t* t, int n);

  static void Replace(wchar_t* s, wchar_t from, wchar_t to);
  // ASCII-range case mapping; 0.
  static int ToUpper(wchar_t* s);
  static int ToLower(wchar_t* s);
  static wchar_t ToUpper(wchar_t& c);
  static wchar_t ToLower(wchar_t& c);

  // atoi with out-of-range values clamped to the 32-bit limits, except that
  // too large a value gives 0.
  static int pdatoi(const char* s);
  static int pdstrlen(const char* s);

  // URL parts and titles (pd_url.cc, in pdutil). Every output buffer holds
  // kURLPartChars wide characters; parts are cut to fit, always terminated,
  // and carry no delimiter. A part the input lacks leaves its output alone.
  enum { kURLPartChars = 1025 };
  static bool SimpleParseURL(const wchar_t* url, wchar_t* scheme, wchar_t* hostPart,
                             wchar_t* pathPart, wchar_t* query);
  static bool ParseHostAndPort(const wchar_t* hostPart, wchar_t* host, wchar_t* port);
  static bool ParsePathAndFile(const wchar_t* pathPart, wchar_t* path, wchar_t* file);
  static bool ParseURL(const wchar_t* url, wchar_t* scheme, wchar_t* host, wchar_t* port,
                       wchar_t* path, wchar_t* file, wchar_t* query);
  static bool HostIsIPAddress(const wchar_t* host);
  // Where ".com", ".net", ".org", ".gov", ".edu", ".tv" or ".cc" ends s.
  static const wchar_t* FindPostfix(const wchar_t* s);
  static bool TitleFromFileURL(const wchar_t* url, wchar_t* out);
  static bool TitleFromFileName(const wchar_t* url, const wchar_t* file, wchar_t* out);
  static bool TitleFromHost(const wchar_t* url, const wchar_t* host, wchar_t* out);
  static bool TitleFromOther(const wchar_t* url, const wchar_t* path, const wchar_t* query,
                             wchar_t* out);
  static bool Title(const wchar_t* url, const wchar_t* scheme, const wchar_t* host,
                    const wchar_t* port, const wchar_t* path, const wchar_t* file,
                    const wchar_t* query, wchar_t* out);
  static wchar_t* TitleFromURL(const wchar_t* url, wchar_t* out);
};

int PDUnicodeStrlen(const unsigned short* s);
// -1 when either is null; else the sign of the first difference, strings of
// different length not being equal.
int PDUnicodeStrCmp(const unsigned short* a, const unsigned short* b);
// Copies up to n units; a terminator only when fewer than n were copied.
uint32_t PDUnicodeStrNcopy(unsigned short* dst, const unsigned short* src, uint32_t n);
// PDAllocMem blocks; release with PDFreeMem.
wchar_t* DuplicateString(const wchar_t* s);
char* DuplicateString(const char* s);
wchar_t* DuplicateStringW(const wchar_t* s);
