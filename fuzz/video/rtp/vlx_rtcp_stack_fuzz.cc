// A received compound RTCP packet into the stack: InputReceivedRtcpData,
// and on every single packet it hands over, every accessor. Each packet is
// copied into a buffer of exactly its size, so that a read past it shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/rtp/vlx_rtcp_stack.h"

namespace {

// An empty range just at the end passes: at may equal p + size when len is 0.
void Inside(const unsigned char* p, int size, const unsigned char* at, int len) {
  if (len < 0 || at < p || at + len > p + size) abort();
}

// Runs the accessors on the same stack that is handing the packet over, through a reference, so
// the stack has to outlive the sink. Refusals are fine; what a successful call reports is checked.
class AccessorSink : public IVlxRTCPStackSink {
 public:
  explicit AccessorSink(CVlxRTCPStack& s) : s_(s) {}
  int OnReceivedSingleRtcpData(unsigned char* packet, int size) override {
    if (size <= 0 || size % 4 != 0) abort();
    // The packet may lie inside a larger compound, where a read past its end would land in the
    // next packet and go unnoticed.
    std::vector<unsigned char> copy(packet, packet + size);
    unsigned char* p = copy.data();
    const bool valid = s_.IsValidRtcpPacket(p, size);
    // Type 0 stands for "no valid packet", so the two answers must agree in both directions.
    if (valid != (s_.GetRtcpPacketType(p, size) != 0)) abort();
    s_.GetRtcpPacketSsrc(p, size);

    _ReportBlock blocks[32];
    int n = s_.GetReportBlockCount(p, size);
    // The count field of an RTCP header has five bits, so 31 is the most it can say.
    if (n < 0 || n > 31) abort();
    // n goes in as the array's capacity and comes back as the number filled in, so it is set to 32
    // again before each such call.
    n = 32;
    if (s_.GetReportBlock(p, size, blocks, n) == 0 && (n < 0 || n > 32)) abort();
    _SenderInfo info;
    s_.GetReportSenderInfo(p, size, &info);
    unsigned char* at = nullptr;
    int len = 0;
    if (s_.GetReportExtension(p, size, at, len) == 0) Inside(p, size, at, len);

    // Static, so the array stays off the call stack and keeps old contents from packet to packet;
    // nothing here reads them.
    static _SdesItem items[32];
    s_.GetSdesItemCount(p, size);
    n = 32;
    if (s_.GetSdesItem(p, size, items, n) == 0 && (n < 0 || n > 32)) abort();
    unsigned int ssrcs[32];
    s_.GetByeSsrcCount(p, size);
    n = 32;
    if (s_.GetByeSsrc(p, size, ssrcs, n) == 0 && (n < 0 || n > 32)) abort();

    s_.GetAppSubType(p, size);
    unsigned char name[4];
    s_.GetAppName(p, size, name);
    if (s_.GetAppData(p, size, at, len) == 0) Inside(p, size, at, len);
    s_.GetRTPFBSubType(p, size);
    s_.GetPSFBSubType(p, size);
    unsigned int a = 0, b = 0;
    s_.GetFBSsrc(p, size, a, b);
    if (s_.GetFBFCIData(p, size, at, len) == 0) Inside(p, size, at, len);
    return 0;
  }

 private:
  CVlxRTCPStack& s_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::vector<unsigned char> input(data, data + size);  // exact size
  CVlxRTCPStack stack;
  AccessorSink sink(stack);
  // The sink's checks run during this call. Afterwards only 0, -1 and -2 are accepted as answers.
  const int rv = stack.InputReceivedRtcpData(&sink, input.empty() ? nullptr : input.data(), static_cast<int>(size));
  if (rv < -2 || rv > 0) abort();
  return 0;
}
