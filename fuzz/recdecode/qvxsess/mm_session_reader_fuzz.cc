// Recorded session blocks from outside: the first byte says whether the
// session key is set (bit 0), the rest is one block. Whatever comes, the
// reader answers 0, -1 or 2 and every payload it delivers lies in memory it
// may read, no longer than the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/recdecode/qvxsess/fuzz_session_key.h"
#include "outside/util/util_adapter_trace.h"
#include "recdecode/qvxsess/IMmSessionReader.h"
#include "recdecode/qvxsess/MmClientReader.h"

namespace {

class CheckingSink : public IMmSessionReaderSink {
 public:
  void OnMmSessionCommand(unsigned long id, unsigned char* p, unsigned long n) override { Check(id, p, n); }
  void OnMmSessionData(unsigned long id, unsigned char* p, unsigned long n) override { Check(id, p, n); }
  size_t limit = 0;

 private:
  void Check(unsigned long id, unsigned char* p, unsigned long n) {
    if (id != 7 || n > limit || (n != 0 && p == nullptr)) abort();
    volatile unsigned sum = 0;
    for (unsigned long i = 0; i < n; ++i) sum = sum + p[i];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  set_external_trace_mask(-1);
  static bool keyed = false;
  const bool want_key = (data[0] & 1) != 0;
  if (want_key != keyed) {
    MmEncryHandleResetForTesting();
    if (want_key &&
        SetMmEncryInfo(qvxsess_fuzz::kConfId, qvxsess_fuzz::kSiteId, qvxsess_fuzz::kMeetingKey,
                       qvxsess_fuzz::kRandom, static_cast<int>(sizeof qvxsess_fuzz::kRandom - 1), 1, nullptr,
                       0) != 0) {
      abort();
    }
    keyed = want_key;
  }
  CheckingSink sink;
  sink.limit = size - 1;
  CMmClientReader reader;
  reader.Initlize(&sink);
  const int rv = reader.HandleMmSessionData(7, const_cast<unsigned char*>(data + 1), size - 1);
  if (rv != 0 && rv != -1 && rv != 2) abort();
  return 0;
}
