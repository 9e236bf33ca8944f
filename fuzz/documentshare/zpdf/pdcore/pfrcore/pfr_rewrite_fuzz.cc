// Read, write, read again: what our writer wrote must read back, and
// writing that again must give the same bytes. The classic form and a
// subset must read back too when they are written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"

namespace {

bool Same(const CEnhanceBuf& a, const CEnhanceBuf& b) {
  return a.GetCount() == b.GetCount() && (a.GetCount() == 0 || std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetCount()) == 0);
}

void MustRead(const CEnhanceBuf& written) {
  CPfr again;
  uint32_t total = 0;
  if (again.ReadContent(written.GetBuffer(), written.GetCount(), total) != kPfrOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 18) return 0;
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  CPfr pfr;
  uint32_t total = 0;
  if (pfr.ReadContent(copy.get(), size, total) != kPfrOk) return 0;
  CEnhanceBuf first(1024, 4096);
  uint32_t written = 0;
  if (pfr.WriteContent(first, nullptr, written) != kPfrOk) return 0;

  CPfr second;
  if (second.ReadContent(first.GetBuffer(), first.GetCount(), total) != kPfrOk) std::abort();
  CEnhanceBuf again(1024, 4096);
  if (second.WriteContent(again, nullptr, written) != kPfrOk) std::abort();
  if (!Same(first, again)) std::abort();

  CPfrSubset subset;
  if (!second.m_physFont.m_charList.empty()) subset.Add(second.m_physFont.m_charList.front()->m_wCode, 1);
  CEnhanceBuf part(1024, 4096);
  if (second.WriteContent(part, &subset, written) == kPfrOk) MustRead(part);
  CEnhanceBuf classic(1024, 4096);
  if (second.WritePfr0Content(classic, nullptr, written) == kPfrOk) MustRead(classic);
  return 0;
}
