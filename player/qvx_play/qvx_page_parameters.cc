/*
 * Reads name/value records from the parameter file, or from bytes given directly, into one global
 * store and looks values up by name. Both routes end in ParseInto, which cuts the buffer into C
 * strings in place and then swaps the finished store in. Lookups return pointers into that buffer,
 * so replacing or cleaning the store ends the life of every pointer handed out before.
 */
#include "player/qvx_play/qvx_page_parameters.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "platform/base/file_io.h"
#include "player/qvx_play/path_util.h"

namespace {

constexpr std::string_view kSeparator = "-=-";
constexpr std::string_view kNameMarker = "[NAME]-=-";
// Slots when the file has no name marker at all.
constexpr size_t kDefaultSlots = 1000;
constexpr size_t kFolderPathSize = 1024;

QVXPageParameterStore g_store;

// buffer holds length bytes and a terminating zero. Separators are searched
// over all length bytes, so a zero byte inside the file ends only the name
// or value it stands in.
void ParseInto(std::unique_ptr<char[]> buffer, size_t length) {
  // Filled locally and moved into g_store at the end, so the old records stay until the new ones
  // are complete.
  QVXPageParameterStore store;
  const std::string_view text(buffer.get(), length);

  size_t markers = 0;
  for (size_t hit = text.find(kNameMarker); hit != std::string_view::npos;
       hit = text.find(kNameMarker, hit + kNameMarker.size())) {
    ++markers;
  }
  // The marker count only sizes the arrays, and the loop below stops when they are full. Three
  // markers give 4 slots; a file with one marker but five records under other labels keeps 2.
  store.m_slots = markers > 0 ? markers + 1 : kDefaultSlots;
  store.m_argn = std::make_unique<char*[]>(store.m_slots);
  store.m_argv = std::make_unique<char*[]>(store.m_slots);

  char* const base = buffer.get();
  size_t kept = 0;
  size_t pos = 0;
  while (kept < store.m_slots) {
    const size_t label = text.find(kSeparator, pos);
    if (label == std::string_view::npos) break;
    const size_t name = label + kSeparator.size();
    const size_t name_end = text.find(kSeparator, name);
    if (name_end == std::string_view::npos) break;
    // Overwrites the separator's first byte in the same memory that text views. The next search
    // starts behind this separator, so the change can't hide a later one.
    base[name_end] = '\0';
    const size_t value_label = text.find(kSeparator, name_end + kSeparator.size());
    // A record missing any of its four separators is dropped, and parsing ends there.
    if (value_label == std::string_view::npos) break;
    const size_t value = value_label + kSeparator.size();
    const size_t value_end = text.find(kSeparator, value);
    if (value_end == std::string_view::npos) break;
    base[value_end] = '\0';
    store.m_argn[kept] = base + name;
    store.m_argv[kept] = base + value;
    ++kept;
    // For "[NAME]-=-a-=-[VALUE]-=-b-=-" the name starts at 9, the value at 23 and its closing
    // separator at 24, so the next record is sought from 27.
    pos = value_end + kSeparator.size();
  }
  store.m_argc = static_cast<int32_t>(kept);
  // Moving the unique_ptr leaves the bytes where they are, so the name and value pointers stay
  // valid.
  store.m_argBuf = std::move(buffer);
  store.m_bufSize = length + 1;
  g_store = std::move(store);
}

// The whole regular file, NUL-terminated, or false.
bool ReadParameterFile(const std::string& path, std::unique_ptr<char[]>& buffer, size_t& length) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, kQVXMaxParameterFileSize, bytes)) return false;
  auto data = std::make_unique<char[]>(bytes.size() + 1);  // zero-filled
  std::copy(bytes.begin(), bytes.end(), data.get());
  buffer = std::move(data);
  length = bytes.size();
  return true;
}

}  // namespace

void QVXPageInitParameters() { g_store = QVXPageParameterStore{}; }

void QVXPageCleanParameters() { g_store = QVXPageParameterStore{}; }

int QVXPageGetParameters() {
  // Cleared first, so each early return below leaves an empty store and not the previous records.
  QVXPageCleanParameters();
  char folder[kFolderPathSize];
  if (GetCurrentModuleParentPath(folder, sizeof folder) == 0) return 0;
  const std::string path = std::string(folder) + "/" + kQVXParameterFileName;
  std::unique_ptr<char[]> buffer;
  size_t length = 0;
  if (!ReadParameterFile(path, buffer, length)) return 0;
  ParseInto(std::move(buffer), length);
  return 1;
}

void QVXPageParseParameters(std::span<const uint8_t> contents) {
  auto buffer = std::make_unique<char[]>(contents.size() + 1);  // zero-filled
  if (!contents.empty()) {
    memmove_s(buffer.get(), contents.size(), contents.data(), contents.size());
  }
  ParseInto(std::move(buffer), contents.size());
}

const char* QVXPageGetArgumentString(const char* name) {
  if (name == nullptr) return nullptr;
  for (int32_t i = 0; i < g_store.m_argc; ++i) {
    // The scan runs in file order, so with duplicate names the first one wins.
    if (stricmp(g_store.m_argn[i], name) == 0) return g_store.m_argv[i];
  }
  return nullptr;
}

// The default applies only when the name is absent: an empty or non-numeric value gives 0, and
// "12abc" gives 12.
int32_t QVXPageGetArgumentLong(const char* name, int32_t default_value) {
  const char* value = QVXPageGetArgumentString(name);
  if (value == nullptr) return default_value;
  // atoi's reading, without its undefined overflow.
  const char* p = value;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    // Capped at 2147483648, one above INT32_MAX, so that a negated value can still reach
    // INT32_MIN. "-3000000000" ends as -2147483648, while "3000000000" is lowered to 2147483647
    // below. Capping at each digit also keeps the 64-bit sum from overflowing.
    if (n > int64_t{INT32_MAX} + 1) n = int64_t{INT32_MAX} + 1;
  }
  if (negative) n = -n;
  if (n > INT32_MAX) n = INT32_MAX;
  return static_cast<int32_t>(n);
}

const QVXPageParameterStore& QVXPageParameters() { return g_store; }
