/*
 * Answers questions about a Linux host by reading small text files below a root folder and, for a
 * few facts, by asking the system directly. Opening files is kept apart from understanding them:
 * the parsers work on plain strings, so they can be fed text of any origin. A query collects its
 * results in locals and writes its outputs just before it answers 0, so a failed query leaves the
 * caller's values alone. One process-wide source is handed out at the end, with a replaceable
 * pointer in front of it.
 */
#include "video/SvcClientEngine/vlx_host_facts.h"

extern "C" {
#include <pci/pci.h>
}
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace vlx_host {

namespace {

// Keeps at most the first 1 MiB of the text. An empty file still counts as read; the parsers then
// refuse the empty string.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str().substr(0, 1 << 20);
  return true;
}

// Digits at text[pos...]; at most 19 of them so that the value fits.
bool TakeDigits(const std::string& text, size_t& pos, uint64_t& value) {
  // On failure value is untouched, but pos may already stand behind some digits.
  size_t n = 0;
  uint64_t v = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    if (++n > 19) return false;
    v = v * 10 + static_cast<uint64_t>(text[pos] - '0');
    ++pos;
  }
  if (n == 0) return false;
  value = v;
  return true;
}

void SkipBlanks(const std::string& text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

// The key must open the line and be followed by blanks and a colon, so a longer name with the same
// beginning does not match. Whatever follows the digits is ignored: "kB" after a size, or ".123"
// after 2400.
bool KeyValue(const std::string& line, const char* key, uint64_t& value) {
  const std::string k(key);
  if (line.compare(0, k.size(), k) != 0) return false;
  size_t pos = k.size();
  SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != ':') return false;
  ++pos;
  SkipBlanks(line, pos);
  return TakeDigits(line, pos, value);
}

}  // namespace

// The first usable line for each key wins. More free than total memory is refused, so a caller can
// compute total - free without wrapping below zero.
bool ParseMeminfo(const std::string& text, uint64_t& totalKb, uint64_t& freeKb) {
  std::istringstream in(text);
  std::string line;
  uint64_t total = 0, free = 0;
  bool haveTotal = false, haveFree = false;
  while (std::getline(in, line)) {
    if (!haveTotal && KeyValue(line, "MemTotal", total)) haveTotal = true;
    if (!haveFree && KeyValue(line, "MemFree", free)) haveFree = true;
  }
  if (!haveTotal || !haveFree || free > total) return false;
  totalKb = total;
  freeKb = free;
  return true;
}

bool ParseCpuinfoMhz(const std::string& text, unsigned int& mhz) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    uint64_t v = 0;
    if (KeyValue(line, "cpu MHz", v)) {
      // A number beyond 32 bits ends the search; a line without a number is passed over and the
      // next one tried.
      if (v > 0xFFFFFFFFu) return false;
      mhz = static_cast<unsigned int>(v);
      return true;
    }
  }
  return false;
}

// The whole text must be the number: "12\n" gives 12, while "-1\n" and "12 kB" are refused.
bool ParseDecimal(const std::string& text, uint64_t& value) {
  size_t pos = 0;
  SkipBlanks(text, pos);
  uint64_t v = 0;
  if (!TakeDigits(text, pos, v)) return false;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  if (pos != text.size()) return false;
  value = v;
  return true;
}

bool ParseHexId(const std::string& text, uint32_t& id) {
  size_t pos = 0;
  if (text.compare(0, 2, "0x") != 0) return false;
  pos = 2;
  uint32_t v = 0;
  size_t n = 0;
  while (pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos]))) {
    if (++n > 8) return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
    // In ASCII the digits sort before the letters, so one comparison separates them. "0x10de" runs
    // through 1, 16, 269 and ends at 4318.
    v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    ++pos;
  }
  if (n == 0) return false;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  if (pos != text.size()) return false;
  id = v;
  return true;
}

