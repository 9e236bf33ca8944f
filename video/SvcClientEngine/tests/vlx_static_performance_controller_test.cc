/*
 * Runs the performance controller against a scripted host and the Linux fact reader against a
 * made-up directory tree, then feeds short texts to the parsers. The controller tests share one
 * fixture, which puts its fake facts and trace recorder into process-wide hooks before a test body
 * and takes them out afterwards. A test sets the fake's fields, builds a controller, queries it
 * and compares profiles, return codes and trace lines. The tree tests write files below a
 * temporary root and hand that root to the reader, so expected values don't depend on the machine;
 * a few checks at the end do read the real host.
 */
#include "video/SvcClientEngine/vlx_static_performance_controller.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "video/SvcClientEngine/vlx_host_facts.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

// Follows the convention that 0 means success and nonzero failure. A scripted failure returns
// before it writes, so the caller's outputs keep their former values.
class FakeFacts : public IVlxHostFacts {
 public:
  int Architecture(int& a) override {
    ++archQueries;
    if (archFails) return 1;
    a = arch;
    return 0;
  }
  int CpuCores(unsigned int& p, unsigned int& l) override {
    if (coresFail) return 1;
    p = physical;
    l = logical;
    return 0;
  }
  int CpuFrequencyMhz(unsigned int& m) override {
    if (mhzFails) return 1;
    m = mhz;
    return 0;
  }
  int MemoryKb(unsigned int& t, unsigned int& f) override {
    t = totalKb;
    f = 1000;
    return 0;
  }
  int GpuDevice(uint32_t& v, uint32_t& d, std::string& m) override {
    if (gpuFails) return 1;
    v = vendor;
    d = 0x1c82;
    m = model;
    return 0;
  }
  // Fails without touching its outputs, so a controller under this fake gets no tick counts.
  int CpuTicks(uint32_t&, uint32_t&, uint32_t&, uint32_t&) override { return 1; }
  int arch = 10;
  bool archFails = false, coresFail = false, mhzFails = false, gpuFails = false;
  int archQueries = 0;
  // Several tests rely on these defaults: 2 physical cores, 4 logical ones and 1300 MHz give a P2P
  // profile of 3 and an SVC profile of 2. Changing one means working out those expectations again.
  unsigned int physical = 2, logical = 4, mhz = 1300, totalKb = 8000000;
  uint32_t vendor = 0x10DE;
  std::string model = "10de:1c82";
};

// Copies the text into its own string, so a recorded line doesn't depend on the caller's buffer
// after the call returns.
class CapturingTrace : public IVlxTraceSink {
 public:
  int OnTrace(unsigned long, char* text, int) override {
    lines.emplace_back(text);
    return 0;
  }
  std::vector<std::string> lines;
};

class StaticPerformanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VlxSetHostFactsForTesting(&facts_);
    CVlxTrace::instance()->SetExternalSink(&trace_);
  }
  // The hooks hold pointers to members of this fixture, which is destroyed right after TearDown.
  // Without the reset they would dangle into the next test.
  void TearDown() override {
    CVlxTrace::instance()->SetExternalSink(nullptr);
    VlxSetHostFactsForTesting(nullptr);
  }
  FakeFacts facts_;
  CapturingTrace trace_;
};

TEST_F(StaticPerformanceTest, ProfileTable) {
  // The rows sit on both sides of the limits. With 2 physical and 4 logical cores, 1200 MHz gives
  // P2P 3 and 1199 gives 2; with fewer than 4 logical cores the step lies between 2399 and 2400.
  // One or three physical cores stay at 2 even at 3000 MHz, and architecture 20 gives 0 for both
  // profiles whatever the cores.
  struct Case {
    int arch;
    unsigned int physical, logical, mhz;
    int p2p, svc;
  } cases[] = {
      {10, 8, 16, 800, 3, 3},  {10, 4, 4, 1000, 3, 3},  {10, 2, 4, 1300, 3, 2},  {10, 2, 4, 1200, 3, 2},
      {10, 2, 4, 1199, 2, 2},  {10, 2, 2, 2000, 2, 2},  {10, 2, 2, 2400, 3, 2},  {10, 2, 3, 2399, 2, 2},
      {10, 1, 2, 3000, 2, 2},  {10, 3, 6, 3000, 2, 2},  {20, 8, 16, 3000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arch << " " << c.physical << "/" << c.logical << " " << c.mhz);
    facts_.arch = c.arch;
    facts_.physical = c.physical;
    facts_.logical = c.logical;
    facts_.mhz = c.mhz;
    // A fresh controller for each row, since one that has answered keeps its profiles and would
    // repeat the first row's result.
    CVlxMacPerformanceController controller;
    // No row expects -1, so an output the query failed to write shows up as a mismatch.
    VlxPerformanceProfileType p2p = -1, svc = -1;
    ASSERT_EQ(controller.QueryHostPerformanceProfile(&p2p, &svc), VLX_S_OK);
    EXPECT_EQ(p2p, c.p2p);
    EXPECT_EQ(svc, c.svc);
    EXPECT_EQ(controller.GetCpuCoreNum(), c.physical);
  }
}

