/*
 * Collects small helpers for the decoder: XML element lookup, URL encoding, settings files in
 * sections, local address and path queries, and a base64 coder. The profile functions share one
 * line parser, Classify, and split lines at the same length, so the writer finds an entry where
 * the reader would. Lookups fall back to the caller's default when nothing is found. The coder's
 * decode table is global and has to be filled by x64_init_decode_table before x64_decode is used.
 */
#include "recdecode/arm/qvxarm/mcsutil.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "recdecode/arm/qvxarm/TextTrace.h"
#include "rtp/rtplib/config_text.h"

namespace {

constexpr const char* kSourceName = "src/common/arm/qvxarm/../mcsutil";
constexpr size_t kReportMax = 512;
constexpr int kLineSize = 2048;
// Profiles are a few lines of settings; anything this large is not one.
constexpr uint64_t kMaxProfileBytes = 16u << 20;

void ReportAssert(int line) {
  if (GetTraceLevel() <= 0) return;
  std::string text = std::string("Assert -- ") + " at file " + kSourceName + ", line " + std::to_string(line) + "\n";
  // Cut to 511 characters, which leaves room for a NUL within 512.
  if (text.size() >= kReportMax) text.resize(kReportMax - 1);
  OutputDebugString(0, text.c_str());
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// trim_string gets a writable copy, and the returned string is built before that copy goes away.
std::string Trimmed(std::string_view text) {
  std::string copy(text);
  return trim_string(copy.data());
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

struct ProfileLine {
  enum Kind { kComment, kHeader, kEntry, kOther } kind = kOther;
  std::string name;  // section or key
  std::string value;
};

// Tests for a comment first, then for brackets, then for "=". The brackets may stand anywhere, so
// key=[1] is a header named 1, not an entry.
ProfileLine Classify(std::string_view line) {
  ProfileLine out;
  const std::string text(line.substr(0, line.find('\0')));
  if (is_comment_line(text.c_str())) {
    out.kind = ProfileLine::kComment;
    return out;
  }
  const size_t open = text.find('[');
  const size_t close = text.find(']');
  if (open != std::string::npos && close != std::string::npos) {
    out.kind = ProfileLine::kHeader;
    // With "]" before "[" the line is still a header, but its name stays empty.
    if (close > open) out.name = Trimmed(std::string_view(text).substr(open + 1, close - open - 1));
    return out;
  }
  // The first "=" splits, so a=b=c has the name a and the value b=c.
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return out;
  out.kind = ProfileLine::kEntry;
  out.name = Trimmed(std::string_view(text).substr(0, eq));
  out.value = Trimmed(std::string_view(text).substr(eq + 1));
  const std::string& v = out.value;
  // One matching pair of quotes is removed and the inside trimmed again. The size test keeps a
  // lone quote from counting as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    out.value = Trimmed(std::string_view(v).substr(1, v.size() - 2));
  }
  return out;
}

// The lines as fgets with a 2048-byte buffer hands them out.
std::vector<std::pair<size_t, size_t>> Lines(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    // A piece holds at most 2047 characters, its newline included: a line of 3000 and its newline
    // gives pieces of 2047 and 954. The pieces cover the text without gaps, so write_init_file can
    // cut at their bounds.
    while (end < text.size() && end - at < kLineSize - 1) {
      if (text[end++] == '\n') break;
    }
    out.emplace_back(at, end);
    at = end;
  }
  return out;
}

// max counts the terminator: with max 5, "abcdef" is stored as "abcd". A null text gives an empty
// string, and a max of 0 or less leaves out untouched.
void CopyCut(char* out, int max, const char* text) {
  if (max <= 0) return;
  const size_t n = text == nullptr ? 0 : strnlen(text, static_cast<size_t>(max - 1));
  if (n != 0) std::memcpy(out, text, n);
  out[n] = 0;
}

bool SaveProfile(const char* path, const std::string& content, mode_t mode) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
  return platform::WriteFileAtomically(path, std::span<const uint8_t>(bytes, content.size()), mode);
}

}  // namespace