bool ParseProcStat(const std::string& text, uint64_t& user, uint64_t& nice, uint64_t& system, uint64_t& idle) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The blank after "cpu" matters: it picks the line that sums all processors and passes over
    // "cpu0", "cpu1" and so on.
    if (line.compare(0, 4, "cpu ") != 0) continue;
    size_t pos = 3;
    uint64_t v[4] = {};
    for (uint64_t& x : v) {
      SkipBlanks(line, pos);
      if (!TakeDigits(line, pos, x)) return false;
    }
    user = v[0];
    nice = v[1];
    system = v[2];
    idle = v[3];
    return true;
  }
  return false;
}

// Names are compared whole and in lower case, so "aarch64" gives 20.
int ArchitectureOf(const std::string& machine) {
  if (machine.empty()) return 0;
  if (machine == "x86_64" || machine == "amd64" || machine == "i386" || machine == "i486" || machine == "i586" ||
      machine == "i686")
    return 10;
  return 20;
}

}  // namespace vlx_host

using namespace vlx_host;

int CVlxLinuxHostFacts::Architecture(int& arch) {
  struct utsname u;
  if (uname(&u) != 0) return 1;
  const int a = ArchitectureOf(u.machine);
  if (a <= 0) return 1;
  arch = a;
  return 0;
}