TEST_F(StaticPerformanceTest, ASecondQueryAnswersTheStoredProfilesSilently) {
  CVlxMacPerformanceController controller;
  VlxPerformanceProfileType p2p = -1, svc = -1;
  ASSERT_EQ(controller.QueryHostPerformanceProfile(&p2p, &svc), VLX_S_OK);
  EXPECT_EQ(trace_.lines.size(), 2u);
  // The fake has 4 logical cores but the line says 2, because the controller reports the logical
  // count halved.
  EXPECT_NE(trace_.lines[0].find(" CVlxMacPerformanceController::QueryHostPerformanceProfile CPU core Number = 2 "
                                 "logical core number = 2 CPU speed = 1300 memory capacity = 8000000"),
            std::string::npos);
  EXPECT_NE(trace_.lines[1].find("P2P_profile = 3 SVCmeeting_profile = 2"), std::string::npos);
  trace_.lines.clear();
  // Reset so that the values checked below must come from the second call and not be left over
  // from the first.
  p2p = svc = -1;
  ASSERT_EQ(controller.QueryHostPerformanceProfile(&p2p, &svc), VLX_S_OK);
  EXPECT_EQ(p2p, 3);
  EXPECT_EQ(svc, 2);
  EXPECT_TRUE(trace_.lines.empty());
}

TEST_F(StaticPerformanceTest, ANullPointerIsRefusedBeforeAnythingIsComputed) {
  CVlxMacPerformanceController controller;
  VlxPerformanceProfileType x = -1;
  EXPECT_EQ(controller.QueryHostPerformanceProfile(nullptr, &x), VLX_E_INVALIDARG);
  EXPECT_EQ(controller.QueryHostPerformanceProfile(&x, nullptr), VLX_E_INVALIDARG);
  // x was the valid argument in both refused calls, once for each position, and neither call wrote
  // to it.
  EXPECT_EQ(x, -1);
  EXPECT_TRUE(trace_.lines.empty());
  // Nothing was stored: the profiles still follow the host.
  facts_.physical = 8;
  CVlxMacPerformanceController stronger;
  VlxPerformanceProfileType p2p = -1, svc = -1;
  ASSERT_EQ(stronger.QueryHostPerformanceProfile(&p2p, &svc), VLX_S_OK);
  EXPECT_EQ(svc, 3);
}

TEST_F(StaticPerformanceTest, AFailedArchitectureQueryIsTriedAgain) {
  facts_.archFails = true;
  CVlxMacPerformanceController controller;
  VlxPerformanceProfileType p2p = -1, svc = -1;
  // The 1 is the fake's own failure code, handed through unchanged. The controller must not
  // remember the failure, as the same object has to succeed once the query works.
  EXPECT_EQ(controller.QueryHostPerformanceProfile(&p2p, &svc), 1);
  EXPECT_EQ(p2p, -1);
  EXPECT_EQ(svc, -1);
  facts_.archFails = false;
  ASSERT_EQ(controller.QueryHostPerformanceProfile(&p2p, &svc), VLX_S_OK);
  EXPECT_EQ(p2p, 3);
  EXPECT_EQ(svc, 2);
}