// --- XML elements ----------------------------------------------------------

const char* xml_get_string(const char* doc, const char* tag, int max, char* out, const char* def) {
  if (doc == nullptr || tag == nullptr || out == nullptr) {
    ReportAssert(__LINE__);
    return def;
  }
  CopyCut(out, max, def);
  const std::string_view text(doc);
  const std::string open = std::string("<") + tag + ">";
  const size_t found = text.find(open);
  if (found == std::string_view::npos) return def;
  size_t start = found + open.size();
  while (start < text.size() && IsBlank(text[start])) ++start;
  if (start >= text.size()) return def;
  const size_t end = text.find(std::string("</") + tag + ">", start);
  if (end == std::string_view::npos) return def;
  size_t stop = end;
  while (stop > start && IsBlank(text[stop - 1])) --stop;
  const size_t length = stop - start;
  // A content of exactly max characters is accepted and the NUL goes to out[max], so out needs max
  // + 1 bytes; the number readers pass 64 with a buffer of 65.
  if (max < 0 || length > static_cast<size_t>(max)) return def;
  std::memcpy(out, text.data() + start, length);
  out[length] = 0;
  return out;
}

// The default goes in as text, so a missing element is parsed like a present one. If no number can
// be read, value keeps def.
uint32_t xml_get_uint32(const char* doc, const char* tag, uint32_t def) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", def);
  char out[65];
  const char* got = xml_get_string(doc, tag, 64, out, text);
  unsigned int value = def;
  if (got != nullptr) std::sscanf(got, "%u", &value);
  return value;
}

namespace {

int XmlSigned(const char* doc, const char* tag, int def) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", def);
  char out[65];
  const char* got = xml_get_string(doc, tag, 64, out, text);
  int value = def;
  if (got != nullptr) std::sscanf(got, "%d", &value);
  return value;
}

}  // namespace

int32_t xml_get_int32(const char* doc, const char* tag, int32_t def) { return XmlSigned(doc, tag, def); }
// Only the low 16 bits are kept: 70000 gives 4464.
uint16_t xml_get_uint16(const char* doc, const char* tag, uint16_t def) {
  return static_cast<uint16_t>(XmlSigned(doc, tag, def));
}
int16_t xml_get_int16(const char* doc, const char* tag, int16_t def) {
  return static_cast<int16_t>(XmlSigned(doc, tag, def));
}

// --- URL encoding ----------------------------------------------------------

char* url_string_encode(const char* src, char* out, int capacity) {
  if (src == nullptr || out == nullptr) {
    ReportAssert(__LINE__);
    if (out != nullptr) out[0] = 0;
    return out;
  }
  // Written before the capacity is looked at, so out must have at least one byte.
  out[0] = 0;
  if (capacity <= 3) return out;
  static constexpr char kHex[] = "0123456789abcdef";
  // An escape takes three characters and is never split. With capacity 10 the limit is 7: an
  // escape begun at 6 fills 6 to 8, and the NUL goes to 9.
  const size_t limit = static_cast<size_t>(capacity) - 3;
  size_t n = 0;
  // Read as unsigned, so a byte above 127 gives a valid index into kHex.
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(src); *s != 0 && n < limit; ++s) {
    const unsigned char c = *s;
    if (c == ' ') {
      out[n++] = '+';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out[n++] = static_cast<char>(c);
    } else {
      out[n++] = '%';
      out[n++] = kHex[c >> 4];
      out[n++] = kHex[c & 15];
    }
  }
  out[n] = 0;
  return out;
}

// --- Profiles --------------------------------------------------------------

bool read_init_file(FILE* file, const char* section, const char* key, char* out, int max) {
  if (file == nullptr || section == nullptr || key == nullptr || out == nullptr || max <= 0) return false;
  char line[kLineSize];
  bool inside = false;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    const ProfileLine parsed = Classify(line);
    if (parsed.kind == ProfileLine::kHeader) {
      // The next header ends the search, so a second section of the same name is not looked at.
      if (inside) return false;
      inside = SameName(parsed.name, section);
    } else if (parsed.kind == ProfileLine::kEntry && inside && SameName(parsed.name, key)) {
      CopyCut(out, max, parsed.value.c_str());
      return true;
    }
  }
  return false;
}

