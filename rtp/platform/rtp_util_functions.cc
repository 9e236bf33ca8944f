/*
 * Gathers stateless helpers for encoding, tag lookup, IPv4 addresses, time and number text. The
 * numeric tag readers share TagText, which relies on get_string_from_XML, and the address
 * functions share Resolve, which asks the system resolver and may block. Most failures show only
 * in the return value; is_ip_address and resolve_2_ip also trace some of theirs. Some functions
 * return pointers to static or per-thread text, so callers need to know how long each one lasts.
 */
#include "rtp/platform/rtp_util_functions.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "outside/util/wall_clock_policy.h"
#include "platform/base/paths.h"
#include "rtp/platform/cm_t120_trace.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
  unsigned char value[256];
  // Characters outside the alphabet, '=' included, keep the value 0, the same as 'A'. The decoder
  // therefore can't tell bad input from data.
  constexpr DecodeTable() : value{} {
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] =
        static_cast<unsigned char>(i);
  }
};
// Built at compile time, so decoding before xbase64_init_decode_table works.
DecodeTable g_decode;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void Error(const std::string& text) { CCmT120Trace::instance()->trace_string(0, text.c_str()); }

bool Resolve(const char* host, char* out) {
  addrinfo hints{};
  // Asking for IPv4 only is what makes the sockaddr_in cast below valid. Just the first address in
  // the list is used.
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &list) != 0 || list == nullptr) return false;
  const auto* in = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
  const bool ok = inet_ntop(AF_INET, &in->sin_addr, out, INET_ADDRSTRLEN) != nullptr;
  freeaddrinfo(list);
  return ok;
}

void CopyCut(const std::string& text, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  const size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size()
                                                               : static_cast<size_t>(size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The tag's value as get_string_from_XML finds it, into a bounded buffer.
bool TagText(const char* xml, const char* tag, std::string& value) {
  char buffer[256];
  char none[1] = {'\0'};
  char* got = get_string_from_XML(xml, tag, sizeof buffer - 1, buffer, none);
  // The result is told by pointer: buffer means the tag was found, even if empty, while none means
  // it was missing, unclosed or longer than 255 characters.
  if (got != buffer) return false;
  value = buffer;
  return true;
}

}  // namespace

// Rebuilds the same contents the table starts with, so calling it is optional.
void xbase64_init_decode_table() { g_decode = DecodeTable(); }

int xbase64_calc_encode_buf_size(const unsigned char*, int len) {
  // For 3 bytes this gives 8 where 4 are used; for 4 bytes it gives 8 and all are used, leaving no
  // spare byte for a terminator.
  return len < 0 ? 4 : 4 * (len / 3) + 4;
}

int xbase64_encode(const unsigned char* in, int len, char* out, int outSize) {
  if (in == nullptr || out == nullptr || len <= 0) return 0;
  // Rounds up to whole groups of three, in 64 bits because len + 2 could overflow an int.
  const long long needed = 4LL * ((static_cast<long long>(len) + 2) / 3);
  if (needed > outSize) return 0;
  int o = 0;
  for (int i = 0; i < len; i += 3) {
    const int rest = len - i;
    // Packs up to three bytes into 24 bits and cuts them into four 6-bit indexes. "Ma" gives
    // 0x4D6100, so 19, 22 and 4, then padding: "TWE=".
    const unsigned v = (static_cast<unsigned>(in[i]) << 16) |
                       (rest > 1 ? static_cast<unsigned>(in[i + 1]) << 8 : 0u) |
                       (rest > 2 ? in[i + 2] : 0u);
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = rest > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = rest > 2 ? kAlphabet[v & 63] : '=';
  }
  return o;
}

int xbase64_decode(const char* in, int len, unsigned char* out, int outSize) {
  if (in == nullptr || out == nullptr || len < 4) return 0;
  // Characters after the last whole group are ignored. Line breaks are not skipped but count as
  // characters, so the input must be free of them.
  const int groups = len / 4;
  // Padding is judged for each group, not just the last: two '=' leave one byte, one leaves two,
  // otherwise three.
  auto groupBytes = [&](int g) {
    const char* p = in + 4 * g;
    if (p[2] == '=' && p[3] == '=') return 1;
    return p[3] == '=' ? 2 : 3;
  };
  long long needed = 0;
  // The full size is summed before the first write, which is what leaves out untouched when the
  // result doesn't fit.
  for (int g = 0; g < groups; ++g) needed += groupBytes(g);
  if (needed > outSize) return 0;
  int o = 0;
  for (int g = 0; g < groups; ++g) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in + 4 * g);
    // Reverses the encoder's packing: "TWE=" gives 0x4D6100 again, and groupBytes limits the
    // output to the two bytes 4D 61.
    const unsigned v = (g_decode.value[p[0]] << 18) | (g_decode.value[p[1]] << 12) |
                       (g_decode.value[p[2]] << 6) | g_decode.value[p[3]];
    const int n = groupBytes(g);
    out[o++] = static_cast<unsigned char>(v >> 16);
    if (n > 1) out[o++] = static_cast<unsigned char>(v >> 8);
    if (n > 2) out[o++] = static_cast<unsigned char>(v);
  }
  return o;
}

