// Processor probe helpers of the DLC codec and the feature word it sets.
#include "appshare/dlc/xpeg.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

int g_cpu = 0;

int dlc_get_cpu_type() {
#if defined(__x86_64__)
  return 5;  // every amd64 processor has CPUID
#elif defined(__i386__)
  return __get_cpuid_max(0, nullptr) ? 5 : 4;
#else
  return 4;
#endif
}

const uint32_t* dlc_get_cpu_id(uint32_t leaf) {
  static uint32_t regs[4];
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
  __cpuid_count(leaf, 0, regs[0], regs[1], regs[2], regs[3]);
#else
  (void)leaf;
#endif
  return regs;
}

void dlc_emms() {
#if defined(__x86_64__) || defined(__i386__)
  __asm__ __volatile__("emms");
#endif
}
