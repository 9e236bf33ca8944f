/*
 * Gives the library its low-level helpers: byte-order tests, in-place trimming, UTF-8 and wide
 * copies, temp-file creation, a millisecond clock, folder lookups and bounded formatting. Many of
 * the exported C functions are thin shells: the trims sit on two templates, most folder calls on
 * CopyFolder, and the temp-file makers on kq_sprintf plus the two open helpers. Results come back
 * in the caller's buffers. The shared state is small: the character locale set at load, the cached
 * byte-order answers and a seed flag in each temp-file maker.
 */
#include "documentshare/include/hmf/kq/kq_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <string>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "platform/base/encoding.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"

namespace {

// Looks at the bytes as they lie in memory; memcpy reads them without breaking the aliasing rules.
// A low-order host stores 67 45 23 01 and gets false here. On a host with mixed order both this
// test and HostIsLowOrder are false, so one is not simply the negation of the other.
bool HostIsHiOrder() {
  const uint32_t v = 0x01234567;
  unsigned char b[4];
  std::memcpy(b, &v, 4);
  return b[0] == 0x01 && b[1] == 0x23 && b[2] == 0x45 && b[3] == 0x67;
}

bool HostIsLowOrder() {
  const uint32_t v = 0x01234567;
  unsigned char b[4];
  std::memcpy(b, &v, 4);
  return b[0] == 0x67 && b[1] == 0x45 && b[2] == 0x23 && b[3] == 0x01;
}

// Set at load: narrow text in wide formats is read in the user's encoding.
// Only the character classes: the library shares its process with code that
// writes and parses numbers, which must keep the "C" decimal point.
struct LoadLocale {
  LoadLocale() { std::setlocale(LC_CTYPE, ""); }
};
const LoadLocale g_load_locale;

// Removes leading spaces only; tabs and line ends stay. Text without a leading space is not
// written to.
template <class T>
void LTrim(T* s) {
  if (s == nullptr) return;
  size_t i = 0;
  while (s[i] == T(32)) ++i;
  if (i == 0) return;
  // Copying forwards is right for the overlap, since the target lies before the source. The
  // assignment sits in the condition so that the terminator is moved too: for two spaces and "ab",
  // i is 2 and three characters move.
  size_t j = 0;
  while ((s[j] = s[i + j]) != 0) ++j;
}

// Cuts after the last non-space in one pass: "a b  " gives last = 3, and text of spaces alone
// gives 0, an empty string. The terminator is written even when nothing is cut, so the text must
// be writable.
template <class T>
void RTrim(T* s) {
  if (s == nullptr) return;
  size_t last = 0;  // one past the last non-space character
  for (size_t i = 0; s[i] != 0; ++i) {
    if (s[i] != T(32)) last = i + 1;
  }
  s[last] = 0;
}

// The one integer conversion of a temp-file template gets a random number.
// Bounded so that a template without a conversion cannot spin for ever.
constexpr int kMaxTempAttempts = 1000;

bool FileExists(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool CreateNewFile(const char* path) {
  // O_EXCL makes this open the real decision: if another process takes the name after FileExists
  // looked, the call fails instead of sharing that file. The new file is open to its owner only.
  const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Copies a UTF-8 folder path into a caller's buffer: the length, or 0 with
// the buffer emptied when it is too long or does not fit.
int CopyFolder(const std::string& folder, char* path, int size) {
  if (path == nullptr || size < 1) return 0;
  // The extra 1 is for the terminator: a folder of 10 bytes needs a size of at least 11.
  if (folder.empty() || folder.size() > 254 || folder.size() + 1 > static_cast<size_t>(size)) {
    path[0] = 0;
    return 0;
  }
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return static_cast<int>(folder.size());
}

}  // namespace

namespace ZU {
bool _kq_ishiorder() {
  static const bool hi = HostIsHiOrder();
  return hi;
}
bool _kq_isloworder() {
  static const bool low = HostIsLowOrder();
  return low;
}
}  // namespace ZU

extern "C" {

void kq_u162net(uint16_t* v) { ZU::_kq_tolownet(v); }
void kq_u322net(uint32_t* v) { ZU::_kq_tolownet(v); }
void kq_u642net(uint64_t* v) { ZU::_kq_tolownet(v); }
void kq_net2u16(uint16_t* v) { ZU::_kq_fromlownet(v); }
void kq_net2u32(uint32_t* v) { ZU::_kq_fromlownet(v); }
void kq_net2u64(uint64_t* v) { ZU::_kq_fromlownet(v); }
void kq_u162hnet(uint16_t* v) { ZU::_kq_tohinet(v); }
void kq_u322hnet(uint32_t* v) { ZU::_kq_tohinet(v); }
void kq_u642hnet(uint64_t* v) { ZU::_kq_tohinet(v); }
void kq_hnet2u16(uint16_t* v) { ZU::_kq_fromhinet(v); }
void kq_hnet2u32(uint32_t* v) { ZU::_kq_fromhinet(v); }
void kq_hnet2u64(uint64_t* v) { ZU::_kq_fromhinet(v); }

void kqa_strltrim(char* s) { LTrim(s); }
void kqw_strltrim(wchar_t* s) { LTrim(s); }
void kqa_strrtrim(char* s) { RTrim(s); }
void kqw_strrtrim(wchar_t* s) { RTrim(s); }
void kqa_strtrim(char* s) {
  LTrim(s);
  RTrim(s);
}
void kqw_strtrim(wchar_t* s) {
  LTrim(s);
  RTrim(s);
}

int kqw_str2a(char* dest, size_t dest_size, const wchar_t* src) {
  if (dest == nullptr || dest_size < 1) return 0;
  // The converter takes an int, so a larger size is capped here; a plain cast could turn it
  // negative.
  const int size = dest_size > 2147483647u ? 2147483647 : static_cast<int>(dest_size);
  return wchar2utf8(dest, src, size) + 1;
}

int kqa_str2w(wchar_t* dest, size_t dest_count, const char* src) {
  if (dest == nullptr || dest_count < 1) return 0;
  // Counts wchar_t elements, not bytes, and is capped to fit the converter's int.
  const int size = dest_count > 1073741823u ? 1073741823 : static_cast<int>(dest_count);
  return utf8towchar(dest, src, size) + 1;
}

void kq_mem_set(void* p, int value, size_t n) {
  if (p != nullptr && n > 0) std::memset(p, value, n);
}

// On success returns 1, with an empty, closed file already on disk and its name in the buffer; the
// caller has to remove it. On failure returns 0 with the name emptied.
int kqa_maketemp(char* name, size_t name_size, const char* template_) {
  static bool seeded = false;
  if (name == nullptr || name_size < 1) return 0;
  // Seeding once keeps later calls within the same second from starting the same number sequence
  // again.
  if (!seeded) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    seeded = true;
  }
  // Only a name already in use leads to another attempt. A formatting or creation failure ends the
  // loop, as a new number would not cure, say, a missing folder. A null template skips the loop
  // and falls through to the emptied name.
  for (int attempt = 0; template_ != nullptr && attempt < kMaxTempAttempts; ++attempt) {
    const int r = func_stdio<void>::kq_sprintf(name, name_size, template_, std::rand());
    if (r < 0 || static_cast<size_t>(r) >= name_size) break;  // cut names are not used
    if (FileExists(name)) continue;
    if (CreateNewFile(name)) return 1;
    break;
  }
  name[0] = 0;
  return 0;
}

// Works as kqa_maketemp does, but the formatted name must also convert to UTF-8, the form in which
// it reaches open. The caller gets the wide name.
int kqw_maketemp(wchar_t* name, size_t name_count, const wchar_t* template_) {
  static bool seeded = false;
  if (name == nullptr || name_count < 1) return 0;
  if (!seeded) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    seeded = true;
  }
  for (int attempt = 0; template_ != nullptr && attempt < kMaxTempAttempts; ++attempt) {
    const int r = func_stdio<void>::kq_sprintf(name, name_count, template_, std::rand());
    if (r < 0 || static_cast<size_t>(r) >= name_count) break;
    std::string path;
    if (!platform::text::WideToUtf8(std::wstring_view(name, static_cast<size_t>(r)), path)) break;
    if (FileExists(path.c_str())) continue;
    if (CreateNewFile(path.c_str())) return 1;
    break;
  }
  name[0] = 0;
  return 0;
}

// The count wraps to 0 after 2^32 ms, about 49.7 days, so intervals should be taken as unsigned
// differences.
uint32_t GetTickCount() {
  // The main run loop's clock, so that animation and timers share one time
  // base and a test's manual clock moves both.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(platform::RunLoop::Main().Now());
  return static_cast<uint32_t>(ms.count());
}

int stricmp(const char* a, const char* b) {
  int d = 0;
  if (strcasecmp_s(a, 65535, b, &d) != 0) return 0;
  return d;
}

int GetApplicationSupportDirectory(char* path, int size) {
  return CopyFolder(platform::paths::ApplicationSupportFolder(), path, size);
}

int GetCurrentApplicationPackageFolder(char* path, int size) {
  return CopyFolder(platform::paths::ExecutablePath(), path, size);
}

// Unlike CopyFolder, this sets no 254-byte limit, and an empty folder is copied as an empty string
// with length 0.
int GetCurrentModuleParentPath(char* path, int size) {
  if (path == nullptr || size < 1) return 0;
  const std::string folder = platform::paths::ApplicationFolder();
  if (folder.size() + 1 > static_cast<size_t>(size)) {
    path[0] = 0;
    return 0;
  }
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return static_cast<int>(folder.size());
}

void MakeDirectory(const char* path) {
  // A null path, or one of 512 bytes or more, is ignored without notice to the caller.
  if (path == nullptr || std::strlen(path) >= 512) return;
  platform::paths::MakeDirectories(path);
}

}  // extern "C"

// The bound is tested before the character is read, so s[max] is never touched, and a buffer
// without a terminator gives max.
size_t kq_str_len(const char* s, size_t max) {
  if (s == nullptr) return 0;
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

size_t kq_str_len(const wchar_t* s, size_t max) {
  if (s == nullptr) return 0;
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

// Returns the length the whole text needs, not what was stored. With size 8 and a text of 10
// characters it returns 10 and keeps 7 plus the terminator, so a result of size or more means the
// text was cut.
int func_stdio<void>::kq_sprintf(char* buf, size_t size, const char* format, ...) {
  if (buf == nullptr || size < 1 || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  const int r = std::vsnprintf(buf, size, format, args);
  va_end(args);
  return r;
}

int func_stdio<void>::kq_sprintf(wchar_t* buf, size_t size, const wchar_t* format, ...) {
  if (buf == nullptr || size < 1 || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  const int r = std::vswprintf(buf, size, format, args);
  va_end(args);
  // The wide formatter reports text that does not fit as a negative number, not as a needed
  // length. The forced terminator keeps later readers inside the buffer.
  if (r < 0) buf[size - 1] = 0;
  return r;
}