// Returns either out or the fallback pointer itself; the fallback's text is not copied into out,
// so callers should use the returned pointer.
char* get_string_from_XML(const char* xml, const char* tag, int maxLen, char* out,
                          char* fallback) {
  if (xml == nullptr || tag == nullptr || out == nullptr || maxLen < 0) return fallback;
  // The match is exact and case-sensitive, so an opening tag with attributes is not found. The
  // first match in the text is used, whatever its nesting.
  const std::string open = std::string("<") + tag + ">";
  const std::string close = std::string("</") + tag + ">";
  const char* start = std::strstr(xml, open.c_str());
  if (start == nullptr) return fallback;
  start += open.size();
  while (*start != '\0' && IsBlank(*start)) ++start;
  if (*start == '\0') return fallback;
  const char* end = std::strstr(start, close.c_str());
  if (end == nullptr) return fallback;
  while (end > start && IsBlank(end[-1])) --end;
  const size_t n = static_cast<size_t>(end - start);
  // A value that is too long yields the fallback, not a shortened text. A value of blanks only has
  // length 0 and succeeds as an empty string.
  if (n > static_cast<size_t>(maxLen)) return fallback;
  std::memcpy(out, start, n);
  out[n] = '\0';
  return out;
}

char* xml_get_string(const char* xml, const char* tag, unsigned short maxLen, char* out,
                     char* fallback) {
  return get_string_from_XML(xml, tag, maxLen, out, fallback);
}

unsigned int get_uint32_from_XML(const char* xml, const char* tag, unsigned int defaultValue) {
  std::string text;
  unsigned int v = defaultValue;
  // sscanf reads a leading number and ignores the rest, so "12abc" gives 12. Text without a number
  // counts the same as a missing tag.
  if (!TagText(xml, tag, text) || std::sscanf(text.c_str(), "%u", &v) != 1) v = defaultValue;
  return v;
}

unsigned long xml_get_uint32(const char* xml, const char* tag, unsigned long defaultValue) {
  std::string text;
  unsigned long v = defaultValue;
  if (!TagText(xml, tag, text) || std::sscanf(text.c_str(), "%lu", &v) != 1) v = defaultValue;
  return v;
}

int get_int32_from_XML(const char* xml, const char* tag, int defaultValue) {
  std::string text;
  int v = defaultValue;
  if (!TagText(xml, tag, text) || std::sscanf(text.c_str(), "%d", &v) != 1) v = defaultValue;
  return v;
}

long xml_get_int32(const char* xml, const char* tag, long defaultValue) {
  std::string text;
  long v = defaultValue;
  if (!TagText(xml, tag, text) || std::sscanf(text.c_str(), "%ld", &v) != 1) v = defaultValue;
  return v;
}