TEST_F(StaticPerformanceTest, FailedMeasurementsKeepTheDefaults) {
  facts_.coresFail = true;
  facts_.mhzFails = true;
  CVlxMacPerformanceController controller;
  // With both measurements failing, the controller falls back to 2 cores, a halved logical count
  // of 0 and 2800 MHz. That speed is above the 2400 MHz step for two cores with few logical ones,
  // which is why P2P still reaches 3 below.
  EXPECT_EQ(controller.GetCpuCoreNum(), 2u);
  EXPECT_EQ(controller.HalvedLogicalCores(), 0u);
  EXPECT_EQ(controller.SpeedMhz(), 2800u);
  char* brand = nullptr;
  int mhz = 0;
  controller.GetCpuProducttype(brand, mhz);
  EXPECT_EQ(mhz, 2800);
  ASSERT_NE(brand, nullptr);
  EXPECT_STREQ(brand, "");
  // Two cores, fewer than four logical ones, 2800 MHz: P2P rises.
  VlxPerformanceProfileType p2p = -1, svc = -1;
  ASSERT_EQ(controller.QueryHostPerformanceProfile(&p2p, &svc), VLX_S_OK);
  EXPECT_EQ(p2p, 3);
  EXPECT_EQ(controller.SetVideoSessionMode(5), 5u);
}

TEST_F(StaticPerformanceTest, GraphicsVendorTexts) {
  struct Case {
    uint32_t vendor;
    const char* text;
  } cases[] = {{0x10DE, "NVIDIA"}, {0x1002, "ATI"}, {0x8086, "INTEL"}, {0x1AF4, "OTHER"}};
  CVlxMacPerformanceController controller;
  for (const Case& c : cases) {
    facts_.vendor = c.vendor;
    VlxGPUDeviceInfo info;
    // Filled with a nonzero pattern so that the zero checks on szModel and nReserved prove the
    // call wrote them.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(controller.GetGPUDeviceInfo(info), VLX_S_OK);
    EXPECT_STREQ(info.szVendor, c.text);
    EXPECT_STREQ(info.szDevice, "10de:1c82");
    EXPECT_EQ(info.szModel[0], 0);
    EXPECT_EQ(info.nReserved, 0);
  }
  // 400 characters must be cut to 255 plus the terminator. As info isn't initialised here, strlen
  // also depends on the call writing that terminator.
  facts_.model = std::string(400, 'x');
  VlxGPUDeviceInfo info;
  ASSERT_EQ(controller.GetGPUDeviceInfo(info), VLX_S_OK);
  EXPECT_EQ(std::strlen(info.szDevice), 255u);
  facts_.gpuFails = true;
  std::memset(&info, 0x55, sizeof info);
  // The fake's 1 becomes VLX_E_FAIL here, unlike the architecture failure, and the texts are still
  // cleared, so a caller that ignores the result reads empty strings.
  EXPECT_EQ(controller.GetGPUDeviceInfo(info), VLX_E_FAIL);
  EXPECT_EQ(info.szVendor[0], 0);
  EXPECT_EQ(info.szDevice[0], 0);
}

TEST_F(StaticPerformanceTest, FactoryHandsOutAReferencedController) {
  EXPECT_EQ(CreateStaticPerformanceController(nullptr), VLX_E_INVALIDARG);
  IVlxStaticPerformanceController* c = nullptr;
  ASSERT_EQ(CreateStaticPerformanceController(&c), VLX_S_OK);
  ASSERT_NE(c, nullptr);
  // The factory hands over one reference, so AddRef gives 2 and two Release calls are needed. The
  // last one returns 0, and c must not be used after it.
  EXPECT_EQ(c->AddRef(), 2);
  EXPECT_EQ(c->Release(), 1);
  EXPECT_EQ(c->Release(), 0);
}

// A small /proc and /sys tree in a fresh temporary folder.
class HostTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vlx_host_facts_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Write(const std::string& path, const std::string& text) {
    // Joined as strings because path starts with a slash: the path operator / would take it as
    // absolute and drop root_, and the file would land in the real /proc or /sys.
    const std::filesystem::path p = root_ + path;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a reader opens it.
    std::ofstream(p) << text;
  }
  // Adds one logical CPU. Calls that repeat a package and core pair under another n describe
  // further threads of the same core.
  void Cpu(int n, int package, int core) {
    Write("/sys/devices/system/cpu/cpu" + std::to_string(n) + "/topology/physical_package_id",
          std::to_string(package) + "\n");
    Write("/sys/devices/system/cpu/cpu" + std::to_string(n) + "/topology/core_id", std::to_string(core) + "\n");
  }
  std::string root_;
};

