/*
 * Sends the RTP library's trace lines to the level functions and builds line text in bounded
 * buffers. The first call of instance() creates the process-wide front, which opens its device
 * through LoadDevice and then takes its category switches from the configuration. From then on
 * trace_string checks the device, the main switch and the category before it picks a function by
 * the category's level. Mutex failures and failed assertions take the same route as category 0.
 * The device gets no text from here; an open one is just a condition for tracing. Text_Formator
 * works apart from the front, on a buffer its caller owns.
 */
#include "rtp/platform/cm_t120_trace.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "outside/playercontract/trace_front.h"
#include "outside/util/cm_mutex_failure_trace.h"
#include "outside/util/cm_mutex_guard_t.h"
#include "platform/base/paths.h"
#include "rtp/platform/cm_t120_trace_file.h"
#include "rtp/platform/rtp_assert.h"
#include "rtp/platform/rtp_util_functions.h"
#include "rtp/platform/tandor_config.h"

namespace {

// Append keeps text out of the last 64 bytes of a buffer. A buffer of 100 bytes takes 36
// characters, and one of 64 bytes or less takes none.
constexpr size_t kFreeTail = 64;
constexpr long kDefaultDeviceLimit = 20971520;
constexpr const char kTraceSection[] = "Trace";

// A row's position must equal its level number, because is_category_enabled and trace_string use
// the category as an index into the table. Rows named "NA" hold a place only, and read_config
// skips them.
#define T120_ENTRIES(error_on, warning_on)                                                  \
  {                                                                                           \
    {0, "Error", error_on}, {1, "Server", 1}, {2, "NA", 0}, {3, "NA", 0}, {4, "NA", 0},       \
        {5, "NA", 0}, {6, "NA", 0}, {7, "NA", 0}, {8, "NA", 0}, {9, "NA", 0},                 \
        {10, "Warning", warning_on}, {11, "Meeting", 1}, {12, "Session", 1}, {13, "User", 1}, \
        {14, "Statistic", 1}, {15, "NA", 0}, {16, "NA", 0}, {17, "NA", 0}, {18, "NA", 0},     \
        {19, "NA", 0}, {20, "Info", 1}, {21, "State", 1}, {22, "PDU", 0}, {23, "Func", 0},    \
        {24, "Tick", 0}, {25, "Detail", 0},                                                   \
  }

// A null or empty key counts as 0 without a lookup. A result of 1024 or less, negatives included,
// gives the default of 20971520 bytes (20 MiB), while 1025 is taken as it stands.
long DeviceLimit(const char* key) {
  const int v = key != nullptr && *key != '\0' ? get_int_param(kTraceSection, key) : 0;
  return v <= 1024 ? kDefaultDeviceLimit : v;
}

// Mutex failures of the utility framework are this front's error lines.
void MutexFailure(const char* text) { CCmT120Trace::instance()->trace_string(0, text); }
// Ties the hook to the lifetime of a static object: it is set during static initialization and
// cleared at exit, so the utility framework does not call MutexFailure after that.
struct InstallMutexTrace {
  InstallMutexTrace() { cm_set_mutex_failure_trace(&MutexFailure); }
  ~InstallMutexTrace() { cm_set_mutex_failure_trace(nullptr); }
} g_install_mutex_trace;

}  // namespace

const CCmT120TraceMapEntry g_logMapEntry[kT120TraceCategoryCount] = T120_ENTRIES(1, 1);
// Errors and warnings start switched off here while "Info" stays on. The configuration can still
// change each named row through read_config.
const CCmT120TraceMapEntry g_logMapEntry2[kT120TraceCategoryCount] = T120_ENTRIES(0, 0);

// Text_Formator.

CCmT120Trace::Text_Formator::Text_Formator(char* buffer, size_t size)
    : m_buffer(buffer), m_size(buffer != nullptr ? size : 0) {
  // A null buffer is given size 0 by the initializer, so this line and the size check in Append
  // keep it from being touched.
  if (m_size > 0) std::memset(m_buffer, 0, m_size);
}

