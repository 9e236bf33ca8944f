// Facts about the host the performance classes judge it by: architecture,
// core counts, clock speed, memory and the first display's graphics device.
// One source serves the process; tests install their own. The Linux source
// reads the kernel's /proc and /sys files below a root folder.
#pragma once

#include <cstdint>
#include <string>

// Each answers 0, or 1 when the host could not tell (outputs unchanged).
class IVlxHostFacts {
 public:
  virtual ~IVlxHostFacts() = default;
  // 10 on x86, another positive value elsewhere.
  virtual int Architecture(int& arch) = 0;
  virtual int CpuCores(unsigned int& physical, unsigned int& logical) = 0;
  virtual int CpuFrequencyMhz(unsigned int& mhz) = 0;
  // Total memory in KB (used = total - free).
  virtual int MemoryKb(unsigned int& totalKb, unsigned int& freeKb) = 0;
  // Vendor and device ids of the first display's graphics device and its
  // model name.
  virtual int GpuDevice(uint32_t& vendor, uint32_t& device, std::string& model) = 0;
  // Cumulative processor ticks of all processors (low 32 bits).
  virtual int CpuTicks(uint32_t& user, uint32_t& system, uint32_t& idle, uint32_t& nice) = 0;
};

class CVlxLinuxHostFacts : public IVlxHostFacts {
 public:
  // root is prefixed to every /proc and /sys path ("" for the host's own).
  explicit CVlxLinuxHostFacts(std::string root = "") : m_root(std::move(root)) {}
  int Architecture(int& arch) override;
  int CpuCores(unsigned int& physical, unsigned int& logical) override;
  int CpuFrequencyMhz(unsigned int& mhz) override;
  int MemoryKb(unsigned int& totalKb, unsigned int& freeKb) override;
  int GpuDevice(uint32_t& vendor, uint32_t& device, std::string& model) override;
  int CpuTicks(uint32_t& user, uint32_t& system, uint32_t& idle, uint32_t& nice) override;

  // Physical cores alone, from the CPU topology files.
  int PhysicalCores(unsigned int& physical);

 private:
  std::string m_root;
};

// The model name the PCI id database gives, else the ids as "10de:1c82".
std::string VlxPciDeviceName(uint32_t vendor, uint32_t device);

// The process's source: the host's own unless a test installed another
// (null restores the host's own). Not owned.
IVlxHostFacts& VlxHostFacts();
void VlxSetHostFactsForTesting(IVlxHostFacts* facts);

// Parsers of the kernel's text files; false leaves the outputs unchanged.
namespace vlx_host {
// "MemTotal:  16314412 kB" and "MemFree: ..." lines.
bool ParseMeminfo(const std::string& text, uint64_t& totalKb, uint64_t& freeKb);
// The first "cpu MHz : 2400.123" line, truncated.
bool ParseCpuinfoMhz(const std::string& text, unsigned int& mhz);
// A decimal number, leading blanks and a trailing newline allowed.
bool ParseDecimal(const std::string& text, uint64_t& value);
// "0x10de" with an optional newline.
bool ParseHexId(const std::string& text, uint32_t& id);
// The "cpu " line of /proc/stat: user, nice, system, idle.
bool ParseProcStat(const std::string& text, uint64_t& user, uint64_t& nice, uint64_t& system, uint64_t& idle);
// 10 for x86 machine names, 20 for any other non-empty name, 0 for none.
int ArchitectureOf(const std::string& machine);
}  // namespace vlx_host