int get_int_from_profile(const char* section, const char* key, int def, const char* path) {
  if (path == nullptr) return def;
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return def;
  char value[256] = {};
  const bool found = read_init_file(file, section, key, value, sizeof value);
  std::fclose(file);
  int number = def;
  // A value that does not start with a number gives def, while "12px" gives 12.
  if (!found || std::sscanf(value, "%d", &number) != 1) return def;
  return number;
}

// The result is the length stored in out, after the cut to max - 1 characters, and not the full
// length of the value.
int get_string_from_profile(const char* section, const char* key, const char* def, char* out, int max,
                            const char* path) {
  if (out == nullptr || max <= 0) return 0;
  FILE* file = path == nullptr ? nullptr : std::fopen(path, "r");
  bool found = false;
  if (file != nullptr) {
    found = read_init_file(file, section, key, out, max);
    std::fclose(file);
  }
  if (!found) CopyCut(out, max, def);
  return static_cast<int>(std::strlen(out));
}

int set_string_to_profile(const char* section, const char* key, const char* value, const char* path) {
  return write_init_file(path, section, key, value);
}

// Replaces the entry in the first section of that name, or inserts it at that section's end, or
// appends a new section. Each case builds the whole new text and saves it at once. The result is 1
// when saved, else 0.
int write_init_file(const char* path, const char* section, const char* key, const char* value) {
  if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) return 0;
  const std::string entry = std::string(key) + "=" + value + "\n";
  if (!is_file_exist(path)) return SaveProfile(path, "[" + std::string(section) + "]\n" + entry, 0600) ? 1 : 0;

  std::string text;
  if (!platform::ReadFile(path, kMaxProfileBytes, text)) return 0;
  struct stat st {};
  // The rewritten file keeps the permission bits it had.
  const mode_t mode = stat(path, &st) == 0 ? (st.st_mode & 07777) : 0600;
  bool inside = false;
  bool found = false;
  for (const auto& [start, end] : Lines(text)) {
    const ProfileLine parsed = Classify(std::string_view(text).substr(start, end - start));
    if (parsed.kind == ProfileLine::kHeader) {
      // The end of the wanted section: the entry goes in before the next one.
      if (inside) return SaveProfile(path, text.substr(0, start) + entry + text.substr(start), mode) ? 1 : 0;
      inside = SameName(parsed.name, section);
      found = found || inside;
    } else if (parsed.kind == ProfileLine::kEntry && inside && SameName(parsed.name, key)) {
      // end lies behind the old line's newline, and entry brings its own, so the following line
      // stays whole.
      return SaveProfile(path, text.substr(0, start) + entry + text.substr(end), mode) ? 1 : 0;
    }
  }
  // Here a found section is the last one in the file. The leading newlines put the additions on
  // lines of their own even if the text lacks a final newline: setting y=2 in a new section b
  // after "x=1" adds "[b]" and "y=2" below it.
  if (!found) text += "\n[" + std::string(section) + "]";
  text += "\n" + entry;
  return SaveProfile(path, text, mode) ? 1 : 0;
}

bool is_file_exist(const char* path) {
  if (path == nullptr) return false;
  struct stat st {};
  // Errors other than ENOENT count as existing, so write_init_file does not take a file it cannot
  // examine for a missing one and replace it.
  return !(stat(path, &st) != 0 && errno == ENOENT);
}

// --- Local address, paths, registry ----------------------------------------

const char* get_local_ip() {
  static char answer[INET_ADDRSTRLEN] = "0.0.0.0";
  // Reset on each call, so an earlier answer does not survive when no interface qualifies.
  std::strcpy(answer, "0.0.0.0");
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return answer;
  for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || i->ifa_netmask == nullptr) continue;
    char text[INET_ADDRSTRLEN];
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) continue;
    if (std::strcmp(text, "127.0.0.1") == 0 || std::strcmp(text, "0.0.0.0") == 0) continue;
    std::strcpy(answer, text);
    break;
  }
  freeifaddrs(list);
  return answer;
}