TEST_F(HostTree, ReadsCoresClockMemoryAndGraphicsDevice) {
  // Two packages of two cores, each with two threads; cpufreq and cpuidle
  // folders are no CPUs.
  Cpu(0, 0, 0);
  Cpu(1, 0, 1);
  Cpu(2, 1, 0);
  Cpu(3, 1, 1);
  Cpu(4, 0, 0);
  Cpu(5, 0, 1);
  Cpu(6, 1, 0);
  Cpu(7, 1, 1);
  Write("/sys/devices/system/cpu/cpufreq/topology/core_id", "9\n");
  // cpufreq counts in kHz, so this is 3400 MHz. It has to win over the 2400 MHz in cpuinfo.
  Write("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3400000\n");
  Write("/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 2400.123\n");
  Write("/proc/meminfo", "MemTotal:       16314412 kB\nMemFree:         1203220 kB\nMemAvailable:   9000000 kB\n");
  // A connector folder, not a card, and it must be passed over. Of the two real cards the lower
  // number wins, although card1 is written first.
  Write("/sys/class/drm/card0-HDMI-A-1/device/vendor", "0x8086\n");
  Write("/sys/class/drm/card1/device/vendor", "0x1002\n");
  Write("/sys/class/drm/card1/device/device", "0x67df\n");
  Write("/sys/class/drm/card0/device/vendor", "0x10de\n");
  Write("/sys/class/drm/card0/device/device", "0xFFFE\n");

  CVlxLinuxHostFacts facts(root_);
  unsigned int physical = 0;
  ASSERT_EQ(facts.PhysicalCores(physical), 0);
  // Eight CPUs form the pairs 0/0, 0/1, 1/0 and 1/1, hence 4. Counting core ids alone would give
  // 2, as they start again in each package.
  EXPECT_EQ(physical, 4u);
  unsigned int mhz = 0;
  ASSERT_EQ(facts.CpuFrequencyMhz(mhz), 0);
  EXPECT_EQ(mhz, 3400u);
  unsigned int total = 0, free = 0;
  ASSERT_EQ(facts.MemoryKb(total, free), 0);
  EXPECT_EQ(total, 16314412u);
  EXPECT_EQ(free, 1203220u);
  uint32_t vendor = 0, device = 0;
  std::string model;
  ASSERT_EQ(facts.GpuDevice(vendor, device, model), 0);
  EXPECT_EQ(vendor, 0x10DEu);
  EXPECT_EQ(device, 0xFFFEu);
  EXPECT_EQ(model, "10de:fffe");  // not in the id database

  // The kernel's order is user, nice, system, idle, while CpuTicks takes user, system, idle, nice.
  // Four different numbers reveal a swap.
  Write("/proc/stat", "cpu  4705 356 584 3699 23 0 0 0 0 0\ncpu0 1 2 3 4\nintr 1\n");
  uint32_t user = 0, system = 0, idle = 0, nice = 0;
  ASSERT_EQ(facts.CpuTicks(user, system, idle, nice), 0);
  EXPECT_EQ(user, 4705u);
  EXPECT_EQ(nice, 356u);
  EXPECT_EQ(system, 584u);
  EXPECT_EQ(idle, 3699u);

  // Without cpufreq the clock comes from cpuinfo.
  std::filesystem::remove(root_ + "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  ASSERT_EQ(facts.CpuFrequencyMhz(mhz), 0);
  EXPECT_EQ(mhz, 2400u);
}

TEST_F(HostTree, AnEmptyTreeTellsNothing) {
  CVlxLinuxHostFacts facts(root_);
  unsigned int physical = 7, mhz = 7, total = 7, free = 7;
  uint32_t vendor = 7, device = 7;
  std::string model = "kept";
  EXPECT_EQ(facts.PhysicalCores(physical), 1);
  EXPECT_EQ(facts.CpuFrequencyMhz(mhz), 1);
  EXPECT_EQ(facts.MemoryKb(total, free), 1);
  EXPECT_EQ(facts.GpuDevice(vendor, device, model), 1);
  uint32_t ticks = 7;
  EXPECT_EQ(facts.CpuTicks(ticks, ticks, ticks, ticks), 1);
  // Six variables still at 7 add up to 42, so failed reads left the caller's values alone.
  EXPECT_EQ(physical + mhz + total + free + vendor + device, 42u);
  EXPECT_EQ(model, "kept");
}

TEST(HostFactsParsers, Texts) {
  uint64_t total = 0, free = 0;
  EXPECT_TRUE(vlx_host::ParseMeminfo("MemTotal: 100 kB\nMemFree: 40 kB\n", total, free));
  EXPECT_EQ(total, 100u);
  EXPECT_EQ(free, 40u);
  // Refused in turn: a missing MemFree, more free than total memory, a number too large for 64
  // bits, and a key that merely begins with MemTotal.
  EXPECT_FALSE(vlx_host::ParseMeminfo("MemTotal: 100 kB\n", total, free));
  EXPECT_FALSE(vlx_host::ParseMeminfo("MemTotal: 100 kB\nMemFree: 400 kB\n", total, free));
  EXPECT_FALSE(vlx_host::ParseMeminfo("MemTotal: 99999999999999999999 kB\nMemFree: 4 kB\n", total, free));
  EXPECT_FALSE(vlx_host::ParseMeminfo("MemTotalX: 100 kB\nMemFree: 40 kB\n", total, free));

  unsigned int mhz = 0;
  EXPECT_TRUE(vlx_host::ParseCpuinfoMhz("model name\t: x\ncpu MHz\t\t: 1999.999\n", mhz));
  // The fraction is cut off, not rounded.
  EXPECT_EQ(mhz, 1999u);
  EXPECT_FALSE(vlx_host::ParseCpuinfoMhz("cpu MHz\t\t: \n", mhz));

  uint32_t id = 0;
  EXPECT_TRUE(vlx_host::ParseHexId("0x10DE\n", id));
  EXPECT_EQ(id, 0x10DEu);
  // An id needs the 0x prefix, at least one digit, a value that fits 32 bits (nine digits are too
  // many) and nothing but the line end after it.
  EXPECT_FALSE(vlx_host::ParseHexId("10de\n", id));
  EXPECT_FALSE(vlx_host::ParseHexId("0x\n", id));
  EXPECT_FALSE(vlx_host::ParseHexId("0x123456789\n", id));
  EXPECT_FALSE(vlx_host::ParseHexId("0x10de junk", id));

  uint64_t u = 0, n = 0, sy = 0, i = 0;
  // The summary line is named cpu without a number, and it must carry at least four counts.
  EXPECT_FALSE(vlx_host::ParseProcStat("cpu0 1 2 3 4\n", u, n, sy, i));
  EXPECT_FALSE(vlx_host::ParseProcStat("cpu  1 2 3\n", u, n, sy, i));

  uint64_t v = 0;
  EXPECT_TRUE(vlx_host::ParseDecimal("42\n", v));
  EXPECT_EQ(v, 42u);
  EXPECT_FALSE(vlx_host::ParseDecimal("4 2\n", v));
  EXPECT_FALSE(vlx_host::ParseDecimal("", v));

  EXPECT_EQ(vlx_host::ArchitectureOf("x86_64"), 10);
  EXPECT_EQ(vlx_host::ArchitectureOf("i686"), 10);
  EXPECT_GT(vlx_host::ArchitectureOf("aarch64"), 0);
  EXPECT_NE(vlx_host::ArchitectureOf("aarch64"), 10);
  EXPECT_EQ(vlx_host::ArchitectureOf(""), 0);

  // A known device gets its model name from the id database.
  if (std::filesystem::exists("/usr/share/misc/pci.ids")) {
    const std::string name = VlxPciDeviceName(0x8086, 0x1237);
    EXPECT_NE(name, "8086:1237");
    EXPECT_FALSE(name.empty());
  }
  // This holds with or without the database: an unknown device is named by its two ids in
  // lower-case hex.
  EXPECT_EQ(VlxPciDeviceName(0x10DE, 0xFFFE), "10de:fffe");

  // The host's own facts answer.
  CVlxLinuxHostFacts host;
  int arch = 0;
  EXPECT_EQ(host.Architecture(arch), 0);
  EXPECT_GT(arch, 0);
}

}  // namespace