// Copies what fits and drops the rest without a sign to the caller. The first test also keeps the
// unsigned subtraction from wrapping when the buffer is smaller than the tail.
void CCmT120Trace::Text_Formator::Append(const char* text, size_t length) {
  if (m_size <= kFreeTail || m_pos >= m_size - kFreeTail) return;
  const size_t room = m_size - kFreeTail - m_pos;
  const size_t n = length < room ? length : room;
  std::memcpy(m_buffer + m_pos, text, n);
  m_pos += n;
  // m_pos is at most m_size - 64 here, so the terminator falls at the start of the free tail at
  // the latest, at index 36 for a buffer of 100 bytes.
  m_buffer[m_pos] = '\0';
}

void CCmT120Trace::Text_Formator::reset() {
  m_pos = 0;
  m_hex = false;
  if (m_size > 0) std::memset(m_buffer, 0, m_size);
}

// Both formats must take a long long, since the value is passed as one whichever is chosen.
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::Number(const char* decimal,
                                                                  const char* hexadecimal,
                                                                  long long value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, m_hex ? hexadecimal : decimal, value);
  if (n > 0) Append(text, static_cast<size_t>(n));
  // The hex flag lasts for one number: hex, 255, 255 gives "ff255". Text in between does not use
  // it up, so hex, "x=", 255 gives "x=ff".
  m_hex = false;
  return *this;
}

CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(const char* text) {
  if (text != nullptr) Append(text, std::strlen(text));
  return *this;
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(const CCmString& text) {
  Append(text.data(), text.size());
  return *this;
}
// Prints the character's code and not the character, so 'A' appears as 65. A single character of
// text has to be passed as a string.
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(char c) {
  m_hex = false;  // a character always shows its code in decimal
  return Number("%lld", "%llx", c);
}
// The int-sized numbers: "%d", or "%x" of the 32-bit form.
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(unsigned char v) {
  return *this << static_cast<int>(v);
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(short v) {
  return *this << static_cast<int>(v);
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(unsigned short v) {
  return *this << static_cast<int>(v);
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(int v) {
  // In hex the value goes through unsigned first, so -1 prints as ffffffff. Widened directly to
  // long long it would carry its sign along and print sixteen digits.
  return Number("%lld", "%llx", m_hex ? static_cast<long long>(static_cast<unsigned>(v)) : v);
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(unsigned v) {
  return Number("%lld", "%llx", v);
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(long v) {
  return Number("%lld", "%llx", m_hex ? static_cast<long long>(static_cast<unsigned long>(v)) : v);
}
// Does its own formatting because Number takes a signed long long, and a value above that type's
// maximum would print as negative in decimal.
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(unsigned long v) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, m_hex ? "%lx" : "%lu", v);
  if (n > 0) Append(text, static_cast<size_t>(n));
  m_hex = false;
  return *this;
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(long long v) {
  char text[32];
  if (xtoa_tnd<long long>(v, text, sizeof text) == 0) Append(text, std::strlen(text));
  m_hex = false;
  return *this;
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(float v) {
  return *this << static_cast<double>(v);
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(double v) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%f", v);
  // A large double needs more than 64 bytes in "%f" form, 1e308 over 300 characters, and snprintf
  // reports the full length. The cut to 63 keeps Append from reading past the array.
  if (n > 0) Append(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n)
                                                                 : sizeof text - 1);
  m_hex = false;
  return *this;
}
// Pointers print in hex with a "0x" prefix whatever the flag says, and clear it like the numbers
// do.
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(const void* p) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  if (n > 0) Append(text, static_cast<size_t>(n));
  m_hex = false;
  return *this;
}
CCmT120Trace::Text_Formator& CCmT120Trace::Text_Formator::operator<<(Ordix base) {
  if (base == hex) m_hex = true;
  if (base == dec) m_hex = false;
  return *this;
}

// The front.

namespace {
// A process-wide front, loaded once; it lives until the process ends, so
// traces from other objects' destructors still find it.
template <class Trace>
Trace* MakeLoaded(const CCmT120TraceMapEntry* table) {
  // The object starts without a file name and not shared, so LoadDevice names its device after the
  // process.
  auto* t = new Trace("Log", table, nullptr, false);
  t->load(nullptr);
  return t;
}
}  // namespace

CCmT120Trace* CCmT120Trace::instance() {
  static CCmT120Trace* const trace = MakeLoaded<CCmT120Trace>(g_logMapEntry);
  return trace;
}

// The table must hold 26 entries, as the copy below reads that many. m_map is set to the address
// of m_table before the copy fills it, which is fine because nothing reads through it earlier.
CCmT120Trace::CCmT120Trace(const char* name, const CCmT120TraceMapEntry* table,
                           const char* fileName, bool shared)
    : m_name(name != nullptr ? name : ""),
      m_map(m_table),
      m_file_name(fileName != nullptr ? fileName : ""),
      m_shared(shared),
      m_debug(&TNDDEBUG2),
      m_info(&TNDINFO2),
      m_warn(&TNDWARN2),
      m_error(&TNDERROR2) {
  // Each front works on its own copy, so read_config can change the switches without touching the
  // constant table or another front.
  std::memcpy(m_table, table, sizeof m_table);
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  m_day = local.tm_mday;
  m_month = local.tm_mon + 1;
  m_pid = static_cast<int>(getpid());
}

CCmT120Trace::~CCmT120Trace() {
  // The loop variable is a reference to the pointer, so the null is stored in the array itself.
  for (CCmT120TraceFile*& device : m_devices) {
    if (device != nullptr) T120_Close_Trace_Dev(device);
    device = nullptr;
  }
}

// With no device given and one already open this returns 1 at once and does not read the settings
// again. The mutex has to be recursive, since read_config locks it a second time further down.
int CCmT120Trace::LoadDevice(void* device) {
  CCmMutexGuardT<CCmMutexThreadRecursive> guard(m_mutex);
  if (device == nullptr && m_devices[0] != nullptr) return 1;
  const std::string dir = get_trace_dir();
  std::string path;
  if (!m_file_name.empty()) {
    path = dir + "/" + m_file_name;
    // The process id keeps unshared devices of several processes apart: the name "rtp" in process
    // 42 becomes "rtp.42", while a shared one stays "rtp".
    if (!m_shared) path += "." + std::to_string(m_pid);
  } else {
    path = dir + "/" + get_process_name() + "_Trace.txt";
  }
  const long limit = DeviceLimit(m_file_name.empty() ? get_process_name() : m_file_name.c_str());
  m_enabled = get_bool_param(kTraceSection, "Enable", true);
  // The old device must be closed before the open. The manager answers a path it already knows
  // with the existing device, so the reverse order could store a pointer that the close then
  // deletes.
  if (device != nullptr) T120_Close_Trace_Dev(static_cast<CCmT120TraceFile*>(device));
  m_devices[0] = T120_Open_Trace_Dev(path.c_str(), limit, m_shared, 0);
  read_config();
  return 1;
}

int CCmT120Trace::load(void* device) { return LoadDevice(device); }

int CCmT120Trace2::load(void* device) { return LoadDevice(device); }

CCmT120Trace2* CCmT120Trace2::instance() {
  static CCmT120Trace2* const trace = MakeLoaded<CCmT120Trace2>(g_logMapEntry2);
  return trace;
}

// Can be called again at any time to pick up changed settings. The size limit and line count go to
// the devices of the whole process, not just to this front's.
void CCmT120Trace::read_config() {
  CCmMutexGuardT<CCmMutexThreadRecursive> guard(m_mutex);
  int lines = get_int_param(kTraceSection, "FlushPerLines");
  // A device changes its line count only for a value above 0, so a zero or negative setting is
  // raised to 1.
  if (lines <= 0) lines = 1;
  T120_Refresh_Settings(DeviceLimit(get_process_name()), lines);
  m_enabled = get_bool_param(kTraceSection, "Enable", true);
  const std::string process = get_process_name();
  for (int i = 0; i < m_category_count; ++i) {
    if (std::strcmp(m_map[i].name, "NA") == 0) continue;
    // For a process called "app" the error row is read from "app.Error". The current switch is
    // passed as the default, so a row without a setting keeps the state it has.
    const std::string key = process + "." + m_map[i].name;
    m_map[i].enabled = get_bool_param(kTraceSection, key.c_str(), m_map[i].enabled != 0) ? 1 : 0;
  }
}

bool CCmT120Trace::is_category_enabled(int category) const {
  // The range is checked before the index is used: -1 and 26 are answered with false and do not
  // reach the table.
  return category >= 0 && category < m_category_count && m_map[category].enabled != 0;
}

void CCmT120Trace::trace_string(int category, const char* text) {
  if (m_devices[0] == nullptr || !m_enabled || !is_category_enabled(category) || text == nullptr) {
    return;
  }
  TraceFunction write = nullptr;
  // The choice depends on the level in the row. An enabled category such as "Server", level 1,
  // passes the checks above and is still dropped here.
  switch (m_map[category].level) {
    case 0: write = m_error; break;
    case 10: write = m_warn; break;
    case 20: write = m_info; break;
    default: return;
  }
  // The text is passed as an argument and not as the format, so a percent sign in it prints as it
  // is. The pointer is null after Close.
  if (write != nullptr) write("MAC", "%s", text);
}

// Silences the front without closing its device. set_functions_for_testing puts functions back.
void CCmT120Trace::Close() {
  m_debug = m_info = m_warn = m_error = nullptr;
}

void CCmT120Trace::set_functions_for_testing(TraceFunction debug, TraceFunction info,
                                             TraceFunction warn, TraceFunction error) {
  m_debug = debug != nullptr ? debug : &TNDDEBUG2;
  m_info = info != nullptr ? info : &TNDINFO2;
  m_warn = warn != nullptr ? warn : &TNDWARN2;
  m_error = error != nullptr ? error : &TNDERROR2;
}

void CCmT120Trace::refresh_trace_config() { instance()->read_config(); }

// The result points to a string of the calling thread and holds until that thread calls again.
// LoadDevice copies it at once for that reason. Without a temporary folder the answer is "" and no
// directory is made.
const char* CCmT120Trace::get_trace_dir() {
  static thread_local std::string dir;
  const std::string temp = platform::paths::TemporaryItemsFolder();
  dir = temp.empty() ? std::string() : temp + "/logs";
  if (!dir.empty()) platform::paths::MakeDirectories(dir, 0700);
  return dir.c_str();
}

const char* CCmT120Trace::get_exec_name() {
  static const std::string name = platform::paths::ExecutablePath();
  return name.c_str();
}

// Takes what follows the last slash, so "/usr/bin/app" gives "app", and a path without a slash is
// used whole. The value is worked out once and the pointer stays valid until static objects are
// destroyed.
const char* CCmT120Trace::get_process_name() {
  static const std::string name = [] {
    const std::string exec = get_exec_name();
    const size_t slash = exec.rfind('/');
    return slash == std::string::npos ? exec : exec.substr(slash + 1);
  }();
  return name.c_str();
}

const char* get_process_name() { return CCmT120Trace::get_process_name(); }

void rtp_assert_failed(const char* file, int line, const char* expression) {
  char text[1024];
  // Text beyond 1023 characters is cut. A null file or expression is replaced by "", as "%s" must
  // not be given a null pointer.
  std::snprintf(text, sizeof text, "%s:%d Assert failed: %s", file != nullptr ? file : "", line,
                expression != nullptr ? expression : "");
  CCmT120Trace::instance()->trace_string(0, text);
}
