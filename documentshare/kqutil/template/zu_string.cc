/*
 * Splits wide paths into directory, name and extension, and creates and removes temporary files.
 * _SplitPath works on a bounded local copy and writes into the caller's buffers, skipping those
 * that are null. MakeTemp checks the prefix, joins it to the temporary folder as a format, and has
 * the finished name written straight into m_path's buffer. Remove later reads that same string,
 * deletes the file it names and clears it.
 */
#include "documentshare/include/hmf/kq/zu_string.h"

#include <cstdio>
#include <cwctype>
#include <string>

#include "platform/base/paths.h"

namespace ZU {

namespace {

constexpr size_t kSplitLimit = 1024;
constexpr size_t kTempNameCount = 4096;

typedef safe_string_func<void> S;

// Last occurrence of c in the first n characters of s, or -1.
long LastOf(const wchar_t* s, size_t n, wchar_t c) {
  long found = -1;
  for (size_t i = 0; i < n; ++i)
    if (s[i] == c) found = static_cast<long>(i);
  return found;
}

bool IsTrailingSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// The caller's prefix becomes part of a format: it must hold exactly one
// integer conversion and nothing else that formats.
bool IsTempPrefix(const wchar_t* p) {
  // "%05d" and "100%%_%d" pass, while "%s", "%ld" and two conversions fail. A '%' at the very end
  // returns false at the type check, before the loop could step past the terminator.
  int conversions = 0;
  for (; *p != 0; ++p) {
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') continue;
    while (*p == L'0' || *p == L'-' || *p == L' ' || *p == L'+' || *p == L'#') ++p;
    while (*p >= L'0' && *p <= L'9') ++p;
    if (*p != L'd' && *p != L'i' && *p != L'u' && *p != L'x' && *p != L'X') return false;
    ++conversions;
  }
  return conversions == 1;
}

}  // namespace

void CFileNameT<wchar_t>::_SplitPath(const wchar_t* path, wchar_t* /*drive*/, wchar_t* dir,
                                     wchar_t* fname, wchar_t* ext) {
  if (dir == nullptr && fname == nullptr && ext == nullptr) return;
  if (path == nullptr) return;
  // A path of 1024 characters or more leaves the caller's buffers untouched. For shorter ones,
  // each buffer passed in must have room for n + 1 wide characters, the size given to the copies
  // below.
  const size_t n = S::kq_strnlen_s(path, kSplitLimit);
  if (n >= kSplitLimit) return;
  wchar_t work[kSplitLimit] = {};
  if (n > 0) S::kq_strncpy_s(work, kSplitLimit, path, n + 1);

  const long slash = LastOf(work, n, L'/');
  if (dir != nullptr) {
    if (slash >= 0) {
      // The count includes the slash: for "/a/b.txt" slash is 2, so dir becomes "/a/", fname
      // "b.txt" and ext ".txt".
      S::kq_strncpy_s(dir, n + 1, work, static_cast<unsigned long>(slash) + 1);
    } else {
      dir[0] = 0;
    }
  }
  if (fname != nullptr) {
    // Without a slash this is work + 0, so the whole path is the name.
    const wchar_t* name = work + (slash + 1);
    S::kq_strncpy_s(fname, n + 1, name, n + 1);
  }
  if (ext != nullptr) {
    const long dot = LastOf(work, n, L'.');
    if (dot >= 0) {
      S::kq_strncpy_s(ext, n + 1, work + dot, n + 1);
      size_t len = n - static_cast<size_t>(dot);
      while (len > 0 && IsTrailingSpace(ext[len - 1])) ext[--len] = 0;
    } else {
      ext[0] = 0;
    }
  }
}

int CFileNameT<wchar_t>::MakeTemp(const wchar_t* prefix) {
  if (prefix == nullptr || !IsTempPrefix(prefix)) return 0;
  const std::string folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return 0;
  CStringT<wchar_t> wide_folder(folder.c_str());
  if (!wide_folder || wide_folder.Length() == 0) return 0;

  // The folder is text, not format: its '%' are doubled.
  std::wstring tmpl;
  for (const wchar_t* p = wide_folder.c_str(); *p != 0; ++p) {
    tmpl += *p;
    if (*p == L'%') tmpl += L'%';
  }
  tmpl += L'/';
  tmpl += prefix;

  CMemT<wchar_t>& buf = m_path.GetMemInfo();
  buf.Resize(kTempNameCount);
  // kq_maketemp is told it has kTempNameCount characters, so a Resize that fell short must stop
  // here.
  if (buf.GetSize() != kTempNameCount) return 0;
  return func_self<void>::kq_maketemp(buf.GetFirst(), kTempNameCount, tmpl.c_str());
}

void CFileNameT<wchar_t>::Remove() {
  if (!m_path) return;
  {
    CStringT<char> utf8(m_path.c_str());
    if (utf8 && utf8.Length() > 0) std::remove(utf8.c_str());
  }
  m_path.GetMemInfo().Clear();
}

}  // namespace ZU