void get_module_path(const char* /*ignored*/, std::string& out) {
  out = platform::paths::ApplicationFolder();
  // A path of 1024 characters or more is given back as empty, not cut.
  if (out.size() >= 1024) out.clear();
}

// The result points into path. A backslash is looked for first and decides alone, so a\b/c gives
// b/c.
const char* get_file_name(const char* path) {
  if (path == nullptr) return "";
  if (const char* back = std::strrchr(path, '\\')) return back + 1;
  if (const char* slash = std::strrchr(path, '/')) return slash + 1;
  return path;
}

const char* reg_get_string(const char* /*key*/, const char* /*name*/, const char* def) { return def; }

int reg_get_int(const char* /*key*/, int def) { return def; }

// --- x64_ coder ------------------------------------------------------------

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
uint8_t g_decode[256];

}  // namespace

// At least what x64_encode needs: 4 bytes give 8, the exact need, and 3 bytes give 8 where 4 are
// used. x64_encode writes no terminator.
int x64_calc_encode_buf_size(int n) { return n / 3 * 4 + 4; }

int x64_encode(const uint8_t* in, int n, char* out, int capacity) {
  if (in == nullptr || out == nullptr || n < 0) return 0;
  // Computed in 64 bits, so a large n cannot overflow before it is compared with the capacity.
  const int64_t needed = (int64_t{n} + 2) / 3 * 4;
  if (capacity < needed) return 0;
  int w = 0;
  for (int i = 0; i < n; i += 3) {
    const int left = n - i;
    // Missing bytes count as 0. The single byte 0x4d gives v = 0x4d0000, whose top two groups are
    // 19 and 16, so the output is "TQ==".
    const uint32_t v = uint32_t{in[i]} << 16 | (left > 1 ? uint32_t{in[i + 1]} << 8 : 0) | (left > 2 ? in[i + 2] : 0);
    out[w++] = kAlphabet[v >> 18 & 63];
    out[w++] = kAlphabet[v >> 12 & 63];
    out[w++] = left > 1 ? kAlphabet[v >> 6 & 63] : '=';
    out[w++] = left > 2 ? kAlphabet[v & 63] : '=';
  }
  return w;
}

void x64_init_decode_table() {
  // Characters outside the alphabet stay 0. "=" is among them, so padding adds no bits in
  // x64_decode.
  std::memset(g_decode, 0, sizeof g_decode);
  for (int i = 0; i < 64; ++i) g_decode[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
}

int x64_calc_decode_buf_size(int len) { return len / 4 * 3; }

int x64_decode(const char* in, int len, uint8_t* out, int capacity) {
  if (in == nullptr || out == nullptr || len < 0) return 0;
  // One to three characters left over after the last full group are ignored.
  const int groups = len / 4;
  int64_t needed = 0;
  // The exact size is known before the first write, so a short buffer stays untouched. A "=" in
  // third place means one byte, one only in fourth place two.
  for (int g = 0; g < groups; ++g) needed += in[4 * g + 2] == '=' ? 1 : in[4 * g + 3] == '=' ? 2 : 3;
  if (capacity < needed) return 0;
  int w = 0;
  for (int g = 0; g < groups; ++g) {
    const auto* c = reinterpret_cast<const uint8_t*>(in + 4 * g);
    const uint32_t v = uint32_t{g_decode[c[0]]} << 18 | uint32_t{g_decode[c[1]]} << 12 |
                       uint32_t{g_decode[c[2]]} << 6 | g_decode[c[3]];
    out[w++] = static_cast<uint8_t>(v >> 16);
    // Padding ends its group, not the loop, so groups after it are decoded too. "TQ==" gives v =
    // 0x4d0000 and just the byte 0x4d.
    if (c[2] == '=') continue;
    out[w++] = static_cast<uint8_t>(v >> 8);
    if (c[3] == '=') continue;
    out[w++] = static_cast<uint8_t>(v);
  }
  return w;
}