// Counts distinct (package, core) pairs. Hardware threads of one core share a pair, while core ids
// may repeat in another package, so neither id is enough alone. Four folders reading (0,0), (0,1),
// (0,0), (0,1) make two cores.
int CVlxLinuxHostFacts::PhysicalCores(unsigned int& physical) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path cpus = fs::path(m_root + "/sys/devices/system/cpu");
  std::set<std::pair<uint64_t, uint64_t>> cores;
  // Errors go into ec instead of being thrown; one simply ends the walk, and the cores found so
  // far still count.
  for (fs::directory_iterator it(cpus, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Keeps "cpu0" but not "cpufreq" or "cpuidle". The length test is needed because all_of is
    // true for an empty rest.
    if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 ||
        !std::all_of(name.begin() + 3, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    std::string package, core;
    uint64_t p = 0, c = 0;
    if (!ReadFile((it->path() / "topology/physical_package_id").string(), package) || !ParseDecimal(package, p))
      continue;
    if (!ReadFile((it->path() / "topology/core_id").string(), core) || !ParseDecimal(core, c)) continue;
    cores.emplace(p, c);
  }
  if (cores.empty()) return 1;
  physical = static_cast<unsigned int>(std::min<size_t>(cores.size(), 0xFFFFFFFFu));
  return 0;
}

// The logical count is the running system's number of online processors and does not depend on
// m_root; the physical count is read below it.
int CVlxLinuxHostFacts::CpuCores(unsigned int& physical, unsigned int& logical) {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  unsigned int p = 0;
  if (online <= 0 || PhysicalCores(p) != 0) return 1;
  physical = p;
  logical = static_cast<unsigned int>(online);
  return 0;
}

int CVlxLinuxHostFacts::CpuFrequencyMhz(unsigned int& mhz) {
  std::string text;
  uint64_t khz = 0;
  // The preferred source is in kHz: 3600000 becomes 3600 MHz. Where it is missing or zero, the
  // current speed listed in /proc/cpuinfo is used instead.
  if (ReadFile(m_root + "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", text) && ParseDecimal(text, khz) &&
      khz > 0 && khz / 1000 <= 0xFFFFFFFFu) {
    mhz = static_cast<unsigned int>(khz / 1000);
    return 0;
  }
  unsigned int v = 0;
  if (ReadFile(m_root + "/proc/cpuinfo", text) && ParseCpuinfoMhz(text, v) && v > 0) {
    mhz = v;
    return 0;
  }
  return 1;
}

int CVlxLinuxHostFacts::MemoryKb(unsigned int& totalKb, unsigned int& freeKb) {
  std::string text;
  uint64_t total = 0, free = 0;
  if (!ReadFile(m_root + "/proc/meminfo", text) || !ParseMeminfo(text, total, free)) return 1;
  // Sizes too large for 32 bits stick at the largest value, about 4 TB in KB, instead of wrapping
  // to a small one.
  totalKb = static_cast<unsigned int>(std::min<uint64_t>(total, 0xFFFFFFFFu));
  freeKb = static_cast<unsigned int>(std::min<uint64_t>(free, 0xFFFFFFFFu));
  return 0;
}

namespace {
// The library's messages go nowhere; only an allocation failure is fatal.
void PciQuiet(char*, ...) {}
__attribute__((noreturn)) void PciFatal(char*, ...) { std::abort(); }
}  // namespace

std::string VlxPciDeviceName(uint32_t vendor, uint32_t device) {
  char name[256] = {};
  // Only the id database is read: no access method is opened.
  if (pci_access* pacc = pci_alloc()) {
    // The callbacks must be in place before the lookup, which may already report through them.
    pacc->warning = PciQuiet;
    pacc->debug = PciQuiet;
    pacc->error = PciFatal;
    // PCI_LOOKUP_NO_NUMBERS makes an unknown device come back as null, not as a numeric text, so
    // the fallback below can tell the two apart.
    const char* found = pci_lookup_name(pacc, name, sizeof name, PCI_LOOKUP_DEVICE | PCI_LOOKUP_NO_NUMBERS,
                                        static_cast<int>(vendor & 0xFFFF), static_cast<int>(device & 0xFFFF));
    std::string text = found != nullptr ? std::string(found) : std::string();
    pci_cleanup(pacc);
    if (!text.empty()) return text;
  }
  char ids[32];
  std::snprintf(ids, sizeof ids, "%04x:%04x", vendor, device);
  return ids;
}

int CVlxLinuxHostFacts::GpuDevice(uint32_t& vendor, uint32_t& device, std::string& model) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> cards;
  for (fs::directory_iterator it(fs::path(m_root + "/sys/class/drm"), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Keeps "card0" and drops connector entries such as "card0-HDMI-A-1".
    if (name.size() > 4 && name.compare(0, 4, "card") == 0 &&
        std::all_of(name.begin() + 4, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      cards.push_back(name);
  }
  // Directory order is unspecified, so the cards are sorted by number: shorter names first puts
  // "card2" before "card10".
  std::sort(cards.begin(), cards.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const std::string& card : cards) {
    const std::string dir = m_root + "/sys/class/drm/" + card + "/device/";
    std::string v, d;
    uint32_t vid = 0, did = 0;
    // A card lacking a readable vendor or device id is passed over, and the next one gets its
    // chance.
    if (!ReadFile(dir + "vendor", v) || !ParseHexId(v, vid)) continue;
    if (!ReadFile(dir + "device", d) || !ParseHexId(d, did)) continue;
    vendor = vid;
    device = did;
    model = VlxPciDeviceName(vid, did);
    return 0;
  }
  return 1;
}

// The outputs are ordered user, system, idle, nice, unlike the file and its parser, which put nice
// second. Mind this when passing arguments on.
int CVlxLinuxHostFacts::CpuTicks(uint32_t& user, uint32_t& system, uint32_t& idle, uint32_t& nice) {
  std::string text;
  uint64_t u = 0, n = 0, s = 0, i = 0;
  if (!ReadFile(m_root + "/proc/stat", text) || !ParseProcStat(text, u, n, s, i)) return 1;
  user = static_cast<uint32_t>(u);
  system = static_cast<uint32_t>(s);
  idle = static_cast<uint32_t>(i);
  nice = static_cast<uint32_t>(n);
  return 0;
}

namespace {
std::atomic<IVlxHostFacts*> g_testFacts{nullptr};
}

// The built-in source is created on the first call and lives until the process ends. The acquire
// load pairs with the release store in the setter, so a caller that sees an installed source also
// sees it fully built.
IVlxHostFacts& VlxHostFacts() {
  static CVlxLinuxHostFacts host;
  IVlxHostFacts* f = g_testFacts.load(std::memory_order_acquire);
  return f != nullptr ? *f : host;
}

// Only the pointer is kept, so the installed object must stay alive until it has been replaced and
// no caller still uses it.
void VlxSetHostFactsForTesting(IVlxHostFacts* facts) { g_testFacts.store(facts, std::memory_order_release); }
