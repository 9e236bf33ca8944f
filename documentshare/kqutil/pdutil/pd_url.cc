/*
 * Splits a wide-character URL into scheme, host, port, path, file and query, and makes a short
 * title from the parts. ParseURL works in two stages: SimpleParseURL separates the host and path
 * parts, then ParseHostAndPort and ParsePathAndFile divide those. TitleFromURL parses a copy with
 * forward slashes and lets Title pick the TitleFrom rule that fits; network paths are titled
 * directly. The parsers leave the output of an absent part unwritten, so a caller that reads every
 * part has to clear its buffers first. Output buffers carry no length and must have room for
 * kURLPartChars elements.
 */
#include <cctype>
#include <cwchar>

#include "documentshare/include/hmf/kq/pd_doc_refs.h"
#include "documentshare/include/hmf/kq/pd_string.h"

namespace {

// One element of each part buffer is kept for the terminator.
constexpr int kMaxChars = PDString::kURLPartChars - 1;

// Searched in this order.
constexpr const wchar_t* kPostfixes[] = {L".com", L".net", L".org", L".gov", L".edu", L".tv", L".cc"};

// [begin, end) into out, cut to fit and terminated.
void CopyPart(wchar_t* out, const wchar_t* begin, const wchar_t* end) {
  // A null output skips that part, so callers can ask for only some of them.
  if (out == nullptr) return;
  std::ptrdiff_t n = end > begin ? end - begin : 0;
  if (n > kMaxChars) n = kMaxChars;
  // With n at most kMaxChars the terminator below stays within the buffer. wmemmove allows out to
  // overlap the source.
  std::wmemmove(out, begin, static_cast<size_t>(n));
  out[n] = 0;
}

void CopyPart(wchar_t* out, const wchar_t* s) { CopyPart(out, s, s + PDString::Length(s)); }

bool Empty(const wchar_t* s) { return s == nullptr || s[0] == 0; }

const wchar_t* First(const wchar_t* s, wchar_t c) { return s != nullptr ? std::wcschr(s, c) : nullptr; }
const wchar_t* Last(const wchar_t* s, wchar_t c) { return s != nullptr ? std::wcsrchr(s, c) : nullptr; }

// isdigit is undefined for values outside unsigned char, hence the range test first.
bool IsDigit(wchar_t c) { return c >= 0 && c < 128 && std::isdigit(static_cast<int>(c)) != 0; }

}  // namespace

bool PDString::SimpleParseURL(const wchar_t* url, wchar_t* scheme, wchar_t* hostPart,
                              wchar_t* pathPart, wchar_t* query) {
  if (url == nullptr) return true;
  const wchar_t* rest = url;
  if (const wchar_t* sep = std::wcsstr(url, L"://")) {
    CopyPart(scheme, url, sep);
    rest = sep + 3;
    // A file URL is all path.
    if (sep - url == 4 && std::wcsncmp(url, L"file", 4) == 0) {
      CopyPart(pathPart, rest);
      return true;
    }
  }
  const wchar_t* slash = First(rest, L'/');
  if (slash == nullptr) {
    CopyPart(hostPart, rest);
    return true;
  }
  CopyPart(hostPart, rest, slash);
  const wchar_t* after = slash + 1;
  if (const wchar_t* q = First(after, L'?')) {
    CopyPart(pathPart, after, q);
    CopyPart(query, q + 1);
  } else {
    CopyPart(pathPart, after);
  }
  return true;
}

bool PDString::ParseHostAndPort(const wchar_t* hostPart, wchar_t* host, wchar_t* port) {
  if (Empty(hostPart)) return false;
  if (const wchar_t* colon = First(hostPart, L':')) {
    CopyPart(host, hostPart, colon);
    CopyPart(port, colon + 1);
  } else {
    CopyPart(host, hostPart);
  }
  return true;
}

// "a/b.txt" gives path "a" and file "b.txt"; "b.txt" gives only a file; "a/b", having no dot,
// gives only a path.
bool PDString::ParsePathAndFile(const wchar_t* pathPart, wchar_t* path, wchar_t* file) {
  if (Empty(pathPart)) return false;
  if (First(pathPart, L'.') == nullptr) {
    CopyPart(path, pathPart);
  } else if (const wchar_t* slash = Last(pathPart, L'/')) {
    CopyPart(path, pathPart, slash);
    CopyPart(file, slash + 1);
  } else {
    CopyPart(file, pathPart);
  }
  return true;
}

bool PDString::ParseURL(const wchar_t* url, wchar_t* scheme, wchar_t* host, wchar_t* port,
                        wchar_t* path, wchar_t* file, wchar_t* query) {
  // Cleared because SimpleParseURL may write neither; an empty part then makes the next two calls
  // return without output.
  wchar_t hostPart[kURLPartChars] = {};
  wchar_t pathPart[kURLPartChars] = {};
  SimpleParseURL(url, scheme, hostPart, pathPart, query);
  ParseHostAndPort(hostPart, host, port);
  ParsePathAndFile(pathPart, path, file);
  return true;
}

// True for exactly four groups of digits below 256. mac_wtoi stops at the dot after a group, and a
// very long group saturates there, so it is still refused.
bool PDString::HostIsIPAddress(const wchar_t* host) {
  if (host == nullptr) return false;
  const wchar_t* group = host;
  int dots = 0;
  for (const wchar_t* p = host;; ++p) {
    if (*p == L'.' || *p == 0) {
      // An empty group reads as 0.
      if (mac_wtoi(group) >= 256) return false;
      if (*p == 0) break;
      if (++dots > 3) return false;
      group = p + 1;
    } else if (!IsDigit(*p)) {
      return false;
    }
  }
  return dots == 3;
}

