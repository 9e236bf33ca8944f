// Roster and channel records: the first byte picks the reader; what reads
// is measured and written again into a block of exactly its length.
#include <cstdint>
#include <cstdlib>

#include "mediasession/common/h/MmSessionApiDefines.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 70000) return 0;
  set_external_trace_mask(-1);
  CCmMessageBlock in(data + 1, static_cast<std::uint32_t>(size - 1));
  switch (data[0] % 3) {
    case 0: {
      CMmRosterInfo r;
      if (r.Decode2(in) != CM_RESULT_OK) break;
      CMmRosterInfo copy(r);
      CCmMessageBlock out(static_cast<std::uint32_t>(size));
      copy.Encode2(out);
      break;
    }
    case 1: {
      CMmRosterMedia m;
      if (m.Decode(in) != CM_RESULT_OK) break;
      CMmRosterMedia copy(m);
      CCmMessageBlock out(copy.GetLength());
      if (copy.Encode(out) != CM_RESULT_OK) std::abort();  // its own length must hold it
      std::list<CMediaPTSimulStream> streams;
      copy.GetSimulStreamList(streams);
      break;
    }
    default: {
      CMmChannelInfo c;
      if (c.Decode(in) != CM_RESULT_OK) break;
      CCmMessageBlock out(static_cast<std::uint32_t>(size));
      c.Encode(out);
      break;
    }
  }
  return 0;
}
