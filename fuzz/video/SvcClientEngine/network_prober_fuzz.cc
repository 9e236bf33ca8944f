// Received packets through one prober's OnReceivePacket: the input is a
// run of packets, each a length octet and that many octets, probe blocks
// among them. The prober answers through a transport that checks every
// packet it is handed is a whole probe packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/SvcClientEngine/vlx_network_prober.h"

namespace {

class CheckingTransport : public IVlxNetworkProberTransport {
 public:
  int SendProbePacket(int, unsigned char* packet, int length) override {
    if (packet == nullptr || length < 12 + ProbeBlock::kSize || length > 12 + CNetworkProber::kMaxPayload) std::abort();
    if ((packet[1] & 0x7F) != 35) std::abort();
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CheckingTransport transport;
  static IVlxNetworkProber* prober = [] {
    IVlxNetworkProber* p = nullptr;
    CreateNetworkProber(&p);
    p->SetNetworkProbeTransport(&transport);
    return p;
  }();
  for (size_t at = 0; at < size;) {
    // Two length octets: probe packets run to about a thousand octets.
    size_t n = data[at++];
    if (at < size) n = (n << 8) | data[at++];
    const size_t take = n < size - at ? n : size - at;
    std::vector<unsigned char> packet(data + at, data + at + take);
    at += take;
    const int r = prober->OnReceivePacket(packet.empty() ? nullptr : packet.data(), static_cast<int>(packet.size()),
                                          1000.0);
    if (r != 0 && r != 1) std::abort();
  }
  return 0;
}
