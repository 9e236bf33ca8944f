// The playback adapter over arbitrary steps (doc_share_adapter_fuzz.h):
// records of every kind on channels 6 and 99, play commands, data requests
// and the live code's block requests. Every request the host gets must be
// a whole data request record of at most 255 entries, inside its window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"
#include "fuzz/documentshare/qvx2_player/doc_share/doc_share_adapter_fuzz.h"
#include "outside/playercontract/qvx_pdu.h"

namespace {

// Stands in for the cache file in memory, under a limit of 64 MiB that keeps an offset taken from
// the input from demanding huge allocations.
class MemFile : public IPDCacheFile {
 public:
  std::vector<unsigned char> bytes;
  bool WriteAt(uint64_t offset, const unsigned char* p, size_t n) override {
    if (offset + n > (64u << 20)) return false;
    // A write past the end fills the gap with zeros: with 10 bytes held, 4 bytes at offset 20 grow
    // the file to 24.
    if (bytes.size() < offset + n) bytes.resize(offset + n);
    std::memcpy(bytes.data() + offset, p, n);
    return true;
  }
  size_t ReadAt(uint64_t offset, unsigned char* p, size_t n) override {
    if (offset >= bytes.size()) return 0;
    // A read across the end is shortened: 4 bytes at offset 8 of a 10-byte file return 2.
    n = std::min<size_t>(n, bytes.size() - offset);
    std::memcpy(p, bytes.data() + offset, n);
    return n;
  }
};

// Checks each request the adapter sends and aborts on a malformed one. The fuzz loop sets the
// window around a data request; at other times it spans all 32-bit values.
class Host : public IQVXCCPSECtl {
 public:
  int RequestChannelData(uint32_t, uint32_t channel, uint32_t start, uint32_t end, uint32_t kind,
                         uint32_t length, const unsigned char* bytes) override {
    if (channel != 99 || kind != 1100) std::abort();
    if ((bytes == nullptr) != (length == 0)) std::abort();
    // A request without bytes is accepted here, so the record and window checks below apply only
    // to requests that carry one.
    if (bytes == nullptr) return 0;
    CRequestPSERawPDU req(1);
    if (QVXPduFromBytes(req, bytes, length) != 1) std::abort();
    if (req.GetFileCount() == 0 || req.GetFileCount() > 255) std::abort();
    // The input can produce a reversed window, such as 1000 to 500. No range fits in that, so the
    // check is skipped for it.
    if (window_start <= window_end && (start < window_start || end > window_end || start > end)) std::abort();
    return 0;
  }
  int OnPlayReady(uint32_t) override { return 0; }
  uint32_t NewRequestId(uint32_t) override { return ++ids; }
  uint32_t window_start = 0, window_end = 0xFFFFFFFF;
  uint32_t ids = 0;
};

// The ids every window and object needs: 1 to 8.
class Player : public CPDQvxIdlePlayer {
 public:
  bool PreRequestShareData(unsigned long, unsigned long, std::vector<unsigned long>& ids) override {
    // Appends to the caller's list, whereas GetHMFObjectDataIDs below replaces it.
    for (unsigned long id = 1; id <= 8; ++id) ids.push_back(id);
    return true;
  }
  bool GetHMFObjectDataIDs(unsigned long, unsigned long, unsigned long, std::vector<unsigned long>& ids) override {
    ids = {1, 2};
    return true;
  }
};

class Sink : public IArmSharedDataSink {
 public:
  int SharedDataReceived(unsigned long, unsigned long, unsigned long, short) override { return 0; }
};

}  // namespace

// The file, host and sink are declared before app because it is given pointers to them; locals are
// destroyed in reverse order, so app goes first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemFile file;
  Host host;
  Sink sink;
  CPDQvxApp app([](CPDQvxApp&) { return std::make_unique<Player>(); }, &file);
  IQVXCCPSESink* s = nullptr;
  IQVXPlayCCCtl* c = nullptr;
  // Has to precede the loop, since it fills in s and c, through which the records and play
  // commands are sent.
  app.Initialize(6, &host, nullptr, &s, &c);
  size_t at = 0;
  // Each step has a four-byte header: operation, argument and a little-endian length. A tail
  // shorter than that is ignored.
  while (size - at >= 4) {
    const uint8_t op = data[at];
    const uint8_t arg = data[at + 1];
    const uint16_t length = static_cast<uint16_t>(data[at + 2] | (data[at + 3] << 8));
    at += 4;
    // Only the payload is cut to what is left: a length of 300 with 20 bytes remaining yields 20.
    // The play command and the data request use the uncut length as a plain number.
    const size_t n = std::min<size_t>(length, size - at);
    // A private copy, so that reading past it is caught.
    std::vector<unsigned char> bytes(data + at, data + at + n);
    at += n;
    const uint32_t sub = (arg & 1) != 0 ? CPDQvxApp::kEndOfSkip : 0;
    const unsigned char* p = bytes.empty() ? nullptr : bytes.data();
    const uint32_t len = static_cast<uint32_t>(bytes.size());
    // Operations 0 to 5 and 6 to 11 use the same six record kinds on channels 6 and 99: an op byte
    // of 27 gives 9, which is kind index 3 on channel 99.
    switch (op % 18) {
      case 0: case 1: case 2: case 3: case 4: case 5:
        s->OnDataIndication(6, sub, kAdapterFuzzKinds[op % 18], len, p);
        break;
      case 6: case 7: case 8: case 9: case 10: case 11:
        s->OnDataIndication(99, sub, kAdapterFuzzKinds[op % 18 - 6], len, p);
        break;
      case 12: c->HandlePlayCmd(arg % 9, length); break;
      case 13:
        // The window is set before the call so that requests made during it are checked against
        // it, and widened again afterwards because later steps are not bound by it.
        host.window_start = arg * 100u;
        host.window_end = length;
        s->NotifyRequestData(arg, 6, host.window_start, host.window_end, arg & 1);
        host.window_start = 0;
        host.window_end = 0xFFFFFFFF;
        break;
      // arg % 10 also yields 0 and 9, which lie outside the ids 1 to 8 that the player lists.
      case 14: app.ApeRequestSharedData(0, arg % 10, &sink); break;
      case 15: app.ApeRequestSharedDataFirst(0, arg % 10); break;
      case 16: app.Block(1, 2, arg); break;
      default: app.UnBlock(); break;
    }
  }
  return 0;
}