unsigned short xml_get_uint16(const char* xml, const char* tag, unsigned short defaultValue) {
  // Read as a long and then narrowed, so values beyond 16 bits wrap: 70000 becomes 4464.
  return static_cast<unsigned short>(xml_get_int32(xml, tag, defaultValue));
}

short xml_get_int16(const char* xml, const char* tag, short defaultValue) {
  return static_cast<short>(xml_get_int32(xml, tag, defaultValue));
}

double get_double_from_XML(const char* xml, const char* tag, double defaultValue) {
  std::string text;
  double v = defaultValue;
  if (!TagText(xml, tag, text) || std::sscanf(text.c_str(), "%lf", &v) != 1) v = defaultValue;
  return v;
}

int url_string_encode(const char* in, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return 0;
  int o = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(in); p != nullptr && *p;
       ++p) {
    const bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                       (*p >= '0' && *p <= '9') || *p == ' ';
    const int width = plain ? 1 : 3;
    // Stops before a character whose whole form doesn't fit, so no escape is left half written.
    // With outSize 4, "a&b" gives just "a".
    if (o + width > outSize - 1) break;
    if (*p == ' ') {
      out[o++] = '+';
    } else if (plain) {
      out[o++] = static_cast<char>(*p);
    } else {
      // The size 4 includes snprintf's terminator, which the next character overwrites; the check
      // above has kept room for it.
      std::snprintf(out + o, 4, "%%%02x", *p);
      o += 3;
    }
  }
  out[o] = '\0';
  return o;
}

// Looks only at which characters occur, not at the count or range of the parts: "1.2" and an empty
// string pass too. It serves to choose between parsing the text and resolving a name.
bool is_ip_address(const char* text) {
  if (text == nullptr) {
    Error("is_ip_address: ip string is null");
    return false;
  }
  for (const char* p = text; *p; ++p) {
    if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == ' ' || *p == '\t')) return false;
  }
  return true;
}

bool resolve_2_ip(const char* host, char* out) {
  if (host == nullptr || out == nullptr) {
    Error(std::string("resolve_2_ip: No host_name: ") + (host ? host : "(null)") +
          "; or ip_address: " + (out ? "buffer" : "(null)") + "; given");
    return false;
  }
  if (!Resolve(host, out)) {
    Error(std::string("resolve_2_ip: can't resolve host_name: ") + host);
    return false;
  }
  return true;
}

// Same lookup as resolve_2_ip, but silent on failure.
bool resolve_to_ip(const char* host, char* out) {
  if (host == nullptr || out == nullptr) return false;
  return Resolve(host, out);
}

unsigned int ip_2_id(const char* text) {
  if (text == nullptr) return 0;
  char resolved[INET_ADDRSTRLEN] = {};
  const char* dotted = text;
  if (!is_ip_address(text)) {
    if (!resolve_to_ip(text, resolved)) return 0;
    dotted = resolved;
  }
  unsigned int parts[4] = {0, 0, 0, 0};
  // Parts that are missing stay 0, and the masks below keep the low 8 bits of each.
  std::sscanf(dotted, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  return ((parts[0] & 0xFF) << 24) | ((parts[1] & 0xFF) << 16) | ((parts[2] & 0xFF) << 8) |
         (parts[3] & 0xFF);
}

const char* id_2_ip(unsigned int value) {
  // One buffer serves all callers and the next call overwrites it, so copy the text before
  // converting another address.
  static char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", (value >> 24) & 0xFF, (value >> 16) & 0xFF,
                (value >> 8) & 0xFF, value & 0xFF);
  return text;
}

namespace {
std::string LocalAddress(const char* fallback) {
  char host[256] = {};
  char ip[INET_ADDRSTRLEN] = {};
  // The array starts zeroed and its last byte is withheld from gethostname, so the name is
  // terminated even when it fills the rest.
  if (gethostname(host, sizeof host - 1) != 0 || !resolve_to_ip(host, ip)) return fallback;
  return ip;
}
}  // namespace