const wchar_t* PDString::FindPostfix(const wchar_t* s) {
  if (Empty(s)) return nullptr;
  const int len = Length(s);
  for (const wchar_t* postfix : kPostfixes) {
    const wchar_t* p = ReverseFind(s, postfix, nullptr);
    // The match counts only when it ends the string: ".com" is found in "example.com" but not in
    // "example.com.au".
    if (p != nullptr && p + Length(postfix) == s + len) return p;
  }
  return nullptr;
}

bool PDString::TitleFromFileURL(const wchar_t* url, wchar_t* out) {
  if (url == nullptr || out == nullptr) return false;
  const int len = Length(url);
  const wchar_t* backslash = Last(url, L'\\');
  // The offset is held to the length, so a shorter URL puts start on the terminator and is refused
  // below.
  const wchar_t* start = backslash != nullptr ? backslash + 1 : url + (len < 7 ? len : 7);
  const wchar_t* dot = Last(url, L'.');
  const wchar_t* end = dot != nullptr ? dot : url + len;
  // Also catches a last dot that lies before the last backslash, where end would precede start.
  if (start >= end) return false;
  CopyPart(out, start, end);
  return true;
}

bool PDString::TitleFromFileName(const wchar_t*, const wchar_t* file, wchar_t* out) {
  if (file == nullptr || out == nullptr) return false;
  const wchar_t* dot = Last(file, L'.');
  CopyPart(out, file, dot != nullptr ? dot : file + Length(file));
  return true;
}

bool PDString::TitleFromHost(const wchar_t*, const wchar_t* host, wchar_t* out) {
  if (host == nullptr || out == nullptr) return false;
  const wchar_t* www = std::wcsstr(host, L"www.");
  const wchar_t* start = www != nullptr ? www + 4 : host;
  const wchar_t* end = FindPostfix(host);
  if (end == nullptr || end < start) end = host + Length(host);
  CopyPart(out, start, end);
  return true;
}

bool PDString::TitleFromOther(const wchar_t*, const wchar_t* path, const wchar_t* query,
                              wchar_t* out) {
  if (out == nullptr) return false;
  if (!Empty(path)) {
    const wchar_t* slash = Last(path, L'/');
    CopyPart(out, slash != nullptr ? slash + 1 : path);
    return true;
  }
  if (!Empty(query)) {
    CopyPart(out, query);
    return true;
  }
  return false;
}

// The file-URL rule serves what still holds a network path's backslashes;
// everything else is titled from its parts.
bool PDString::Title(const wchar_t* url, const wchar_t*, const wchar_t* host, const wchar_t*,
                     const wchar_t* path, const wchar_t* file, const wchar_t* query,
                     wchar_t* out) {
  if (url != nullptr && std::wcsstr(url, L"\\\\") != nullptr) return TitleFromFileURL(url, out);
  if (!Empty(file)) return TitleFromFileName(url, file, out);
  if (Empty(host)) return TitleFromOther(url, path, query, out);
  // An IP address is used as the title only when there is neither path nor query to take one from.
  if (HostIsIPAddress(host) && (!Empty(path) || !Empty(query))) {
    return TitleFromOther(url, path, query, out);
  }
  return TitleFromHost(url, host, out);
}

wchar_t* PDString::TitleFromURL(const wchar_t* url, wchar_t* out) {
  if (out == nullptr) return out;
  if (url == nullptr) {
    out[0] = 0;
    return out;
  }
  if (url[0] == L'\\' && url[1] == L'\\') {
    // A network path: its last component without the extension.
    const wchar_t* slash = Last(url, L'/');
    const wchar_t* backslash = Last(url, L'\\');
    // backslash cannot be null here, since the URL starts with two of them; the later of the two
    // separators wins.
    const wchar_t* name = (slash != nullptr && slash > backslash ? slash : backslash) + 1;
    // A dot that opens the name is no extension, so ".profile" stays whole.
    const wchar_t* dot = Last(name, L'.');
    CopyPart(out, name, dot != nullptr && dot > name ? dot : name + Length(name));
  } else {
    wchar_t copy[kURLPartChars] = {};
    wchar_t scheme[kURLPartChars] = {};
    wchar_t host[kURLPartChars] = {};
    wchar_t port[kURLPartChars] = {};
    wchar_t path[kURLPartChars] = {};
    wchar_t file[kURLPartChars] = {};
    wchar_t query[kURLPartChars] = {};
    // The copy is cut to kMaxChars, so no part taken from it can outgrow its own buffer.
    CopyPart(copy, url);
    Replace(copy, L'\\', L'/');
    ParseURL(copy, scheme, host, port, path, file, query);
    // Title can return false without writing, and the code below reads out as a string.
    out[0] = 0;
    Title(copy, scheme, host, port, path, file, query, out);
  }
  ToLower(out);
  if (std::wcsncmp(out, L"http://", 7) == 0) {
    bool upper = true;
    for (wchar_t* p = out; *p != 0; ++p) {
      if (upper) ToUpper(*p);
      upper = *p == L'.';
    }
  }
  return out;
}