const char* get_local_ip() {
  // Looked up once and kept for the life of the process, the fallback included; a later address
  // change is not seen.
  static const std::string ip = LocalAddress("0.0.0.0");
  return ip.c_str();
}

const char* get_local_ip_address() {
  // Looked up afresh on every call. The pointer holds until the same thread calls again.
  static thread_local std::string ip;
  ip = LocalAddress("127.0.0.1");
  return ip.c_str();
}

int transport_address_parse(const char* url, char* proto, int protoSize, char* ip, int ipSize,
                            unsigned short* port) {
  if (url == nullptr || std::strlen(url) > 64) return 0;
  const std::string text = url;
  const size_t sep = text.find("://");
  if (sep == std::string::npos) return 0;
  const size_t colon = text.find(':', sep + 3);
  if (colon == std::string::npos || colon + 1 >= text.size()) return 0;
  const std::string host = text.substr(sep + 3, colon - sep - 3);
  int number = 0;
  if (std::sscanf(text.c_str() + colon + 1, "%d", &number) != 1) return 0;
  std::string address = host;
  if (!is_ip_address(host.c_str())) {
    char resolved[INET_ADDRSTRLEN] = {};
    if (!resolve_to_ip(host.c_str(), resolved)) return 0;
    address = resolved;
  }
  // Outputs are written only after every check has passed, so a failure leaves them untouched.
  // CopyCut shortens text that is too long and skips null buffers.
  CopyCut(text.substr(0, sep), proto, protoSize);
  CopyCut(address, ip, ipSize);
  if (port != nullptr) *port = static_cast<unsigned short>(number);
  return 1;
}

unsigned int get_tick_count() {
  const long long us = wall_clock_policy::now();
  // Milliseconds of the wall clock modulo 2^32, so the count wraps about every 49.7 days and
  // follows clock adjustments. Compare two ticks through calculate_tick_interval, not with <.
  return static_cast<unsigned int>((us / 1000000) * 1000 + (us % 1000000) / 1000);
}

// a is the earlier tick. Unsigned subtraction survives one wrap: from 4294967290 to 10 gives 16.
unsigned int calculate_tick_interval(unsigned int a, unsigned int b) { return b - a; }

void ms_sleep(unsigned int ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // A signal ends nanosleep early with the remainder stored in left; looping on that sleeps out
  // the full time without starting over.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int MMP_GetCurrentModuleParentPath(char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  std::string path = platform::paths::ExecutablePath();
  // Each round cuts the last component: "/a/b/c/d/e" ends as "/a". At the root the slash is kept,
  // so a shallow absolute path stops at "/".
  for (int i = 0; i < 4; ++i) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return 0;
    path.erase(slash == 0 ? 1 : slash);
  }
  // The path must fit whole with its terminator; a shortened path would name another folder.
  if (path.empty() || path.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return static_cast<int>(path.size());
}

template <class T>
int xtoa_tnd(T value, char* out, int size) {
  if (out == nullptr || size <= 2) return 10001;
  char digits[32];
  int n = 0;
  // Digits from the magnitude, taken without negating (the minimum fits).
  T v = value;
  do {
    // In C++ the remainder takes the sign of the dividend, so a negative value yields digits 0 to
    // -9, whose sign is dropped one by one.
    const int d = static_cast<int>(v % 10);
    digits[n++] = static_cast<char>('0' + (d < 0 ? -d : d));
    v /= 10;
  } while (v != 0);
  const int total = n + (value < 0 ? 1 : 0);
  // Counts sign and terminator: -120 needs 5 bytes.
  if (total + 1 > size) return 10001;
  int o = 0;
  if (value < 0) out[o++] = '-';
  while (n > 0) out[o++] = digits[--n];
  out[o] = '\0';
  return 0;
}

// The template's body is visible only here, so other sources can link just the types instantiated
// here; a new type needs its own line here and in the header.
template int xtoa_tnd<long long>(long long value, char* out, int size);
